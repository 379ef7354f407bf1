// What does not fit in an export's settings, said before a trader acts on its levels: a distance
// that an ordinary row of the export passes, an export whose time frame nothing told.
#pragma once

#include "prices/ExportSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// A stop-loss or take-profit distance below this share of the typical move from one row to the
// next is passed by an ordinary row: the next row rather than the signal decides the trade.
inline constexpr double TypicalMoveShare = 0.1;

// "The stop loss of 50 pips (0.50) is below a tenth of the export's typical move from one row to
// the next (6.42): an ordinary row decides the trade."; empty when the distance
// fits or the typical move is unknown. name: "stop loss" or "take profit"; digits: those the
// prices are written with, when known.
std::string DistanceWarning(std::string_view name, int pips, int decimals, std::optional<double> typicalMove,
                            std::optional<int> digits);

// What does not fit, as kestrova-cli prints it: a distance that an ordinary row of the export
// passes (DistanceWarning, naming the option that changes it), an export whose time frame
// nothing told.
std::vector<std::string> SettingsFitWarnings(const TExportSettings& settings);

} // namespace kestrova
