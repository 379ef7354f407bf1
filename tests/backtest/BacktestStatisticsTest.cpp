// Costs, one position at a time, the direction over the hold, price units, quarters, the block
// bootstrap and the verdict, on small histories worked out by hand.
#include "backtest/Backtest.h"
#include "backtest/Bootstrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kestrova;

namespace {

TRowSignal Signal(int row, TSignalKind kind, double stopLoss = 0, double takeProfit = 0) {
    TRowSignal s;
    s.Row = row;
    s.Kind = kind;
    s.StopLoss = stopLoss;
    s.TakeProfit = takeProfit;
    return s;
}

constexpr auto Buy = TSignalKind::Buy;
constexpr auto Sell = TSignalKind::Sell;
constexpr auto None = TSignalKind::NoTrade;

//                                0       1       2       3       4       5       6       7       8
const std::vector<double> Closes{1.0000, 1.0010, 1.0030, 0.9990, 1.0050, 1.0000, 1.0020, 1.0020, 1.0020};
// Evaluated rows 0..7, held 2 rows, 4 decimals. Gross pips: row 0 +30 (time), row 1 +20 (take
// profit at row 3), row 2 -40 (stop loss at row 3), row 4 +30 (time), row 5 -20 (time), row 6 0.
const std::vector<TRowSignal> Signals{Signal(0, Buy, 0.9980, 1.0040),  Signal(1, Sell, 1.0040, 0.9990),
                                      Signal(2, Buy, 1.0000, 1.0100),  Signal(3, None),
                                      Signal(4, Sell, 1.0100, 0.9900), Signal(5, Sell, 1.0030, 0.9950),
                                      Signal(6, Buy, 1.0000, 1.0100),  Signal(7, None)};

std::vector<int> RowsOf(const std::vector<TTrade>& trades) {
    std::vector<int> rows;
    for (const TTrade& t : trades)
        rows.push_back(t.Row);
    return rows;
}

// A random walk of whole pips around 1.0 with four decimals.
std::vector<double> RandomWalk(int rows, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<double> closes;
    long long points = 10000;
    for (int i = 0; i < rows; ++i) {
        closes.push_back(static_cast<double>(points) / 10000);
        points += (random() & 1) ? 1 : -1;
    }
    return closes;
}

TRowOutcomes OutcomesOf(const std::vector<TTrade>& trades, int rows) {
    TRowOutcomes outcomes(static_cast<std::size_t>(rows));
    for (const TTrade& t : trades)
        outcomes[static_cast<std::size_t>(t.Row)] = t.Pips;
    return outcomes;
}

} // namespace

TEST(BacktestStatisticsTest, CostsOnePositionAndTheFiguresOfTheTrades) {
    const struct {
        double Cost;
        bool OnePosition;
        std::vector<int> Rows;
        std::vector<double> Pips;
    } cases[] = {
        {0, false, {0, 1, 2, 4, 5, 6}, {30, 20, -40, 30, -20, 0}},
        {1.5, false, {0, 1, 2, 4, 5, 6}, {28.5, 18.5, -41.5, 28.5, -21.5, -1.5}},
        // Row 1 opens while row 0's trade runs to row 2; row 2 opens at the close where it ended;
        // row 5 opens while row 4's trade runs to row 6, and row 6 opens there.
        {0, true, {0, 2, 4, 6}, {30, -40, 30, 0}},
        {0.25, true, {0, 2, 4, 6}, {29.75, -40.25, 29.75, -0.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Cost << (c.OnePosition ? " one position" : ""));
        const std::vector<TTrade> trades = TradesOf(Signals, Closes, 2, 4, c.Cost, c.OnePosition);
        EXPECT_EQ(RowsOf(trades), c.Rows);
        for (std::size_t i = 0; i < trades.size() && i < c.Pips.size(); ++i) {
            EXPECT_EQ(trades[i].Pips, c.Pips[i]) << i; // exact: whole pips less a decimal cost
            EXPECT_EQ(trades[i].GrossPips, c.Pips[i] + c.Cost) << i;
            EXPECT_DOUBLE_EQ(trades[i].PriceMove, c.Pips[i] / 10000) << i;
            EXPECT_DOUBLE_EQ(trades[i].Percent, c.Pips[i] / 10000 / trades[i].Entry * 100) << i;
        }
    }

    const std::vector<TTrade> trades = TradesOf(Signals, Closes, 2, 4, 1.5, false);
    const TBacktestStatistics st = StatisticsOf(Signals, trades, Closes, false, 2, 4);
    EXPECT_EQ(st.Trades, 6);
    EXPECT_EQ(st.Wins, 3); // the trade of no gross move is a loss after the cost
    EXPECT_EQ(st.TotalPips, 11);
    EXPECT_EQ(st.TotalPrice, 0.0011);
    EXPECT_NEAR(*st.AveragePercent,
                (0.285 + 0.185 / 1.001 - 0.415 / 1.003 + 0.285 / 1.005 - 0.215 - 0.015 / 1.002) / 6, 1e-12);
    // Over the hold: rows 0, 1, 2 and 4 went the signal's way, row 5 did not, row 6 did not move.
    EXPECT_DOUBLE_EQ(*st.HoldDirectionAccuracy, 0.8);
    // Quarters of two rows each: rows 0-1, 2-3, 4-5, 6-7.
    const int quarterTrades[] = {2, 1, 2, 1};
    const double quarterRates[] = {1, 0, 0.5, 0};
    const double quarterAverages[] = {23.5, -41.5, 3.5, -1.5};
    for (std::size_t q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(st.Quarters[q].Trades, quarterTrades[q]);
        EXPECT_DOUBLE_EQ(*st.Quarters[q].WinRate, quarterRates[q]);
        EXPECT_DOUBLE_EQ(*st.Quarters[q].AveragePips, quarterAverages[q]);
    }
    // A quarter without trades has no rates.
    const TBacktestStatistics fewer =
        StatisticsOf(Signals, TradesOf(Signals, Closes, 2, 4, 0, true), Closes, false, 2, 4);
    EXPECT_EQ(fewer.Quarters[0].Trades, 1);
    EXPECT_EQ(fewer.Quarters[2].Trades, 1);
    const TBacktestStatistics none = StatisticsOf(Signals, {}, Closes, false, 2, 4);
    EXPECT_FALSE(none.Quarters[1].WinRate || none.Quarters[1].AveragePips || none.AveragePercent);
}

TEST(BacktestStatisticsTest, PipsOfExactMovesAreExact) {
    const struct {
        double Entry, Exit;
        int Direction, Decimals;
        double Pips;
    } cases[] = {
        {1.1, 1.09804, 1, 4, -19.6}, // (exit - entry) * 10^4 alone gives -19.599999999999618
        {1.08345, 1.08149, -1, 4, 19.6}, {158.123, 158.456, 1, 2, 33.3}, {2034.56, 2031.17, -1, 2, 339},
        {0.6543, 0.6543, 1, 4, 0},       {1.23456, 1.23457, 1, 5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PipsOf(c.Entry, c.Exit, c.Direction, c.Decimals), c.Pips) << c.Entry << " " << c.Exit;
}

TEST(BacktestStatisticsTest, TheVerdictNamesTheFirstRuleThatFails) {
    using TRange = std::optional<TInterval>;
    const struct {
        int Trades;
        double TotalPips;
        TRange Average, LastMove, OppositeMove;
        bool OnePosition;
        bool Edge;
        const char* Reason;
    } cases[] = {
        {29, 40, TInterval{1, 2}, TInterval{1, 2}, TInterval{1, 2}, false, false,
         "too few trades: 29, below 30"},
        {4, 80, std::nullopt, std::nullopt, std::nullopt, false, false,
         "too few trades: 4, below the 10 an interval needs"},
        {4, -120, std::nullopt, std::nullopt, std::nullopt, false, false,
         "too few trades: 4, below the 10 an interval needs; they lost 120.0 pips"},
        // A clearly losing run says so before it says the trades are too few.
        {20, -318.8, TInterval{-30, -2}, std::nullopt, std::nullopt, true, false,
         "lost 318.8 pips: the 95% interval of the average pips after costs lies at or below zero; too few "
         "trades: 20, below 30; at this pace about 300 rows would give 30 trades"},
        {20, -31, TInterval{-4, 1}, std::nullopt, std::nullopt, false, false,
         "too few trades: 20, below 30; they lost 31.0 pips"},
        {7, 12, std::nullopt, std::nullopt, std::nullopt, true, false,
         "too few trades: 7, below the 10 an interval needs; at this pace about 858 rows would give 30 "
         "trades"},
        {0, 0, std::nullopt, std::nullopt, std::nullopt, true, false,
         "too few trades: 0, below the 10 an interval needs; no trade in 200 rows"},
        {30, 5, TInterval{-1, 2}, TInterval{1, 2}, TInterval{1, 2}, false, false,
         "the 95% interval of the average pips after costs holds zero"},
        {30, 5, TInterval{0, 2}, TInterval{1, 2}, TInterval{1, 2}, false, false,
         "the 95% interval of the average pips after costs holds zero"},
        {30, -60, TInterval{-3, -1}, TInterval{1, 2}, TInterval{1, 2}, false, false,
         "the 95% interval of the average pips after costs lies at or below zero"},
        {30, 30, TInterval{0.5, 2}, TInterval{-0.1, 2}, TInterval{1, 2}, false, false,
         "does not beat the Last move baseline: the 95% interval of the difference holds zero or less"},
        {30, 30, TInterval{0.5, 2}, TInterval{0.1, 2}, TInterval{-2, -1}, false, false,
         "does not beat the Opposite move baseline: the 95% interval of the difference holds zero or less"},
        {30, 30, TInterval{0.5, 2}, TInterval{0.1, 2}, std::nullopt, false, false,
         "does not beat the Opposite move baseline: the 95% interval of the difference holds zero or less"},
        {30, 30, TInterval{0.5, 2}, TInterval{0.1, 2}, TInterval{0.2, 1}, true, true,
         "over 30 trades the 95% intervals of the average pips after costs and of its differences to both "
         "baselines lie above zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reason);
        TBacktestStatistics st;
        st.Trades = c.Trades;
        st.TotalPips = c.TotalPips;
        st.AveragePipsInterval = c.Average;
        st.Versus = {{"last_move", c.LastMove}, {"opposite_move", c.OppositeMove}};
        const TVerdict v = VerdictOf(st, 200, c.OnePosition);
        EXPECT_EQ(v.Edge, c.Edge);
        EXPECT_EQ(v.Text, c.Edge ? "edge" : "no evidence of an edge");
        EXPECT_EQ(v.Reason, c.Reason);
    }
}

TEST(BacktestStatisticsTest, TheBootstrapRepeatsForItsSeed) {
    const std::vector<double> closes = RandomWalk(400, 3);
    std::vector<TRowSignal> signals;
    for (int t = 0; t < 390; ++t)
        signals.push_back(Signal(t, t % 3 ? Buy : Sell, 0, 9));
    const TRowOutcomes a = OutcomesOf(TradesOf(signals, closes, 10, 4), 390);
    TRowOutcomes b = a;
    for (std::size_t i = 0; i < b.size(); i += 2)
        b[i].reset();
    const auto first = BootstrapIntervals({a, b}, {{0, 1}}, 10);
    const auto again = BootstrapIntervals({a, b}, {{0, 1}}, 10);
    EXPECT_EQ(first.WinRate, again.WinRate);
    EXPECT_EQ(first.AveragePips, again.AveragePips);
    EXPECT_EQ(first.Differences, again.Differences);
    const auto other = BootstrapIntervals({a, b}, {{0, 1}}, 10, BootstrapResamples, BootstrapSeed + 1);
    EXPECT_NE(first.AveragePips, other.AveragePips);
    ASSERT_TRUE(first.AveragePips[0] && first.Differences[0]);
    EXPECT_LT(first.AveragePips[0]->first, first.AveragePips[0]->second);

    // No trade at all: no interval.
    const auto empty = BootstrapIntervals({TRowOutcomes(50)}, {}, 5);
    EXPECT_FALSE(empty.WinRate[0] || empty.AveragePips[0]);
}

// Trades opened on every row and held ten rows share most of their moves: the bootstrap over
// blocks of ten rows must come out much wider than Wilson's interval, which counts every trade
// as independent. One position at a time leaves independent trades, where both should agree.
TEST(BacktestStatisticsTest, TheBootstrapWidensForOverlappingTradesOnly) {
    constexpr int Rows = 3000, Hold = 10;
    const std::vector<double> closes = RandomWalk(Rows + Hold, 11);
    std::vector<TRowSignal> signals;
    for (int t = 0; t < Rows; ++t)
        signals.push_back(Signal(t, Buy, 0, 9)); // levels out of reach: every trade runs its hold

    for (bool onePosition : {false, true}) {
        SCOPED_TRACE(onePosition ? "one position" : "overlapping");
        const std::vector<TTrade> trades = TradesOf(signals, closes, Hold, 4, 0, onePosition);
        const TBacktestStatistics st = StatisticsOf(signals, trades, closes, false, Hold, 4);
        const auto intervals = BootstrapIntervals({OutcomesOf(trades, Rows)}, {}, Hold);
        ASSERT_TRUE(intervals.WinRate[0]);
        const double bootstrap = intervals.WinRate[0]->second - intervals.WinRate[0]->first;
        const double wilson = *st.WinRateHigh - *st.WinRateLow;
        if (onePosition) {
            EXPECT_EQ(st.Trades, Rows / Hold);
            EXPECT_NEAR(bootstrap / wilson, 1, 0.2);
        } else {
            EXPECT_EQ(st.Trades, Rows);
            EXPECT_GT(bootstrap / wilson, 1.8);
        }
        EXPECT_LT(intervals.WinRate[0]->first, *st.WinRate);
        EXPECT_GT(intervals.WinRate[0]->second, *st.WinRate);
    }
}

// The automatic block length follows how far a series' dependence reaches: short for independent
// values, longer for a moving sum of many, capped at min(3 sqrt(n), n / 3) for a trend, and
// never below the rows held once it is a backtest's block.
TEST(BacktestStatisticsTest, TheBlockLengthFollowsTheReachOfTheDependence) {
    constexpr int Rows = 400;
    std::mt19937_64 random(5);
    std::normal_distribution<double> normal;
    std::vector<double> noise;
    for (int i = 0; i < Rows + 30; ++i)
        noise.push_back(normal(random));
    auto movingSum = [&](int terms) {
        std::vector<double> series;
        for (int i = 0; i < Rows; ++i) {
            double sum = 0;
            for (int j = 0; j < terms; ++j)
                sum += noise[static_cast<std::size_t>(i + j)];
            series.push_back(sum);
        }
        return series;
    };
    const double independent = AutomaticBlockLength(movingSum(1));
    const double three = AutomaticBlockLength(movingSum(3));
    const double twenty = AutomaticBlockLength(movingSum(20));
    EXPECT_LT(independent, 4);
    EXPECT_LT(independent, three);
    EXPECT_LT(three, twenty);
    EXPECT_GT(twenty, 15);
    std::vector<double> trend;
    double level = 0;
    for (int i = 0; i < Rows; ++i)
        trend.push_back(level += noise[static_cast<std::size_t>(i)]);
    const double trending = AutomaticBlockLength(trend);
    EXPECT_GT(trending, twenty);
    EXPECT_LE(trending, 60); // 3 x sqrt(400)
    EXPECT_EQ(AutomaticBlockLength(std::vector<double>(Rows, 2.5)), 1);
    EXPECT_EQ(AutomaticBlockLength({1, -1}), 1);

    EXPECT_EQ(BootstrapBlockOf(movingSum(1), 10), 10);
    EXPECT_EQ(BootstrapBlockOf(trend, 10), static_cast<int>(std::ceil(trending)));
    EXPECT_EQ(BootstrapBlockOf(trend, 50), 50);
    EXPECT_EQ(BootstrapBlockOf(std::vector<double>(5, 1.0), 10), 5);
    // The influence of a row on the average pips: its pips minus the average, times rows / trades.
    const TRowOutcomes outcomes{4.0, std::nullopt, -2.0, std::nullopt};
    EXPECT_EQ(AverageInfluence(outcomes), (std::vector<double>{6, 0, -6, 0}));
    EXPECT_TRUE(AverageInfluence(TRowOutcomes(3)).empty());

    // Student's t at 97.5 %, and the widening for 200 rows in blocks of 20 (nine degrees of freedom).
    for (const auto& [degrees, t] : {std::pair{3.0, 3.1824}, {9.0, 2.2622}, {19.0, 2.0930}, {100.0, 1.9840}})
        EXPECT_NEAR(StudentQuantile975(degrees), t, 0.005) << degrees;
    EXPECT_NEAR(FewBlocksFactor(200, 20), 2.2622 / 1.96, 0.001);
}

// The p-value and the interval come from the same resamples: the interval lies above zero exactly
// when fewer than 2.5 % of the resampled averages are at or below it. Below ten trades there is
// neither, nor a block or a detectable edge.
TEST(BacktestStatisticsTest, ThePValueAgreesWithTheIntervalAndNeedsTenTrades) {
    constexpr int Rows = 200, Hold = 10;
    const std::vector<double> closes = RandomWalk(Rows + Hold, 17);
    std::vector<TRowSignal> signals;
    for (int t = 0; t < Rows; ++t)
        signals.push_back(Signal(t, (t / 25) % 2 ? Sell : Buy, 0, 9)); // runs of 25 rows in one direction
    const std::vector<TTrade> trades = TradesOf(signals, closes, Hold, 4);
    int above = 0;
    for (double shift : {-3.0, -1.0, 0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 5.0}) {
        SCOPED_TRACE(shift);
        TBacktestResult r;
        r.Bars = Rows;
        r.Hold = Hold;
        TStrategyResult s;
        s.Name = "last_move";
        for (TTrade t : trades) {
            t.Pips += shift;
            s.Trades.push_back(t);
        }
        s.Statistics.Trades = static_cast<int>(s.Trades.size());
        r.Baselines.push_back(s);
        AddBootstrapStatistics(r);
        const TBacktestStatistics& st = r.Baselines[0].Statistics;
        ASSERT_TRUE(st.AveragePipsInterval && st.PValue && st.BootstrapBlock && st.DetectablePips);
        EXPECT_GE(*st.BootstrapBlock, 4 * Hold);
        // Widened for few blocks, a win rate near 100 % still stays within 0..100 %.
        ASSERT_TRUE(st.WinRateInterval);
        EXPECT_GE(st.WinRateInterval->first, 0.0);
        EXPECT_LE(st.WinRateInterval->second, 1.0);
        EXPECT_EQ(st.AveragePipsInterval->first > 0, *st.PValue < 0.025);
        EXPECT_DOUBLE_EQ(*st.DetectablePips,
                         (st.AveragePipsInterval->second - st.AveragePipsInterval->first) / 2);
        above += st.AveragePipsInterval->first > 0;
    }
    EXPECT_GT(above, 0);
    EXPECT_LT(above, 9);

    TBacktestResult few;
    few.Bars = Rows;
    few.Hold = Hold;
    TStrategyResult s;
    s.Name = "short";
    s.Trades.assign(trades.begin(), trades.begin() + 9);
    s.Statistics.Trades = 9;
    few.Horizons.push_back(s);
    few.Baselines.push_back(s);
    few.Baselines.back().Name = "last_move";
    AddBootstrapStatistics(few);
    const TBacktestStatistics& st = few.Horizons[0].Statistics;
    EXPECT_FALSE(st.AveragePipsInterval || st.WinRateInterval || st.PValue || st.DetectablePips ||
                 st.BootstrapBlock);
    ASSERT_EQ(st.Versus.size(), 1u);
    EXPECT_FALSE(st.Versus[0].second);
    EXPECT_EQ(st.Verdict->Reason.rfind("too few trades: 9, below the 10 an interval needs", 0), 0u);
}
