// The watchlist's cache entries: what is written reads back, and anything else is no entry.
#include "watch/WatchCache.h"
#include "base/Version.h"
#include "watch/SignalJson.h"

#include "support/TempDir.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

// A file, every number and a seed are set; only the time frame has a source set.
TWatchSettings Settings() {
    TWatchSettings s;
    s.File = "/data/EURUSD60.csv";
    s.Instrument = "EURUSD";
    s.TimeFrame = TTimeFrame::H1;
    s.Decimals = 4;
    s.Digits = 5;
    s.StopLoss = 50;
    s.TakeProfit = 70;
    s.TimeFrameFrom = TSettingSource::Export;
    s.Seed = 1234567;
    return s;
}

// The second horizon holds only the no-data flag. WriteWatchCache refuses an entry unless both
// horizons are present.
TWatchCacheEntry Entry() {
    TWatchCacheEntry e;
    e.LastTime = "2024.03.01 14:00";
    e.LastClose = 1.09863;
    TShownHorizon h;
    h.Kind = TSignalKind::Sell;
    h.Buy = 40;
    h.Sell = 60;
    h.Probability = "Buy 40.00% Sell 60.00%";
    h.Predicted = "1.0980";
    h.StopLoss = "1.0990";
    h.TakeProfit = "1.0970";
    h.Series = {1.0985, 1.0986, 1.098};
    e.Horizons[0] = h;
    e.Horizons[1] = TShownHorizon();
    e.Horizons[1]->NoData = true;
    return e;
}

} // namespace

TEST(WatchCache, AnEntryReadsBackForItsIdentityOnly) {
    TTempDir dir;
    const std::string folder = dir.File("cache/nested"); // made when missing
    const TWatchSettings s = Settings();
    // The identity is built from a content hash (0xfeed here), the file path and the settings. A
    // read finds only what was written under the same three.
    const std::string identity = WatchCacheIdentity(0xfeed, *s.File, s);
    ASSERT_TRUE(WriteWatchCache(folder, identity, s, Entry()));

    const std::optional<TWatchCacheEntry> read = ReadWatchCache(folder, identity);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->LastTime, Entry().LastTime);
    EXPECT_EQ(read->LastClose, Entry().LastClose);
    EXPECT_EQ(read->Horizons, Entry().Horizons);
    EXPECT_FALSE(read->Record);
    EXPECT_EQ(read->Seed, s.Seed);
    // The settings are compared through the JSON they print, seed included, rather than field by
    // field.
    EXPECT_EQ(ExportSettingsJson(read->Settings, read->Seed), ExportSettingsJson(s, s.Seed));
    struct stat st {};
    ASSERT_EQ(::stat(WatchCachePath(folder, identity).c_str(), &st), 0);
    // The entry file is written readable and writable by its owner only: mode 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The identity names what the results depend on beyond the prices and settings.
    EXPECT_NE(identity.find(std::string("|") + kestrova::ProgramVersion() + "|"), std::string::npos)
        << identity;
    // The version and the numeric path sit between bars in the identity, so an entry made by a
    // program with either one different is never found.
    EXPECT_NE(identity.find("|" + WatchCacheNumericPath() + "|"), std::string::npos) << identity;

    // Other content, other settings: other identities, no entry.
    TWatchSettings other = s;
    other.StopLoss = 51;
    EXPECT_NE(WatchCacheIdentity(0xfeed, *s.File, other), identity);
    EXPECT_NE(WatchCacheIdentity(0xbeef, *s.File, s), identity);
    EXPECT_FALSE(ReadWatchCache(folder, WatchCacheIdentity(0xfeed, *s.File, other)));
    // An empty folder name means there is no cache, so nothing is read.
    EXPECT_FALSE(ReadWatchCache("", identity));

    // Without both horizons, or without a folder, nothing is written.
    TWatchCacheEntry half = Entry();
    half.Horizons[1].reset();
    // With the second horizon reset, the write is refused and returns false.
    EXPECT_FALSE(WriteWatchCache(folder, WatchCacheIdentity(1, *s.File, s), s, half));
    EXPECT_FALSE(WriteWatchCache("", identity, s, Entry()));
}

TEST(WatchCache, EntriesDamagedForeignOrOfAnotherFormatAreNone) {
    TTempDir dir;
    const TWatchSettings s = Settings();
    const std::string identity = WatchCacheIdentity(0xfeed, *s.File, s);
    ASSERT_TRUE(WriteWatchCache(dir.Path(), identity, s, Entry()));
    const std::string path = WatchCachePath(dir.Path(), identity);
    const nlohmann::json good = nlohmann::json::parse(ReadFile(path));

    // Each case copies the good entry with one key replaced, so it differs from a readable entry
    // in exactly one way.
    const auto changed = [&](const char* key, const nlohmann::json& value) {
        nlohmann::json json = good;
        json[key] = value;
        return json.dump();
    };
    nlohmann::json badSettings = good;
    badSettings["settings"]["time_frame"] = "H7";
    nlohmann::json formatTwo = good; // as the last format wrote it: no checksum
    formatTwo["format"] = 2;
    formatTwo.erase("checksum");
    const std::string cases[] = {
        good.dump().substr(0, 40), // cut short
        changed("format", 1),      // an older program's entry
        formatTwo.dump(),
        changed("last_close", 1.2), // edited by hand: the checksum does not hold
        changed("checksum", "0000000000000000"),
        changed("identity", "another|one"), // another export's entry under this name
        changed("short", {{"no_data", false}}),
        badSettings.dump(),
    };
    for (const std::string& text : cases) {
        // Each damaged text is written under the entry's own file name, so ReadWatchCache meets it
        // exactly where the good entry was.
        dir.Write(std::filesystem::path(path).filename().string(), text);
        EXPECT_FALSE(ReadWatchCache(dir.Path(), identity)) << text;
    }
    // Written over, it is an entry again.
    ASSERT_TRUE(WriteWatchCache(dir.Path(), identity, s, Entry()));
    EXPECT_TRUE(ReadWatchCache(dir.Path(), identity));
}

TEST(WatchCache, KeepsTheNewestEntryOfEachExportAndSettingsAndCleansItsLeftovers) {
    TTempDir dir;
    const std::string cache = dir.File("cache");
    TWatchSettings s = Settings();
    // The export must exist on disk, because pruning drops entries whose export is gone.
    s.File = dir.Write("EURUSD60.csv", "1.1\n");
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(cache))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Twenty versions of one export's content: one entry, the last.
    std::string last;
    // Twenty content hashes of the same file and settings are written. Each write replaces the one
    // before, so a single entry, the last one, stays in the folder.
    for (std::uint64_t content = 1; content <= 20; ++content) {
        last = WatchCacheIdentity(content, *s.File, s);
        ASSERT_TRUE(WriteWatchCache(cache, last, s, Entry()));
    }
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_TRUE(ReadWatchCache(cache, last));
    // Other settings of it are another entry.
    TWatchSettings wider = s;
    wider.StopLoss = 80;
    // The same content with a wider stop loss gives a second identity, and its entry sits beside
    // the first instead of replacing it.
    const std::string other = WatchCacheIdentity(20, *s.File, wider);
    ASSERT_TRUE(WriteWatchCache(cache, other, wider, Entry()));
    const std::vector<std::string> kept = entries();
    EXPECT_EQ(kept.size(), 2u);

    // What the pruning takes away: an export no longer there, a format-2 entry, an entry edited by
    // hand, a temporary file whose writer was killed; and what it leaves.
    TWatchSettings gone = s;
    gone.File = dir.File("GBPUSD60.csv");
    // GBPUSD60.csv is never written, so this entry belongs to an export that is not there.
    ASSERT_TRUE(WriteWatchCache(cache, WatchCacheIdentity(1, *gone.File, gone), gone, Entry()));
    TWatchSettings edited = s;
    edited.File = dir.Write("USDJPY60.csv", "1.1\n");
    const std::string editedPath = WatchCachePath(cache, WatchCacheIdentity(1, *edited.File, edited));
    ASSERT_TRUE(WriteWatchCache(cache, WatchCacheIdentity(1, *edited.File, edited), edited, Entry()));
    nlohmann::json json = nlohmann::json::parse(ReadFile(editedPath));
    json["short"]["signal"] = "Buy";
    // Changing the short signal breaks the checksum. The edited text goes back under the same name
    // through the test folder.
    dir.Write("cache/" + std::filesystem::path(editedPath).filename().string(), json.dump());
    // This name is shaped like an entry but holds a format-2 body, so pruning takes it away.
    // notes.txt is no entry and must be left alone.
    dir.Write("cache/0123456789abcdef.json", "{\"format\": 2}");
    dir.Write("cache/notes.txt", "mine");
    // A child that exits at once leaves a process id that no longer runs. It stands as the writer
    // of a temporary file whose writer is gone.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0); // a writer that is no longer there
    // Temporary names are a dot, an entry name, the writer's process id and a suffix. The writer
    // of "dead" is gone, the writer of "alive" is this test's parent, and "fresh" carries the dead
    // id but a new time.
    const std::string dead = fmt::format("cache/.{}.{}.Ab12Cd", kept[0], child);
    const std::string alive = fmt::format("cache/.{}.{}.Ab12Cd", kept[0], ::getppid());
    const std::string fresh = fmt::format("cache/.{}.{}.Xy34Zw", kept[0], child);
    for (const std::string& name : {dead, alive, fresh})
        dir.Write(name, "{");
    // "dead" and "alive" are set two minutes back. "fresh" keeps its current time, so it is kept
    // even though its writer is gone.
    const timespec minutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    for (const std::string& name : {dead, alive})
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.File(name).c_str(), minutesAgo, 0), 0);

    PruneWatchCache(cache);
    std::vector<std::string> expected = kept;
    // substr(6) drops the "cache/" prefix, leaving the bare names the directory listing gives.
    for (const std::string& name : {alive, fresh, std::string("cache/notes.txt")})
        expected.push_back(name.substr(6));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
    // Both entries of the live export outlive the pruning and still read back.
    EXPECT_TRUE(ReadWatchCache(cache, last));
    EXPECT_TRUE(ReadWatchCache(cache, other));
}
