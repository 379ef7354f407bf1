// The settings a result was computed with, so that a stored result can be read later: the file,
// the instrument, the time frame, the decimals and the pip distances, the seed and the program's
// version, and for each setting whether a flag, the export or the options file gave it. Printed
// as the "settings" object of the JSON and as the header line of the table, with warnings where
// the settings cannot fit the export.
#pragma once

#include "base/Version.h"
#include "prices/ExportSettings.h"
#include "prices/SettingsWarnings.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::cli {

// An export's settings with the seed of the run, if one was given.
struct TRunSettings : TExportSettings {
    std::optional<std::uint64_t> Seed;
};

// ExportSettingsJson with the run's seed.
nlohmann::json SettingsJson(const TRunSettings& settings);

// The same as one line: "Settings: EURUSD60.csv, EURUSD, H1 (export), 4 decimals (export,
// prices written with 5 digits), stop loss 50 pips (options), take profit 70 pips (options),
// seed 5, version 3.32".
std::string SettingsLine(const TRunSettings& settings);

// Each warning on stderr as "warning: TEXT".
void PrintWarnings(const std::vector<std::string>& warnings);

} // namespace kestrova::cli
