// The settings a result was computed with, so that a stored result can be read later: the file,
// the instrument, the time frame, the decimals and the pip distances, the seed and the program's
// version, and for each setting whether a flag, the export or the options file gave it. Printed
// as the "settings" object of the JSON and as the header line of the table, with warnings where
// the settings cannot fit the export.
#pragma once

#include "base/Version.h"
#include "prices/ExportSettings.h"
#include "prices/SettingsWarnings.h"
#include "tools/PositionSize.h"

#include <CLI/CLI.hpp>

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

// The warnings of the settings as kestrova-cli prints them on stderr: each text with the flag that
// mends it (the JSON keeps the texts alone, as a window shows them).
std::vector<std::string> CommandLineWarnings(const TExportSettings& settings);

// Each warning on stderr as "warning: TEXT".
void PrintWarnings(const std::vector<std::string>& warnings);

// --account A --risk R --account-currency CUR [--rate PAIR=x ...]: the size of a position.
struct TPositionFlags {
    std::optional<double> Account;
    std::optional<double> Risk; // percent of the account
    std::optional<std::string> Currency;
    std::vector<std::string> Rates; // "PAIR=x"
    bool Given() const { return Account.has_value(); }
};

// Adds the four options; after parsing, CheckPositionFlags says whether they go together.
void AddPositionOptions(CLI::App& sub, TPositionFlags& flags);
// Throws CLI::ValidationError (wrong usage) when some of --account, --risk and --account-currency are
// given without the others, or --rate without them.
void CheckPositionFlags(const TPositionFlags& flags);

// The size of a position a horizon's stop loss allows, for an export (or typed prices) with these
// settings, the instrument's facts from its section and name, and its last price; none when the
// flags ask for none. A pair given by no --rate takes its rate from `listed` (the closes of the
// watched exports) when it is there.
std::optional<TPositionSize> PositionOf(const TExportSettings& settings, const TPositionFlags& flags,
                                        std::optional<double> lastPrice, const TRates& listed = {});

// {"lots": x, "risk_money": x, "pip_value": x, "currency": text} (with "reason" when the lots are 0
// and "warning" when they were capped), or {"lots": null, "reason": text}.
nlohmann::json PositionJson(const TPositionSize& size);

// "before costs" for a cost of 0, else "net of 1.5 pips a trade".
std::string CostsText(double costPips);

// "position 0.54 lots (risk 100.00 USD, pip value 9.22 USD)" or "position: REASON".
std::string PositionLine(const TPositionSize& size);

} // namespace kestrova::cli
