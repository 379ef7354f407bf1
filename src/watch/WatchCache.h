// The watchlist's cache on disk: one file per export, named by a hash of the export's bytes, its
// file's name, the settings it is computed with and the program's version, holding the settings
// (as kestrova-cli prints them), the signals and, once calculated, the record (statistics only). An entry is
// written to a temporary file and renamed into place; an entry that cannot be read, or that belongs to other
// content (a foreign file under the name), is no entry and is written over.
#pragma once

#include "backtest/Backtest.h"
#include "prices/ExportDetection.h"
#include "watch/WatchTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrova {

struct TWatchCacheEntry {
    // As stored: what the settings' JSON holds of them (not the export's typical move, nor the
    // warnings), and their seed. Written from the settings given to WriteWatchCache.
    TExportSettings Settings;
    std::optional<std::uint64_t> Seed;
    std::optional<std::string> LastTime;
    std::optional<double> LastClose;
    std::array<std::optional<TShownHorizon>, 2> Horizons;
    std::optional<TBacktestResult> Record; // without per-row signals and trades
};

// What an entry is for: the content, the file, the settings and the version in one text.
std::string WatchCacheIdentity(std::uint64_t contentHash, const std::string& file,
                               const TWatchSettings& settings);

// folder + "/" + a hash of the identity + ".json".
std::string WatchCachePath(const std::string& folder, const std::string& identity);

// The entry of the identity; none when there is none, it cannot be read or it is another's.
std::optional<TWatchCacheEntry> ReadWatchCache(const std::string& folder, const std::string& identity);

// Writes the entry (the folder made when missing); false when it cannot be written, which only
// costs a calculation later.
bool WriteWatchCache(const std::string& folder, const std::string& identity, const TWatchSettings& settings,
                     const TWatchCacheEntry& entry);

} // namespace kestrova
