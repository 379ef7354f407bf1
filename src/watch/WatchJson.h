// The watchlist's records as JSON, and back: a backtest's statistics as the object R of
// `kestrova-cli backtest` without its per-row lists. The watchlist's cache keeps them and
// `kestrova-cli` prints them.
#pragma once

#include "backtest/Backtest.h"

#include <nlohmann/json.hpp>

namespace kestrova {

// {"buy", "sell", "no_trade", "trades", "wins", "win_rate", ..., "quarters"}, and for horizons
// "versus", "verdict" and "verdict_reason".
nlohmann::json StatisticsJson(const TBacktestStatistics& statistics);

// The statistics of such an object; throws nlohmann::json::exception when it has another shape.
TBacktestStatistics StatisticsOfJson(const nlohmann::json& json);

// The result without its per-row signals and trades: {"rows", "bars", "hold", "decimals",
// "cost", "one_position", "first_row", "horizons": [{"name", "statistics"}], "baselines": [...]}.
nlohmann::json RecordResultJson(const TBacktestResult& result);
TBacktestResult RecordResultOfJson(const nlohmann::json& json);

} // namespace kestrova
