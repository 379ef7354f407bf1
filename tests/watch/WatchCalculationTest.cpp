// Reading an export for the watchlist and calculating its signals: a read of a file that changed
// is abandoned, a result shown already is not looked up, exports taught together give what
// each gives alone.
#include "watch/WatchCalculation.h"

#include "support/TempDir.h"
#include "watch/WatchTestExports.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::RandomWalk;
using kestrova::test::TTempDir;
using kestrova::test::WriteFile;

namespace {

TWatchEngineConfig Config() {
    TWatchEngineConfig c;
    c.TimeFrameParams = [](TTimeFrame frame) { return DefaultTimeFrameParams(frame); };
    return c;
}

TWatchJob JobOf(const std::string& file) {
    TWatchJob job;
    job.File = file;
    job.Stamp = StampOf(file);
    return job;
}

} // namespace

TEST(WatchCalculation, AReadIsAbandonedWhenTheFileIsNotAsTheJobSawIt) {
    TTempDir dir;
    const std::string file = dir.Write("EURUSD60.csv", RandomWalk(40));
    const TWatchJob job = JobOf(file);

    const TWatchRead read = ReadWatchJob(job, Config(), {});
    ASSERT_FALSE(read.Abandoned);
    ASSERT_FALSE(read.Error) << *read.Error;
    EXPECT_EQ(read.History->Count(), 40u);
    EXPECT_EQ(read.Settings.Instrument, "EURUSD");
    EXPECT_EQ(read.Settings.TimeFrame, TTimeFrame::H1); // from the name
    EXPECT_EQ(read.Settings.Seed, SeedOfPrices(*read.History));
    EXPECT_FALSE(read.Identity.empty());

    // Changed after the job saw it: the list looks again.
    WriteFile(file, RandomWalk(41));
    EXPECT_TRUE(ReadWatchJob(job, Config(), {}).Abandoned);

    // A forced read of a file that keeps changing waits for a pause with its last line whole.
    WriteFile(file, RandomWalk(41) + "2024.01.03,17:00,1.1");
    TWatchJob forced = JobOf(file);
    forced.Forced = true;
    TWatchEngineConfig noQuiet = Config();
    noQuiet.ForcedReadQuiet = std::chrono::milliseconds(0);
    EXPECT_TRUE(ReadWatchJob(forced, noQuiet, {}).Abandoned);
    EXPECT_FALSE(ReadWatchJob(JobOf(file), noQuiet, {}).Abandoned);
}

TEST(WatchCalculation, AReadSaysWhyAnExportCannotBeUsed) {
    TTempDir dir;
    const std::string file = dir.Write("EURUSD60.csv", RandomWalk(5));
    const TWatchRead read = ReadWatchJob(JobOf(file), Config(), {});
    EXPECT_FALSE(read.Abandoned);
    ASSERT_TRUE(read.Error);
    EXPECT_FALSE(read.Error->empty());
}

TEST(WatchCalculation, AResultShownOrCachedIsNotCalculatedAndExportsTaughtTogetherGiveTheirOwn) {
    TTempDir dir;
    const std::string first = dir.Write("EURUSD60.csv", RandomWalk(60));
    const std::string second = dir.Write("GBPUSD60.csv", RandomWalk(80, nullptr, 11));

    std::string shownIdentity;
    std::vector<TWatchRead> together;
    for (const std::string& file : {first, second})
        together.push_back(ReadWatchJob(JobOf(file), Config(), [&](const std::string& identity) {
            shownIdentity = identity;
            return false;
        }));
    CalculateWatchSignals(together, {});
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(together[i].Calculated);
        std::vector<TWatchRead> alone{ReadWatchJob(together[i].Job, Config(), {})};
        CalculateWatchSignals(alone, {});
        for (std::size_t h = 0; h < 2; ++h)
            EXPECT_EQ(ShownHorizonOf(*(*alone[0].Calculated)[h]),
                      ShownHorizonOf(*(*together[i].Calculated)[h]));
    }

    // The row shows this result already: nothing is looked up or taught.
    std::vector<TWatchRead> shown{ReadWatchJob(
        JobOf(second), Config(), [&](const std::string& identity) { return identity == shownIdentity; })};
    EXPECT_TRUE(shown[0].Same);
    CalculateWatchSignals(shown, [] { return true; }); // would stop any teaching
    EXPECT_FALSE(shown[0].Calculated);
}
