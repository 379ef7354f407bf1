// The watchlist's engine on a stepped clock: when a changed export is read, what is calculated
// again, the events, the cache, folders and exports that cannot be read.
#include "watch/WatchEngine.h"
#include "base/Errors.h"
#include "watch/WatchCache.h"
#include "watch/WatchExport.h"
#include "watch/WatchListFile.h"

#include "support/TempDir.h"
#include "watch/WatchTestExports.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using kestrova::TSignalKind;
using kestrova::TWatchEngine;
using kestrova::TWatchEngineConfig;
using kestrova::TWatchEvent;
using kestrova::TWatchRow;
using kestrova::TWatchState;
using kestrova::test::AppendFile;
using kestrova::test::PriceText;
using kestrova::test::RandomWalk;
using kestrova::test::ReadFile;
using kestrova::test::Row;
using kestrova::test::TTempDir;
using kestrova::test::WriteFile;

namespace {

// Shared by the engine tests: a temporary folder, a fixed start time T0 that every poll is offset
// from, and the events the engine reports. The events are collected under EventLock, so OnEvent
// and TakeEvents never touch the vector at the same time.
class WatchEngineTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TWatchEngine::TClock::time_point T0 = TWatchEngine::TClock::now();
    std::mutex EventLock;
    std::vector<TWatchEvent> Events;

    // Two worker threads are used. records turns on the record work, and the time-frame parameters
    // are the built-in defaults.
    TWatchEngineConfig Config(bool records = false) {
        TWatchEngineConfig c;
        c.Threads = 2;
        c.Records = records;
        c.TimeFrameParams = [](kestrova::TTimeFrame frame) {
            return kestrova::DefaultTimeFrameParams(frame);
        };
        return c;
    }
    void Listen(TWatchEngine& engine) {
        engine.OnEvent = [this](const TWatchEvent& e) {
            std::lock_guard lock(EventLock);
            Events.push_back(e);
        };
    }
    std::vector<TWatchEvent> TakeEvents() {
        std::lock_guard lock(EventLock);
        // The gathered events are handed back and the list is left empty, so each check sees only
        // the events since the previous one.
        return std::exchange(Events, {});
    }
    // Polls at T0 + at and waits for what the poll started.
    void PollAt(TWatchEngine& engine, std::chrono::milliseconds at) {
        engine.Poll(T0 + at);
        // The test fails if the work this poll started is not finished within 60 seconds.
        ASSERT_TRUE(engine.WaitIdle(60s));
    }
    static TWatchRow RowOf(const TWatchEngine& engine, const std::string& file) {
        const auto row = engine.Row(file);
        EXPECT_TRUE(row.has_value()) << file;
        // A missing row fails the check above; an empty row is returned so the caller can carry
        // on.
        return row.value_or(TWatchRow{});
    }
};

// The three ways a writer may replace an export's content, which the change rules must all handle
// alike.
enum class TWriteWay { InPlace, TruncateAndRewrite, ReplaceByRename };

class WatchChangeRulesTest : public WatchEngineTest, public ::testing::WithParamInterface<TWriteWay> {
protected:
    // Writes the new content in the way of the test, at T0 + at, polling where a platform's
    // write leaves the file half done.
    void Rewrite(TWatchEngine& engine, const std::string& file, const std::string& text,
                 std::chrono::milliseconds at) {
        switch (GetParam()) {
        case TWriteWay::InPlace:
            WriteFile(file, text, false); // longer than before: every byte written over
            break;
        case TWriteWay::TruncateAndRewrite:
            // Truncation comes first. The engine looks at the empty file twice, two seconds apart,
            // and must show it as Writing instead of reading it.
            WriteFile(file, "");
            PollAt(engine, at);
            PollAt(engine, at + 2s); // an empty file has no complete last line
            EXPECT_EQ(RowOf(engine, file).State, TWatchState::Writing);
            WriteFile(file, text, false);
            break;
        case TWriteWay::ReplaceByRename:
            // The whole content is written to a side file and renamed over the export, so the
            // export path never holds a partial file.
            WriteFile(file + ".part", text);
            ASSERT_EQ(std::rename((file + ".part").c_str(), file.c_str()), 0);
            break;
        }
    }
};

TEST_P(WatchChangeRulesTest, ChangedExportIsReadOnceStableAndComplete) {
    long long last = 0;
    // RandomWalk stores the last close in last, and the rows appended below move 20 points from
    // it.
    const std::string base = RandomWalk(60, &last);
    const std::string file = Dir.Write("EURUSD60.csv", base);
    TWatchEngine engine(Config());
    Listen(engine);
    engine.Add({file, false});
    // The first look only notes the file; the look one second later finds it unchanged and reads
    // it.
    PollAt(engine, 0ms);
    PollAt(engine, 1s);
    TWatchRow row = RowOf(engine, file);
    ASSERT_EQ(row.State, TWatchState::UpToDate) << row.Error;
    EXPECT_EQ(row.Calculations, 1);
    EXPECT_EQ(row.Horizons[0]->Kind, TSignalKind::Sell);
    EXPECT_EQ(row.Horizons[1]->Kind, TSignalKind::Sell);
    EXPECT_TRUE(TakeEvents().empty()); // the first result is no change

    // A new row (20 points up) turns the long term to No trade and leaves the short term.
    const std::string appended = base + Row(60, last, last + 20);
    Rewrite(engine, file, appended, 10s);
    // A change must stay the same between looks before it is read. At 20 s and 20.1 s it has not
    // yet done so; by 21 s it has, and it is calculated once.
    PollAt(engine, 20s);
    EXPECT_EQ(RowOf(engine, file).Calculations, 1); // not settled yet
    PollAt(engine, 20100ms);
    EXPECT_EQ(RowOf(engine, file).Calculations, 1);
    PollAt(engine, 21s);
    row = RowOf(engine, file);
    ASSERT_EQ(row.State, TWatchState::UpToDate) << row.Error;
    EXPECT_EQ(row.Calculations, 2);
    std::vector<TWatchEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    // Only the long horizon changed, so there is exactly one event, and it asks for a
    // notification.
    EXPECT_EQ(events[0].Horizon, kestrova::THorizon::Long);
    EXPECT_EQ(events[0].From, TSignalKind::Sell);
    EXPECT_EQ(events[0].To, TSignalKind::NoTrade);
    EXPECT_TRUE(events[0].Notify);
    EXPECT_EQ(events[0].Instrument, "EURUSD");
    EXPECT_EQ(row.ChangedFrom[1], TSignalKind::Sell);
    // Acknowledge clears the record of what the long horizon changed from.
    engine.Acknowledge(file);
    EXPECT_FALSE(RowOf(engine, file).ChangedFrom[1].has_value());

    // Written again with the same bytes: nothing to calculate.
    Rewrite(engine, file, appended, 30s);
    PollAt(engine, 40s);
    PollAt(engine, 41s);
    // The same bytes mean the same content, so the count stays at two and the row stays up to
    // date.
    EXPECT_EQ(RowOf(engine, file).Calculations, 2);
    EXPECT_EQ(RowOf(engine, file).State, TWatchState::UpToDate);

    // The same bar rewritten by the next tick (20 points down): both horizons turn to Buy; the
    // long term has been notified for this bar already.
    Rewrite(engine, file, base + Row(60, last, last - 20), 50s);
    PollAt(engine, 60s);
    PollAt(engine, 61s);
    events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    for (const TWatchEvent& e : events) {
        EXPECT_EQ(e.To, TSignalKind::Buy);
        // Only the short horizon notifies. The long horizon was already notified for this bar, so
        // its second change is reported without a notification.
        EXPECT_EQ(e.Notify, e.Horizon == kestrova::THorizon::Short);
    }
}

// The change test runs once for each way of writing, and each run is named after its way.
INSTANTIATE_TEST_SUITE_P(Ways, WatchChangeRulesTest,
                         ::testing::Values(TWriteWay::InPlace, TWriteWay::TruncateAndRewrite,
                                           TWriteWay::ReplaceByRename),
                         [](const ::testing::TestParamInfo<TWriteWay>& info) {
                             switch (info.param) {
                             case TWriteWay::InPlace:
                                 return std::string("InPlace");
                             case TWriteWay::TruncateAndRewrite:
                                 return std::string("TruncateAndRewrite");
                             case TWriteWay::ReplaceByRename:
                                 // The switch breaks here and the return follows it, so every path
                                 // of the lambda returns a name.
                                 break;
                             }
                             return std::string("ReplaceByRename");
                         });

TEST_F(WatchEngineTest, HalfWrittenLineIsNotReadUntilComplete) {
    long long last = 0;
    const std::string base = RandomWalk(60, &last);
    const std::string file = Dir.Write("EURUSD60.csv", base);
    TWatchEngine engine(Config());
    engine.Add({file, false});
    PollAt(engine, 0ms);
    PollAt(engine, 1s);
    ASSERT_EQ(RowOf(engine, file).Calculations, 1);

    const std::string row = Row(60, last, last + 20);
    // Only the first 25 characters of the next row are appended. At 2, 3, 5 and 10 s the row stays
    // Writing with its one calculation.
    AppendFile(file, row.substr(0, 25));
    for (auto at : {2s, 3s, 5s, 10s}) {
        PollAt(engine, at);
        EXPECT_EQ(RowOf(engine, file).Calculations, 1) << at.count();
        EXPECT_EQ(RowOf(engine, file).State, TWatchState::Writing);
    }
    AppendFile(file, row.substr(25));
    // The rest of the row arrives at the same 10 s. The look at 11 s finds it unchanged and reads
    // it.
    PollAt(engine, 10s);
    PollAt(engine, 11s);
    EXPECT_EQ(RowOf(engine, file).Calculations, 2);
    EXPECT_EQ(RowOf(engine, file).State, TWatchState::UpToDate);

    // A last line cut in its close (one field short of the rows) is never read as it stands,
    // however long it stays so: its close would be a wrong price.
    const std::string next = Row(61, last + 20, last + 25);
    AppendFile(file, next.substr(0, 47));
    for (auto at : {12s, 20s, 23s, 60s}) {
        PollAt(engine, at);
        EXPECT_EQ(RowOf(engine, file).Calculations, 2) << at.count();
        EXPECT_EQ(RowOf(engine, file).State, TWatchState::Writing) << at.count();
    }
    // With all its fields but without its line end, it is read once quiet long enough.
    AppendFile(file, next.substr(47, 5));
    PollAt(engine, 61s);
    // Quiet since 61 s, the line without its end is still unread at 70 s and is read by 72 s. Its
    // close is the one the cut line carries.
    PollAt(engine, 70s);
    EXPECT_EQ(RowOf(engine, file).Calculations, 2);
    PollAt(engine, 72s);
    EXPECT_EQ(RowOf(engine, file).Calculations, 3);
    EXPECT_EQ(RowOf(engine, file).LastClose, std::stod(PriceText(last + 25)));
}

// touch -r, cp -p, or two writes of the same size within a second on a file system that keeps
// whole seconds: size, modification time and inode stay as they were.
TEST_F(WatchEngineTest, RewriteKeepingSizeModificationTimeAndInodeIsCalculated) {
    // The test runs once at nanosecond time resolution and once at whole seconds, as on a file
    // system that keeps seconds only.
    for (const std::chrono::nanoseconds resolution :
         {std::chrono::nanoseconds(1), std::chrono::nanoseconds(1s)}) {
        SCOPED_TRACE(resolution.count());
        long long last = 0;
        const std::string base = RandomWalk(60, &last);
        const std::string file = Dir.Write("EURUSD60.csv", base + Row(60, last, last + 20));
        auto config = Config();
        config.TimeResolution = resolution;
        TWatchEngine engine(config);
        engine.Add({file, false});
        PollAt(engine, 0ms);
        PollAt(engine, 1s);
        ASSERT_EQ(RowOf(engine, file).Calculations, 1);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // The other close is written in place, and then the earlier access and modification times
        // are put back, so the file looks as it did.
        WriteFile(file, base + Row(60, last, last - 20), false);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        PollAt(engine, 2s);
        PollAt(engine, 3s);
        const TWatchRow row = RowOf(engine, file);
        // Even so, the engine notices the new content and calculates again, showing the new last
        // close.
        EXPECT_EQ(row.Calculations, 2);
        EXPECT_EQ(row.LastClose, std::stod(PriceText(last - 20)));
        // Unchanged, it stays as it is however often it is looked at.
        PollAt(engine, 6s);
        PollAt(engine, 7s);
        EXPECT_EQ(RowOf(engine, file).Calculations, 2);
        EXPECT_EQ(RowOf(engine, file).State, TWatchState::UpToDate);
    }
}

TEST_F(WatchEngineTest, ExportGoneKeepsItsResultAndIsReportedAgainWhenBack) {
    const std::string content = RandomWalk(60);
    const std::string file = Dir.Write("EURUSD60.csv", content);
    const std::string folder = Dir.File("exports");
    std::filesystem::create_directory(folder);
    const std::string inFolder = folder + "/GBPUSD60.csv";
    WriteFile(inFolder, content);
    TWatchEngine engine(Config());
    engine.Add({file, false});
    engine.Add({folder, true});
    PollAt(engine, 0ms);
    PollAt(engine, 1s);

    // Each case takes the export away in one way and later brings the same content back.
    struct TCase {
        const char* Name;
        std::string File;
        std::function<void()> Away, Back;
    };
    const std::string aside = Dir.File("EURUSD60.csv.bak");
    const TCase cases[] = {
        {"deleted", file, [&] { std::filesystem::remove(file); }, [&] { WriteFile(file, content); }},
        {"renamed", file, [&] { std::filesystem::rename(file, aside); },
         [&] { std::filesystem::rename(aside, file); }},
        {"folder recreated", inFolder, [&] { std::filesystem::remove_all(folder); },
         [&] {
             std::filesystem::create_directory(folder);
             WriteFile(inFolder, content);
         }},
    };
    auto at = 10s;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TWatchRow before = RowOf(engine, c.File);
        ASSERT_EQ(before.State, TWatchState::UpToDate) << before.Error;
        c.Away();
        PollAt(engine, at);
        TWatchRow row = RowOf(engine, c.File);
        EXPECT_EQ(row.State, TWatchState::Error);
        // While the export is gone, the row shows an error that names the file, yet it keeps its
        // last result.
        EXPECT_EQ(row.Error, "The file '" + c.File + "' is gone");
        ASSERT_TRUE(row.Horizons[0].has_value());
        EXPECT_EQ(row.Horizons[0]->Probability, before.Horizons[0]->Probability);
        c.Back();
        PollAt(engine, at + 1s);
        PollAt(engine, at + 2s);
        row = RowOf(engine, c.File);
        EXPECT_EQ(row.State, TWatchState::UpToDate) << row.Error;
        EXPECT_EQ(row.Calculations, 1); // the same content: nothing calculated again
        // Reported again: its result is new to whoever saw it gone.
        EXPECT_GT(row.UpdatedAt, before.UpdatedAt);
        at += 10s;
    }
    // Only the single file and the folder's one export are rows; the round trips added none.
    EXPECT_EQ(engine.Rows().size(), 2u);
}

TEST_F(WatchEngineTest, CacheGivesResultsAtOnceAndDamagedEntriesAreRewritten) {
    const std::string cache = Dir.File("cache");
    const std::string first = Dir.Write("EURUSD60.csv", RandomWalk(60));
    const std::string second = Dir.Write("GBPUSD60.csv", RandomWalk(80, nullptr, 11));
    auto config = Config();
    config.CacheFolder = cache;
    // ReadAtFirstLook lets one Poll and WaitIdle give results without a second look to see the
    // file settle.
    config.ReadAtFirstLook = true;
    // Each run builds a new engine over the same cache folder, so its results come either from the
    // cache or from a new calculation.
    const auto run = [&] {
        TWatchEngine engine(config);
        engine.Add({first, false});
        engine.Add({second, false});
        engine.Poll();
        EXPECT_TRUE(engine.WaitIdle(60s));
        return engine.Rows();
    };
    const std::vector<TWatchRow> calculated = run();
    ASSERT_EQ(calculated.size(), 2u);
    const auto entryOf = [&](const TWatchRow& row) {
        // Rebuilds an entry's path the way the test expects the engine to name it: from the file's
        // content hash, its path and the resolved settings.
        return kestrova::WatchCachePath(
            cache, kestrova::WatchCacheIdentity(kestrova::HashOfFile(row.File), row.File, *row.Settings));
    };
    for (const TWatchRow& row : calculated) {
        EXPECT_EQ(row.Calculations, 1);
        EXPECT_FALSE(row.FromCache);
        EXPECT_TRUE(std::filesystem::exists(entryOf(row))) << row.File;
    }

    std::vector<TWatchRow> cached = run();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(cached[i].State, TWatchState::UpToDate);
        EXPECT_TRUE(cached[i].FromCache);
        // No calculations and FromCache set: the second run took every result from its entry.
        EXPECT_EQ(cached[i].Calculations, 0);
        for (std::size_t h = 0; h < 2; ++h) {
            EXPECT_EQ(cached[i].Horizons[h]->Probability, calculated[i].Horizons[h]->Probability);
            EXPECT_EQ(cached[i].Horizons[h]->Series, calculated[i].Horizons[h]->Series);
            EXPECT_EQ(cached[i].Horizons[h]->Buy, calculated[i].Horizons[h]->Buy);
        }
        EXPECT_EQ(cached[i].LastTime, calculated[i].LastTime);
    }

    // A damaged entry is calculated again and written over.
    WriteFile(entryOf(calculated[0]), "{\"format\": 1, \"identity\": ");
    std::vector<TWatchRow> again = run();
    EXPECT_EQ(again[0].Calculations, 1);
    EXPECT_FALSE(again[0].FromCache);
    EXPECT_TRUE(again[1].FromCache);
    // The third run reads the entry that the second run wrote over the damaged one.
    EXPECT_TRUE(run()[0].FromCache);

    // So is a foreign one: another export's entry under this one's name.
    std::filesystem::copy_file(entryOf(calculated[0]), entryOf(calculated[1]),
                               std::filesystem::copy_options::overwrite_existing);
    again = run();
    EXPECT_EQ(again[1].Calculations, 1);
    // The recalculated result equals the original one, so the foreign entry's values were not
    // taken.
    EXPECT_EQ(again[1].Horizons[0]->Probability, calculated[1].Horizons[0]->Probability);
    EXPECT_TRUE(run()[1].FromCache);
}

// JSON holds UTF-8 only: an export whose name is none is calculated each time rather than
// cached, and neither the cache nor the list file stops the run.
TEST_F(WatchEngineTest, ExportNamedInAnotherEncodingIsCalculatedAndTheListKept) {
    const std::string file = Dir.Write("EURUSD\xff"
                                       "60.csv",
                                       RandomWalk(60));
    auto config = Config();
    config.CacheFolder = Dir.File("cache");
    config.ReadAtFirstLook = true;
    // Two runs are made. The second still calculates, since no entry was written under this name.
    for (int run = 0; run < 2; ++run) {
        TWatchEngine engine(config);
        engine.Add({file, false});
        engine.Poll();
        ASSERT_TRUE(engine.WaitIdle(60s));
        const TWatchRow row = RowOf(engine, file);
        EXPECT_EQ(row.State, TWatchState::UpToDate) << row.Error;
        EXPECT_TRUE(row.Horizons[0].has_value());
        EXPECT_FALSE(row.FromCache);
    }
    kestrova::TWatchListFile list;
    list.Sources.push_back({file, false});
    const std::string listPath = Dir.File("watchlist.json");
    // The list file is still written and read back with its one source.
    kestrova::WriteWatchList(listPath, list);
    EXPECT_EQ(kestrova::ReadWatchList(listPath).Sources.size(), 1u);
}

TEST_F(WatchEngineTest, FolderRowsInNameOrderNewFilesAddedRemovedOnesLeftOut) {
    const std::string folder = Dir.File("exports");
    // A subfolder holding an export-like file, a file that is no export and a capitalised
    // extension test which files become rows.
    std::filesystem::create_directories(folder + "/older");
    WriteFile(folder + "/b_EURUSD60.csv", RandomWalk(40));
    WriteFile(folder + "/A_GBPUSD60.CSV", RandomWalk(40, nullptr, 3));
    WriteFile(folder + "/notes.md", "not an export\n");
    WriteFile(folder + "/older/c_EURUSD60.csv", RandomWalk(40));
    TWatchEngine engine(Config());
    engine.Add({folder + "/", true});
    PollAt(engine, 0ms);
    PollAt(engine, 1s);
    const auto files = [&] {
        std::vector<std::string> names;
        for (const TWatchRow& row : engine.Rows())
            names.push_back(row.File.substr(folder.size() + 1) + ":" + kestrova::WatchStateName(row.State));
        return names;
    };
    // The .CSV file counts as an export. Neither notes.md nor the subfolder's c_ file becomes a
    // row.
    EXPECT_EQ(files(), (std::vector<std::string>{"A_GBPUSD60.CSV:up to date", "b_EURUSD60.csv:up to date"}));

    // A new export comes last, read once it is whole.
    WriteFile(folder + "/a_USDJPY60.csv", "2024.01.02,00:00,1.1");
    PollAt(engine, 2s);
    PollAt(engine, 3s);
    EXPECT_EQ(files().back(), "a_USDJPY60.csv:waiting");
    WriteFile(folder + "/a_USDJPY60.csv", RandomWalk(40, nullptr, 5));
    PollAt(engine, 3s);
    PollAt(engine, 4s);
    EXPECT_EQ(files().back(), "a_USDJPY60.csv:up to date");

    // RemoveRow leaves the folder's file out. Later polls do not bring it back, and LeftOut names
    // it.
    engine.RemoveRow(folder + "/b_EURUSD60.csv");
    PollAt(engine, 5s);
    EXPECT_EQ(files().size(), 2u);
    EXPECT_EQ(engine.LeftOut(), std::vector<std::string>{folder + "/b_EURUSD60.csv"});

    // A file that went before it was ever read (a platform's temporary file) leaves the list.
    WriteFile(folder + "/tmp_EURUSD60.csv", "2024.01.02,00:00,1.1");
    PollAt(engine, 6s);
    PollAt(engine, 6500ms);
    // The temporary file is a row while it exists, and it is dropped once it goes without ever
    // having been read.
    EXPECT_EQ(files().size(), 3u);
    std::filesystem::remove(folder + "/tmp_EURUSD60.csv");
    PollAt(engine, 7s);
    EXPECT_EQ(files().size(), 2u);

    // Removing the folder source drops its rows and its left-out list with it.
    engine.Remove({folder, true});
    EXPECT_TRUE(engine.Rows().empty());
    EXPECT_TRUE(engine.LeftOut().empty());
}

TEST_F(WatchEngineTest, UnreadableExportsGetErrorRowsAndTheOthersAreComputed) {
    struct TCase {
        const char* Name;
        std::string Content;
        std::string Error; // "" for a good export
    };
    std::string badPrice = RandomWalk(40);
    // An x goes in front of the last ",100" in the walk, so one price field no longer reads as a
    // number.
    badPrice.replace(badPrice.rfind(",100"), 0, "x");
    const TCase cases[] = {
        {"good_EURUSD60.csv", RandomWalk(40), ""},
        {"few_EURUSD60.csv", RandomWalk(5), "The export holds 5 price rows; at least 10 are needed."},
        {"price_EURUSD60.csv", badPrice, "is not a valid floating point value"},
        {"short_EURUSD60.csv", RandomWalk(20) + "2024.01.03,00:00,1.1\n" + RandomWalk(20),
         "Line 21 of '" + Dir.File("short_EURUSD60.csv") + "' has 3 fields where the rows before it have 7"},
        {"binary_EURUSD60.csv", std::string("\0\1\2\n", 4), "is not a text file"},
        {"empty_EURUSD60.csv", "\n", "The export holds 0 price rows; at least 10 are needed."},
        {"missing_EURUSD60.csv", "", "File not found: " + Dir.File("missing_EURUSD60.csv")},
    };
    TWatchEngine engine(Config());
    for (const TCase& c : cases) {
        const std::string file = Dir.File(c.Name);
        // The "missing" case is added to the engine but never written to disk.
        if (std::string(c.Name).starts_with("missing") == false) WriteFile(file, c.Content);
        engine.Add({file, false});
    }
    PollAt(engine, 0ms);
    // By 20 s every export has had time to settle. The good one must be computed even though all
    // the others fail.
    PollAt(engine, 20s);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TWatchRow row = RowOf(engine, Dir.File(c.Name));
        if (c.Error.empty()) {
            EXPECT_EQ(row.State, TWatchState::UpToDate) << row.Error;
            EXPECT_TRUE(row.Horizons[0].has_value());
        } else {
            EXPECT_EQ(row.State, TWatchState::Error);
            EXPECT_NE(row.Error.find(c.Error), std::string::npos) << row.Error;
        }
    }
}

TEST_F(WatchEngineTest, RecordOfAnExportTooShortForItSaysWhy) {
    const std::string file = Dir.Write("EURUSD60.csv", RandomWalk(60));
    auto config = Config(true);
    config.ReadAtFirstLook = true;
    TWatchEngine engine(config);
    engine.Add({file, false});
    engine.Poll();
    ASSERT_TRUE(engine.WaitIdle(60s));
    const TWatchRow row = RowOf(engine, file);
    EXPECT_EQ(row.State, TWatchState::UpToDate);
    EXPECT_EQ(row.Record.State, kestrova::TWatchRecord::TState::Error);
    // The signals are up to date while the record alone reports, with its reason, that 60 rows are
    // too few for it.
    EXPECT_NE(row.Record.Error.find("Only 41 rows of this export can be evaluated"), std::string::npos)
        << row.Record.Error;
}

TEST_F(WatchEngineTest, SettingsFollowOverridesAndTheSeedThePrices) {
    const std::string file = Dir.Write("EURUSD60.csv", RandomWalk(60));
    auto config = Config();
    config.ReadAtFirstLook = true;
    TWatchEngine engine(config);
    engine.Add({file, false});
    engine.Poll();
    ASSERT_TRUE(engine.WaitIdle(60s));
    TWatchRow row = RowOf(engine, file);
    ASSERT_TRUE(row.Settings);
    EXPECT_EQ(row.Settings->TimeFrame, kestrova::TTimeFrame::H1);
    EXPECT_EQ(row.Settings->TimeFrameFrom, kestrova::TSettingSource::Export);
    EXPECT_EQ(row.Settings->Decimals, 4);
    // Below 2^53, the seed is an integer that a double holds exactly, so it survives any JSON
    // reader that uses doubles.
    EXPECT_LT(row.Settings->Seed, std::uint64_t{1} << 53);
    const std::uint64_t seed = row.Settings->Seed;

    kestrova::TWatchOverrides overrides;
    overrides.TimeFrame = kestrova::TTimeFrame::D1;
    overrides.StopLoss = 80;
    // With the time frame and stop loss overridden, their source becomes Flag and the take profit
    // follows the D1 defaults. The seed depends on the prices only, so it stays the same.
    engine.SetOverrides(file, overrides);
    engine.Poll();
    ASSERT_TRUE(engine.WaitIdle(60s));
    row = RowOf(engine, file);
    EXPECT_EQ(row.Settings->TimeFrame, kestrova::TTimeFrame::D1);
    EXPECT_EQ(row.Settings->TimeFrameFrom, kestrova::TSettingSource::Flag);
    EXPECT_EQ(row.Settings->StopLoss, 80);
    EXPECT_EQ(row.Settings->TakeProfit,
              kestrova::DefaultTimeFrameParams(kestrova::TTimeFrame::D1).TakeProfit);
    EXPECT_EQ(row.Settings->Seed, seed); // the same prices
    EXPECT_EQ(row.Calculations, 2);

    // Overrides given before the row is there (a list restored at start) hold when it comes.
    const std::string later = Dir.Write("GBPUSD60.csv", RandomWalk(60, nullptr, 3));
    kestrova::TWatchOverrides decimals;
    decimals.Decimals = 3;
    // These overrides are set before the row exists, and Add must apply them when the row comes.
    engine.SetOverrides(later, decimals);
    engine.Add({later, false});
    const auto now = TWatchEngine::TClock::now();
    engine.Poll(now);
    engine.Poll(now + 1s);
    ASSERT_TRUE(engine.WaitIdle(60s));
    row = RowOf(engine, later);
    ASSERT_TRUE(row.Settings.has_value());
    EXPECT_EQ(row.Settings->Decimals, 3);
    EXPECT_EQ(row.Settings->DecimalsFrom, kestrova::TSettingSource::Flag);
}

} // namespace

namespace {

TEST_F(WatchEngineTest, ExportRewrittenAllTheTimeIsReadEveryFewSecondsWhenWhole) {
    long long last = 0;
    std::string text = RandomWalk(60, &last);
    const std::string busy = Dir.Write("EURUSD60.csv", text);
    const std::string quiet = Dir.Write("GBPUSD60.csv", RandomWalk(60, nullptr, 3));
    auto config = Config();
    config.ForcedReadQuiet = 0ms; // the stepped clock stands for the pauses between the writes
    TWatchEngine engine(config);
    engine.Add({busy, false});
    engine.Add({quiet, false});
    PollAt(engine, 0ms);
    PollAt(engine, 1s);
    ASSERT_EQ(RowOf(engine, busy).Calculations, 1);

    // Every 100 ms a new tick of the last row: the file never settles.
    std::vector<int> calculations;
    for (int step = 1; step <= 70; ++step) {
        // step % 7 keeps the close within 0 to 6 points of last, so almost every write changes the
        // content.
        const long long close = last + step % 7;
        WriteFile(busy, text + Row(60, last, close));
        PollAt(engine, 1s + step * 100ms);
        calculations.push_back(RowOf(engine, busy).Calculations);
        if (step < 30) {
            EXPECT_EQ(RowOf(engine, busy).State, TWatchState::Writing) << step;
        }
    }
    // Read once it had changed for three seconds, and again three seconds later.
    EXPECT_EQ(calculations[28], 1);
    EXPECT_EQ(calculations[30], 2);
    EXPECT_EQ(calculations[58], 2);
    EXPECT_EQ(calculations[60], 3);
    EXPECT_EQ(RowOf(engine, quiet).State, TWatchState::UpToDate);
    // Once it stops, its last content is read as any other.
    PollAt(engine, 9s);
    EXPECT_EQ(RowOf(engine, busy).State, TWatchState::UpToDate);
}

TEST_F(WatchEngineTest, FolderOfThousandsOfFilesKeepsTheListGoing) {
    const std::string folder = Dir.File("many");
    std::filesystem::create_directories(folder);
    // 3000 files of three rows each, every one an error, plus one good export: 3001 rows in all.
    for (int i = 0; i < 3000; ++i)
        WriteFile(fmt::format("{}/f{:04}.csv", folder, i),
                  RandomWalk(3, nullptr, static_cast<std::uint64_t>(i)));
    WriteFile(folder + "/zz_EURUSD60.csv", RandomWalk(40));
    TWatchEngine engine(Config());
    engine.Add({folder, true});
    PollAt(engine, 0ms);
    PollAt(engine, 1s);
    const std::vector<TWatchRow> rows = engine.Rows();
    ASSERT_EQ(rows.size(), 3001u);
    // f1234.csv is the row at index 1234, and zz_EURUSD60.csv sorts last.
    EXPECT_EQ(rows[1234].State, TWatchState::Error);
    EXPECT_EQ(rows[1234].Error, "The export holds 3 price rows; at least 10 are needed.");
    EXPECT_EQ(rows.back().State, TWatchState::UpToDate) << rows.back().Error;
}

} // namespace

namespace {

TEST_F(WatchEngineTest, RecordReportsItsProgressAndTheEngineStopsItWhenDestroyed) {
    const std::string file = Dir.Write("EURUSD60.csv", RandomWalk(260));
    auto config = Config(true);
    config.ReadAtFirstLook = true;
    // Holding the engine in an optional lets the test destroy it in the middle of the record.
    std::optional<TWatchEngine> engine(std::in_place, config);
    engine->Add({file, false});
    engine->Poll();
    kestrova::TWatchRecord record;
    // The test waits up to 6000 × 10 ms, which is 60 seconds, for the record to report its first
    // progress.
    for (int wait = 0; wait < 6000 && record.Done == 0; ++wait) {
        std::this_thread::sleep_for(10ms);
        record = RowOf(*engine, file).Record;
    }
    EXPECT_EQ(record.State, kestrova::TWatchRecord::TState::Calculating);
    EXPECT_GT(record.Done, 0);
    // The record of 260 rows reports 200 as its total.
    EXPECT_EQ(record.Total, 200);
    EXPECT_EQ(RowOf(*engine, file).State, TWatchState::UpToDate); // the signals came first
    engine.reset(); // stops the backtest at its next epoch and joins the workers
}

} // namespace

namespace {

// A platform that replaces an export atomically writes a temporary file beside it and renames it
// over the export; such a file may carry the export's old times (cp -p).
TEST_F(WatchEngineTest, ShortLivedTemporaryFilesNeverBecomeRows) {
    const std::string folder = Dir.File("exports");
    std::filesystem::create_directory(folder);
    const std::string file = folder + "/EURUSD60.csv";
    WriteFile(file, RandomWalk(60));
    TWatchEngine engine(Config());
    Listen(engine);
    engine.Add({folder, true});
    PollAt(engine, 0ms);
    PollAt(engine, 1s);
    const auto onlyTheExport = [&] {
        const std::vector<TWatchRow> rows = engine.Rows();
        return rows.size() == 1 && rows[0].File == file;
    };
    ASSERT_TRUE(onlyTheExport());
    // There are 150 replacements, one a second, each checked before the rename, 100 ms after it
    // and 500 ms after it.
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        const std::string temporary = fmt::format("{}/tmp{:04}.csv", folder, i);
        // A new content every fifty replacements, the same bytes otherwise.
        WriteFile(temporary, RandomWalk(60, nullptr, 7 + static_cast<std::uint64_t>(i / 50)));
        // The temporary file is given times an hour old, so it looks long settled when the engine
        // sees it.
        const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, temporary.c_str(), hourAgo, 0), 0);
        const auto at = 2s + i * 1s;
        PollAt(engine, at);
        ASSERT_TRUE(onlyTheExport());
        ASSERT_EQ(std::rename(temporary.c_str(), file.c_str()), 0);
        PollAt(engine, at + 100ms);
        ASSERT_TRUE(onlyTheExport());
        PollAt(engine, at + 500ms);
        ASSERT_TRUE(onlyTheExport());
        EXPECT_EQ(RowOf(engine, file).State, TWatchState::UpToDate);
    }
    // 150 replacements carry only three distinct contents, so there are three calculations; a
    // replacement with the same bytes calculates nothing.
    EXPECT_EQ(RowOf(engine, file).Calculations, 3);
    // Every event names the export, never a temporary file.
    for (const TWatchEvent& e : TakeEvents())
        EXPECT_EQ(e.File, file);
}

TEST_F(WatchEngineTest, DevicesAndPipesNamedLikeExportsAreNeverRead) {
    const std::string good = Dir.Write("EURUSD60.csv", RandomWalk(60));
    const std::string zero = Dir.File("zero_EURUSD60.csv");
    // Reading /dev/zero has no end and opening a FIFO waits for a writer, so neither may be read
    // even though both are named like exports.
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string fifo = Dir.File("fifo_EURUSD60.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto config = Config();
    config.ReadAtFirstLook = true;
    TWatchEngine engine(config);
    for (const std::string& file : {good, zero, fifo})
        engine.Add({file, false});
    PollAt(engine, 0ms);
    EXPECT_EQ(RowOf(engine, good).State, TWatchState::UpToDate);
    for (const std::string& file : {zero, fifo}) {
        const TWatchRow row = RowOf(engine, file);
        EXPECT_EQ(row.State, TWatchState::Error) << file;
        EXPECT_EQ(row.Error, "'" + file + "' is not a regular file");
    }
    // An export replaced by such a link keeps its last result and says why it is not read.
    std::filesystem::remove(good);
    std::filesystem::create_symlink("/dev/zero", good);
    PollAt(engine, 1s);
    PollAt(engine, 20s);
    const TWatchRow row = RowOf(engine, good);
    EXPECT_EQ(row.Error, "'" + good + "' is not a regular file");
    EXPECT_TRUE(row.Horizons[0].has_value());
    // A read that meets one all the same (replaced between the look and the read) ends at once.
    EXPECT_THROW(kestrova::HashOfFile(zero), kestrova::EInOutError);
    EXPECT_THROW(kestrova::HashOfFile(fifo), kestrova::EInOutError);
}

TEST_F(WatchEngineTest, FolderThatCannotBeListedIsAnErrorOfTheList) {
    const std::string folder = Dir.File("exports");
    TWatchEngine engine(Config());
    engine.Add({folder, true});
    PollAt(engine, 0ms);
    // The folder does not exist yet, so the list reports it with the system's error text.
    EXPECT_EQ(engine.FolderErrors(), std::vector<std::string>{"The folder '" + folder +
                                                              "' cannot be read: No such file or directory"});
    std::filesystem::create_directory(folder);
    PollAt(engine, 1s);
    // Once the folder exists, the error clears at the next poll.
    EXPECT_TRUE(engine.FolderErrors().empty());
}

} // namespace
