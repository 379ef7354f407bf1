// The settings a result was computed with, so that a stored result can be read later: the file,
// the instrument, the time frame, the decimals and the pip distances, the seed and the program's
// version, and for each setting whether a flag, the export or the options file gave it. Printed
// as the "settings" object of the JSON and as the header line of the table, with warnings where
// the settings cannot fit the export.
#pragma once

#include "base/Version.h"
#include "prices/ExportDetection.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::cli {

struct TRunSettings {
    std::optional<std::string> File; // the file loaded, as given; none for typed prices
    std::optional<std::string> Instrument;
    int TimeFrame = 1; // 0..6
    int Decimals = 4;
    std::optional<int> Digits; // the digits the export's closes are written with
    int StopLoss = 0;
    int TakeProfit = 0;
    std::optional<std::uint64_t> Seed;
    TSettingSource TimeFrameFrom = TSettingSource::Options;
    TSettingSource DecimalsFrom = TSettingSource::Options;
    TSettingSource StopLossFrom = TSettingSource::Options;
    TSettingSource TakeProfitFrom = TSettingSource::Options;
    // What the export told: whether it named a time frame, and its typical move from one row to
    // the next (in price); both unknown for typed prices and workspace files.
    bool ExportRead = false;
    bool TimeFrameDetected = false;
    std::optional<double> TypicalMove;
};

// {"file", "instrument", "time_frame", "decimals", "digits", "stop_loss", "take_profit", "seed",
// "version", "source": {...}}.
nlohmann::json SettingsJson(const TRunSettings& settings);

// The same as one line: "Settings: EURUSD60.csv, EURUSD, H1 (export), 4 decimals (export,
// prices written with 5 digits), stop loss 50 pips (options), take profit 70 pips (options),
// seed 5, version 3.32".
std::string SettingsLine(const TRunSettings& settings);

// What does not fit: a distance that an ordinary row of the export passes (below a tenth of the
// median move from one row to the next), an export whose time frame nothing told.
std::vector<std::string> SettingsWarnings(const TRunSettings& settings);

// Each warning on stderr as "warning: TEXT".
void PrintWarnings(const std::vector<std::string>& warnings);

} // namespace kestrova::cli
