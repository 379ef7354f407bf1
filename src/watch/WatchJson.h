// The watchlist's results as JSON, and back: a horizon's signal as the object H of
// `kestrova-cli signal` (a record's backtest statistics are in backtest/BacktestJson.h). The
// watchlist's cache keeps them and `kestrova-cli` prints them.
#pragma once

#include "backtest/Backtest.h"
#include "watch/WatchTypes.h"

#include <nlohmann/json.hpp>

namespace kestrova {

// {"no_data": true}, or {"no_data": false, "kind", "signal", "buy", "sell", "probability",
// "predicted", "stop_loss", "take_profit", "series"}.
nlohmann::json HorizonJson(const TWatchHorizon& horizon);
// Throws nlohmann::json::exception when the object has another shape.
TWatchHorizon HorizonOfJson(const nlohmann::json& json);

} // namespace kestrova
