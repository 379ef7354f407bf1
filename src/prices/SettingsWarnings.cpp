#include "prices/SettingsWarnings.h"

#include "base/NumberText.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace kestrova {

std::string DistanceWarning(std::string_view name, int pips, int decimals, std::optional<double> typicalMove,
                            std::optional<int> digits) {
    if (!typicalMove) return {};
    const double distance = pips / std::pow(10.0, decimals);
    const double least = *typicalMove * TypicalMoveShare;
    if (distance >= least) return {};
    const int moveDigits = std::max(digits.value_or(decimals + 1), decimals);
    return fmt::format(
        "The {} of {} pips ({}) is below a tenth of the export's typical move from one row to the "
        "next ({}): an ordinary row decides the trade.",
        name, pips, FormatFixed(distance, decimals, 0), FormatFixed(*typicalMove, moveDigits, 0));
}

std::vector<std::string> SettingsFitWarnings(const TExportSettings& settings) {
    std::vector<std::string> warnings;
    if (settings.ExportRead && !settings.TimeFrameDetected && settings.TimeFrameFrom != TSettingSource::Flag)
        warnings.push_back(
            fmt::format("Neither the export's file name nor its rows tell its time frame: the {} "
                        "distances of the options file are used. Give --timeframe.",
                        TimeFrameCode(settings.TimeFrame)));
    if (settings.TypicalMove) {
        const auto warning = [&settings](const char* name, const char* option, int pips) {
            const std::string text =
                DistanceWarning(name, pips, settings.Decimals, settings.TypicalMove, settings.Digits);
            return text.empty() ? text : text + " Give a larger " + option + ".";
        };
        for (std::string text : {warning("stop loss", "--stop-loss", settings.StopLoss),
                                 warning("take profit", "--take-profit", settings.TakeProfit)})
            if (!text.empty()) warnings.push_back(std::move(text));
    }
    return warnings;
}

} // namespace kestrova
