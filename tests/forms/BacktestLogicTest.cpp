// The Backtest window's logic driven as a user drives the window, with the scripted prompt and
// a workspace that loaded an export.
#include "forms/BacktestLogic.h"

#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "forms/WorkspaceLogic.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

constexpr const char* Export = "backtest_eurusd_60.csv"; // 260 hourly closes

class FrmBacktestTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TScriptedPrompt Prompt;
    TWorkspaceLogic Workspace;
    int Changes = 0;

    void Load(TWorkspaceLogic& ws, const std::string& file) {
        Prompt.FileNames.push_back(file);
        ws.Load();
        ASSERT_EQ(ws.LongTermMode(), ModeFromFile);
    }

    void OpenFor(TFrmBacktest& window) {
        Load(Workspace, DataFile(Export));
        window.OnChange = [this] { ++Changes; };
        ASSERT_TRUE(window.Open(Workspace));
        Prompt.Shown.clear();
    }

    // Waits for the run's thread, then hands its reports over as the window's thread would.
    static void Finish(TFrmBacktest& window) {
        window.WaitForRun();
        window.DeliverQueued();
    }

    // A short, repeatable run.
    static void Type(TFrmBacktest& window, const char* bars, int horizon) {
        window.SetBarsEdit(bars);
        window.SetHoldEdit("6");
        window.SetHorizonComboBox(horizon);
        window.SetSeedEdit("11");
    }
};

// Every signal and trade of a result.
std::string Fingerprint(const TBacktestResult& r) {
    std::string text = TradesCsv(r);
    for (const auto* group : {&r.Horizons, &r.Baselines})
        for (const TStrategyResult& s : *group)
            for (const TRowSignal& signal : s.Signals)
                text += s.Name + std::to_string(SignalKindCode(signal.Kind)) + signal.Predicted.value_or("-") + ";";
    return text;
}

} // namespace

TEST_F(FrmBacktestTest, OpensOnTheWorkspacesExportWithItsParameters) {
    Workspace.SetDecimalsIndex(2);
    Workspace.SetStopLossText("45");
    Workspace.SetTakeProfitText("60");
    TFrmBacktest window;
    EXPECT_EQ(window.Title(), "Backtest");
    OpenFor(window);
    EXPECT_EQ(window.Title(), "Backtest - backtest_eurusd_60.csv");
    EXPECT_EQ(window.HistoryRows(), 260u);
    EXPECT_EQ(window.BarsEdit(), "200");
    EXPECT_EQ(window.HoldEdit(), "10");
    EXPECT_EQ(window.HorizonComboBox(), BacktestBothTerms);
    EXPECT_EQ(window.DecimalComboBox(), 2);
    EXPECT_EQ(window.StopLossEdit(), "45");
    EXPECT_EQ(window.TakeProfitEdit(), "60");
    EXPECT_EQ(window.SeedEdit(), "");
    EXPECT_EQ(window.SummaryText(),
              "The export holds 260 prices; 241 rows can be evaluated with 10 rows to hold.");
    window.SetHoldEdit("250");
    EXPECT_EQ(window.SummaryText(),
              "The export holds 260 prices; 1 row can be evaluated with 250 rows to hold.");
    window.SetHoldEdit("x");
    EXPECT_EQ(window.SummaryText(), "The export holds 260 prices.");
    window.SetHoldEdit("10");
    EXPECT_EQ(window.State(), TBacktestState::Idle);
    EXPECT_TRUE(window.RunButtonEnabled() && window.ParametersEnabled());
    EXPECT_FALSE(window.CancelButtonEnabled() || window.ExportButtonEnabled());
    EXPECT_TRUE(Prompt.Shown.empty());

    const TBacktestSettings s = window.Settings();
    EXPECT_EQ(s.Bars, 200);
    EXPECT_EQ(s.Hold, 10);
    EXPECT_TRUE(s.Short && s.Long);
    EXPECT_EQ(s.Decimals, 3);
    EXPECT_EQ(s.StopLossPips, 45);
    EXPECT_EQ(s.TakeProfitPips, 60);
    EXPECT_FALSE(s.Seed);
    window.SetSeedEdit(" 18446744073709551615 ");
    EXPECT_EQ(window.Settings().Seed, 18446744073709551615ull);
}

TEST_F(FrmBacktestTest, AWorkspaceWithTypedPricesIsToldItNeedsAnExport) {
    TWorkspaceLogic typed;
    for (int i = 1; i <= 20; ++i)
        typed.SetPriceText(i, "1.2345");
    TWorkspaceLogic backToManual;
    Load(backToManual, DataFile(Export));
    backToManual.SetLongTermMode(ModeManual); // the export's prices stay behind, unused

    for (TWorkspaceLogic* ws : {&typed, &backToManual}) {
        Prompt.Shown.clear();
        TFrmBacktest window;
        EXPECT_FALSE(window.Open(*ws));
        ASSERT_EQ(Prompt.Shown.size(), 1u);
        EXPECT_EQ(Prompt.Shown[0].Kind, "message");
        EXPECT_EQ(Prompt.Shown[0].Caption, "Information");
        EXPECT_EQ(Prompt.Shown[0].Text, TFrmBacktest::NoExportText);
        EXPECT_EQ(window.HistoryRows(), 0u);
        EXPECT_EQ(window.Title(), "Backtest");
    }
}

TEST_F(FrmBacktestTest, ParametersThatAreNoNumbersOrDoNotFitTheExportStopBeforeTheRun) {
    const struct {
        void (TFrmBacktest::*Set)(const std::string&);
        const char* Text;
        const char* Message;
    } cases[] = {
        {&TFrmBacktest::SetBarsEdit, "2OO", "'2OO' is not a valid integer value"},
        {&TFrmBacktest::SetHoldEdit, "1.5", "'1.5' is not a valid integer value"},
        {&TFrmBacktest::SetStopLossEdit, "", "'' is not a valid integer value"},
        {&TFrmBacktest::SetTakeProfitEdit, "30 pips", "'30 pips' is not a valid integer value"},
        {&TFrmBacktest::SetSeedEdit, "-4", "'-4' is not a valid integer value"},
        {&TFrmBacktest::SetSeedEdit, "99999999999999999999",
         "'99999999999999999999' is not a valid integer value"},
        {&TFrmBacktest::SetBarsEdit, "0", "A backtest needs at least one row to evaluate and one to hold."},
        {&TFrmBacktest::SetBarsEdit, "242",
         "Only 241 rows of this export can be evaluated with 10 rows to hold (it holds 260 prices; a row "
         "needs nine before it and the held rows after it), not 242."},
    };
    for (const auto& c : cases) {
        TFrmBacktest window;
        OpenFor(window);
        (window.*c.Set)(c.Text);
        try {
            window.RunButtonClick();
            ADD_FAILURE() << c.Text << " was taken";
        } catch (const EKestrovaError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        EXPECT_EQ(window.State(), TBacktestState::Idle) << c.Text;
        EXPECT_TRUE(window.RunButtonEnabled());
    }
}

TEST_F(FrmBacktestTest, ARunShowsItsProgressThenTheResultOfTheEngine) {
    TFrmBacktest window;
    OpenFor(window);
    Type(window, "5", BacktestShortTerm);
    window.RunButtonClick();
    EXPECT_TRUE(window.Running());
    EXPECT_FALSE(window.RunButtonEnabled() || window.ParametersEnabled() || window.ExportButtonEnabled());
    EXPECT_TRUE(window.CancelButtonEnabled());
    EXPECT_EQ(window.ProgressText(), "0 of 5 rows");
    window.RunButtonClick(); // refused while it runs

    std::vector<std::string> progress;
    window.OnChange = [&] { progress.push_back(window.ProgressText()); };
    Finish(window);
    ASSERT_EQ(progress.size(), 6u); // each row, then the end
    EXPECT_TRUE(progress[0].starts_with("1 of 5 rows, ")) << progress[0];
    EXPECT_TRUE(progress[0].ends_with(" left")) << progress[0];
    EXPECT_TRUE(progress[5].starts_with("5 of 5 rows in 0:")) << progress[5];

    EXPECT_EQ(window.State(), TBacktestState::Done);
    EXPECT_TRUE(window.RunButtonEnabled() && window.ExportButtonEnabled());
    EXPECT_FALSE(window.CancelButtonEnabled());

    const TBacktestResult direct = RunBacktest(Workspace.LongTermSource(), window.Settings());
    const TBacktestResult& r = *window.Result();
    EXPECT_EQ(Fingerprint(r), Fingerprint(direct));
    EXPECT_TRUE(window.SummaryText().starts_with(
        "Rows 249 to 253 of 260, trades held at most 6 rows, 4 decimals, stop loss " +
        Workspace.StopLossText() + " and take profit " + Workspace.TakeProfitText() +
        " pips, seed 11; took 0:"))
        << window.SummaryText();

    const TStatisticsTable table = window.StatisticsTable();
    EXPECT_EQ(table.Columns, (std::vector<std::string>{"Short term", "Last move", "Opposite move"}));
    ASSERT_EQ(table.Rows.size(), 12u);
    ASSERT_EQ(table.Cells.size(), 12u);
    const TStrategyResult* strategies[] = {&r.Horizons[0], &r.Baselines[0], &r.Baselines[1]};
    for (std::size_t c = 0; c < 3; ++c) {
        const TBacktestStatistics& st = strategies[c]->Statistics;
        EXPECT_EQ(table.Cells[0][c], std::to_string(st.Buy));
        EXPECT_EQ(table.Cells[2][c], std::to_string(st.NoTrade));
        EXPECT_EQ(table.Cells[3][c], std::to_string(st.Trades));
        EXPECT_EQ(table.Cells[5][c], st.WinRate ? fmt::format("{:.1f}%", *st.WinRate * 100) : "-");
        EXPECT_EQ(table.Cells[7][c], fmt::format("{:.1f}", st.TotalPips));
        EXPECT_EQ(table.Cells[11][c], c == 0 ? fmt::format("{:.1f}%", *st.DirectionAccuracy * 100) : "-");
    }

    // One point per evaluated row, ending at the total.
    const std::vector<TEquityCurve> curves = window.EquityCurves();
    ASSERT_EQ(curves.size(), 3u);
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(curves[c].Title, table.Columns[c]);
        EXPECT_EQ(curves[c].Baseline, c > 0);
        ASSERT_EQ(curves[c].Points.size(), 5u);
        EXPECT_EQ(curves[c].Points.front().first, 249);
        EXPECT_EQ(curves[c].Points.back().first, 253);
        EXPECT_NEAR(curves[c].Points.back().second, strategies[c]->Statistics.TotalPips, 1e-9);
    }
    std::size_t trades = 0;
    for (const TStrategyResult* s : strategies)
        trades += s->Trades.size();
    EXPECT_EQ(window.TradeLines().size(), trades);
}

TEST_F(FrmBacktestTest, ExportWritesTheTradesWhereTheSaveDialogSays) {
    TFrmBacktest window;
    OpenFor(window);
    window.ExportButtonClick(); // nothing to export yet
    EXPECT_TRUE(Prompt.Shown.empty());
    Type(window, "3", BacktestBothTerms);
    window.RunButtonClick();
    Finish(window);

    window.ExportButtonClick(); // dialog cancelled
    ASSERT_EQ(Prompt.Shown.size(), 1u);
    EXPECT_EQ(Prompt.Shown[0].Kind, "save");
    EXPECT_TRUE(Prompt.Shown[0].OverwritePrompt);
    ASSERT_EQ(Prompt.Shown[0].Filters.size(), 1u);
    EXPECT_EQ(Prompt.Shown[0].Filters[0].Patterns, std::vector<std::string>{"*.csv"});

    const std::string file = Dir.Write("trades.csv", "old");
    Prompt.FileNames.push_back(file);
    window.ExportButtonClick();
    EXPECT_EQ(ReadFile(file), TradesCsv(*window.Result()));

    Prompt.FileNames.push_back(Dir.File("no/such/folder/trades.csv"));
    EXPECT_THROW(window.ExportButtonClick(), EWriteError);
}

TEST_F(FrmBacktestTest, ACancelledRunLeavesTheWindowReadyForTheNext) {
    TFrmBacktest window;
    OpenFor(window);
    Type(window, "200", BacktestBothTerms);
    window.RunButtonClick();
    window.CancelButtonClick();
    EXPECT_TRUE(window.Running() && window.Cancelling());
    EXPECT_FALSE(window.CancelButtonEnabled() || window.RunButtonEnabled());
    EXPECT_TRUE(window.ProgressText().starts_with("Cancelling after ")) << window.ProgressText();
    Finish(window);
    EXPECT_EQ(window.State(), TBacktestState::Cancelled);
    EXPECT_FALSE(window.Result());
    EXPECT_TRUE(window.ProgressText().starts_with("Cancelled after ")) << window.ProgressText();
    EXPECT_TRUE(window.RunButtonEnabled() && window.ParametersEnabled());

    window.SetBarsEdit("2");
    window.RunButtonClick();
    Finish(window);
    EXPECT_EQ(window.State(), TBacktestState::Done);
    EXPECT_EQ(window.Result()->Bars, 2);
}

TEST_F(FrmBacktestTest, ClosingTheWindowCancelsTheRunAndIgnoresWhatItStillReports) {
    TFrmBacktest window;
    OpenFor(window);
    Type(window, "200", BacktestBothTerms);
    window.RunButtonClick();
    window.FormClose();
    EXPECT_EQ(window.State(), TBacktestState::Cancelled);
    window.DeliverQueued(); // the run's last reports
    EXPECT_EQ(window.State(), TBacktestState::Cancelled);
    EXPECT_FALSE(window.Result());
}

TEST_F(FrmBacktestTest, AFailedRunShowsTheEnginesMessage) {
    // A price text that is no number, early enough that the workspace's load never reads it.
    std::string csv;
    // (it reads the last fifty; the rows evaluated look back fifty more).
    for (int i = 0; i < 100; ++i)
        csv += "2024.03.01,10:00,1.1,1.1,1.1," +
               std::string(i == 45 ? "1.0x"
                           : i % 2 ? "1.1010"
                                   : "1.1030") +
               ",5\n";
    Load(Workspace, Dir.Write("bad.csv", csv));
    TFrmBacktest window;
    ASSERT_TRUE(window.Open(Workspace));
    Type(window, "3", BacktestShortTerm);
    window.RunButtonClick();
    window.WaitForRun();
    try {
        window.DeliverQueued();
        FAIL() << "the failure was not reported";
    } catch (const EKestrovaError& e) {
        EXPECT_EQ(std::string(e.what()), window.ErrorText());
    }
    EXPECT_EQ(window.State(), TBacktestState::Failed);
    EXPECT_EQ(window.ProgressText(), "Failed: " + window.ErrorText());
    EXPECT_TRUE(window.ErrorText().ends_with("is not a valid floating point value")) << window.ErrorText();
    EXPECT_TRUE(window.RunButtonEnabled());
}

TEST_F(FrmBacktestTest, OpeningAgainKeepsTheRunUnlessTheWorkspaceHoldsAnotherExport) {
    TFrmBacktest window;
    OpenFor(window);
    Type(window, "2", BacktestShortTerm);
    window.SetStopLossEdit("25");
    window.RunButtonClick();
    EXPECT_TRUE(window.Open(Workspace)); // while it runs: nothing changes
    Finish(window);
    ASSERT_TRUE(window.Result());

    EXPECT_TRUE(window.Open(Workspace));
    EXPECT_TRUE(window.Result());
    EXPECT_EQ(window.StopLossEdit(), "25");

    Load(Workspace, DataFile("import_metatrader_60.csv"));
    EXPECT_TRUE(window.Open(Workspace));
    EXPECT_EQ(window.Title(), "Backtest - import_metatrader_60.csv");
    EXPECT_EQ(window.HistoryRows(), 60u);
    EXPECT_FALSE(window.Result());
    EXPECT_EQ(window.State(), TBacktestState::Idle);
    EXPECT_EQ(window.StopLossEdit(), Workspace.StopLossText());
    EXPECT_EQ(window.BarsEdit(), "2"); // what was typed stays
}
