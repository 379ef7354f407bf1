/*
 * Checks the workspace logic with no window: each test builds a TWorkspaceLogic, drives it through
 * its setters and actions, and compares its texts, flags and stored options with the expected
 * ones. A fixture is made for each test, so every test gets a fresh temporary directory and a
 * fresh TScriptedPrompt. The prompt records every message box and file dialog, and it hands out
 * answers and file names that the test has scripted, so a test can check that no dialog appeared
 * or which one did. States that only a calculation or a workspace file gives are reached through
 * MarkCalculated or Reshow, which pass the workspace's own document back through ShowDocument.
 */
#include "WorkspaceStates.h"
#include "forms/WorkspaceLogic.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/ScriptedPrompt.h"
#include "forms/ToolLinks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::FileExists;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

class WorkspaceTest : public ::testing::Test {
protected:
    // The creation test reads the stored options back from the file SYS in this directory, so
    // stored parameters written by one test never reach another.
    TTempDir Dir;
    // Shown lists the dialogs in the order they appeared, and Answers and FileNames hold the
    // replies a test scripts for them.
    TScriptedPrompt Prompt;

    // Puts prefix plus the field's index into all ten short-term fields, so the default gives 1.30
    // to 1.39; the distinct texts show where a field moved after an add.
    static void FillShortRow(TWorkspaceLogic& ws, const std::string& prefix = "1.3") {
        for (int i = 0; i < 10; ++i)
            ws.SetPriceText(THorizon::Short, i, prefix + std::to_string(i));
    }
    // Loads the options file from disk each time, so the test sees what was actually written
    // rather than what the workspace holds; "(missing)" marks a key that was never stored in
    // [Main].
    std::string StoredValue(const std::string& key) const {
        return TIniFile::Load(OptionsFilePath()).ReadString("Main", key, "(missing)");
    }
};

} // namespace

// With nothing stored, a new workspace shows M15 with 30 pips for stop loss and take profit and 4
// decimals (divisor 10000). Both horizons have no data and all prices are empty, and creation
// writes the options file without showing any dialog.
TEST_F(WorkspaceTest, CreationShowsTheStoredParametersOfFifteenMinutes) {
    TWorkspaceLogic ws;
    for (const THorizon row : WorkspaceHorizons)
        for (const std::string& price : ws.Horizon(row).PriceTexts)
            EXPECT_EQ(price, "");
    EXPECT_EQ(ws.TimeFrame(), TTimeFrame::M15);
    EXPECT_EQ(ws.Currency(), 0);
    EXPECT_EQ(ws.Market(), 0);
    EXPECT_EQ(ws.LongTermMode(), ModeManual);
    EXPECT_EQ(ws.StopLossText(), "30");
    EXPECT_EQ(ws.TakeProfitText(), "30");
    EXPECT_EQ(ws.Decimals(), 4);
    EXPECT_EQ(ws.PipDivisor(), 10000);
    EXPECT_TRUE(ws.NotCalculated() && ws.Horizon(THorizon::Short).NoData &&
                ws.Horizon(THorizon::Long).NoData);
    // The short chart holds 11 values and the long one 51, all zero before any calculation.
    EXPECT_EQ(ws.Horizon(THorizon::Short).Chart, TVector(11, 0.0));
    EXPECT_EQ(ws.Horizon(THorizon::Long).Chart, TVector(51, 0.0));
    EXPECT_FALSE(ws.Horizon(THorizon::Short).Column.SignalVisible ||
                 ws.Horizon(THorizon::Long).Column.ChartVisible);
    EXPECT_EQ(ws.Caption, "Calculate");
    EXPECT_TRUE(ws.LongRowVisible);
    EXPECT_FALSE(ws.FromFileBandVisible);
    // Selecting the decimals at creation stores them with the pip distances.
    EXPECT_EQ(ReadFile(Dir.File("SYS")), "[Main]\r\nStopLoss1=30\r\nTakeProfit1=30\r\nDecimals=4\r\n");
    EXPECT_TRUE(Prompt.Shown.empty());
}

// Stored parameters for the time frame replace the defaults, and the pip divisor is ten to the
// power of the decimals, so 2 gives 100. A stored 9 is not one of the selector's choices: it
// becomes 5 (divisor 100000), and the corrected value is written back to the file.
TEST_F(WorkspaceTest, CreationTakesStoredValuesAndKeepsDecimalsInRange) {
    WriteTimeFrameParams(TTimeFrame::M15, 45, 65, 2);
    TWorkspaceLogic ws;
    EXPECT_EQ(ws.StopLossText(), "45");
    EXPECT_EQ(ws.TakeProfitText(), "65");
    EXPECT_EQ(ws.Decimals(), 2);
    EXPECT_EQ(ws.PipDivisor(), 100);

    WriteTimeFrameParams(TTimeFrame::M15, 45, 65, 9); // not a choice of the selector
    TWorkspaceLogic second;
    EXPECT_EQ(second.Decimals(), 5);
    EXPECT_EQ(second.PipDivisor(), 100000);
    EXPECT_EQ(StoredValue("Decimals"), "5");
}

// OnChanged counts the refreshes. Setting a field to the text it already holds neither refreshes
// nor clears the calculated state, while a different text does both. Field indices run from 0 to
// 9, so 10 raises EListError.
TEST_F(WorkspaceTest, PriceChangesMarkTheWorkspaceNotCalculatedOnlyWhenTheTextChanges) {
    TWorkspaceLogic ws;
    int refreshes = 0;
    ws.OnChanged = [&] { ++refreshes; };
    ws.SetPriceText(THorizon::Short, 4, "1.2");
    EXPECT_EQ(refreshes, 1);
    // Reshow carries the typed prices and the no-data flags through the document, so only
    // NotCalculated changes here.
    MarkCalculated(ws);
    refreshes = 0;
    ws.SetPriceText(THorizon::Short, 4, "1.2");
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_EQ(refreshes, 0);
    ws.SetPriceText(THorizon::Long, 9, "1.3");
    EXPECT_TRUE(ws.NotCalculated());
    EXPECT_EQ(ws.PriceText(THorizon::Long, 9), "1.3");
    MarkCalculated(ws);
    ws.SetAddText(THorizon::Short, "1.4"); // the add fields are no price fields
    EXPECT_FALSE(ws.NotCalculated());
    EXPECT_THROW(ws.SetPriceText(THorizon::Long, 10, "1"), EListError);
}

// AddPrice drops field 0, moves fields 1 to 9 down by one, puts the add text into field 9, empties
// the add field and marks the workspace not calculated. Before the add, fields 0 to 8 hold 1.30 to
// 1.38 and field 9 holds 1.33568; after it, field 0 is 1.31, field 8 is 1.33568 and field 9 is
// 1.33580.
TEST_F(WorkspaceTest, AddShiftsTheRowTowardsTheOldest) {
    TWorkspaceLogic ws;
    FillShortRow(ws);
    ws.SetPriceText(THorizon::Short, 9, "1.33568");
    ws.SetAddText(THorizon::Short, "1.33580");
    MarkCalculated(ws);
    ws.AddPrice(THorizon::Short);
    EXPECT_EQ(ws.PriceText(THorizon::Short, 0), "1.31"); // the old field 1 ("1.30") is gone
    EXPECT_EQ(ws.PriceText(THorizon::Short, 8), "1.33568");
    EXPECT_EQ(ws.PriceText(THorizon::Short, 9), "1.33580");
    EXPECT_EQ(ws.Horizon(THorizon::Short).AddText, "");
    EXPECT_TRUE(ws.NotCalculated());

    // Empty fields move along; the add text is not checked as a number.
    ws.SetPriceText(THorizon::Long, 7, "a");
    ws.SetAddText(THorizon::Long, "b");
    // The long row is empty except for field 7, yet the add goes through because its add text is
    // set: "a" moves to field 6, field 7 takes the empty former field 8, and "b" lands in field 9.
    ws.AddPrice(THorizon::Long);
    EXPECT_EQ(ws.PriceText(THorizon::Long, 6), "a");
    EXPECT_EQ(ws.PriceText(THorizon::Long, 7), "");
    EXPECT_EQ(ws.PriceText(THorizon::Long, 9), "b");
    EXPECT_EQ(ws.PriceText(THorizon::Long, 0), "");
}

TEST_F(WorkspaceTest, AddWithAnEmptyFieldIsRefused) {
    TWorkspaceLogic ws;
    FillShortRow(ws);
    MarkCalculated(ws);
    for (const THorizon row : WorkspaceHorizons) {
        Prompt.Shown.clear();
        ws.AddPrice(row);
        ASSERT_EQ(Prompt.Shown.size(), 1u);
        EXPECT_EQ(Prompt.Shown[0].Caption, "Input error");
        EXPECT_EQ(Prompt.Shown[0].Text, "No data entered!");
        EXPECT_EQ(Prompt.Shown[0].Icon, TMsgIcon::Error);
    }
    EXPECT_EQ(ws.PriceText(THorizon::Short, 0), "1.30");
    EXPECT_FALSE(ws.NotCalculated());
}

// ClearRow empties the prices and add text of one row. ClearAll also empties every result, but it
// keeps the settings (time frame, stop loss text, decimals, currency, long-term mode) and the
// long-term source set through the document.
TEST_F(WorkspaceTest, ClearEmptiesRowsAndResultsOnly) {
    TWorkspaceLogic ws;
    Reshow(ws, [](TWorkspaceDocument& d) { d.LongChart = {1.1, 0}; }); // a source line "1.1"
    FillShortRow(ws);
    ws.SetPriceText(THorizon::Long, 4, "2");
    ws.SetAddText(THorizon::Short, "x");
    ws.SetAddText(THorizon::Long, "y");
    ws.SetTimeFrame(TTimeFrame::H1);
    ws.SetStopLossText("51");
    ws.SetCurrency(4);
    // A Buy result makes the short column's signal visible, and ClearRow of the long row must
    // leave that untouched.
    ws.ShowResult(THorizon::Short, TSignalKind::Buy, {"Buy 90.00% Sell 10.00%", "1.3", "1.2", "1.4"});

    ws.ClearRow(THorizon::Long); // the long row alone
    EXPECT_EQ(ws.PriceText(THorizon::Long, 4), "");
    EXPECT_EQ(ws.Horizon(THorizon::Long).AddText, "");
    EXPECT_EQ(ws.PriceText(THorizon::Short, 0), "1.30");
    EXPECT_TRUE(ws.Horizon(THorizon::Short).Column.SignalVisible);

    ws.ClearAll();
    for (const THorizon row : WorkspaceHorizons)
        for (const std::string& price : ws.Horizon(row).PriceTexts)
            EXPECT_EQ(price, "");
    EXPECT_EQ(ws.Horizon(THorizon::Short).AddText, "");
    EXPECT_FALSE(ws.Horizon(THorizon::Short).Column.SignalVisible ||
                 ws.Horizon(THorizon::Short).Column.ChartVisible);
    EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.Probability, "");
    EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.StopLoss, "");
    EXPECT_EQ(ws.TimeFrame(), TTimeFrame::H1);
    EXPECT_EQ(ws.StopLossText(), "51");
    EXPECT_EQ(ws.Decimals(), 4);
    EXPECT_EQ(ws.Currency(), 4);
    EXPECT_EQ(ws.LongTermMode(), ModeManual);
    // The one-line source set through Reshow still has its line after ClearAll.
    EXPECT_EQ(ws.LongTermSource().Count(), 1u);
}

// Switching time frame loads that frame's pip texts, so typed texts that were never stored are
// lost: H1 has 55/75 stored and these replace the typed 99/98. M5, with nothing stored, shows 15
// and 20.
TEST_F(WorkspaceTest, TimeFrameChangeReplacesUnstoredPipTexts) {
    WriteTimeFrameParams(TTimeFrame::H1, 55, 75, 4);
    TWorkspaceLogic ws;
    ws.SetStopLossText("99");
    ws.SetTakeProfitText("98");
    ws.SetTimeFrame(TTimeFrame::H1);
    EXPECT_EQ(ws.StopLossText(), "55");
    EXPECT_EQ(ws.TakeProfitText(), "75");
    EXPECT_EQ(ws.StopLossPips(), 55);
    ws.SetTimeFrame(TTimeFrame::M5);
    EXPECT_EQ(ws.StopLossText(), "15");
    EXPECT_EQ(ws.TakeProfitText(), "20");

    WriteTimeFrameParams(TTimeFrame::M5, 15, 20, 3); // another window changed the shared decimals
    // ApplyTimeFrame rereads the stored parameters of the current frame, so decimals written in
    // the meantime (3) take effect with divisor 1000.
    ws.ApplyTimeFrame();
    EXPECT_EQ(ws.Decimals(), 3);
    EXPECT_EQ(ws.PipDivisor(), 1000);
}

// SetDecimals stores the current stop loss and take profit texts together with the new decimals,
// and it calls the money manager refresh exactly once. The typed prices stay as they are and are
// not reformatted.
TEST_F(WorkspaceTest, DecimalsChangeStoresThePipFieldsAndRefreshesTheMoneyManager) {
    int refreshes = 0;
    SetMoneyManagerRefresh([&] { ++refreshes; });
    TWorkspaceLogic ws;
    ws.SetPriceText(THorizon::Short, 0, "1.33580");
    ws.SetStopLossText("50");
    ws.SetTakeProfitText("70");
    refreshes = 0;
    ws.SetDecimals(2);
    // The hook is global and its lambda captures a local by reference, so it is removed before the
    // test ends.
    SetMoneyManagerRefresh(nullptr);
    EXPECT_EQ(ws.Decimals(), 2);
    EXPECT_EQ(ws.PipDivisor(), 100);
    EXPECT_EQ(StoredValue("StopLoss1"), "50");
    EXPECT_EQ(StoredValue("TakeProfit1"), "70");
    EXPECT_EQ(StoredValue("Decimals"), "2");
    EXPECT_EQ(ws.PriceText(THorizon::Short, 0), "1.33580");
    EXPECT_EQ(refreshes, 1);
}

// The take profit text is not an integer, so storing fails with EConvertError. At that point the
// decimals and divisor already read 5 and 100000, but the options file is unchanged byte for byte
// and the money manager was not refreshed.
TEST_F(WorkspaceTest, DecimalsChangeWithABadPipTextStoresNothing) {
    int refreshes = 0;
    SetMoneyManagerRefresh([&] { ++refreshes; });
    TWorkspaceLogic ws;
    refreshes = 0;
    const std::string before = ReadFile(OptionsFilePath());
    ws.SetTakeProfitText("7O");
    try {
        ws.SetDecimals(5);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'7O' is not a valid integer value");
    }
    SetMoneyManagerRefresh(nullptr);
    EXPECT_EQ(ws.Decimals(), 5);
    EXPECT_EQ(ws.PipDivisor(), 100000);
    EXPECT_EQ(ReadFile(OptionsFilePath()), before);
    EXPECT_EQ(refreshes, 0);
}

// Only markets 0, 1 and 5 show the currency selector, and the chosen currency survives while it is
// hidden. A market index beyond the list is ignored and the old market is kept.
TEST_F(WorkspaceTest, MarketDecidesWhetherTheCurrencyIsShown) {
    TWorkspaceLogic ws;
    ws.SetCurrency(3);
    for (int market = 0; market < MarketCount; ++market) {
        ws.SetMarket(market);
        EXPECT_EQ(ws.CurrencyVisible, market < 2 || market == 5) << MarketNames[market];
    }
    ws.SetMarket(0);
    EXPECT_TRUE(ws.CurrencyVisible);
    EXPECT_EQ(ws.Currency(), 3);
    ws.SetMarket(9); // not an item: ignored
    EXPECT_EQ(ws.Market(), 0);
}

// Close returns whether the workspace may close. With no unsaved results it closes silently. After
// Calculate it asks Save/Discard/Cancel: Cancel keeps it open, Save keeps it open if the file
// dialog is cancelled, Discard closes, and Save with a file name writes the file and closes.
TEST_F(WorkspaceTest, ClosingAsksToSaveOnlyResultsThatAreNotSaved) {
    TWorkspaceLogic ws;
    EXPECT_TRUE(ws.Close());
    MarkCalculated(ws); // results read from a workspace file are saved already
    EXPECT_TRUE(ws.Close());
    EXPECT_TRUE(Prompt.Shown.empty());

    FillShortRow(ws);
    ws.Calculate();
    ASSERT_TRUE(ws.HasUnsavedResults());
    struct TCase {
        TMsgResult Answer;
        std::optional<std::string> File; // the save dialog's answer
        bool Closes;
    };
    const TCase cases[] = {
        {TMsgResult::Cancel, std::nullopt, false},
        {TMsgResult::Save, std::nullopt, false}, // the save dialog cancelled: the work stays
        {TMsgResult::Discard, std::nullopt, true},
        {TMsgResult::Save, Dir.File("closing.SAV"), true},
    };
    for (const TCase& c : cases) {
        Prompt.Shown.clear();
        // Each case scripts one answer and one file name, and FileNames is cleared afterwards so
        // an unused name cannot answer the next case's dialog.
        Prompt.Answers.push_back(c.Answer);
        Prompt.FileNames.push_back(c.File);
        EXPECT_EQ(ws.Close(), c.Closes);
        ASSERT_GE(Prompt.Shown.size(), 1u);
        EXPECT_EQ(Prompt.Shown[0].Caption, "Information");
        EXPECT_EQ(Prompt.Shown[0].Text, "Do you want to save data?");
        EXPECT_EQ(Prompt.Shown[0].Buttons, TMsgButtons::SaveDiscardCancel);
        // Save is followed by the file dialog, which is the second recorded entry.
        EXPECT_EQ(Prompt.Shown.size(), c.Answer == TMsgResult::Save ? 2u : 1u);
        Prompt.FileNames.clear();
    }
    EXPECT_TRUE(FileExists(Dir.File("closing.SAV")));
    // After the saving case the results count as saved, so a further Close asks nothing.
    EXPECT_FALSE(ws.HasUnsavedResults());
    Prompt.Shown.clear();
    EXPECT_TRUE(ws.Close());
    EXPECT_TRUE(Prompt.Shown.empty());
}

// ShowResult fills the column's texts, makes both the chart and the signal visible and calls
// OnChanged once, but a NoTrade result leaves the level texts empty. ResetResults hides every
// column and empties every text.
TEST_F(WorkspaceTest, ResultAreaShowsAndEmptiesAColumn) {
    TWorkspaceLogic ws;
    int refreshes = 0;
    ws.OnChanged = [&] { ++refreshes; };
    ws.ShowResult(THorizon::Long, TSignalKind::NoTrade, {"Buy 52.00% Sell 48.00%", "1.2001", "1.1", "1.3"});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.Probability, "Buy 52.00% Sell 48.00%");
    EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.Predicted, "1.2001");
    EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.StopLoss, ""); // No trade shows no levels
    EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.TakeProfit, "");
    const TResultColumn& c = ws.Horizon(THorizon::Long).Column;
    EXPECT_TRUE(c.ChartVisible && c.SignalVisible);
    EXPECT_EQ(c.Kind, TSignalKind::NoTrade);
    EXPECT_FALSE(ws.Horizon(THorizon::Short).Column.SignalVisible);

    ws.ShowResult(THorizon::Short, TSignalKind::Sell,
                  {"Buy 20.05% Sell 79.95%", "1.1990", "1.2050", "1.1930"});
    EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.StopLoss, "1.2050");
    EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.TakeProfit, "1.1930");

    ws.ResetResults();
    for (const THorizon horizon : WorkspaceHorizons) {
        const TResultColumn& col = ws.Horizon(horizon).Column;
        EXPECT_FALSE(col.ChartVisible || col.SignalVisible);
    }
    for (const std::string& text :
         {ws.Horizon(THorizon::Short).Texts.Probability, ws.Horizon(THorizon::Long).Texts.Probability,
          ws.Horizon(THorizon::Short).Texts.Predicted, ws.Horizon(THorizon::Short).Texts.StopLoss,
          ws.Horizon(THorizon::Short).Texts.TakeProfit, ws.Horizon(THorizon::Long).Texts.Predicted})
        EXPECT_EQ(text, "");
}

// ShowOptions and ShowHelp only forward to their callbacks, and a balloon request records which
// balloon is on show.
TEST_F(WorkspaceTest, HelpBalloonsAndPictures) {
    TWorkspaceLogic ws;
    int options = 0, help = 0;
    ws.OnOptionsRequest = [&] { ++options; };
    ws.OnHelpRequest = [&] { ++help; };
    ws.ShowOptions();
    ws.ShowHelp();
    EXPECT_EQ(options, 1);
    EXPECT_EQ(help, 1);
    ws.ShowHelpBalloon(TWorkspaceBalloon::Decimals);
    EXPECT_EQ(ws.BalloonOnShow, TWorkspaceBalloon::Decimals);
    EXPECT_EQ(std::string(WorkspaceHelpText(TWorkspaceBalloon::Decimals)),
              "Decimals is the amount of numbers after the point.\r\n\r\n"
              "For example for EURO/USD prices look like 1.4123 so Decimals = 4\r\n"
              "For USDJPY prices look like 113.84 and Decimals = 2");
    EXPECT_STREQ(CurrencyNames[13], "GOLD");
}
