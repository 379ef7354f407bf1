// An import takes what the export tells of itself: its time frame (and that time frame's
// distances), its decimals and its instrument, and says so; a workspace file keeps its decimals.
#include "forms/WorkspaceLogic.h"

#include "app/InstrumentStore.h"
#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/Instruments.h"
#include "base/ScriptedPrompt.h"
#include "support/InstalledFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <optional>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::TTempDir;

namespace {

class ImportDetectionTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TScriptedPrompt Prompt;

    void Load(TWorkspaceLogic& ws, const std::string& file) {
        Prompt.FileNames.push_back(file);
        ws.Load();
    }
};

int CurrencyNamed(std::string_view name) {
    for (int i = 0; i < CurrencyCount; ++i)
        if (name == CurrencyNames[i]) return i;
    return -1;
}

} // namespace

TEST_F(ImportDetectionTest, EachKindOfExportSetsItsTimeFrameDecimalsAndCurrency) {
    struct Case {
        const char* Fixture;
        TTimeFrame TimeFrame;
        int Decimals;
        std::optional<int> Currency; // none: the name tells no instrument
        const char* LastPrice;
        const char* Notice;
        const char* Warning; // how the warnings begin; empty: none
    };
    const Case cases[] = {
        {"EURUSD60.csv", TTimeFrame::H1, 4, CurrencyNamed("EUR/USD"), "1.0999",
         "EURUSD, 1 Hour, 4 decimals (prices written with 5)", ""},
        {"USDJPY1440.csv", TTimeFrame::D1, 2, CurrencyNamed("USD/JPY"), "102.86",
         "USDJPY, 1 Day, 2 decimals (prices written with 3)", ""},
        {"XAUUSD_H1.csv", TTimeFrame::H1, 2, CurrencyNamed("GOLD"), "1502.80",
         "XAUUSD, 1 Hour, 2 decimals (prices written with 2)",
         "The stop loss of 50 pips (0.50) is below the export's median move"},
        {"eurusd_export.csv", TTimeFrame::M30, 4, CurrencyNamed("EUR/USD"), "1.1094",
         "EURUSD, 30 Min, 4 decimals (prices written with 5)",
         "The take profit of 50 pips (0.0050) lies beyond 95 in 100 of the export's moves over 10 rows"},
        {"usdjpy_semicolons.csv", TTimeFrame::H1, 2, CurrencyNamed("USD/JPY"), "105.61",
         "USDJPY, 1 Hour, 2 decimals (prices written with 3)",
         "The take profit of 70 pips (0.70) lies beyond 95 in 100 of the export's moves over 10 rows"},
        {"closes_only.csv", TTimeFrame::M15, 4, std::nullopt, "1.3074",
         "time frame not told by the export (15 Min kept), 4 decimals (prices written with 4)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fixture);
        TWorkspaceLogic ws;
        ws.SetMarket(2); // Stocks: an export of a pair or of gold selects Forex
        Load(ws, DataFile(c.Fixture));
        EXPECT_EQ(ws.TimeFrame(), c.TimeFrame);
        EXPECT_EQ(ws.Decimals(), c.Decimals);
        EXPECT_EQ(ws.Currency(), c.Currency.value_or(0));
        EXPECT_EQ(ws.Market(), c.Currency ? 0 : 2);
        // The distances are the time frame's, as when the user picks it.
        const TTimeFrameParams distances = DefaultTimeFrameParams(c.TimeFrame);
        EXPECT_EQ(ws.StopLossText(), std::to_string(distances.StopLoss));
        EXPECT_EQ(ws.TakeProfitText(), std::to_string(distances.TakeProfit));
        EXPECT_EQ(ws.PriceText(THorizon::Short, 9), c.LastPrice);
        EXPECT_EQ(ws.PriceText(THorizon::Long, 9), c.LastPrice);
        EXPECT_EQ(ws.ImportNotice, c.Notice);
        // Gold's hour moves more than the hourly distances (0.84 against 0.50); a take profit
        // beyond what ten rows of the export mostly move is rarely reached.
        if (*c.Warning)
            EXPECT_EQ(ws.ImportWarning.rfind(c.Warning, 0), 0u) << ws.ImportWarning;
        else
            EXPECT_EQ(ws.ImportWarning, "");
    }
}

TEST_F(ImportDetectionTest, WhatTheExportDoesNotChangeStaysAsTheUserSetIt) {
    TWorkspaceLogic ws;
    ws.SetTimeFrame(TTimeFrame::H1);
    ws.SetStopLossText("123");
    ws.SetCurrency(CurrencyNamed("GBP/USD"));
    Load(ws, DataFile("import_metatrader_60.csv")); // one hour, no instrument in the name
    EXPECT_EQ(ws.TimeFrame(), TTimeFrame::H1);
    EXPECT_EQ(ws.StopLossText(), "123");
    EXPECT_EQ(ws.Currency(), CurrencyNamed("GBP/USD"));
    EXPECT_EQ(ws.ImportNotice, "1 Hour, 4 decimals (prices written with 5)");

    // Typed prices are left as typed; the notice belongs to the last import.
    TWorkspaceLogic typed;
    typed.SetDecimals(2);
    typed.SetPriceText(THorizon::Short, 0, "101.753");
    EXPECT_EQ(typed.Decimals(), 2);
    EXPECT_EQ(typed.PriceText(THorizon::Short, 0), "101.753");
    EXPECT_EQ(typed.ImportNotice, "");
}

TEST_F(ImportDetectionTest, GoldAtItsTimeFramesDistancesWarns) {
    TWorkspaceLogic ws;
    Load(ws, DataFile("XAUUSD1440.csv"));
    EXPECT_EQ(ws.Decimals(), 2);
    EXPECT_EQ(ws.StopLossText(), "80");
    EXPECT_EQ(ws.ImportWarning, "The stop loss of 80 pips (0.80) is below the export's median move from one "
                                "row to the next (10.14): an "
                                "ordinary row decides the trade. The take profit of 120 pips (1.20) is below "
                                "the export's median move "
                                "from one row to the next (10.14): an ordinary row decides the trade.");
}

TEST_F(ImportDetectionTest, GivenSettingsWinOverWhatTheExportTells) {
    TWorkspaceLogic ws;
    TGivenSettings given;
    given.TimeFrame = TTimeFrame::M15;
    given.Decimals = 4;
    given.StopLoss = 33;
    ws.Open(DataFile("USDJPY1440.csv"), given);
    EXPECT_EQ(ws.TimeFrame(), TTimeFrame::M15);
    EXPECT_EQ(ws.Decimals(), 4);
    EXPECT_EQ(ws.PriceText(THorizon::Short, 9), "102.8600"); // the rows written once, with the given decimals
    EXPECT_EQ(ws.StopLossText(), "33");
    ASSERT_TRUE(ws.ExportDetection().has_value());
    EXPECT_EQ(ws.ExportDetection()->Decimals, 2);
    ASSERT_TRUE(ws.ImportSettings().has_value());
    const TExportSettings& s = *ws.ImportSettings();
    EXPECT_EQ(s.TimeFrame, TTimeFrame::M15);
    EXPECT_EQ(s.TimeFrameFrom, TSettingSource::Flag);
    EXPECT_EQ(s.DecimalsFrom, TSettingSource::Flag);
    EXPECT_EQ(s.StopLoss, 33);
    EXPECT_EQ(s.StopLossFrom, TSettingSource::Flag);
    EXPECT_EQ(s.TakeProfitFrom, TSettingSource::Options);
    EXPECT_EQ(s.Instrument, "USDJPY");
}

TEST_F(ImportDetectionTest, AWorkspaceFileKeepsItsDecimals) {
    const std::string saved = Dir.File("gold.SAV");
    {
        TWorkspaceLogic ws;
        Load(ws, DataFile("XAUUSD_H1.csv"));
        ws.WriteWorkspaceFile(saved);
    }
    // Another workspace meanwhile sets the options' decimals to 5.
    TWorkspaceLogic other;
    other.SetTimeFrame(TTimeFrame::H1);
    other.SetDecimals(5);
    TWorkspaceLogic reopened;
    Load(reopened, saved);
    EXPECT_EQ(reopened.TimeFrame(), TTimeFrame::H1);
    EXPECT_EQ(reopened.Decimals(), 2);
    EXPECT_EQ(reopened.PriceText(THorizon::Short, 9), "1502.80");
    EXPECT_FALSE(reopened.ExportDetection().has_value());
    // Showing them selects them, which stores them for the time frame as a choice of the user does.
    other.SetDecimals(1);
    other.SetDecimals(5);

    // A file written before the decimals were kept reads as before: the options' decimals.
    const std::string old = Dir.Write("old.SAV", "[Main]\r\nVal_1_10=1.3358\r\nTimeFrame=3\r\n");
    TWorkspaceLogic earlier;
    Load(earlier, old);
    EXPECT_EQ(earlier.Decimals(), 5);
    // A value the selector does not offer counts as missing.
    const std::string odd = Dir.Write("odd.SAV", "[Main]\r\nTimeFrame=3\r\nDecimals=9\r\n");
    TWorkspaceLogic oddOne;
    Load(oddOne, odd);
    EXPECT_EQ(oddOne.Decimals(), 5);
}

// Distances a trader sets on an instrument's export stay with that instrument: the next export of
// another instrument gets the options of its time frame, a new workspace of typed prices the
// options' decimals, and the first instrument its own distances when it comes back.
TEST(InstrumentSettingsTest, AWorkspaceStoresItsDistancesForItsInstrumentNotForTheTimeFrame) {
    test::TInstalledFolders folders;
    TScriptedPrompt prompt;
    const TTimeFrameParams optionsH1 = ReadTimeFrameParams(TTimeFrame::H1);
    const int optionsDecimals = TWorkspaceLogic().Decimals();
    auto load = [&](TWorkspaceLogic& ws, const char* fixture) {
        prompt.FileNames.push_back(DataFile(fixture));
        ws.Load();
    };
    {
        TWorkspaceLogic gold;
        gold.Random().SetFixedSeed(3);
        load(gold, "XAUUSD_H1.csv");
        ASSERT_EQ(gold.Decimals(), 2);
        gold.SetStopLossText("500");
        gold.SetTakeProfitText("700");
        gold.Calculate();
        ASSERT_FALSE(gold.NotCalculated());
    }
    const auto section = ReadInstrumentSettings("XAUUSD");
    ASSERT_TRUE(section);
    EXPECT_EQ(section->StopLoss[TimeFrameIndex(TTimeFrame::H1)], 500);
    EXPECT_EQ(section->TakeProfit[TimeFrameIndex(TTimeFrame::H1)], 700);
    EXPECT_EQ(section->Decimals, 2);

    TWorkspaceLogic euro;
    load(euro, "EURUSD60.csv");
    EXPECT_EQ(euro.StopLossText(), std::to_string(optionsH1.StopLoss));
    EXPECT_EQ(euro.TakeProfitText(), std::to_string(optionsH1.TakeProfit));
    EXPECT_EQ(euro.Decimals(), 4);

    EXPECT_EQ(TWorkspaceLogic().Decimals(), optionsDecimals); // File > New

    TWorkspaceLogic goldAgain;
    load(goldAgain, "XAUUSD_H1.csv");
    EXPECT_EQ(goldAgain.StopLossText(), "500");
    EXPECT_EQ(goldAgain.TakeProfitText(), "700");
}
