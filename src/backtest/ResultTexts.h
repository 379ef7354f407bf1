// How the backtest's figures read in a table, the same in the window and on the command line:
// "-" where there is nothing to count.
#pragma once

#include <fmt/format.h>
#include <optional>
#include <string>

namespace kestrova {

// A share as a percentage with one decimal: "57.1%".
inline std::string PercentText(const std::optional<double>& share) {
    return share ? fmt::format("{:.1f}%", *share * 100) : "-";
}

// A figure with a fixed number of decimals.
inline std::string FixedText(const std::optional<double>& value, int decimals) {
    return value ? fmt::format("{:.{}f}", *value, decimals) : "-";
}

} // namespace kestrova
