#include "watch/WatchCache.h"

#include "backtest/BacktestJson.h"
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/Version.h"
#include "prices/ExportDetection.h"
#include "watch/SignalJson.h"
#include "watch/WatchExport.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {

namespace {

// 2: the settings as kestrova-cli prints them.
constexpr int CacheFormat = 2;
// A cache entry is far smaller than this; a larger file is no entry.
constexpr std::size_t MaxEntryBytes = 16u << 20;

std::optional<std::string> ReadSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > MaxEntryBytes) {
        ::close(fd);
        return std::nullopt;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > MaxEntryBytes) break;
    }
    ::close(fd);
    return text;
}

} // namespace

std::string WatchCacheIdentity(std::uint64_t contentHash, const std::string& file, const TWatchSettings& s) {
    return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", HexOf(contentHash), file, TimeFrameIndex(s.TimeFrame),
                       s.Decimals, s.StopLoss, s.TakeProfit, s.Seed, ProgramVersion(), s.Cost);
}

std::string WatchCachePath(const std::string& folder, const std::string& identity) {
    return folder + "/" + HexOf(ContentHash(identity)) + ".json";
}

std::optional<TWatchCacheEntry> ReadWatchCache(const std::string& folder, const std::string& identity) {
    if (folder.empty()) return std::nullopt;
    const std::optional<std::string> text = ReadSmallFile(WatchCachePath(folder, identity));
    if (!text) return std::nullopt;
    try {
        const nlohmann::json json = nlohmann::json::parse(*text);
        if (json.at("format").get<int>() != CacheFormat || json.at("identity").get<std::string>() != identity)
            return std::nullopt;
        TWatchCacheEntry entry;
        entry.Settings = ExportSettingsOfJson(json.at("settings"), entry.Seed);
        if (!json.at("last_time").is_null()) entry.LastTime = json.at("last_time").get<std::string>();
        if (!json.at("last_close").is_null()) entry.LastClose = json.at("last_close").get<double>();
        entry.Horizons[0] = HorizonOfJson(json.at("short"));
        entry.Horizons[1] = HorizonOfJson(json.at("long"));
        if (!json.at("record").is_null()) entry.Record = RecordResultOfJson(json.at("record"));
        return entry;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // damaged: calculated again and written over
    }
}

bool WriteWatchCache(const std::string& folder, const std::string& identity, const TWatchSettings& s,
                     const TWatchCacheEntry& entry) {
    if (folder.empty() || !entry.Horizons[0] || !entry.Horizons[1]) return false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    nlohmann::json json = {
        {"format", CacheFormat},
        {"identity", identity},
        {"settings", ExportSettingsJson(s, s.Seed)},
        {"last_time", OrNull(entry.LastTime)},
        {"last_close", OrNull(entry.LastClose)},
        {"short", HorizonJson(*entry.Horizons[0])},
        {"long", HorizonJson(*entry.Horizons[1])},
        {"record", entry.Record ? RecordResultJson(*entry.Record) : nlohmann::json(nullptr)}};
    // JSON holds UTF-8 only: a file name that is none is written with replacement characters, so
    // its entry never matches and the export is calculated afresh, but nothing fails.
    try {
        WriteFileAtomically(WatchCachePath(folder, identity),
                            json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", 0600);
    } catch (const EWriteError&) {
        return false;
    }
    return true;
}

} // namespace kestrova
