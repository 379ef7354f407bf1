// Fuzzes the watchlist's cache entries: the first line of the bytes is the identity asked for,
// the rest the entry stored under it. Whatever the entry holds, reading it gives an entry or
// none (calculated again), and an entry that reads is written and read back.
#include "FuzzSupport.h"

#include "watch/WatchCache.h"
#include "watch/WatchEngine.h"

#include <optional>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::string_view bytes = fuzz::Bytes(data, size);
    const std::size_t newline = bytes.find('\n');
    const std::string identity(bytes.substr(0, newline));
    const std::string_view entryText = newline == std::string_view::npos ? "" : bytes.substr(newline + 1);
    const std::string folder = fuzz::Folder() + "/cache";
    ::mkdir(folder.c_str(), 0700);
    const std::string path = WatchCachePath(folder, identity);
    fuzz::WriteFile(path.substr(fuzz::Folder().size() + 1), entryText);
    const std::optional<TWatchCacheEntry> entry = ReadWatchCache(folder, identity);
    ::unlink(path.c_str());
    if (!entry) return 0;
    TWatchSettings settings;
    if (WriteWatchCache(folder, identity, settings, *entry)) ReadWatchCache(folder, identity);
    ::unlink(path.c_str());
    return 0;
}
