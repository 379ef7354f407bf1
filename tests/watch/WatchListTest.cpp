// The watchlist's rows on a stepped clock, without threads: when a changed file's read becomes
// due, the rows of folders and those the user left out, and what a read's result does to a row.
#include "watch/WatchList.h"

#include "support/TempDir.h"
#include "watch/WatchTestExports.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kestrova;
using kestrova::test::AppendFile;
using kestrova::test::RandomWalk;
using kestrova::test::TTempDir;
using kestrova::test::WriteFile;

namespace {

class WatchListTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TWatchList::TClock::time_point T0 = TWatchList::TClock::now();

    static TWatchEngineConfig Config() {
        TWatchEngineConfig c;
        c.Records = false;
        return c;
    }
    std::vector<std::string> Files(const TWatchList& list) const {
        std::vector<std::string> files;
        for (const TWatchRow& row : list.Rows())
            files.push_back(row.File);
        return files;
    }
};

// A read of the job that found the export with the signals given (as a cache entry gives them).
TWatchRead ReadWith(const TWatchJob& job, TSignalKind shortTerm, const std::string& lastTime) {
    TWatchRead read;
    read.Job = job;
    read.History = std::make_shared<TLineList>();
    read.History->Add("1.1000");
    read.Content = TWatchExport{};
    read.Content->LastTime = lastTime;
    read.Identity = lastTime + SignalKindName(shortTerm);
    read.Settings.Instrument = "EURUSD";
    TWatchCacheEntry entry;
    entry.Horizons[0] = TShownHorizon();
    entry.Horizons[0]->Kind = shortTerm;
    entry.Horizons[1] = TShownHorizon();
    read.Cached = entry;
    return read;
}

} // namespace

TEST_F(WatchListTest, AChangedFileIsReadOnceSettledAndItsLastLineComplete) {
    const std::string file = Dir.Write("EURUSD60.csv", RandomWalk(20));
    TWatchList list(Config());
    EXPECT_TRUE(list.Add({file, false}));
    EXPECT_FALSE(list.Add({file + "/", false})); // the same source

    list.Poll(T0); // just written: it settles first
    EXPECT_FALSE(list.SignalJobsDue());
    ASSERT_TRUE(list.NextPollDue());
    EXPECT_LE(*list.NextPollDue(), T0 + Config().SettleTime);
    list.Poll(T0 + 300ms);
    std::vector<TWatchJob> jobs = list.TakeSignalJobs(8);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(jobs[0].Forced);
    EXPECT_EQ(jobs[0].Stamp, StampOf(file));
    EXPECT_EQ(list.Rows()[0].State, TWatchState::Calculating);
    std::vector<TWatchRead> reads{ReadWith(jobs[0], TSignalKind::Buy, "t1")};
    std::vector<TWatchEvent> events;
    std::vector<TWatchList::TCacheWrite> toCache;
    list.Apply(reads, events, toCache);
    EXPECT_EQ(list.Rows()[0].State, TWatchState::UpToDate);

    // A line being written: settled, but not read until it is complete or quiet for long.
    AppendFile(file, "2024.01.03,00:00,1.10000,1.10003");
    list.Poll(T0 + 1s);
    list.Poll(T0 + 2s);
    EXPECT_FALSE(list.SignalJobsDue());
    EXPECT_EQ(list.Rows()[0].State, TWatchState::Writing);
    // Short of the export's fields, it is never read as it stands; with all of them but without
    // its line end, once it has been quiet for long.
    list.Poll(T0 + 1s + Config().IncompleteLineTime);
    EXPECT_FALSE(list.SignalJobsDue());
    EXPECT_EQ(list.Rows()[0].State, TWatchState::Writing);
    AppendFile(file, ",1.09990,1.10001,10");
    list.Poll(T0 + 20s);
    list.Poll(T0 + 21s);
    // Only a forced read is due (the file has been changing): it finds no line end and is dropped.
    for (const TWatchJob& job : list.TakeSignalJobs(8)) {
        EXPECT_TRUE(job.Forced);
        std::vector<TWatchRead> dropped(1);
        dropped[0].Job = job;
        dropped[0].Abandoned = true;
        list.Apply(dropped, events, toCache);
    }
    list.Poll(T0 + 20s + Config().IncompleteLineTime);
    jobs = list.TakeSignalJobs(8);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(jobs[0].Forced);
}

TEST_F(WatchListTest, AFileThatKeepsChangingIsReadInAForcedReadEveryFewSeconds) {
    const std::string file = Dir.Write("EURUSD60.csv", RandomWalk(20));
    TWatchEngineConfig config = Config();
    config.ReadAtFirstLook = true;
    TWatchList list(config);
    list.Add({file, false});
    list.Poll(T0);
    const std::vector<TWatchJob> first = list.TakeSignalJobs(8); // as it stands at the first look
    ASSERT_EQ(first.size(), 1u);
    std::vector<TWatchRead> firstReads{ReadWith(first[0], TSignalKind::Buy, "t")};
    std::vector<TWatchEvent> firstEvents;
    std::vector<TWatchList::TCacheWrite> firstWrites;
    list.Apply(firstReads, firstEvents, firstWrites);

    int forced = 0;
    for (int step = 1; step <= 70; ++step) { // every 100 ms for 7 s
        WriteFile(file, RandomWalk(20 + step));
        list.Poll(T0 + step * 100ms);
        for (const TWatchJob& job : list.TakeSignalJobs(8)) {
            EXPECT_TRUE(job.Forced);
            ++forced;
            std::vector<TWatchRead> reads{ReadWith(job, TSignalKind::Buy, "t")};
            std::vector<TWatchEvent> events;
            std::vector<TWatchList::TCacheWrite> toCache;
            list.Apply(reads, events, toCache);
        }
    }
    EXPECT_EQ(forced, 2); // after 3 s of changes, and 3 s after that
}

TEST_F(WatchListTest, FolderRowsInNameOrderAndRowsLeftOutStayOut) {
    Dir.Write("b.csv", RandomWalk(20));
    Dir.Write("a.csv", RandomWalk(20));
    Dir.Write("notes.md", "x");
    TWatchList list(Config());
    TWatchOverrides overrides;
    overrides.StopLoss = 40;
    list.SetOverrides(Dir.File("c.csv"), overrides, T0); // no row yet: kept for it
    list.Add({Dir.Path() + "/", true});
    EXPECT_EQ(Files(list), (std::vector<std::string>{Dir.File("a.csv"), Dir.File("b.csv")}));

    list.RemoveRow(Dir.File("a.csv"));
    Dir.Write("c.csv", RandomWalk(20));
    list.Poll(T0);
    EXPECT_EQ(Files(list), std::vector<std::string>{Dir.File("b.csv")}); // shown once settled
    list.Poll(T0 + 300ms);
    EXPECT_EQ(Files(list), (std::vector<std::string>{Dir.File("b.csv"), Dir.File("c.csv")}));
    EXPECT_EQ(list.LeftOut(), std::vector<std::string>{Dir.File("a.csv")});
    EXPECT_EQ(list.Find(Dir.File("c.csv"))->Row.Overrides, overrides);

    // A file of the folder that goes before it was ever read leaves the list.
    std::remove(Dir.File("b.csv").c_str());
    list.Poll(T0 + 1s);
    EXPECT_EQ(Files(list), std::vector<std::string>{Dir.File("c.csv")});

    list.Remove({Dir.Path(), true});
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_TRUE(list.LeftOut().empty());
    EXPECT_TRUE(list.Sources().empty());
}

TEST_F(WatchListTest, AChangedSignalIsAnEventNotifiedOncePerNewLastRow) {
    const std::string file = Dir.Write("EURUSD60.csv", RandomWalk(20));
    TWatchEngineConfig config = Config();
    config.ReadAtFirstLook = true;
    TWatchList list(config);
    list.Add({file, false});
    const auto apply = [&](TSignalKind kind, const std::string& lastTime) {
        list.OptionsChanged(T0); // read again
        std::vector<TWatchJob> jobs = list.TakeSignalJobs(8);
        EXPECT_EQ(jobs.size(), 1u);
        std::vector<TWatchRead> reads{ReadWith(jobs.at(0), kind, lastTime)};
        std::vector<TWatchEvent> events;
        std::vector<TWatchList::TCacheWrite> toCache;
        list.Apply(reads, events, toCache);
        EXPECT_TRUE(toCache.empty()); // a cached result is not written again
        return events;
    };
    list.Poll(T0);
    list.TakeSignalJobs(8);
    EXPECT_TRUE(apply(TSignalKind::Buy, "t1").empty()); // the first result changes nothing
    std::vector<TWatchEvent> events = apply(TSignalKind::Sell, "t1");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Horizon, THorizon::Short);
    EXPECT_EQ(events[0].From, TSignalKind::Buy);
    EXPECT_EQ(events[0].To, TSignalKind::Sell);
    EXPECT_EQ(events[0].Instrument, "EURUSD");
    EXPECT_TRUE(events[0].Notify);
    EXPECT_EQ(list.Rows()[0].ChangedFrom[0], TSignalKind::Buy);

    // Back and forth on the same last row: an event, but no second notification.
    events = apply(TSignalKind::Buy, "t1");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].Notify);
    events = apply(TSignalKind::Sell, "t2");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].Notify);

    EXPECT_TRUE(list.Acknowledge(file));
    EXPECT_FALSE(list.Rows()[0].ChangedFrom[0]);
    EXPECT_FALSE(list.Acknowledge(file));
}
