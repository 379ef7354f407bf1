// What does not fit in an export's settings, said before a trader acts on its levels: a distance
// that an ordinary row of the export passes, a take profit the export rarely reaches within the
// rows a trade is held, a file name and rows that disagree on the time frame, an export whose time
// frame nothing told. The texts suit a window; kestrova-cli adds the flag that mends each
// (CommandLineHint).
#pragma once

#include "prices/ExportSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

enum class TSettingsWarningKind {
    TimeFrameUnknown,        // neither the name nor the rows tell the time frame
    TimeFramesDisagree,      // the name and the rows tell different time frames
    StopLossBelowRowMove,    // below the median move from one row to the next
    TakeProfitBelowRowMove,  // the same of the take profit
    TakeProfitRarelyReached, // beyond the 95th percentile of the moves over the rows held
};

struct TSettingsWarning {
    TSettingsWarningKind Kind;
    std::string Text;
};

// "The stop loss of 50 pips (0.50) is below the export's median move from one row to the next
// (1.12): an ordinary row decides the trade."; empty when the distance fits or the move is
// unknown. name: "stop loss" or "take profit"; digits: those the prices are written with, when
// known.
std::string DistanceWarning(std::string_view name, int pips, int decimals, std::optional<double> rowMove,
                            std::optional<int> digits);

// "The take profit of 700 pips (7.00) lies beyond 95 in 100 of the export's moves over 10 rows
// (4.46): it is rarely reached within the rows a trade is held."; empty when it fits or the moves
// are unknown.
std::string RarelyReachedWarning(int pips, int decimals, std::optional<double> holdMoveHigh,
                                 std::optional<int> digits);

// Every warning of the settings, in the order above.
std::vector<TSettingsWarning> SettingsWarningsOf(const TExportSettings& settings);

// Their texts, as a window shows them and the watchlist keeps them.
std::vector<std::string> SettingsFitWarnings(const TExportSettings& settings);

// What kestrova-cli adds to a warning's text: " Give a larger --stop-loss, or --fit-distances.",
// without the fit when the distances were fitted already.
std::string CommandLineHint(TSettingsWarningKind kind, const TExportSettings& settings);

} // namespace kestrova
