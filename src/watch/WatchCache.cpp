/*
 * Stores the watchlist's cache entries as JSON files in one folder. WatchCacheIdentity builds the
 * key text, and WatchCachePath names the file by two hashes: one of the slot (the identity without
 * its last two fields) and one of the whole identity. As a result, every entry of one export and
 * its settings shares a prefix. WriteWatchCache writes an entry atomically with a checksum over
 * everything else it holds, then deletes the slot's other entries. ReadWatchCache accepts a file
 * only when its format, identity and checksum all match, and PruneWatchCache judges each file in
 * the folder by its name and content.
 */
#include "watch/WatchCache.h"

#include "backtest/BacktestJson.h"
#include "backtest/JsonNumbers.h"
#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/Version.h"
#include "prices/ExportDetection.h"
#include "watch/SignalJson.h"
#include "watch/WatchExport.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kestrova {

namespace {

// 2: the settings as kestrova-cli prints them. 3: the key names the numeric path, the entry is
// named by its export and settings, and holds a checksum.
constexpr int CacheFormat = 3;
// A cache entry is far smaller than this; a larger file is no entry.
constexpr std::size_t MaxEntryBytes = 16u << 20;

// O_NONBLOCK keeps open from waiting when a FIFO sits under the name, and the S_ISREG test then
// rejects it, as it rejects anything that is not a regular file or is larger than MaxEntryBytes.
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
        // A read interrupted by a signal is retried; end of file or any other error ends the loop
        // with what was read so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // A file that grew after fstat stops being read once past the limit, so memory stays
        // bounded.
        if (text.size() > MaxEntryBytes) break;
    }
    ::close(fd);
    return text;
}

// JSON holds UTF-8 only: a file name that is none is written with replacement characters.
std::string Dumped(const nlohmann::json& json) {
    // No indentation, no ASCII escaping, and invalid UTF-8 replaced instead of throwing. The
    // checksum and the written file both go through this one function, so they serialise
    // identically.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The checksum of an entry: of all it holds but the checksum.
std::string ChecksumOf(nlohmann::json json) {
    // The json is taken by value, so the caller's object keeps its checksum. Erasing is a no-op
    // before writing, which lets one function compute the checksum for writing and check it on
    // reading.
    json.erase("checksum");
    return HexOf(ContentHash(Dumped(json)));
}

// The identity without its content and seed: the export and its settings.
std::string_view SlotOf(std::string_view identity) {
    // The search runs from the right, so a '|' inside the file name does no harm. For example,
    // "a.csv|3|4|20|40|0|…|ab12|7" loses "|ab12|7". A '|' only at position 0 leaves no room for a
    // second one, so the identity stays whole.
    const auto seed = identity.rfind('|');
    if (seed == std::string_view::npos || seed == 0) return identity;
    const auto content = identity.rfind('|', seed - 1);
    return content == std::string_view::npos ? identity : identity.substr(0, content);
}

// Lowercase digits only; an empty text passes, but every caller checks the length first.
bool IsHex(std::string_view text) {
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// "SLOT-ENTRY.json" of this format, "ENTRY.json" of format 2: the slot, empty for format 2;
// none for another name.
std::optional<std::string_view> SlotOfName(std::string_view name) {
    // A stem of 16 hex digits is format 2 (empty slot). A stem of 16 hex digits, '-', then 16 more
    // (33 characters) is this format, and its first 16 are the slot.
    if (!name.ends_with(".json")) return std::nullopt;
    const std::string_view stem = name.substr(0, name.size() - 5);
    if (stem.size() == 16 && IsHex(stem)) return std::string_view();
    if (stem.size() == 33 && stem[16] == '-' && IsHex(stem.substr(0, 16)) && IsHex(stem.substr(17)))
        return stem.substr(0, 16);
    return std::nullopt;
}

// Removes the entries of the slot other than keep.
void RemoveOtherEntriesOf(const std::string& folder, std::string_view slot, const std::string& keep) {
    // If the folder cannot be opened or read, the walk ends silently, and each unlink that fails
    // is ignored. keep is the name that was just written.
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const auto nameSlot = SlotOfName(name);
        if (nameSlot && *nameSlot == slot && name != keep) ::unlink((folder + "/" + name).c_str());
    }
}

// A temporary file of an atomic write of an entry (".NAME.PID.XXXXXX") whose writer is gone and
// that has not changed for a minute.
bool LeftoverTemporary(const std::string& folder, std::string_view name) {
    if (!name.starts_with('.')) return false;
    // The entry name is rebuilt from its position: with ".json." found at p, substr(1, p + 4) runs
    // from after the leading dot through "json", exactly the entry's name.
    const auto json = name.find(".json.");
    if (json == std::string_view::npos || !SlotOfName(name.substr(1, json + 4))) return false;
    const std::string_view rest = name.substr(json + 6);
    const auto dot = rest.find('.');
    // After ".json." must come a non-empty PID, a dot and exactly six characters.
    if (dot == std::string_view::npos || dot == 0 || rest.size() - dot - 1 != 6) return false;
    const std::string_view pid = rest.substr(0, dot);
    // At most nine digits keeps both stol and the cast to pid_t in range.
    if (pid.find_first_not_of("0123456789") != std::string_view::npos || pid.size() > 9) return false;
    const auto number = static_cast<pid_t>(std::stol(std::string(pid)));
    // kill with signal 0 only probes. Success, or an error other than ESRCH (EPERM: the process
    // exists under another user), means the writer may still be alive, and so does this process's
    // own PID.
    if (number <= 0 || number == ::getpid() || ::kill(number, 0) == 0 || errno != ESRCH) return false;
    struct stat st {};
    const std::string path = folder + "/" + std::string(name);
    // lstat does not follow links, so a symbolic link under such a name is never taken for a
    // temporary. Age is measured from the last change.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::time(nullptr) - st.st_mtime >= 60;
}

} // namespace

// This text goes into every identity, so a build for another instruction set never matches entries
// written by this one.
std::string WatchCacheNumericPath() {
#if defined(__x86_64__)
    return "own exp, x86-64";
#elif defined(__aarch64__)
    return "own exp, aarch64";
#else
    return "own exp, other";
#endif
}

std::string WatchCacheIdentity(std::uint64_t contentHash, const std::string& file, const TWatchSettings& s) {
    // The order matters: the content hash and seed must stay the last two fields, because SlotOf
    // strips exactly those to find the slot.
    return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", file, TimeFrameIndex(s.TimeFrame), s.Decimals,
                       s.StopLoss, s.TakeProfit, s.Cost, ProgramVersion(), WatchCacheNumericPath(),
                       HexOf(contentHash), s.Seed);
}

std::string WatchCachePath(const std::string& folder, const std::string& identity) {
    // For example, identities that differ only in content or seed share the first 16-digit part
    // and differ in the second.
    return folder + "/" + HexOf(ContentHash(SlotOf(identity))) + "-" + HexOf(ContentHash(identity)) + ".json";
}

std::optional<TWatchCacheEntry> ReadWatchCache(const std::string& folder, const std::string& identity) {
    // An empty folder turns the cache off.
    if (folder.empty()) return std::nullopt;
    const std::optional<std::string> text = ReadSmallFile(WatchCachePath(folder, identity));
    if (!text) return std::nullopt;
    try {
        const nlohmann::json json = nlohmann::json::parse(*text);
        // The identity check rejects a file stored under this name for another identity, and the
        // checksum check rejects edited or damaged files.
        if (WholeNumberOf<int>(json.at("format")) != CacheFormat ||
            json.at("identity").get<std::string>() != identity ||
            json.at("checksum").get<std::string>() != ChecksumOf(json))
            return std::nullopt;
        TWatchCacheEntry entry;
        entry.Settings = ExportSettingsOfJson(json.at("settings"), entry.Seed);
        // A null last_time or last_close leaves that field at none.
        if (!json.at("last_time").is_null()) entry.LastTime = json.at("last_time").get<std::string>();
        if (!json.at("last_close").is_null()) entry.LastClose = json.at("last_close").get<double>();
        // Index 0 is the short horizon and index 1 the long one, matching WriteWatchCache.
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
    // An entry needs both horizons, so nothing is written without them.
    if (folder.empty() || !entry.Horizons[0] || !entry.Horizons[1]) return false;
    std::error_code error;
    // A failure to create the folder is ignored here; the atomic write then fails and returns
    // false.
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
    // The checksum is computed last, over every other key.
    json["checksum"] = ChecksumOf(json);
    // A file name that is no UTF-8 is written with replacement characters, so its entry never
    // matches and the export is calculated afresh, but nothing fails.
    const std::string path = WatchCachePath(folder, identity);
    try {
        WriteFileAtomically(path, Dumped(json) + "\n", 0600);
    } catch (const EWriteError&) {
        return false;
    }
    // Other entries are removed only after a successful write, so a failed write never loses the
    // slot's old entry.
    RemoveOtherEntriesOf(folder, HexOf(ContentHash(SlotOf(identity))),
                         std::filesystem::path(path).filename().string());
    return true;
}

// Names are gathered in one pass and unlinked afterwards, so the directory is not changed while it
// is being iterated. The identity is not checked here, only the format, the checksum and whether
// the export's file still exists.
void PruneWatchCache(const std::string& folder) {
    if (folder.empty()) return;
    struct TKept {
        std::string Name;
        std::filesystem::file_time_type Time;
    };
    std::map<std::string, TKept> newest; // of each slot
    std::vector<std::string> remove;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (LeftoverTemporary(folder, name)) {
            remove.push_back(name);
            continue;
        }
        const auto slot = SlotOfName(name);
        if (!slot) continue;
        bool keep = false;
        // An empty slot means a format-2 name, which is never kept.
        if (!slot->empty())
            if (const std::optional<std::string> text = ReadSmallFile(folder + "/" + name)) try {
                    const nlohmann::json json = nlohmann::json::parse(*text);
                    const nlohmann::json& file = json.at("settings").at("file");
                    struct stat st {};
                    keep = WholeNumberOf<int>(json.at("format")) == CacheFormat &&
                           json.at("checksum").get<std::string>() == ChecksumOf(json) && file.is_string() &&
                           ::stat(file.get<std::string>().c_str(), &st) == 0;
                } catch (const nlohmann::json::exception&) {
                }
        if (!keep) {
            remove.push_back(name);
            continue;
        }
        std::error_code timeError;
        // On error, last_write_time returns file_time_type::min(), so that entry loses to any
        // other in its slot.
        const auto time = it->last_write_time(timeError);
        const auto [kept, added] = newest.try_emplace(std::string(*slot), TKept{name, time});
        if (added) continue;
        // When the times are equal, the file seen first in directory order stays and the later one
        // goes.
        if (time > kept->second.Time) {
            // The newer file takes the slot, and the name of the one it replaces is queued for
            // removal.
            remove.push_back(std::exchange(kept->second, TKept{name, time}).Name);
        } else {
            remove.push_back(name);
        }
    }
    // Each unlink that fails is ignored; the file is tried again on the next prune.
    for (const std::string& name : remove)
        ::unlink((folder + "/" + name).c_str());
}

} // namespace kestrova
