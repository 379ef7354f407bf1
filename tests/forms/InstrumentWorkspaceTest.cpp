// A workspace that shows an instrument's export: its distances fitted to the export and kept for
// the instrument, warnings that follow every change of a setting, the size of a signal's position
// at the account's risk, and a workspace file that keeps its instrument.
#include "forms/WorkspaceLogic.h"

#include "app/AccountStore.h"
#include "app/InstrumentStore.h"
#include "app/OptionsStore.h"
#include "base/ScriptedPrompt.h"
#include "prices/PriceExport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

constexpr auto H1 = static_cast<std::size_t>(3);

class InstrumentWorkspaceTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TScriptedPrompt Prompt;

    void Load(TWorkspaceLogic& ws, const std::string& file) {
        Prompt.FileNames.push_back(file);
        ws.Load();
    }
};

} // namespace

TEST_F(InstrumentWorkspaceTest, WarningsFollowEverySettingAndGoWhenTheyNoLongerHold) {
    TWorkspaceLogic ws;
    Load(ws, DataFile("XAUUSD_H1.csv"));
    ASSERT_EQ(ws.Decimals(), 2);
    ASSERT_EQ(ws.StopLossText(), "50");
    // The hour's 50/70 pips ($0.50/$0.70) lie below the median move of a row ($0.84).
    EXPECT_NE(ws.ImportWarning.find("The stop loss of 50 pips (0.50) is below"), std::string::npos);
    EXPECT_NE(ws.ImportWarning.find("The take profit of 70 pips (0.70) is below"), std::string::npos);
    EXPECT_EQ(ws.SourcesNotice(), "Time frame, decimals: export; distances: options");

    // Options applied again (the Options dialog's OK) bring the time frame's new distances and
    // their warnings; the export's decimals stay while the instrument keeps none of its own.
    WriteTimeFrameParams(TTimeFrame::H1, 40, 300, 4);
    ws.ApplyTimeFrame();
    EXPECT_EQ(ws.Decimals(), 2);
    EXPECT_EQ(ws.StopLossText(), "40");
    EXPECT_EQ(ws.ImportWarning.rfind("The stop loss of 40 pips (0.40) is below", 0), 0u) << ws.ImportWarning;
    EXPECT_EQ(ws.SourcesNotice(), "Time frame, decimals: export; distances: options");
    WriteTimeFrameParams(TTimeFrame::H1, 50, 70, 4);
    ws.ApplyTimeFrame();
    ws.SetStopLossText("500");
    EXPECT_EQ(ws.ImportWarning.find("stop loss"), std::string::npos);
    EXPECT_NE(ws.ImportWarning.find("take profit of 70 pips"), std::string::npos);
    EXPECT_EQ(ws.SourcesNotice(), "Time frame, decimals: export; stop loss: typed; take profit: options");
    // A take profit far beyond what ten rows move is rarely reached.
    ws.SetTakeProfitText("5000");
    EXPECT_NE(ws.ImportWarning.find("The take profit of 5000 pips (50.00) lies beyond 95 in 100"),
              std::string::npos);
    ws.SetTakeProfitText("300");
    EXPECT_EQ(ws.ImportWarning, "");
    // Fewer decimals make the same pips ten times wider; more make them narrower again.
    ws.SetDecimals(3);
    EXPECT_NE(ws.ImportWarning.find("The stop loss of 500 pips (0.500) is below"), std::string::npos);
    ws.SetDecimals(2);
    EXPECT_EQ(ws.ImportWarning, "");
    // A text that is no number warns of nothing until it is one.
    ws.SetStopLossText("");
    EXPECT_EQ(ws.ImportWarning, "");
    // Typed prices have no export to warn about.
    ws.SetLongTermMode(ModeManual);
    EXPECT_EQ(ws.ImportWarning, "");
    EXPECT_EQ(ws.SourcesNotice(), "");
}

TEST_F(InstrumentWorkspaceTest, FittingTakesTheCommandLinesRuleAndKeepsTheDistancesForTheInstrument) {
    TWorkspaceLogic typed;
    EXPECT_FALSE(typed.CanFitDistances());

    TWorkspaceLogic ws;
    Load(ws, DataFile("XAUUSD_H1.csv"));
    ASSERT_TRUE(ws.CanFitDistances());
    const TPriceExport read = ReadPriceExportFile(DataFile("XAUUSD_H1.csv"), TColumnPrompt::Ask);
    const std::optional<TFittedDistances> rule = FitDistances(read.Detection.HoldMoveMedian, 2);
    ASSERT_TRUE(rule);
    ws.FitDistancesToExport();
    EXPECT_EQ(ws.StopLossText(), std::to_string(rule->StopLoss));
    EXPECT_EQ(ws.TakeProfitText(), std::to_string(rule->TakeProfit));
    EXPECT_EQ(ws.SourcesNotice(), "Time frame, decimals: export; distances: fitted");
    EXPECT_EQ(ws.ImportWarning.find("below"), std::string::npos) << ws.ImportWarning;
    const auto section = ReadInstrumentSettings("XAUUSD");
    ASSERT_TRUE(section);
    EXPECT_EQ(section->StopLoss[H1], rule->StopLoss);
    EXPECT_EQ(section->TakeProfit[H1], rule->TakeProfit);
    EXPECT_EQ(section->Decimals, 2);
    EXPECT_EQ(ReadTimeFrameParams(TTimeFrame::H1).StopLoss, 50); // the time frame's options stay as they were

    // The next gold export reads them as the instrument's own.
    TWorkspaceLogic again;
    Load(again, DataFile("XAUUSD_H1.csv"));
    EXPECT_EQ(again.StopLossText(), std::to_string(rule->StopLoss));
    EXPECT_EQ(again.SourcesNotice(), "Time frame: export; decimals, distances: instrument");

    // Too few rows to fit: said, and nothing changes.
    TWorkspaceLogic shortExport;
    std::string rows;
    for (int i = 0; i < 10; ++i)
        rows += "2024.01.02,0" + std::to_string(i) + ":00,1.1,1.1,1.1,1.100" + std::to_string(i) + ",1\n";
    Load(shortExport, Dir.Write("EURUSD60.csv", rows));
    const std::string before = shortExport.StopLossText();
    shortExport.FitDistancesToExport();
    ASSERT_EQ(Prompt.Shown.back().Kind, "message"); // after the open dialogs
    EXPECT_EQ(Prompt.Shown.back().Text,
              "The export holds too few prices to fit distances to it: at least 11 are needed.");
    EXPECT_EQ(shortExport.StopLossText(), before);
}

// Lots by hand: gold, 100 ounces a lot, 2 decimals: a pip of a lot is 100 x 0.01 = 1 USD. A stop loss
// 5.00 away is 500 pips; 1% of 10,000 USD is 100 USD, so 100 / (500 x 1) = 0.2 lots.
TEST_F(InstrumentWorkspaceTest, ABuyOrSellShowsTheLotsItsStopLossAllowsOrWhyNot) {
    TWorkspaceLogic ws;
    Load(ws, DataFile("XAUUSD_H1.csv"));
    ASSERT_EQ(ws.PriceText(THorizon::Short, 9), "1502.80");
    EXPECT_EQ(ws.PositionNotice(THorizon::Short), TWorkspaceLogic::TPositionNotice{});
    ws.ShowResult(THorizon::Short, TSignalKind::Buy, {"", "1510.00", "1497.80", "1509.80"});
    EXPECT_EQ(ws.PositionNotice(THorizon::Short).Text, "set the account in Options");

    WriteAccountSettings({10000.0, std::string("USD"), 1.0});
    EXPECT_EQ(ws.PositionNotice(THorizon::Short).Text, "0.2 lots, risk 100.00 USD");
    EXPECT_EQ(ws.PositionNotice(THorizon::Short).Detail, "0.2 lots (risk 100.00 USD, pip value 1.00 USD)");
    // The long term's No trade has no size.
    ws.ShowResult(THorizon::Long, TSignalKind::NoTrade, {"", "1502.00", "", ""});
    EXPECT_EQ(ws.PositionNotice(THorizon::Long), TWorkspaceLogic::TPositionNotice{});

    // A EUR account knows no rate of USD against EUR: the reason, not a size.
    WriteAccountSettings({10000.0, std::string("EUR"), 1.0});
    const auto cross = ws.PositionNotice(THorizon::Short);
    EXPECT_EQ(cross.Detail, "No rate of USD against EUR is known to convert the pip value into the account's "
                            "currency.");
    EXPECT_EQ(cross.Text, cross.Detail);
    // A risk too small for the smallest lot says so rather than showing 0 lots.
    WriteAccountSettings({100.0, std::string("USD"), 1.0});
    EXPECT_EQ(ws.PositionNotice(THorizon::Short).Text,
              "The risk allows 0.002 lots, below the smallest lot of 0.01.");

    // Typed prices are no instrument's.
    ws.SetLongTermMode(ModeManual);
    EXPECT_EQ(ws.PositionNotice(THorizon::Short), TWorkspaceLogic::TPositionNotice{});
}

TEST_F(InstrumentWorkspaceTest, AWorkspaceFileKeepsItsInstrumentAndOldFilesOpenWithout) {
    TInstrumentBook book;
    TInstrumentSettings gold;
    gold.Name = "XAUUSD";
    gold.StopLoss[H1] = 500;
    gold.TakeProfit[H1] = 700;
    book.Put(gold);
    book.Save();
    const std::string saved = Dir.File("gold.SAV");
    {
        TWorkspaceLogic ws;
        Load(ws, DataFile("XAUUSD_H1.csv"));
        ASSERT_EQ(ws.StopLossText(), "500");
        ws.WriteWorkspaceFile(saved);
    }
    EXPECT_NE(ReadFile(saved).find("\r\nInstrument=XAUUSD\r\n"), std::string::npos);
    // A typed-price workspace's file keeps none, as before.
    TWorkspaceLogic typed;
    typed.SetTimeFrame(TTimeFrame::H1);
    typed.WriteWorkspaceFile(Dir.File("typed.SAV"));
    EXPECT_EQ(ReadFile(Dir.File("typed.SAV")).find("Instrument"), std::string::npos);

    // Reopened after typed prices of the same time frame: the instrument's distances come back.
    TWorkspaceLogic reopened;
    reopened.SetTimeFrame(TTimeFrame::H1);
    Load(reopened, saved);
    EXPECT_EQ(reopened.InstrumentShown(), "XAUUSD");
    EXPECT_EQ(reopened.StopLossText(), "500");
    EXPECT_EQ(reopened.TakeProfitText(), "700");
    EXPECT_EQ(reopened.Decimals(), 2);
    EXPECT_EQ(reopened.Document().Instrument, "XAUUSD");

    // A file of an older version has no instrument: the options of its time frame.
    const std::string old =
        Dir.Write("old.SAV", "[Main]\r\nVal_1_10=1502.80\r\nTimeFrame=3\r\nDecimals=2\r\n");
    TWorkspaceLogic earlier;
    Load(earlier, old);
    EXPECT_EQ(earlier.InstrumentShown(), "");
    EXPECT_EQ(earlier.StopLossText(), std::to_string(ReadTimeFrameParams(TTimeFrame::H1).StopLoss));
    // A name that is no instrument's is passed over.
    const std::string odd = Dir.Write("odd.SAV", "[Main]\r\nTimeFrame=3\r\nInstrument=../x y\r\n");
    TWorkspaceLogic oddOne;
    Load(oddOne, odd);
    EXPECT_EQ(oddOne.InstrumentShown(), "");
}
