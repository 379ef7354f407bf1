#include "cli/RunSettings.h"

#include "base/NumberText.h"
#include "base/Version.h"
#include "prices/ExportDetection.h"

#include <fmt/format.h>
#include <iostream>

namespace kestrova::cli {

namespace {

nlohmann::json OrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

} // namespace

nlohmann::json SettingsJson(const TRunSettings& s) {
    return {{"file", OrNull(s.File)},
            {"instrument", OrNull(s.Instrument)},
            {"time_frame", TimeFrameCode(s.TimeFrame)},
            {"decimals", s.Decimals},
            {"digits", s.Digits ? nlohmann::json(*s.Digits) : nlohmann::json(nullptr)},
            {"stop_loss", s.StopLoss},
            {"take_profit", s.TakeProfit},
            {"seed", s.Seed ? nlohmann::json(*s.Seed) : nlohmann::json(nullptr)},
            {"version", ProgramVersion()},
            {"source",
             {{"decimals", SettingSourceName(s.DecimalsFrom)},
              {"time_frame", SettingSourceName(s.TimeFrameFrom)},
              {"stop_loss", SettingSourceName(s.StopLossFrom)},
              {"take_profit", SettingSourceName(s.TakeProfitFrom)}}}};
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
