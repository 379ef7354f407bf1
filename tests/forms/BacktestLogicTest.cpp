// The Backtest window's logic driven as a user drives the window, with the scripted prompt and
// a workspace that loaded an export.
#include "forms/BacktestLogic.h"
#include "support/BacktestFingerprint.h"

#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/ScriptedPrompt.h"
#include "forms/WorkspaceLogic.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace kestrova;
using kestrova::test::DataFile;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

using kestrova::test::Fingerprint;

namespace {

// Every test opens its window through `OpenFor` on this export. The numbers below (260 prices, 241
// and 249) all derive from it.
constexpr const char* Export = "backtest_eurusd_60.csv"; // 260 hourly closes

// `Prompt` records every dialog the logic shows in `Shown` and hands out the file names queued in
// `FileNames`. `Changes` counts the window's change notifications.
class BacktestLogicTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TScriptedPrompt Prompt;
    TWorkspaceLogic Workspace;
    int Changes = 0;

    // The tests type the workspace's parameters before loading: they are given to the import, so
    // the export's own are not taken.
    void Load(TWorkspaceLogic& ws, const std::string& file) {
        // Text that `TryParseInteger` cannot read is passed on as whatever it returns, so an empty
        // stop-loss field reaches the import in that form.
        TGivenSettings given;
        given.TimeFrame = ws.TimeFrame();
        given.Decimals = ws.Decimals();
        given.StopLoss = TryParseInteger(ws.StopLossText());
        given.TakeProfit = TryParseInteger(ws.TakeProfitText());
        ws.Open(file, given);
        // An `ASSERT` in a helper returns only from the helper, not from the test. The caller goes
        // on even when the mode is wrong.
        ASSERT_EQ(ws.LongTermMode(), ModeFromFile);
    }

    void OpenFor(TBacktestLogic& window) {
        Load(Workspace, DataFile(Export));
        // The change counter is hooked before `Open`, so notifications sent while opening are
        // counted too.
        window.OnChange = [this] { ++Changes; };
        ASSERT_TRUE(window.Open(Workspace));
        // Prompts from loading and opening are cleared, so each test sees only the dialogs its own
        // steps cause.
        Prompt.Shown.clear();
    }

    // Waits for the run's thread, then hands its reports over as the window's thread would.
    static void Finish(TBacktestLogic& window) {
        // The run's thread only queues its reports. Waiting first makes sure every report is
        // queued before `DeliverQueued` hands them to the window in order.
        window.WaitForRun();
        window.DeliverQueued();
    }

    // A short, repeatable run.
    static void Type(TBacktestLogic& window, const char* bars, int horizon) {
        window.SetBarsEdit(bars);
        // A hold of 6 and a fixed seed of 11 make each run repeat exactly, so it can be compared
        // with a direct `RunBacktest`.
        window.SetHoldEdit("6");
        window.SetHorizonComboBox(horizon);
        window.SetSeedEdit("11");
    }
};

// Every signal and trade of a result.
} // namespace

TEST_F(BacktestLogicTest, OpensOnTheWorkspacesExportWithItsParameters) {
    // These are set before `OpenFor`, so `Load` passes them to the import and the window must show
    // them.
    Workspace.SetDecimals(3);
    Workspace.SetStopLossText("45");
    Workspace.SetTakeProfitText("60");
    TBacktestLogic window;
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
    // A row needs nine rows before it and the held rows after it. That gives 260 - 9 - 10 = 241
    // evaluable rows.
    EXPECT_EQ(window.SummaryText(),
              "The export holds 260 prices; 241 rows can be evaluated with 10 rows to hold.");
    // With a hold of 250 the count is 260 - 9 - 250 = 1, and the text switches to the singular
    // "row".
    window.SetHoldEdit("250");
    EXPECT_EQ(window.SummaryText(),
              "The export holds 260 prices; 1 row can be evaluated with 250 rows to hold.");
    window.SetHoldEdit("x");
    // Hold text that is not a number drops the count and keeps only the number of prices.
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
    EXPECT_EQ(s.CostPips, 0);
    EXPECT_FALSE(s.OnePosition);
    window.SetCostEdit("0.7");
    window.SetOnePositionCheckBox(true);
    EXPECT_EQ(window.Settings().CostPips, 0.7);
    EXPECT_TRUE(window.Settings().OnePosition);
    // Spaces around the seed are accepted, as is the largest unsigned 64-bit value.
    window.SetSeedEdit(" 18446744073709551615 ");
    EXPECT_EQ(window.Settings().Seed, 18446744073709551615ull);
}

TEST_F(BacktestLogicTest, AWorkspaceWithTypedPricesIsToldItNeedsAnExport) {
    TWorkspaceLogic typed;
    // Every price cell of every workspace horizon holds typed text, so there are prices but no
    // export.
    for (const THorizon row : WorkspaceHorizons)
        for (int i = 0; i < PricesPerRow; ++i)
            typed.SetPriceText(row, i, "1.2345");
    TWorkspaceLogic backToManual;
    Load(backToManual, DataFile(Export));
    backToManual.SetLongTermMode(ModeManual); // the export's prices stay behind, unused

    for (TWorkspaceLogic* ws : {&typed, &backToManual}) {
        Prompt.Shown.clear();
        TBacktestLogic window;
        // `Open` refuses with a single information message and leaves the window untitled and
        // empty.
        EXPECT_FALSE(window.Open(*ws));
        ASSERT_EQ(Prompt.Shown.size(), 1u);
        EXPECT_EQ(Prompt.Shown[0].Kind, "message");
        EXPECT_EQ(Prompt.Shown[0].Caption, "Information");
        EXPECT_EQ(Prompt.Shown[0].Text, TBacktestLogic::NoExportText);
        EXPECT_EQ(window.HistoryRows(), 0u);
        EXPECT_EQ(window.Title(), "Backtest");
    }
}

TEST_F(BacktestLogicTest, ParametersThatAreNoNumbersOrDoNotFitTheExportStopBeforeTheRun) {
    // Each case sets one field through a pointer to the window's setter, then expects `StartRun`
    // to throw with exactly the given message.
    const struct {
        void (TBacktestLogic::*Set)(const std::string&);
        const char* Text;
        const char* Message;
    } cases[] = {
        {&TBacktestLogic::SetBarsEdit, "2OO", "'2OO' is not a valid integer value"},
        {&TBacktestLogic::SetHoldEdit, "1.5", "'1.5' is not a valid integer value"},
        {&TBacktestLogic::SetStopLossEdit, "", "'' is not a valid integer value"},
        {&TBacktestLogic::SetTakeProfitEdit, "30 pips", "'30 pips' is not a valid integer value"},
        {&TBacktestLogic::SetSeedEdit, "-4", "'-4' is not a valid integer value"},
        {&TBacktestLogic::SetSeedEdit, "99999999999999999999",
         "'99999999999999999999' is not a valid integer value"},
        {&TBacktestLogic::SetBarsEdit, "0", "A backtest needs at least one row to evaluate and one to hold."},
        {&TBacktestLogic::SetCostEdit, "-1", "The cost is a number of pips from 0 up, not -1."},
        {&TBacktestLogic::SetCostEdit, "1,5", "'1,5' is not a valid floating point value"},
        {&TBacktestLogic::SetBarsEdit, "242",
         "Only 241 rows of this export can be evaluated with 10 rows to hold (it holds 260 prices; a row "
         "needs nine before it and the held rows after it), not 242."},
    };
    for (const auto& c : cases) {
        TBacktestLogic window;
        OpenFor(window);
        (window.*c.Set)(c.Text);
        // `StartRun` must throw before starting anything. If it returns normally, the case is
        // reported as a text that was wrongly taken.
        try {
            window.StartRun();
            ADD_FAILURE() << c.Text << " was taken";
        } catch (const EKestrovaError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        // A refused start leaves the window idle, with Run still enabled.
        EXPECT_EQ(window.State(), TBacktestState::Idle) << c.Text;
        EXPECT_TRUE(window.RunButtonEnabled());
    }
}

TEST_F(BacktestLogicTest, ARunShowsItsProgressThenTheResultOfTheEngine) {
    TBacktestLogic window;
    OpenFor(window);
    Type(window, "5", BacktestShortTerm);
    window.StartRun();
    EXPECT_TRUE(window.Running());
    EXPECT_FALSE(window.RunButtonEnabled() || window.ParametersEnabled() || window.ExportButtonEnabled());
    EXPECT_TRUE(window.CancelButtonEnabled());
    // Before any report is delivered, the progress still shows no rows done.
    EXPECT_EQ(window.ProgressText(), "0 of 5 rows");
    // A second start while running is ignored without an exception; otherwise this line would end
    // the test.
    window.StartRun(); // refused while it runs

    std::vector<std::string> progress;
    // The hook is replaced so that every delivered report records the progress text it produced.
    window.OnChange = [&] { progress.push_back(window.ProgressText()); };
    Finish(window);
    // Five evaluated rows give five reports, plus one for the end: six in all.
    ASSERT_EQ(progress.size(), 6u); // each row, then the end
    EXPECT_TRUE(progress[0].starts_with("1 of 5 rows, ")) << progress[0];
    EXPECT_TRUE(progress[0].ends_with(" left")) << progress[0];
    EXPECT_TRUE(progress[5].starts_with("5 of 5 rows in 0:")) << progress[5];

    EXPECT_EQ(window.State(), TBacktestState::Done);
    EXPECT_TRUE(window.RunButtonEnabled() && window.ExportButtonEnabled());
    EXPECT_FALSE(window.CancelButtonEnabled());

    // The same settings are passed straight to the engine. The window's result must match it in
    // every signal and trade.
    const TBacktestResult direct = RunBacktest(Workspace.LongTermSource(), window.Settings());
    const TBacktestResult& r = *window.Result();
    EXPECT_EQ(Fingerprint(r), Fingerprint(direct));
    // With 5 bars and a hold of 6, the run evaluates the last rows that still have six rows after
    // them: 260 - 6 - 5 = 249, through 253. The held rows run on to 259.
    EXPECT_TRUE(window.SummaryText().starts_with(
        "Rows 249 to 253 of 260, trades held at most 6 rows, 4 decimals, stop loss " +
        Workspace.StopLossText() + " and take profit " + Workspace.TakeProfitText() +
        " pips, cost 0 pips a trade, seed 11; took 0:"))
        << window.SummaryText();

    const TStatisticsTable table = window.StatisticsTable();
    // One column for the strategy and one for each of the two baselines.
    EXPECT_EQ(table.Columns, (std::vector<std::string>{"Short term", "Last move", "Opposite move"}));
    ASSERT_EQ(table.Cells.size(), table.Rows.size());
    // Looks a row up by its label. A missing label records a failure and yields an empty cell, so
    // the other checks still run.
    auto cell = [&](const char* row, std::size_t column) {
        const auto at = std::find(table.Rows.begin(), table.Rows.end(), row);
        EXPECT_NE(at, table.Rows.end()) << row;
        return at == table.Rows.end()
                   ? std::string()
                   : table.Cells[static_cast<std::size_t>(at - table.Rows.begin())][column];
    };
    // The pointers follow the column order, so index c addresses both the table column and its
    // strategy.
    const TStrategyResult* strategies[] = {&r.Horizons[0], &r.Baselines[0], &r.Baselines[1]};
    for (std::size_t c = 0; c < 3; ++c) {
        const TBacktestStatistics& st = strategies[c]->Statistics;
        EXPECT_EQ(cell("Verdict", c), c == 0 ? "no evidence of an edge" : "-");
        EXPECT_EQ(cell("Buy", c), std::to_string(st.Buy));
        EXPECT_EQ(cell("No trade", c), std::to_string(st.NoTrade));
        EXPECT_EQ(cell("Trades", c), std::to_string(st.Trades));
        EXPECT_EQ(cell("Win rate", c), st.WinRate ? fmt::format("{:.1f}%", *st.WinRate * 100) : "-");
        EXPECT_EQ(cell("Total pips", c), fmt::format("{:.1f}", st.TotalPips));
        // Direction accuracy exists only for the strategy, whose value is dereferenced unguarded
        // for column 0. Baselines show "-".
        EXPECT_EQ(cell("Direction, next close", c),
                  c == 0 ? fmt::format("{:.1f}%", *st.DirectionAccuracy * 100) : "-");
        EXPECT_EQ(cell("Direction over hold", c),
                  st.HoldDirectionAccuracy ? fmt::format("{:.1f}%", *st.HoldDirectionAccuracy * 100) : "-");
        EXPECT_EQ(cell("Average pips", c), st.AveragePips ? fmt::format("{:.2f}", *st.AveragePips) : "-");
        // Only the strategy compares itself with the Last move baseline, as a range of two numbers
        // formatted to two decimals.
        EXPECT_EQ(cell("Minus Last move", c),
                  c == 0 && st.Versus[0].second ? fmt::format("{:.2f} to {:.2f}", st.Versus[0].second->first,
                                                              st.Versus[0].second->second)
                                                : "-");
    }
    // Five rows, at most five trades: the verdict says why it cannot be more.
    ASSERT_EQ(window.Verdicts().size(), 1u);
    EXPECT_FALSE(window.Verdicts()[0].Edge);
    EXPECT_EQ(window.Verdicts()[0].Text,
              "Short term: no evidence of an edge (" + r.Horizons[0].Statistics.Verdict->Reason + ")");

    // The price chart: the closes of the evaluated rows and the rows their trades ran into, with
    // the trades of the chosen strategy.
    EXPECT_EQ(window.ChartStrategies(), table.Columns);
    // Both the strategy and a baseline are tried as the chart's chosen strategy.
    for (int chosen : {0, 2}) {
        window.SetChartStrategyComboBox(chosen);
        const TTradesChart chart = window.PriceChart();
        EXPECT_EQ(chart.Title, table.Columns[static_cast<std::size_t>(chosen)]);
        // Five evaluated rows plus six held rows give 11 closes, rows 249 to 259.
        ASSERT_EQ(chart.Closes.size(), 5u + 6u);
        EXPECT_EQ(chart.Closes.front().first, 249);
        // The chart's first close is the workspace's row-249 price text after parsing, so the
        // chart uses the same source as the run.
        EXPECT_EQ(chart.Closes.front().second, ParsePrice(Workspace.LongTermSource()[249]));
        EXPECT_EQ(chart.Closes.back().first, 259);
        ASSERT_EQ(chart.Trades.size(), strategies[chosen]->Trades.size());
        for (std::size_t i = 0; i < chart.Trades.size(); ++i) {
            EXPECT_EQ(chart.Trades[i].Row, strategies[chosen]->Trades[i].Row);
            EXPECT_EQ(chart.Trades[i].Pips, strategies[chosen]->Trades[i].Pips);
        }
    }

    // One point per evaluated row, ending at the total.
    const std::vector<TEquityCurve> curves = window.EquityCurves();
    ASSERT_EQ(curves.size(), 3u);
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(curves[c].Title, table.Columns[c]);
        EXPECT_EQ(curves[c].Baseline, c > 0);
        // One point per evaluated row, 249 to 253. The last point is the running total, which must
        // equal the strategy's total pips.
        ASSERT_EQ(curves[c].Points.size(), 5u);
        EXPECT_EQ(curves[c].Points.front().first, 249);
        EXPECT_EQ(curves[c].Points.back().first, 253);
        EXPECT_NEAR(curves[c].Points.back().second, strategies[c]->Statistics.TotalPips, 1e-9);
    }
    std::size_t trades = 0;
    for (const TStrategyResult* s : strategies)
        trades += s->Trades.size();
    // The trade list holds every trade of all three strategies together.
    EXPECT_EQ(window.TradeLines().size(), trades);
}

TEST_F(BacktestLogicTest, ExportWritesTheTradesWhereTheSaveDialogSays) {
    TBacktestLogic window;
    OpenFor(window);
    // With no result yet, exporting shows no dialog and does nothing.
    window.ExportTrades(); // nothing to export yet
    EXPECT_TRUE(Prompt.Shown.empty());
    Type(window, "3", BacktestBothTerms);
    window.StartRun();
    Finish(window);

    // No file name is queued in the scripted prompt, so the save dialog gives nothing back and
    // nothing is written.
    window.ExportTrades(); // dialog cancelled
    ASSERT_EQ(Prompt.Shown.size(), 1u);
    EXPECT_EQ(Prompt.Shown[0].Kind, "save");
    EXPECT_EQ(Prompt.Shown[0].Preset, "backtest_eurusd_60-trades.csv"); // the name it suggests
    EXPECT_TRUE(Prompt.Shown[0].OverwritePrompt);
    ASSERT_EQ(Prompt.Shown[0].Filters.size(), 1u);
    EXPECT_EQ(Prompt.Shown[0].Filters[0].Patterns, std::vector<std::string>{"*.csv"});

    // The file is created holding "old". Reading back only the CSV proves it was overwritten, not
    // appended to.
    const std::string file = Dir.Write("trades.csv", "old");
    Prompt.FileNames.push_back(file);
    window.ExportTrades();
    EXPECT_EQ(ReadFile(file), TradesCsv(*window.Result()));

    Prompt.FileNames.push_back(Dir.File("no/such/folder/trades.csv"));
    // A folder that does not exist makes the export throw `EWriteError` to the caller.
    EXPECT_THROW(window.ExportTrades(), EWriteError);
}

TEST_F(BacktestLogicTest, ACancelledRunLeavesTheWindowReadyForTheNext) {
    TBacktestLogic window;
    OpenFor(window);
    Type(window, "200", BacktestBothTerms);
    window.StartRun();
    // Cancelling only asks the run to stop. Until its thread ends, the window is still running and
    // both buttons stay disabled.
    window.CancelRun();
    EXPECT_TRUE(window.Running() && window.Cancelling());
    EXPECT_FALSE(window.CancelButtonEnabled() || window.RunButtonEnabled());
    EXPECT_TRUE(window.ProgressText().starts_with("Cancelling after ")) << window.ProgressText();
    Finish(window);
    EXPECT_EQ(window.State(), TBacktestState::Cancelled);
    // A cancelled run leaves no result.
    EXPECT_FALSE(window.Result());
    EXPECT_TRUE(window.ProgressText().starts_with("Cancelled after ")) << window.ProgressText();
    EXPECT_TRUE(window.RunButtonEnabled() && window.ParametersEnabled());

    // The next run, with 2 bars, must start normally and finish with its own result.
    window.SetBarsEdit("2");
    window.StartRun();
    Finish(window);
    EXPECT_EQ(window.State(), TBacktestState::Done);
    EXPECT_EQ(window.Result()->Bars, 2);
}

TEST_F(BacktestLogicTest, ClosingTheWindowCancelsTheRunAndIgnoresWhatItStillReports) {
    TBacktestLogic window;
    OpenFor(window);
    Type(window, "200", BacktestBothTerms);
    window.StartRun();
    window.CloseWindow();
    // Closing the window marks the run cancelled at once, without waiting for its thread.
    EXPECT_EQ(window.State(), TBacktestState::Cancelled);
    // Reports the run queued before or after closing must not change that state or bring back a
    // result.
    window.DeliverQueued(); // the run's last reports
    EXPECT_EQ(window.State(), TBacktestState::Cancelled);
    EXPECT_FALSE(window.Result());
}

TEST_F(BacktestLogicTest, AFailedRunShowsTheEnginesMessage) {
    // A price text that is no number, early enough that the workspace's load never reads it.
    std::string csv;
    // (it reads the last fifty; the rows evaluated look back fifty more).
    for (int i = 0; i < 100; ++i)
        csv += "2024.03.01,10:00,1.1,1.1,1.1," +
               std::string(i == 45 ? "1.0x"
                           : i % 2 ? "1.1010"
                                   : "1.1030") +
               ",5\n";
    // Load reads only the last fifty rows (50 to 99), so row 45 is never parsed. The run's three
    // rows, 91 to 93, look back fifty rows, to row 41, and so reach the bad price.
    Load(Workspace, Dir.Write("bad.csv", csv));
    TBacktestLogic window;
    ASSERT_TRUE(window.Open(Workspace));
    Type(window, "3", BacktestShortTerm);
    window.StartRun();
    window.WaitForRun();
    try {
        // The failure comes through `DeliverQueued` as an `EKestrovaError`. Its message is the
        // text the window keeps as `ErrorText`.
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

TEST_F(BacktestLogicTest, OpeningAgainKeepsTheRunUnlessTheWorkspaceHoldsAnotherExport) {
    TBacktestLogic window;
    OpenFor(window);
    Type(window, "2", BacktestShortTerm);
    window.SetStopLossEdit("25");
    window.StartRun();
    // Opening again during a run returns true but changes nothing, so the run finishes normally.
    EXPECT_TRUE(window.Open(Workspace)); // while it runs: nothing changes
    Finish(window);
    ASSERT_TRUE(window.Result());

    // The same export again keeps both the result and the typed stop loss of 25.
    EXPECT_TRUE(window.Open(Workspace));
    EXPECT_TRUE(window.Result());
    EXPECT_EQ(window.StopLossEdit(), "25");

    // Another export clears the result and resets the stop loss to the workspace's value. What was
    // typed in the bars field stays.
    Load(Workspace, DataFile("import_metatrader_60.csv"));
    EXPECT_TRUE(window.Open(Workspace));
    EXPECT_EQ(window.Title(), "Backtest - import_metatrader_60.csv");
    EXPECT_EQ(window.HistoryRows(), 60u);
    EXPECT_FALSE(window.Result());
    EXPECT_EQ(window.State(), TBacktestState::Idle);
    EXPECT_EQ(window.StopLossEdit(), Workspace.StopLossText());
    EXPECT_EQ(window.BarsEdit(), "2"); // what was typed stays

    // ... as long as the export allows it: 60 prices hold 41 rows to evaluate with 10 to hold.
    TBacktestLogic fresh;
    EXPECT_TRUE(fresh.Open(Workspace));
    // 60 prices give 60 - 9 - 10 = 41 evaluable rows. A fresh window starts with bars at 41 here,
    // where the larger export gave 200.
    EXPECT_EQ(fresh.BarsEdit(), "41");
    EXPECT_EQ(fresh.EvaluableRows(), 41);
}

TEST_F(BacktestLogicTest, ANewRunKeepsTheResultOnShowUntilItHasOneOfItsOwn) {
    TBacktestLogic window;
    OpenFor(window);
    Type(window, "2", BacktestShortTerm);
    window.StartRun();
    Finish(window);
    const TBacktestResult* first = window.Result();
    ASSERT_TRUE(first);
    const std::string summary = window.SummaryText();

    // A longer run, cancelled: the result before stays on show, its summary too.
    window.SetBarsEdit("200");
    window.SetCostEdit("2");
    window.StartRun();
    // While the new run goes on, the earlier result stays on show and can still be exported.
    EXPECT_EQ(window.Result(), first);
    EXPECT_TRUE(window.ExportButtonEnabled());
    window.CancelRun();
    Finish(window);
    EXPECT_EQ(window.State(), TBacktestState::Cancelled);
    // A cancelled run replaces neither the result nor its summary.
    EXPECT_EQ(window.Result(), first);
    EXPECT_EQ(window.SummaryText(), summary);

    // A run that ends replaces it.
    window.SetBarsEdit("3");
    window.StartRun();
    Finish(window);
    ASSERT_TRUE(window.Result());
    EXPECT_EQ(window.Result()->Bars, 3);
    // The cost typed before the cancelled run is still in the field, so the run that ends carries
    // it.
    EXPECT_EQ(window.Result()->CostPips, 2);
    EXPECT_NE(window.SummaryText(), summary);
}
