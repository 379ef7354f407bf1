/*
 * Tests how TWorkspaceLogic saves its prices, charts, signal kinds and result texts to a .SAV file
 * and reads them back. The fixture's TScriptedPrompt answers the file dialog each Save or Load
 * opens and records every dialog shown. Save and Open queue a file name first, so the dialog the
 * call opens answers with that name. Tests compare the exact bytes written, and check how foreign
 * or malformed files fall back to defaults. They also check how loading restores or clears the
 * result area and the caption.
 */
#include "WorkspaceStates.h"
#include "forms/WorkspaceLogic.h"

#include "app/OptionsStore.h"
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

class WorkspaceFileTest : public ::testing::Test {
protected:
    // Holds the test files. Besides them it has one more entry, so a directory count after a save
    // is two, not one.
    TTempDir Dir;
    // Queue of answers for file dialogs plus a log of every dialog and message shown; tests read
    // Shown to see which dialog a call opened.
    TScriptedPrompt Prompt;

    // Returns the EKestrovaError text of a failed save, or an empty string when the save finished
    // or was declined with a message, as in NothingToSaveWithoutACompleteRow.
    std::string Save(TWorkspaceLogic& ws, std::optional<std::string> file) {
        Prompt.FileNames.push_back(std::move(file));
        try {
            ws.Save();
        } catch (const EKestrovaError& e) {
            return e.what();
        }
        return "";
    }
    // Load errors are not caught here, so a refused file fails the test rather than returning a
    // message.
    void Open(TWorkspaceLogic& ws, const std::string& file) {
        Prompt.FileNames.push_back(file);
        ws.Load();
    }
    // Fills all PricesPerRow cells with prefix plus index. "1.300" gives "1.3000" to "1.3009", and
    // "1." gives "1.0" for cell 0.
    static void TypeRow(TWorkspaceLogic& ws, THorizon row, const std::string& prefix) {
        for (int i = 0; i < PricesPerRow; ++i)
            ws.SetPriceText(row, i, prefix + std::to_string(i));
    }
    // A workspace as a calculation in "From File" mode leaves it.
    static void Calculated(TWorkspaceLogic& ws) {
        TypeRow(ws, THorizon::Short, "1.335");
        TypeRow(ws, THorizon::Long, "1.336");
        ws.SetAddText(THorizon::Short, "1.3361");
        ws.SetTimeFrame(TTimeFrame::H4);
        ws.SetMarket(5);
        ws.SetCurrency(13);
        // Writes the results straight into the document, as a finished calculation would, without
        // running one.
        Reshow(ws, [](TWorkspaceDocument& d) {
            for (std::size_t i = 0; i < 11; ++i)
                d.ShortChart[i] = static_cast<double>(13350 + i) / 10000; // as parsed from "1.3350" ..
            d.LongChart.clear();
            // Fifty-one values, 1.2 rising by 0.00125 to 1.2625; after a load the long-term source
            // holds the first fifty of them.
            for (int i = 0; i <= 50; ++i)
                d.LongChart.push_back((120000.0 + 125 * i) / 100000);
            d.ShortKind = TSignalKind::Sell;
            d.LongKind = TSignalKind::NoTrade;
            d.StopLossShort = "1.3389";
            d.TakeProfitShort = "1.3329";
            d.PredictedShort = "1.3352";
            // A NoTrade signal has no long stop loss or take profit, so both stay empty and must
            // round-trip as empty.
            d.StopLossLong = "";
            d.TakeProfitLong = "";
            d.PredictedLong = "1.2631";
            d.ShortProbability = "Buy:  31.5 %  Sell:  68.5 %";
            d.LongProbability = "Buy:  50.1 %  Sell:  49.9 %";
            // Marks the data as calculated, so the file gets NotCalculated=0 and reopening shows
            // the result columns.
            d.NotCalculated = false;
        });
    }
};

} // namespace

TEST_F(WorkspaceFileTest, NothingToSaveWithoutACompleteRow) {
    TWorkspaceLogic ws;
    // Cell 4 of the short row and cell 9 of the long row are blank, so neither row is complete.
    TypeRow(ws, THorizon::Short, "1.");
    ws.SetPriceText(THorizon::Short, 4, "");
    TypeRow(ws, THorizon::Long, "2.");
    ws.SetPriceText(THorizon::Long, 9, "");
    // The save dialog is never opened: the single entry in Shown is the information message, and
    // no file appears.
    EXPECT_EQ(Save(ws, Dir.File("a.SAV")), "");
    ASSERT_EQ(Prompt.Shown.size(), 1u);
    EXPECT_EQ(Prompt.Shown[0].Kind, "message");
    EXPECT_EQ(Prompt.Shown[0].Caption, "Save information");
    EXPECT_EQ(Prompt.Shown[0].Text, "Please input or load the data before saving file");
    EXPECT_EQ(Prompt.Shown[0].Icon, TMsgIcon::Information);
    EXPECT_FALSE(kestrova::test::FileExists(Dir.File("a.SAV")));
}

TEST_F(WorkspaceFileTest, SaveWritesEveryKeyInOrder) {
    TWorkspaceLogic ws;
    // Only one short price is typed; the complete long row alone is enough to allow saving.
    ws.SetPriceText(THorizon::Short, 0, "1.2");
    TypeRow(ws, THorizon::Long, "1.300");
    ws.SetAddText(THorizon::Short, "1.25");
    // The long add text is not stored: the file writes the short add text, 1.25, for both Val_1_11
    // and Val_2_11.
    ws.SetAddText(THorizon::Long, "9.9");
    // H1 is written as TimeFrame=3.
    ws.SetTimeFrame(TTimeFrame::H1);
    ws.SetMarket(2);
    ws.SetCurrency(5);
    Reshow(ws, [](TWorkspaceDocument& d) {
        for (std::size_t i = 0; i < 11; ++i)
            d.ShortChart[i] = 0.5 * static_cast<double>(i);
        // The value is written with 15 significant digits, so 1.335800000000001 becomes 1.3358 and
        // 1e-7 becomes 1E-7.
        d.LongChart = {1.5, 1.335800000000001, 1e-7}; // 15 significant digits are written
        // Sell is written as BuySell=1 and NoTrade as BuySell_2=2.
        d.ShortKind = TSignalKind::Sell;
        d.LongKind = TSignalKind::NoTrade;
        d.StopLossShort = "a";
        d.TakeProfitShort = "b";
        d.PredictedShort = "c";
        d.StopLossLong = "d";
        d.TakeProfitLong = "e";
        d.PredictedLong = "f";
        d.ShortProbability = "g h";
        // A leading '=' is kept as part of the value, giving LongTermProbability==i in the file.
        d.LongProbability = "=i";
    });

    // A name without an extension gets .SAV appended, and the caption shows the appended name.
    EXPECT_EQ(Save(ws, Dir.File("typed")), "");
    ASSERT_EQ(Prompt.Shown.size(), 1u);
    EXPECT_EQ(Prompt.Shown[0].Kind, "save");
    ASSERT_EQ(Prompt.Shown[0].Filters.size(), 1u);
    EXPECT_EQ(Prompt.Shown[0].Filters[0].Label, "SAV (Kestrova)");
    EXPECT_EQ(Prompt.Shown[0].Filters[0].Patterns, std::vector<std::string>{"*.SAV"});
    EXPECT_TRUE(Prompt.Shown[0].OverwritePrompt);
    // The caption takes the saved file's name only after the write succeeds;
    // FailedSaveLeavesTheOldFileWhole checks the failing case.
    EXPECT_EQ(ws.Caption, "Calculate - typed.SAV");

    // Keys keep a fixed order with CRLF line ends. ShortTermNoData=1 because the short row is
    // incomplete. The long series is written as its count followed by one key per value.
    const std::string expected =
        "[Main]\r\n"
        "Val_1_01=1.2\r\nVal_1_02=\r\nVal_1_03=\r\nVal_1_04=\r\nVal_1_05=\r\n"
        "Val_1_06=\r\nVal_1_07=\r\nVal_1_08=\r\nVal_1_09=\r\nVal_1_10=\r\n"
        "Val_1_11=1.25\r\n"
        "Val_2_01=1.3000\r\nVal_2_02=1.3001\r\nVal_2_03=1.3002\r\nVal_2_04=1.3003\r\n"
        "Val_2_05=1.3004\r\nVal_2_06=1.3005\r\nVal_2_07=1.3006\r\nVal_2_08=1.3007\r\n"
        "Val_2_09=1.3008\r\nVal_2_10=1.3009\r\n"
        "Val_2_11=1.25\r\n"
        "SumSignal0=0\r\nSumSignal1=0.5\r\nSumSignal2=1\r\nSumSignal3=1.5\r\n"
        "SumSignal4=2\r\nSumSignal5=2.5\r\nSumSignal6=3\r\nSumSignal7=3.5\r\n"
        "SumSignal8=4\r\nSumSignal9=4.5\r\nSumSignal10=5\r\n"
        "SumSignal_2_Count=3\r\n"
        "SumSignal_20=1.5\r\nSumSignal_21=1.3358\r\nSumSignal_22=1E-7\r\n"
        "TimeFrame=3\r\nDecimals=4\r\nMarket=2\r\nCurrency=5\r\nBuySell=1\r\nBuySell_2=2\r\n"
        "StopLossShort=a\r\nTakeProfitShort=b\r\nPredictedPriceShort=c\r\n"
        "StopLossLong=d\r\nTakeProfitLong=e\r\nPredictedPriceLong=f\r\n"
        "ShortTermProbability=g h\r\nLongTermProbability==i\r\n"
        "ShortTermNoData=1\r\nLongTermNoData=0\r\nNotCalculated=1\r\n";
    EXPECT_EQ(ReadFile(Dir.File("typed.SAV")), expected);
    // The NoData flags written to the file are also set on the workspace itself.
    EXPECT_TRUE(ws.Horizon(THorizon::Short).NoData);
    EXPECT_FALSE(ws.Horizon(THorizon::Long).NoData);
    EXPECT_TRUE(ws.NotCalculated());
}

TEST_F(WorkspaceFileTest, FailedSaveLeavesTheOldFileWhole) {
    TWorkspaceLogic ws;
    TypeRow(ws, THorizon::Short, "1.");
    const std::string path = Dir.Write("old.SAV", "[Main]\r\nVal_1_01=kept\r\n");
    // Makes the next file write fail, so the save reports an error.
    FailFileWritesForTesting(1);
    EXPECT_EQ(Save(ws, path), "Unable to write to " + path);
    // The old file keeps its bytes and the caption keeps no file name. The directory count shows
    // no leftover partial file.
    EXPECT_EQ(ReadFile(path), "[Main]\r\nVal_1_01=kept\r\n");
    EXPECT_EQ(ws.Caption, "Calculate");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 2); // SYS and old.SAV

    // With no write failure queued, the second save replaces the whole file, and its Val_1_01 is
    // "1.0" from TypeRow.
    EXPECT_EQ(Save(ws, path), ""); // saving over it again replaces it completely
    EXPECT_EQ(TIniFile::Load(path).ReadString("Main", "Val_1_01", ""), "1.0");
    EXPECT_EQ(ws.Caption, "Calculate - old.SAV");
}

TEST_F(WorkspaceFileTest, CalculatedWorkspaceReopensWithItsResults) {
    TWorkspaceLogic saved;
    Calculated(saved);
    // Set only to prove it is not written; the reopened workspace keeps its own long add text.
    saved.SetAddText(THorizon::Long, "not stored");
    ASSERT_EQ(Save(saved, Dir.File("calc.SAV")), "");

    TWorkspaceLogic ws;
    // Survives the load because the file has no long add text of its own.
    ws.SetAddText(THorizon::Long, "mine");
    Open(ws, Dir.File("calc.SAV"));
    EXPECT_EQ(ws.Caption, "Calculate - calc.SAV");
    // Loading a file switches the long term to "From File" mode and hides the typed long row.
    EXPECT_EQ(ws.LongTermMode(), ModeFromFile);
    EXPECT_FALSE(ws.LongRowVisible);
    for (const THorizon row : WorkspaceHorizons)
        EXPECT_EQ(ws.Horizon(row).PriceTexts, saved.Horizon(row).PriceTexts);
    EXPECT_EQ(ws.Horizon(THorizon::Short).AddText, "1.3361");
    EXPECT_EQ(ws.Horizon(THorizon::Long).AddText, "mine");
    EXPECT_EQ(ws.Horizon(THorizon::Short).Chart, saved.Horizon(THorizon::Short).Chart);
    EXPECT_EQ(ws.Horizon(THorizon::Long).Chart, saved.Horizon(THorizon::Long).Chart);
    // Fifty entries from the 51 stored chart values: [0] is 1.2 and [49] is 1.2 + 49 × 0.00125 =
    // 1.26125.
    ASSERT_EQ(ws.LongTermSource().Count(), 50u);
    EXPECT_EQ(ws.LongTermSource()[0], "1.2");
    EXPECT_EQ(ws.LongTermSource()[49], "1.26125");
    EXPECT_EQ(ws.TimeFrame(), TTimeFrame::H4);
    EXPECT_EQ(ws.Market(), 5);
    EXPECT_EQ(ws.Currency(), 13);
    EXPECT_EQ(ws.Horizon(THorizon::Short).Kind, TSignalKind::Sell);
    EXPECT_EQ(ws.Horizon(THorizon::Long).Kind, TSignalKind::NoTrade);
    EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.StopLoss, "1.3389");
    EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.TakeProfit, "1.3329");
    EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.Predicted, "1.3352");
    EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.Predicted, "1.2631");
    EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.Probability,
              saved.Horizon(THorizon::Short).Texts.Probability);
    EXPECT_EQ(ws.Horizon(THorizon::Long).Texts.Probability, saved.Horizon(THorizon::Long).Texts.Probability);
    EXPECT_FALSE(ws.Horizon(THorizon::Short).NoData);
    EXPECT_FALSE(ws.Horizon(THorizon::Long).NoData);
    EXPECT_FALSE(ws.NotCalculated());
    for (const TResultColumn* column :
         {&ws.Horizon(THorizon::Short).Column, &ws.Horizon(THorizon::Long).Column}) {
        // NotCalculated=0 and both NoData flags false, so both result columns show their chart and
        // signal.
        EXPECT_TRUE(column->ChartVisible && column->SignalVisible);
    }
    EXPECT_EQ(ws.Horizon(THorizon::Short).Column.Kind, TSignalKind::Sell);
    EXPECT_EQ(ws.Horizon(THorizon::Long).Column.Kind, TSignalKind::NoTrade);

    // Calculated: Calculate is refused until a price changes.
    ws.Calculate();
    EXPECT_EQ(Prompt.LastMessage(), "Signal was already calculated for this data");
    // Any price edit puts the workspace back into the not-calculated state.
    ws.SetPriceText(THorizon::Short, 2, "1.3");
    EXPECT_TRUE(ws.NotCalculated());

    // Saved again, the file is the same.
    ws.SetPriceText(THorizon::Short, 2, saved.PriceText(THorizon::Short, 2));
    MarkCalculated(ws);
    ASSERT_EQ(Save(ws, Dir.File("again.SAV")), "");
    EXPECT_EQ(ReadFile(Dir.File("again.SAV")), ReadFile(Dir.File("calc.SAV")));
}

TEST_F(WorkspaceFileTest, TypedWorkspaceSavedWithoutCalculation) {
    TWorkspaceLogic saved;
    TypeRow(saved, THorizon::Short, "1.1");
    TypeRow(saved, THorizon::Long, "1.2");
    ASSERT_EQ(Save(saved, Dir.File("typed.SAV")), "");
    const TIniFile ini = TIniFile::Load(Dir.File("typed.SAV"));
    EXPECT_EQ(ini.ReadString("Main", "NotCalculated", ""), "1");
    // A long chart that was never set is saved as 51 zeros, SumSignal_20 to SumSignal_250.
    EXPECT_EQ(ini.ReadString("Main", "SumSignal_2_Count", ""), "51");
    EXPECT_EQ(ini.ReadString("Main", "SumSignal_250", ""), "0");

    // A workspace still showing an earlier result: the result belongs to other prices and goes.
    TWorkspaceLogic ws;
    // Shows an earlier result for the short horizon; loading a not-calculated file must hide it
    // and clear its texts.
    ws.ShowResult(THorizon::Short, TSignalKind::Buy, {"p", "1", "2", "3"});
    Open(ws, Dir.File("typed.SAV"));
    // The 51 saved zeros give a source of 50 "0" entries.
    EXPECT_EQ(ws.LongTermSource().ToVector(), std::vector<std::string>(50, "0"));
    EXPECT_EQ(ws.Horizon(THorizon::Long).Chart, TVector(51, 0.0));
    EXPECT_TRUE(ws.NotCalculated());
    EXPECT_FALSE(ws.Horizon(THorizon::Short).Column.SignalVisible ||
                 ws.Horizon(THorizon::Short).Column.ChartVisible);
    EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.Probability, "");
}

// (A missing file and a folder are refused:
// ImportPriceFileTest.AFileThatCannotBeLoadedLeavesTheWorkspaceAsItWas.)
TEST_F(WorkspaceFileTest, ForeignFilesReadAsDefaults) {
    // An empty file, a file of non-text bytes, and a file whose only section is not [Main]; all
    // three must load as an empty workspace.
    const std::string files[] = {
        Dir.Write("empty.SAV", ""),
        Dir.Write("binary.SAV", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR=1", 18)),
        Dir.Write("other.sav", "[Other]\r\nVal_1_01=1.5\r\nTimeFrame=3\r\n"),
    };
    for (const auto& file : files) {
        TWorkspaceLogic ws;
        // Starting from a calculated workspace shows that every field is replaced on load rather
        // than merged.
        Calculated(ws);
        Open(ws, file);
        for (const THorizon row : WorkspaceHorizons)
            for (const std::string& price : ws.Horizon(row).PriceTexts)
                EXPECT_EQ(price, "") << file;
        EXPECT_EQ(ws.Horizon(THorizon::Short).AddText, "") << file;
        EXPECT_EQ(ws.Horizon(THorizon::Short).Chart, TVector(11, 0.0)) << file;
        EXPECT_TRUE(ws.Horizon(THorizon::Long).Chart.empty()) << file;
        EXPECT_TRUE(ws.LongTermSource().Empty()) << file;
        // Defaults when keys are missing: time frame M5, market and currency 0, both kinds Buy, an
        // 11-zero short chart and an empty long chart.
        EXPECT_EQ(ws.TimeFrame(), TTimeFrame::M5) << file;
        EXPECT_EQ(ws.Market(), 0) << file;
        EXPECT_EQ(ws.Currency(), 0) << file;
        EXPECT_TRUE(ws.Horizon(THorizon::Short).Kind == TSignalKind::Buy &&
                    ws.Horizon(THorizon::Long).Kind == TSignalKind::Buy)
            << file;
        EXPECT_EQ(ws.Horizon(THorizon::Short).Texts.Probability +
                      ws.Horizon(THorizon::Short).Texts.Predicted +
                      ws.Horizon(THorizon::Short).Texts.StopLoss,
                  "")
            << file;
        EXPECT_FALSE(ws.Horizon(THorizon::Short).NoData || ws.Horizon(THorizon::Long).NoData) << file;
        EXPECT_TRUE(ws.NotCalculated()) << file;
    }
}

TEST_F(WorkspaceFileTest, ValuesThatAreNotWhatTheyShouldBe) {
    // Section and key names are matched without regard to case, so [main] and sumsignal_2_count
    // are read.
    std::string text = "[main]\r\nsumsignal_2_count=2000000000\r\nSumSignal_21999999999=7.5\r\n"
                       "SumSignal0=abc\r\nTimeFrame=9\r\nMarket=-1\r\nCurrency=0x3\r\nNotCalculated=x\r\n"
                       "Val_1_01=" +
                       std::string(5000, '7') + "\r\n";
    TWorkspaceLogic ws;
    ws.SetTimeFrame(TTimeFrame::M30);
    Open(ws, Dir.Write("odd.SAV", text));
    // Count 2000000000 reads only indices 1999999949 to 1999999999, so the last value is
    // SumSignal_21999999999=7.5.
    ASSERT_EQ(ws.Horizon(THorizon::Long).Chart.size(), 51u); // the last 51 values of the series only
    EXPECT_EQ(ws.Horizon(THorizon::Long).Chart.back(), 7.5);
    EXPECT_EQ(ws.LongTermSource().Count(), 50u);
    // A non-numeric chart value, "abc", reads as 0.
    EXPECT_EQ(ws.Horizon(THorizon::Short).Chart[0], 0);
    // An out-of-range TimeFrame=9 gives M5, not the M30 the workspace had before.
    EXPECT_EQ(ws.TimeFrame(), TTimeFrame::M5);
    EXPECT_EQ(ws.Market(), 0);
    // Market=-1 falls back to 0, while Currency=0x3 is read as the hexadecimal number 3.
    EXPECT_EQ(ws.Currency(), 3);
    // NotCalculated=x counts as not calculated, the same as a missing key.
    EXPECT_TRUE(ws.NotCalculated());
    // The 5000-character price is cut to 2047 characters.
    EXPECT_EQ(ws.PriceText(THorizon::Short, 0).size(), 2047u);

    // A negative count reads no long series at all.
    Open(ws, Dir.Write("negative.SAV", "[Main]\r\nSumSignal_2_Count=-5\r\n"));
    EXPECT_TRUE(ws.Horizon(THorizon::Long).Chart.empty());
    Open(ws,
         Dir.Write("sixty.SAV", "[Main]\r\nSumSignal_2_Count=60\r\nSumSignal_29=9\r\nSumSignal_258=58\r\n"));
    // Count 60 keeps indices 9 to 59. Chart.front() is SumSignal_29=9, and source [49] is index
    // 58, so the 51st value is not in the source.
    ASSERT_EQ(ws.Horizon(THorizon::Long).Chart.size(), 51u);
    EXPECT_EQ(ws.Horizon(THorizon::Long).Chart.front(), 9);
    EXPECT_EQ(ws.LongTermSource()[0], "9");
    EXPECT_EQ(ws.LongTermSource()[49], "58");
}

TEST_F(WorkspaceFileTest, ResultAreaFollowsTheFlagsAndKinds) {
    TWorkspaceLogic ws;
    Open(ws,
         Dir.Write("a.SAV", "[Main]\r\nNotCalculated=0\r\nBuySell=2\r\nLongTermNoData=1\r\nBuySell_2=1\r\n"
                            "SumSignal_2_Count=0\r\n"));
    // With NotCalculated=0, BuySell=2 shows the short column as NoTrade. LongTermNoData=1 hides
    // both parts of the long column.
    EXPECT_TRUE(ws.Horizon(THorizon::Short).Column.SignalVisible &&
                ws.Horizon(THorizon::Short).Column.ChartVisible);
    EXPECT_EQ(ws.Horizon(THorizon::Short).Column.Kind, TSignalKind::NoTrade);
    EXPECT_FALSE(ws.Horizon(THorizon::Long).Column.SignalVisible ||
                 ws.Horizon(THorizon::Long).Column.ChartVisible);

    // A kind outside 0..2 leaves the pictures as they were; an empty long series is not charted.
    Open(ws, Dir.Write("b.SAV", "[Main]\r\nNotCalculated=0\r\nBuySell=7\r\nSumSignal_2_Count=0\r\n"));
    // BuySell=7 leaves the NoTrade picture from a.SAV in place. The long signal shows again
    // because this file has no LongTermNoData.
    EXPECT_EQ(ws.Horizon(THorizon::Short).Column.Kind, TSignalKind::NoTrade);
    EXPECT_TRUE(ws.Horizon(THorizon::Short).Column.SignalVisible);
    EXPECT_TRUE(ws.Horizon(THorizon::Long).Column.SignalVisible);
    EXPECT_FALSE(ws.Horizon(THorizon::Long).Column.ChartVisible);
}

TEST_F(WorkspaceFileTest, ReopeningAnotherTimeFrameTakesItsStoredOptions) {
    // Stores options for D1 before the workspace is built, so loading a D1 file picks them up.
    WriteTimeFrameParams(TTimeFrame::D1, 80, 120, 2);
    TWorkspaceLogic ws;
    ASSERT_EQ(ws.TimeFrame(), TTimeFrame::M15);
    // TimeFrame=5 is read as D1, which brings D1's stored stop loss, take profit and decimals.
    Open(ws, Dir.Write("daily.SAV", "[Main]\r\nTimeFrame=5\r\n"));
    EXPECT_EQ(ws.StopLossText(), "80");
    EXPECT_EQ(ws.TakeProfitText(), "120");
    EXPECT_EQ(ws.Decimals(), 2);
    // Two decimals give a pip divisor of 100.
    EXPECT_EQ(ws.PipDivisor(), 100);
}

TEST_F(WorkspaceFileTest, SaveProposesTheInstrumentAndTimeFrameAsTheName) {
    struct TCase {
        std::string Export; // loaded first, else typed prices
        int Market = 0;
        int Currency = 0;
        TTimeFrame TimeFrame = TTimeFrame::M15;
        std::string Proposed;
    };
    // Names from a loaded export take the symbol from the file name. For typed prices, currencies
    // 3 and 13 give USDJPY and GOLD, while currency 14 or market 2 fall back to Workspace.
    for (const TCase& c : std::vector<TCase>{{"EURUSD60.csv", 0, 0, TTimeFrame::H1, "EURUSD_H1.SAV"},
                                             {"USDJPY1440.csv", 0, 0, TTimeFrame::D1, "USDJPY_D1.SAV"},
                                             {"", 0, 3, TTimeFrame::H4, "USDJPY_H4.SAV"},
                                             {"", 0, 13, TTimeFrame::M30, "GOLD_M30.SAV"},
                                             {"", 0, 14, TTimeFrame::W1, "Workspace_W1.SAV"},
                                             {"", 2, 0, TTimeFrame::D1, "Workspace_D1.SAV"}}) {
        TWorkspaceLogic ws;
        if (!c.Export.empty()) {
            Open(ws, kestrova::test::DataFile(c.Export));
        } else {
            TypeRow(ws, THorizon::Short, "1.2");
            ws.SetMarket(c.Market);
            ws.SetCurrency(c.Currency);
            ws.SetTimeFrame(c.TimeFrame);
        }
        // Drops the dialog that loading the export opened, so only the save dialog is counted.
        Prompt.Shown.clear();
        EXPECT_EQ(Save(ws, std::nullopt), "");
        ASSERT_EQ(Prompt.Shown.size(), 1u) << c.Proposed;
        EXPECT_EQ(Prompt.Shown[0].Kind, "save");
        // Preset is the file name the save dialog proposes.
        EXPECT_EQ(Prompt.Shown[0].Preset, c.Proposed);
    }
}
