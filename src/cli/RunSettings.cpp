#include "cli/RunSettings.h"

#include "base/NumberText.h"
#include "base/Version.h"
#include "prices/ExportDetection.h"
#include "watch/SignalJson.h"

#include <fmt/format.h>
#include <iostream>

namespace kestrova::cli {

nlohmann::json SettingsJson(const TRunSettings& s) {
    return ExportSettingsJson(s, s.Seed);
}

std::string SettingsLine(const TRunSettings& s) {
    std::string line = "Settings: " + (s.File ? *s.File : std::string("typed prices"));
    if (s.Instrument) line += ", " + *s.Instrument;
    line += fmt::format(", {} ({}), {} decimals ({}", TimeFrameCode(s.TimeFrame),
                        SettingSourceName(s.TimeFrameFrom), s.Decimals, SettingSourceName(s.DecimalsFrom));
    if (s.Digits) line += fmt::format("; prices written with {} digits", *s.Digits);
    line += fmt::format("), stop loss {} pips ({}), take profit {} pips ({})", s.StopLoss,
                        SettingSourceName(s.StopLossFrom), s.TakeProfit, SettingSourceName(s.TakeProfitFrom));
    if (s.Seed) line += fmt::format(", seed {}", *s.Seed);
    return line + ", version " + ProgramVersion();
}

void PrintWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& text : warnings)
        std::cerr << "warning: " << text << "\n";
}

} // namespace kestrova::cli
