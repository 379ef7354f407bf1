// An export's record: why there is none, and a stop that ends it.
#include "watch/WatchRecords.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Closes alternate between 1.1000 and 1.1010, one per row.
TLineList Closes(int rows) {
    TLineList history;
    for (int i = 0; i < rows; ++i)
        history.Add(i % 2 == 0 ? "1.1000" : "1.1010");
    return history;
}

// Each value differs from the others so that the next tests can trace it into the backtest
// settings.
TWatchSettings Settings() {
    TWatchSettings s;
    s.Decimals = 4;
    s.StopLoss = 30;
    s.TakeProfit = 40;
    s.Seed = 99;
    return s;
}

} // namespace

TEST(WatchRecords, AnExportTooShortForARecordSaysWhy) {
    // With 60 rows the record comes back in the Error state, with no result. Its message gives the
    // count of rows that can be evaluated, here 41.
    const TWatchRecord record = CalculateRecord(Closes(60), Settings(), 1, {}, {});
    EXPECT_EQ(record.State, TWatchRecord::TState::Error);
    EXPECT_FALSE(record.Result);
    EXPECT_NE(record.Error.find("Only 41 rows of this export can be evaluated"), std::string::npos)
        << record.Error;
}

TEST(WatchRecords, AStoppedRecordEndsAsCancelled) {
    std::stop_source stop;
    // The stop is requested before the call, so the calculation throws EBacktestCancelled instead
    // of returning a record.
    stop.request_stop();
    EXPECT_THROW(CalculateRecord(Closes(260), Settings(), 2, stop.get_token(), {}), EBacktestCancelled);
}

TEST(WatchRecords, TheRecordRunsWithTheSignalsSettingsAndKeepsStatisticsOnly) {
    // The second argument of RecordSettings becomes Threads. Decimals, pips and seed come from the
    // watch settings.
    const TBacktestSettings b = RecordSettings(Settings(), 3);
    EXPECT_EQ(b.Decimals, 4);
    EXPECT_EQ(b.StopLossPips, 30);
    EXPECT_EQ(b.TakeProfitPips, 40);
    EXPECT_EQ(b.Seed, 99u);
    EXPECT_EQ(b.Threads, 3);
    EXPECT_EQ(b.Bars, TBacktestSettings().Bars); // the defaults otherwise

    TBacktestResult full;
    TStrategyResult s;
    s.Name = "short";
    s.Signals.resize(3);
    s.Trades.resize(2);
    s.Statistics.Trades = 2;
    full.Horizons = {s};
    full.Baselines = {s};
    // WithoutRows empties Signals and Trades in both Horizons and Baselines but keeps Statistics,
    // as the loop checks.
    const TBacktestResult kept = WithoutRows(full);
    for (const auto* group : {&kept.Horizons, &kept.Baselines}) {
        ASSERT_EQ(group->size(), 1u);
        EXPECT_TRUE(group->front().Signals.empty());
        EXPECT_TRUE(group->front().Trades.empty());
        EXPECT_EQ(group->front().Statistics.Trades, 2);
    }
}
