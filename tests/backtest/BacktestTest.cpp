#include "backtest/Backtest.h"

#include "base/NumberText.h"
#include "base/Random.h"
#include "base/ScriptedPrompt.h"
#include "forms/WorkspaceLogic.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>

using namespace kestrova;
using kestrova::test::TTempDir;

namespace {

// A wavy history of closes around 1.08 with five decimals, as an export's price texts.
std::vector<std::string> WavyCloses(int rows) {
    std::vector<std::string> closes;
    for (int i = 0; i < rows; ++i)
        closes.push_back(FormatFixed(1.08 + 0.002 * std::sin(i / 3.0) + 0.0007 * std::sin(i * 1.7), 5));
    return closes;
}

TLineList History(const std::vector<std::string>& closes) {
    TLineList list;
    for (const auto& c : closes)
        list.Add(c);
    return list;
}

TRowSignal Signal(int row, int kind, double stopLoss, double takeProfit) { // kind: the stored code
    TRowSignal s;
    s.Row = row;
    s.Kind = *SignalKindOfCode(kind);
    s.StopLoss = stopLoss;
    s.TakeProfit = takeProfit;
    return s;
}

} // namespace

TEST(BacktestTest, TradesCloseOnTheFirstCloseBeyondALevelOrAfterTheHold) {
    //                               0     1     2     3     4     5     6
    const std::vector<double> closes{1.00, 1.01, 1.02, 0.97, 1.06, 0.94, 1.00};
    const struct {
        TRowSignal Signal;
        int ExitRow;
        TExitReason Reason;
        double Pips;
    } cases[] = {
        {Signal(0, 0, 0.98, 1.02), 2, TExitReason::TakeProfit, 200}, // reached exactly
        {Signal(0, 0, 0.98, 1.10), 3, TExitReason::StopLoss, -300},  // passed
        {Signal(1, 1, 1.05, 0.97), 3, TExitReason::TakeProfit, 400}, // Sell
        {Signal(1, 1, 1.03, 0.90), 4, TExitReason::StopLoss, -500},  // the hold of 3 still reaches row 4
        {Signal(0, 0, 0.50, 1.50), 3, TExitReason::Time, -300},      // neither: the close H rows later
        {Signal(2, 0, 1.02, 1.02), 3, TExitReason::StopLoss, -500},  // both levels at once: stop loss
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Signal.Row * 10 + SignalKindCode(c.Signal.Kind));
        const auto trades = TradesOf({c.Signal}, closes, 3, 4);
        ASSERT_EQ(trades.size(), 1u);
        EXPECT_EQ(trades[0].ExitRow, c.ExitRow);
        EXPECT_EQ(trades[0].Reason, c.Reason);
        EXPECT_NEAR(trades[0].Pips, c.Pips, 1e-9);
        EXPECT_EQ(trades[0].Entry, closes[static_cast<std::size_t>(c.Signal.Row)]);
    }
    TRowSignal none;
    EXPECT_TRUE(TradesOf({none}, closes, 3, 4).empty());
}

TEST(BacktestTest, StatisticsOfTrades) {
    // Pips in row order: +10, -5, +20, -30, +5: peak 25 after the third, trough -5 after the fourth.
    std::vector<TTrade> trades;
    for (double pips : {10.0, -5.0, 20.0, -30.0, 5.0}) {
        TTrade t;
        t.Pips = pips;
        trades.push_back(t);
    }
    // Predicted against the close and the next close: up/up, up/down, unchanged prediction, down/down.
    const std::vector<double> closes{1.0, 1.1, 1.0, 1.2, 1.2, 1.1};
    std::vector<TRowSignal> signals{Signal(0, 0, 0, 0), Signal(1, 1, 0, 0), Signal(2, 2, 0, 0),
                                    Signal(3, 2, 0, 0), Signal(4, 0, 0, 0)};
    const char* predicted[] = {"1.05", "1.2", "1.0", "1.3", "1.1"};
    for (std::size_t i = 0; i < signals.size(); ++i)
        signals[i].Predicted = predicted[i];

    const TBacktestStatistics st = StatisticsOf(signals, trades, closes, true);
    EXPECT_EQ(st.Buy, 2);
    EXPECT_EQ(st.Sell, 1);
    EXPECT_EQ(st.NoTrade, 2);
    EXPECT_EQ(st.Trades, 5);
    EXPECT_EQ(st.Wins, 3);
    EXPECT_DOUBLE_EQ(*st.WinRate, 0.6);
    EXPECT_NEAR(*st.WinRateLow, 0.2307, 1e-4); // Wilson 95 % for 3 of 5
    EXPECT_NEAR(*st.WinRateHigh, 0.8824, 1e-4);
    EXPECT_DOUBLE_EQ(st.TotalPips, 0);
    EXPECT_DOUBLE_EQ(*st.AveragePips, 0);
    EXPECT_DOUBLE_EQ(*st.ProfitFactor, 35.0 / 35.0);
    EXPECT_DOUBLE_EQ(st.MaxDrawdownPips, 30);
    // Row 0 up/up, row 1 up/down, row 2 no predicted move, row 3 up/unchanged next: skipped,
    // row 4 down/down.
    EXPECT_DOUBLE_EQ(*st.DirectionAccuracy, 2.0 / 3.0);

    const TBacktestStatistics empty = StatisticsOf({Signal(0, 2, 0, 0)}, {}, closes, false);
    EXPECT_EQ(empty.NoTrade, 1);
    EXPECT_FALSE(empty.WinRate || empty.WinRateLow || empty.AveragePips || empty.ProfitFactor ||
                 empty.DirectionAccuracy);

    std::vector<TTrade> onlyWins(2);
    onlyWins[0].Pips = 3;
    onlyWins[1].Pips = 4;
    const TBacktestStatistics won = StatisticsOf({}, onlyWins, closes, false);
    EXPECT_FALSE(won.ProfitFactor); // nothing was lost
    EXPECT_DOUBLE_EQ(*won.WinRateHigh, 1);
}

TEST(BacktestTest, EvaluatedRowsAndTheirLimits) {
    EXPECT_EQ(FirstEvaluatedRow(400, 200, 10), 190);
    EXPECT_EQ(FirstEvaluatedRow(219, 200, 10), 9); // row 9 is the first with ten prices up to it
    try {
        FirstEvaluatedRow(218, 200, 10);
        ADD_FAILURE() << "no error";
    } catch (const EKestrovaError& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "Only 199 rows of this export can be evaluated with 10 rows to hold (it holds 218 prices; a row "
            "needs nine before it and the held rows after it), not 200.");
    }
    EXPECT_THROW(FirstEvaluatedRow(5, 1, 10), EKestrovaError);
    EXPECT_THROW(FirstEvaluatedRow(400, 0, 10), EKestrovaError);
}

// A row's signal is what the workspace's Calculate gives after loading the export cut after that
// row, with the row's seed.
TEST(BacktestTest, ARowIsTheWorkspaceCalculationOfTheCutExport) {
    TTempDir dir;
    TScriptedPrompt prompt;
    const std::vector<std::string> closes = WavyCloses(70);
    TBacktestSettings settings;
    settings.Seed = 40;
    settings.Decimals = 5;
    settings.StopLossPips = 25;
    settings.TakeProfitPips = 45;
    for (int t : {12, 65}) {
        SCOPED_TRACE(t);
        const auto row = CalculateRow(History(closes), t, settings);

        std::string cut;
        for (int i = 0; i <= t; ++i)
            cut += "2024.03.01,10:00,1,1,1," + closes[static_cast<std::size_t>(i)] + ",7\r\n";
        TWorkspaceLogic ws;
        ws.Random().SetFixedSeed(40 + static_cast<std::uint64_t>(t));
        // The settings given, as kestrova-cli gives its flags.
        TGivenSettings given;
        given.Decimals = 5;
        given.StopLoss = 25;
        given.TakeProfit = 45;
        ws.Open(dir.Write("cut.csv", cut), given);
        ws.Calculate();

        ASSERT_TRUE(row[0] && row[1]);
        EXPECT_EQ(row[0]->Chart, ws.Horizon(THorizon::Short).Chart);
        EXPECT_EQ(row[1]->Chart, ws.Horizon(THorizon::Long).Chart);
        EXPECT_EQ(row[0]->Decision.Kind, ws.Horizon(THorizon::Short).Kind);
        EXPECT_EQ(row[1]->Decision.Kind, ws.Horizon(THorizon::Long).Kind);
        EXPECT_EQ(row[0]->Texts.Probability, ws.Horizon(THorizon::Short).Texts.Probability);
        EXPECT_EQ(row[1]->Texts.Probability, ws.Horizon(THorizon::Long).Texts.Probability);
        EXPECT_EQ(row[0]->Texts.StopLoss, ws.Horizon(THorizon::Short).Texts.StopLoss);
        EXPECT_EQ(row[1]->Texts.TakeProfit, ws.Horizon(THorizon::Long).Texts.TakeProfit);
        EXPECT_EQ(row[1]->Texts.Predicted, ws.Horizon(THorizon::Long).Texts.Predicted);
    }
}

TEST(BacktestTest, ResultsDoNotDependOnTheNumberOfThreads) {
    const TLineList history = History(WavyCloses(40));
    TBacktestSettings settings;
    settings.Bars = 5;
    settings.Hold = 4;
    settings.Seed = 9;
    settings.Decimals = 5;
    std::string first;
    std::vector<int> progress;
    for (int threads : {1, 2, 3}) {
        settings.Threads = threads;
        TBacktestControl control;
        progress.clear();
        control.OnProgress = [&](int done, int total) {
            EXPECT_EQ(total, 5);
            progress.push_back(done);
        };
        const TBacktestResult r = RunBacktest(history, settings, control);
        EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(r.FirstRow, 40 - 4 - 5);
        ASSERT_EQ(r.Horizons.size(), 2u);
        ASSERT_EQ(r.Baselines.size(), 2u);
        const std::string csv = TradesCsv(r);
        std::string predicted;
        for (const auto& h : r.Horizons)
            for (const auto& s : h.Signals)
                predicted += *s.Predicted + SignalKindName(s.Kind);
        if (first.empty())
            first = csv + predicted;
        else
            EXPECT_EQ(csv + predicted, first) << threads;
    }
    EXPECT_TRUE(first.starts_with("horizon,row,signal,entry,stop_loss,take_profit,exit_row,exit,reason,pips,"
                                  "gross_pips,price_move,percent\n"));
}

TEST(BacktestTest, BaselinesFollowOrOpposeTheLastMove) {
    // Rows 9..12 evaluated: rise, fall, unchanged, rise.
    std::vector<std::string> closes(9, "1.2000");
    for (const char* c : {"1.2010", "1.2000", "1.2000", "1.2030", "1.2030", "1.2030"})
        closes.push_back(c);
    TBacktestSettings settings;
    settings.Bars = 4;
    settings.Hold = 2;
    settings.Short = settings.Long = false;
    settings.StopLossPips = 20;
    settings.TakeProfitPips = 25;
    const TBacktestResult r = RunBacktest(History(closes), settings);
    ASSERT_EQ(r.Baselines.size(), 2u);
    EXPECT_TRUE(r.Horizons.empty());
    const auto& last = r.Baselines[0];
    const auto& opposite = r.Baselines[1];
    EXPECT_EQ(last.Name, "last_move");
    const int lastKinds[] = {0, 1, 2, 0};
    const int oppositeKinds[] = {1, 0, 2, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(SignalKindCode(last.Signals[i].Kind), lastKinds[i]);
        EXPECT_EQ(SignalKindCode(opposite.Signals[i].Kind), oppositeKinds[i]);
        EXPECT_FALSE(last.Signals[i].Predicted);
    }
    // Row 9 bought at 1.2010 with levels 1.1990 / 1.2035: the close 1.2000 of row 10 is no exit,
    // row 11 ends the hold.
    ASSERT_EQ(last.Trades.size(), 3u);
    EXPECT_DOUBLE_EQ(last.Trades[0].StopLoss, 1.1990);
    EXPECT_DOUBLE_EQ(last.Trades[0].TakeProfit, 1.2035);
    EXPECT_EQ(last.Trades[0].Reason, TExitReason::Time);
    EXPECT_NEAR(last.Trades[0].Pips, -10, 1e-9);
    // Row 10 sold at 1.2000 (levels 1.2020 / 1.1975): row 12 closes at 1.2030, past the stop loss.
    EXPECT_EQ(last.Trades[1].Reason, TExitReason::StopLoss);
    EXPECT_EQ(last.Trades[1].ExitRow, 12);
    EXPECT_NEAR(last.Trades[1].Pips, -30, 1e-9);
    EXPECT_FALSE(last.Statistics.DirectionAccuracy);
}

TEST(BacktestTest, APriceThatIsNoNumberStopsTheRunBeforeTeaching) {
    std::vector<std::string> closes = WavyCloses(30);
    closes[20] = "1.08x";
    TBacktestSettings settings;
    settings.Bars = 3;
    settings.Hold = 2;
    try {
        RunBacktest(History(closes), settings);
        ADD_FAILURE() << "no error";
    } catch (const EKestrovaError& e) {
        EXPECT_STREQ(e.what(), "'1.08x' is not a valid floating point value");
    }
}

TEST(BacktestTest, CancellingStopsARowInTheMiddleOfItsTeaching) {
    const TLineList history = History(WavyCloses(40));
    TBacktestSettings settings;
    settings.Seed = 3;
    // The callback is asked once an epoch of each network; it flips after N questions, and the
    // teaching must stop on that very epoch, not at the end of a network or of the row.
    for (int n : {0, 1, 2500, TeachEpochs + 7}) {
        SCOPED_TRACE(n);
        int asked = 0;
        const auto cancelled = [&] { return asked++ >= n; };
        EXPECT_THROW(CalculateRow(history, 30, settings, cancelled), EBacktestCancelled);
        EXPECT_EQ(asked, n + 1);
    }
}

TEST(BacktestTest, ACancelledRunThrowsAndReportsNoLaterRow) {
    const TLineList history = History(WavyCloses(120));
    TBacktestSettings settings;
    settings.Bars = 100;
    settings.Threads = 2;
    std::stop_source stop;
    TBacktestControl control;
    control.Stop = stop.get_token();
    int rowsDone = 0;
    control.OnProgress = [&](int done, int) {
        rowsDone = done;
        stop.request_stop();
    };
    EXPECT_THROW(RunBacktest(history, settings, control), EBacktestCancelled);
    // The rows taught beside it, on this thread or the other, are not reported.
    EXPECT_EQ(rowsDone, 1);

    stop = std::stop_source();
    control.Stop = stop.get_token();
    stop.request_stop();
    rowsDone = 0;
    EXPECT_THROW(RunBacktest(history, settings, control), EBacktestCancelled);
    EXPECT_EQ(rowsDone, 0);
}

// Rows taught side by side in lanes give what each row gives alone, to the bit: rows with every
// long-term pattern count (the first rows have fewer than fifty prices), several seeds, and each
// horizon left out in turn. With a seed, a long term calculated without the short term starts
// where the short term's draws would have ended.
TEST(BacktestTest, RowsTaughtTogetherEqualEachRowAlone) {
    const TLineList history = History(WavyCloses(80));
    const std::vector<int> rows = {9, 10, 11, 30, 48, 49, 50, 60, 61, 62, 63, 64, 70};
    auto same = [](const std::optional<THorizonResult>& a, const std::optional<THorizonResult>& b) {
        ASSERT_EQ(a.has_value(), b.has_value());
        if (!a) return;
        EXPECT_EQ(a->Chart, b->Chart); // every value, to the bit
        EXPECT_EQ(a->Decision.Kind, b->Decision.Kind);
        EXPECT_EQ(a->Decision.Scores.Buy, b->Decision.Scores.Buy);
        EXPECT_EQ(a->Decision.Scores.Sell, b->Decision.Scores.Sell);
        EXPECT_EQ(a->Texts.Probability, b->Texts.Probability);
        EXPECT_EQ(a->Texts.Predicted, b->Texts.Predicted);
    };
    struct TVariant {
        std::uint64_t Seed;
        bool Short, Long;
    };
    for (const TVariant& v : {TVariant{5, true, true}, TVariant{6, true, true}, TVariant{7, false, true},
                              TVariant{8, true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << v.Seed << (v.Short ? " short" : "") << (v.Long ? " long" : ""));
        TBacktestSettings settings;
        settings.Seed = v.Seed;
        settings.Decimals = 5;
        settings.Short = v.Short;
        settings.Long = v.Long;
        const std::vector<TRowResults> together = CalculateRows(history, rows, settings);
        ASSERT_EQ(together.size(), rows.size());
        TBacktestSettings both = settings;
        both.Short = both.Long = true;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i]);
            const TRowResults alone = CalculateRow(history, rows[i], both);
            if (v.Short) same(together[i][0], alone[0]);
            if (v.Long) same(together[i][1], alone[1]);
            EXPECT_EQ(together[i][0].has_value(), v.Short);
            EXPECT_EQ(together[i][1].has_value(), v.Long);
        }
    }
}
