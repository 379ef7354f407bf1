// A signal and its settings as JSON, and back: a shown horizon as the object H and the settings
// an export is calculated with as the object S of `kestrova-cli signal --json`. kestrova-cli's
// signal, watch and backtest print them, the watchlist's cache stores and reads them.
#pragma once

#include "prices/ExportSettings.h"
#include "signal/ShownHorizon.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace kestrova {

// The value, or null.
template <class T> nlohmann::json OrNull(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// {"no_data": true}, or {"no_data": false, "kind", "signal", "buy", "sell", "probability",
// "predicted", "stop_loss", "take_profit", "series"}.
nlohmann::json HorizonJson(const TShownHorizon& horizon);
// Throws nlohmann::json::exception when the object has another shape.
TShownHorizon HorizonOfJson(const nlohmann::json& json);

// {"file", "instrument", "time_frame", "decimals", "digits", "stop_loss", "take_profit", "seed",
// "version" (this program's), "source": {"decimals", "time_frame", "stop_loss", "take_profit"}};
// null for what is not known (no file: typed prices; no seed: drawn from the clock). With
// "time_frame_told_by" ("file name" or "rows") when the export told the time frame, and "cost"
// (with its source) when a cost was given or the instrument has one.
nlohmann::json ExportSettingsJson(const TExportSettings& settings, std::optional<std::uint64_t> seed);

// The settings of such an object, their seed to *seed; what the object does not hold (what the
// export told beyond its digits) stays unknown. Throws nlohmann::json::exception when it has
// another shape.
TExportSettings ExportSettingsOfJson(const nlohmann::json& json, std::optional<std::uint64_t>& seed);

} // namespace kestrova
