// The watchlist's cache on disk: one file per export and settings, named by a hash of the export's
// file, its settings and what the results depend on beyond them (the key, see WatchCacheIdentity),
// and a hash of that key with the export's content and seed; it holds the settings (as
// kestrova-cli prints them), the signals and, once calculated, the record (statistics only), with
// a checksum of all that. An entry is written to a temporary file and renamed into place, and the
// entries of the same export and settings for other content go. An entry that cannot be read,
// whose checksum does not hold (edited by hand, damaged), or that belongs to other content (a
// foreign file under the name), is no entry and is written over.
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

// What an entry is for, in one text: the file, the settings (time frame, decimals, distances),
// the program's version and its numeric path (WatchCacheNumericPath), then the content and the
// seed.
std::string WatchCacheIdentity(std::uint64_t contentHash, const std::string& file,
                               const TWatchSettings& settings);

// What the results depend on beyond the prices, settings and seed: the exponential of teaching is
// the program's own, and every vector width gives the same bits, so neither the processor's
// C library nor the width is named; the instruction set the program was built for is.
std::string WatchCacheNumericPath();

// folder + "/" + a hash of the identity without its content and seed (the export and its
// settings) + "-" + a hash of the whole identity + ".json".
std::string WatchCachePath(const std::string& folder, const std::string& identity);

// The entry of the identity; none when there is none, it cannot be read or it is another's.
std::optional<TWatchCacheEntry> ReadWatchCache(const std::string& folder, const std::string& identity);

// Writes the entry (the folder made when missing); false when it cannot be written, which only
// costs a calculation later.
bool WriteWatchCache(const std::string& folder, const std::string& identity, const TWatchSettings& settings,
                     const TWatchCacheEntry& entry);

// Keeps the cache bounded and its own: removes the entries that are no entry (of an older format,
// damaged, their checksum not holding), those of exports that are no longer there, all but the
// newest of each export and settings, and the temporary files of writers that were killed (their
// process gone, unchanged for a minute). Files of other names are left alone.
void PruneWatchCache(const std::string& folder);

} // namespace kestrova
