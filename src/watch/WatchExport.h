// One export as the watchlist reads it: its bytes (for the content hash), its price texts as the
// Load command takes them, what it tells of itself, and the settings it is computed with.
#pragma once

#include "app/OptionsStore.h"
#include "base/LineList.h"
#include "prices/ExportDetection.h"
#include "watch/WatchTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// A 64-bit FNV-1a hash, for telling contents apart (not for security).
std::uint64_t ContentHash(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull);

// "0123456789abcdef".
std::string HexOf(std::uint64_t value);

struct TWatchExport {
    std::uint64_t Hash = 0; // of the file's bytes as read
    TLineList History;      // the price texts, oldest first
    TExportDetection Detection;
    std::optional<std::string> LastTime;
    std::optional<double> LastClose;
};

// The most an export the watchlist reads may hold.
constexpr std::uint64_t MaxWatchedExportBytes = std::uint64_t{1} << 30;

// The ContentHash of a file's bytes, read in pieces. Throws EInOutError naming the file, also
// for a file that is not a regular one (a device, a pipe) or holds more than MaxWatchedExportBytes.
std::uint64_t HashOfFile(const std::string& path);

// Reads the export at path as the Load command does, where nobody can be asked for a column: a
// row too short for the price column is an error naming it. hash: HashOfFile of it, taken by the
// caller. Throws EKestrovaError with the message `kestrova-cli signal FILE` gives (a file that
// cannot be read names it; fewer than ten prices are refused, and so is a price the calculation
// cannot read).
TWatchExport ReadWatchExport(const std::string& path, std::uint64_t hash);

// The settings of an export as `kestrova-cli signal FILE` takes them with the overrides given as
// --timeframe, --decimals, --stop-loss and --take-profit (ResolveExportSettings, over the built-in
// options when none are given). The seed is SeedOfPrices of the history; the warnings are those
// `signal` prints.
TWatchSettings ResolveWatchSettings(const std::string& file, const TWatchExport& content,
                                    const TWatchOverrides& overrides,
                                    const TTimeFrameOptions& timeFrameParams);

// "2024.03.01 14:00" of minutes since 1970.
std::string TimestampText(long long minutes);

} // namespace kestrova
