/*
 * Tests TfrmNeuralNetExtend's workspace logic without a window, through setters, click handlers
 * and the visible flags and texts it exposes. Fields 1–10 form the short row and 11–20 the long
 * row; add buttons shift a row towards its oldest field. The time frame and decimals selectors
 * read and write pip distances and decimals through the stored options. TScriptedPrompt records
 * each dialog shown and answers from queued Answers. Each test gets its own TTempDir.
 */
#include "forms/WorkspaceLogic.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "forms/ToolLinks.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

class WorkspaceTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TScriptedPrompt Prompt;

    // Sets short prices 0–9, which land in fields 1–10, to the prefix plus the digit: "1.30" to
    // "1.39" by default.
    static void FillShortRow(TfrmNeuralNetExtend& ws, const std::string& prefix = "1.3") {
        for (int i = 0; i < 10; ++i)
            ws.SetShortPrice(i, prefix + std::to_string(i));
    }
    // "(missing)" marks an absent key, so it can't be taken for an empty stored value.
    std::string StoredValue(const std::string& key) const {
        return TIniFile::Load(OptionsFilePath()).ReadString("Main", key, "(missing)");
    }
};

} // namespace

TEST_F(WorkspaceTest, CreationShowsTheStoredParametersOfFifteenMinutes) {
    TfrmNeuralNetExtend ws;
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(ws.Edit(n), "") << n;
    EXPECT_EQ(ws.TimeFrameComboBox(), 1);
    EXPECT_EQ(ws.CurrencyComboBox(), 0);
    EXPECT_EQ(ws.MarketComboBox(), 0);
    EXPECT_EQ(ws.ComboBox1(), ModeManual);
    EXPECT_EQ(ws.StopLossEdit(), "30");
    EXPECT_EQ(ws.TakeProfitEdit(), "30");
    // Selector index is decimals minus one, and the divisor is ten to the decimals. Index 3 gives
    // 4 decimals and 10000.
    EXPECT_EQ(ws.DecimalComboBox(), 3);
    EXPECT_EQ(ws.FDecimals, 4);
    EXPECT_EQ(ws.FPipDivisor, 10000);
    EXPECT_TRUE(ws.FNotCalculated && ws.FShortTermNoData && ws.FLongTermNoData);
    EXPECT_EQ(ws.FSumSignal, TVector(11, 0.0));
    EXPECT_EQ(ws.FSumSignal2, TVector(51, 0.0));
    EXPECT_FALSE(ws.ShortColumn.SignalVisible || ws.LongColumn.ChartVisible);
    EXPECT_EQ(ws.Caption, "Calculate");
    EXPECT_TRUE(ws.LongRowVisible);
    EXPECT_FALSE(ws.FromFileBandVisible);
    // Selecting the decimals at creation stores them with the pip distances.
    EXPECT_EQ(ReadFile(Dir.File("SYS")), "[Main]\r\nStopLoss1=30\r\nTakeProfit1=30\r\nDecimals=4\r\n");
    // Creating the workspace shows no dialog.
    EXPECT_TRUE(Prompt.Shown.empty());
}

TEST_F(WorkspaceTest, CreationTakesStoredValuesAndKeepsDecimalsInRange) {
    // Time frame 1 is stored with stop loss 45, take profit 65 and 2 decimals. That gives index 1
    // and divisor 100.
    WriteTimeFrameParams(1, 45, 65, 2);
    TfrmNeuralNetExtend ws;
    EXPECT_EQ(ws.StopLossEdit(), "45");
    EXPECT_EQ(ws.TakeProfitEdit(), "65");
    EXPECT_EQ(ws.DecimalComboBox(), 1);
    EXPECT_EQ(ws.FPipDivisor, 100);

    WriteTimeFrameParams(1, 45, 65, 9); // not a choice of the selector
    TfrmNeuralNetExtend second;
    // The out-of-range 9 becomes 5 decimals, divisor 100000, and 5 is written back to the options.
    EXPECT_EQ(second.FDecimals, 5);
    EXPECT_EQ(second.FPipDivisor, 100000);
    EXPECT_EQ(StoredValue("Decimals"), "5");
}

TEST_F(WorkspaceTest, PriceChangesMarkTheWorkspaceNotCalculatedOnlyWhenTheTextChanges) {
    TfrmNeuralNetExtend ws;
    int refreshes = 0;
    ws.OnChanged = [&] { ++refreshes; };
    // The first set changes the text, so it refreshes once and marks the workspace not calculated.
    // Setting the same text again changes neither.
    ws.SetEdit(5, "1.2");
    ws.FNotCalculated = false;
    ws.SetEdit(5, "1.2");
    EXPECT_FALSE(ws.FNotCalculated);
    EXPECT_EQ(refreshes, 1);
    ws.SetLongPrice(9, "1.3"); // Edit20
    EXPECT_TRUE(ws.FNotCalculated);
    EXPECT_EQ(ws.Edit(20), "1.3");
    ws.FNotCalculated = false;
    ws.SetShortTermAddEdit("1.4"); // the add fields are no price fields
    EXPECT_FALSE(ws.FNotCalculated);
    // Field numbers run 1 to 20; 21 throws EListError.
    EXPECT_THROW(ws.SetEdit(21, "1"), EListError);
}

TEST_F(WorkspaceTest, AddShiftsTheRowTowardsTheOldest) {
    TfrmNeuralNetExtend ws;
    FillShortRow(ws);
    // Field 10 is the newest short field. The add moves fields 2–10 down by one and puts the add
    // text in field 10.
    ws.SetEdit(10, "1.33568");
    ws.SetShortTermAddEdit("1.33580");
    ws.FNotCalculated = false;
    ws.AddShortButtonClick();
    EXPECT_EQ(ws.Edit(1), "1.31"); // the old field 1 ("1.30") is gone
    EXPECT_EQ(ws.Edit(9), "1.33568");
    EXPECT_EQ(ws.Edit(10), "1.33580");
    EXPECT_EQ(ws.ShortTermAddEdit(), "");
    // The add empties its edit and marks the workspace not calculated.
    EXPECT_TRUE(ws.FNotCalculated);

    // Empty fields move along; the add text is not checked as a number.
    ws.SetEdit(18, "a");
    // In the long row "a" moves from 18 to 17, the empty field 19 moves to 18 and "b" enters 20.
    ws.SetLongTermAddEdit("b");
    ws.AddLongButtonClick();
    EXPECT_EQ(ws.Edit(17), "a");
    EXPECT_EQ(ws.Edit(18), "");
    EXPECT_EQ(ws.Edit(20), "b");
    EXPECT_EQ(ws.Edit(11), "");
}

TEST_F(WorkspaceTest, AddWithAnEmptyFieldIsRefused) {
    TfrmNeuralNetExtend ws;
    FillShortRow(ws);
    ws.FNotCalculated = false;
    // Both add edits are empty here, so each add shows the input error once and leaves its row and
    // the flag alone.
    for (auto add : {&TfrmNeuralNetExtend::AddShortButtonClick, &TfrmNeuralNetExtend::AddLongButtonClick}) {
        Prompt.Shown.clear();
        (ws.*add)();
        ASSERT_EQ(Prompt.Shown.size(), 1u);
        EXPECT_EQ(Prompt.Shown[0].Caption, "Input error");
        EXPECT_EQ(Prompt.Shown[0].Text, "No data entered!");
        EXPECT_EQ(Prompt.Shown[0].Icon, TMsgIcon::Error);
    }
    EXPECT_EQ(ws.Edit(1), "1.30");
    EXPECT_FALSE(ws.FNotCalculated);
}

TEST_F(WorkspaceTest, ClearEmptiesRowsAndResultsOnly) {
    TfrmNeuralNetExtend ws;
    FillShortRow(ws);
    ws.SetEdit(15, "2");
    ws.SetShortTermAddEdit("x");
    ws.SetLongTermAddEdit("y");
    ws.SetTimeFrameComboBox(3);
    ws.SetStopLossEdit("51");
    ws.SetCurrencyComboBox(4);
    ws.FLongTermSource.Add("1.1");
    ws.ShowResult(THorizon::Short, TSignalKind::Buy, "Buy 90.00% Sell 10.00%", "1.3", "1.2", "1.4");

    // Image33Click empties only the long row and its add edit; the short row and short result
    // stay.
    ws.Image33Click(); // the long row alone
    EXPECT_EQ(ws.Edit(15), "");
    EXPECT_EQ(ws.LongTermAddEdit(), "");
    EXPECT_EQ(ws.Edit(1), "1.30");
    EXPECT_TRUE(ws.ShortColumn.SignalVisible);

    // Clearing empties all twenty fields, both add edits and the results. It keeps the selectors,
    // the pip texts, the mode and FLongTermSource.
    ws.ClearButtonClick();
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(ws.Edit(n), "") << n;
    EXPECT_EQ(ws.ShortTermAddEdit(), "");
    EXPECT_FALSE(ws.ShortColumn.SignalVisible || ws.ShortColumn.ChartVisible);
    EXPECT_EQ(ws.Label1, "");
    EXPECT_EQ(ws.StopLossShortStaticText, "");
    EXPECT_EQ(ws.TimeFrameComboBox(), 3);
    EXPECT_EQ(ws.StopLossEdit(), "51");
    EXPECT_EQ(ws.DecimalComboBox(), 3);
    EXPECT_EQ(ws.CurrencyComboBox(), 4);
    EXPECT_EQ(ws.ComboBox1(), ModeManual);
    EXPECT_EQ(ws.FLongTermSource.Count(), 1u);
}

TEST_F(WorkspaceTest, TimeFrameChangeReplacesUnstoredPipTexts) {
    WriteTimeFrameParams(3, 55, 75, 4);
    TfrmNeuralNetExtend ws;
    ws.SetStopLossEdit("99");
    ws.SetTakeProfitEdit("98");
    // The typed 99 and 98 were never stored, so selecting time frame 3 replaces them with its
    // stored 55 and 75. FStopLossPips follows.
    ws.SetTimeFrameComboBox(3);
    EXPECT_EQ(ws.StopLossEdit(), "55");
    EXPECT_EQ(ws.TakeProfitEdit(), "75");
    EXPECT_EQ(ws.FStopLossPips, 55);
    ws.SetTimeFrameComboBox(0);
    // Time frame 0 has nothing stored in this test and shows 15 and 20.
    EXPECT_EQ(ws.StopLossEdit(), "15");
    EXPECT_EQ(ws.TakeProfitEdit(), "20");

    WriteTimeFrameParams(0, 15, 20, 3); // another window changed the shared decimals
    // The change handler reads the decimals again: 3 gives index 2 and divisor 1000.
    ws.TimeFrameComboBoxChange();
    EXPECT_EQ(ws.DecimalComboBox(), 2);
    EXPECT_EQ(ws.FPipDivisor, 1000);
}

TEST_F(WorkspaceTest, DecimalsChangeStoresThePipFieldsAndRefreshesTheMoneyManager) {
    int refreshes = 0;
    // The hook is global. It is cleared before the checks so that no later test calls a lambda
    // holding this test's local counter.
    SetMoneyManagerRefresh([&] { ++refreshes; });
    TfrmNeuralNetExtend ws;
    ws.SetEdit(1, "1.33580");
    ws.SetStopLossEdit("50");
    ws.SetTakeProfitEdit("70");
    // Creation may already refresh, so the count starts over before the change is made.
    refreshes = 0;
    // Index 1 gives 2 decimals and divisor 100. The pip texts are stored under time frame 1's
    // keys, and the price field text is left as typed.
    ws.SetDecimalComboBox(1);
    SetMoneyManagerRefresh(nullptr);
    EXPECT_EQ(ws.FDecimals, 2);
    EXPECT_EQ(ws.FPipDivisor, 100);
    EXPECT_EQ(StoredValue("StopLoss1"), "50");
    EXPECT_EQ(StoredValue("TakeProfit1"), "70");
    EXPECT_EQ(StoredValue("Decimals"), "2");
    EXPECT_EQ(ws.Edit(1), "1.33580");
    EXPECT_EQ(refreshes, 1);
}

TEST_F(WorkspaceTest, DecimalsChangeWithABadPipTextStoresNothing) {
    int refreshes = 0;
    SetMoneyManagerRefresh([&] { ++refreshes; });
    TfrmNeuralNetExtend ws;
    refreshes = 0;
    const std::string before = ReadFile(OptionsFilePath());
    // The letter O makes the take profit text fail integer conversion.
    ws.SetTakeProfitEdit("7O");
    try {
        ws.SetDecimalComboBox(4);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'7O' is not a valid integer value");
    }
    SetMoneyManagerRefresh(nullptr);
    // The new selection, index 4, still sets 5 decimals and divisor 100000. The options file stays
    // byte for byte the same, and no refresh runs.
    EXPECT_EQ(ws.FDecimals, 5);
    EXPECT_EQ(ws.FPipDivisor, 100000);
    EXPECT_EQ(ReadFile(OptionsFilePath()), before);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(WorkspaceTest, MarketDecidesWhetherTheCurrencyIsShown) {
    TfrmNeuralNetExtend ws;
    ws.SetCurrencyComboBox(3);
    for (int market = 0; market < MarketCount; ++market) {
        ws.SetMarketComboBox(market);
        // The currency is shown for markets 0, 1 and 5 only.
        EXPECT_EQ(ws.CurrencyVisible, market < 2 || market == 5) << MarketNames[market];
    }
    ws.SetMarketComboBox(0);
    EXPECT_TRUE(ws.CurrencyVisible);
    // Hiding the currency doesn't reset its selection.
    EXPECT_EQ(ws.CurrencyComboBox(), 3);
    ws.SetMarketComboBox(9); // not an item: ignored
    EXPECT_EQ(ws.MarketComboBox(), 0);
}

TEST_F(WorkspaceTest, ClosingAsksToSaveOnlyWhenCalculated) {
    TfrmNeuralNetExtend ws;
    // A workspace that isn't calculated closes without asking.
    EXPECT_TRUE(ws.FormClose());
    EXPECT_TRUE(Prompt.Shown.empty());

    ws.FNotCalculated = false;
    // The queued No answers the save question, and the form still closes.
    Prompt.Answers.push_back(TMsgResult::No);
    EXPECT_TRUE(ws.FormClose());
    ASSERT_EQ(Prompt.Shown.size(), 1u);
    EXPECT_EQ(Prompt.Shown[0].Caption, "Information");
    EXPECT_EQ(Prompt.Shown[0].Text, "Do you want yo save data?");
    EXPECT_EQ(Prompt.Shown[0].Buttons, TMsgButtons::YesNo);

    // Yes runs Save; cancelling its dialog still closes.
    FillShortRow(ws);
    ws.FNotCalculated = false;
    Prompt.Shown.clear();
    // Yes leads to a second dialog of kind "save", for which no answer is queued.
    Prompt.Answers.push_back(TMsgResult::Yes);
    EXPECT_TRUE(ws.FormClose());
    ASSERT_EQ(Prompt.Shown.size(), 2u);
    EXPECT_EQ(Prompt.Shown[1].Kind, "save");
}

TEST_F(WorkspaceTest, ResultAreaShowsAndEmptiesAColumn) {
    TfrmNeuralNetExtend ws;
    int refreshes = 0;
    ws.OnChanged = [&] { ++refreshes; };
    // Showing a result refreshes once. No trade leaves the stop and take profit texts empty even
    // when levels are given.
    ws.ShowResult(THorizon::Long, TSignalKind::NoTrade, "Buy 52.00% Sell 48.00%", "1.2001", "1.1", "1.3");
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(ws.Label2, "Buy 52.00% Sell 48.00%");
    EXPECT_EQ(ws.PredictedPriceLongStaticText, "1.2001");
    EXPECT_EQ(ws.StopLossLongStaticText, ""); // No trade shows no levels
    EXPECT_EQ(ws.TakeProfitLongStaticText, "");
    const TResultColumn& c = ws.LongColumn;
    // All four parts of the long column become visible, and its three pictures show the signal
    // given.
    EXPECT_TRUE(c.ChartVisible && c.ProbabilityHelpVisible && c.SignalVisible && c.ArrowVisible);
    EXPECT_EQ(c.SignalPicture, TSignalKind::NoTrade);
    EXPECT_EQ(c.ArrowPicture, TSignalKind::NoTrade);
    EXPECT_EQ(c.LabelPicture, TSignalKind::NoTrade);
    EXPECT_FALSE(ws.ShortColumn.SignalVisible);

    ws.ShowResult(THorizon::Short, TSignalKind::Sell, "Buy 20.05% Sell 79.95%", "1.1990", "1.2050", "1.1930");
    // A Sell shows its stop loss and take profit levels.
    EXPECT_EQ(ws.StopLossShortStaticText, "1.2050");
    EXPECT_EQ(ws.TakeProfitShortStaticText, "1.1930");

    ws.ClientSize = {10, 10};
    // ResetResults hides both columns, empties their texts and sets the client size to 1000 by
    // 649, whatever it was before.
    ws.ResetResults();
    for (const TResultColumn* col : {&ws.ShortColumn, &ws.LongColumn})
        EXPECT_FALSE(col->ChartVisible || col->ProbabilityHelpVisible || col->SignalVisible ||
                     col->ArrowVisible);
    for (const std::string* text :
         {&ws.Label1, &ws.Label2, &ws.PredictedPriceShortStaticText, &ws.StopLossShortStaticText,
          &ws.TakeProfitShortStaticText, &ws.PredictedPriceLongStaticText})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(ws.ClientSize, (TPoint{1000, 649}));
}

TEST_F(WorkspaceTest, HelpBalloonsAndPictures) {
    TfrmNeuralNetExtend ws;
    int options = 0, help = 0;
    ws.OnOptionsRequest = [&] { ++options; };
    ws.OnHelpRequest = [&] { ++help; };
    // Image10Click requests options and Image11Click requests help, each once.
    ws.Image10Click();
    ws.Image11Click();
    EXPECT_EQ(options, 1);
    EXPECT_EQ(help, 1);
    // The balloon tag is the index of the help text shown; text 4 explains decimals.
    ws.Image15Click(4);
    EXPECT_EQ(ws.BalloonTag, 4);
    EXPECT_EQ(std::string(WorkspaceHelpTexts[4]),
              "Decimals is the amount of numbers after the point.\r\n\r\n"
              "For example for EURO/USD prices look like 1.4123 so Decimals = 4\r\n"
              "For USDJPY prices look like 113.84 and Decimals = 2");
    EXPECT_STREQ(CurrencyNames[13], "GOLD");
}
