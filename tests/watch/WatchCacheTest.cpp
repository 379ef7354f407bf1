// The watchlist's cache entries: what is written reads back, and anything else is no entry.
#include "watch/WatchCache.h"
#include "watch/SignalJson.h"

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

namespace {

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
    const std::string identity = WatchCacheIdentity(0xfeed, *s.File, s);
    ASSERT_TRUE(WriteWatchCache(folder, identity, s, Entry()));

    const std::optional<TWatchCacheEntry> read = ReadWatchCache(folder, identity);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->LastTime, Entry().LastTime);
    EXPECT_EQ(read->LastClose, Entry().LastClose);
    EXPECT_EQ(read->Horizons, Entry().Horizons);
    EXPECT_FALSE(read->Record);
    EXPECT_EQ(read->Seed, s.Seed);
    EXPECT_EQ(ExportSettingsJson(read->Settings, read->Seed), ExportSettingsJson(s, s.Seed));
    struct stat st {};
    ASSERT_EQ(::stat(WatchCachePath(folder, identity).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Other content, other settings: other identities, no entry.
    TWatchSettings other = s;
    other.StopLoss = 51;
    EXPECT_NE(WatchCacheIdentity(0xfeed, *s.File, other), identity);
    EXPECT_NE(WatchCacheIdentity(0xbeef, *s.File, s), identity);
    EXPECT_FALSE(ReadWatchCache(folder, WatchCacheIdentity(0xfeed, *s.File, other)));
    EXPECT_FALSE(ReadWatchCache("", identity));

    // Without both horizons, or without a folder, nothing is written.
    TWatchCacheEntry half = Entry();
    half.Horizons[1].reset();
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

    const auto changed = [&](const char* key, const nlohmann::json& value) {
        nlohmann::json json = good;
        json[key] = value;
        return json.dump();
    };
    nlohmann::json badSettings = good;
    badSettings["settings"]["time_frame"] = "H7";
    const std::string cases[] = {
        good.dump().substr(0, 40),          // cut short
        changed("format", 1),               // an older program's entry
        changed("identity", "another|one"), // another export's entry under this name
        changed("short", {{"no_data", false}}),
        badSettings.dump(),
    };
    for (const std::string& text : cases) {
        dir.Write(std::filesystem::path(path).filename().string(), text);
        EXPECT_FALSE(ReadWatchCache(dir.Path(), identity)) << text;
    }
    // Written over, it is an entry again.
    ASSERT_TRUE(WriteWatchCache(dir.Path(), identity, s, Entry()));
    EXPECT_TRUE(ReadWatchCache(dir.Path(), identity));
}
