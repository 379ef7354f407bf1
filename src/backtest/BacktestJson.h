// A backtest's statistics as the object R of `kestrova-cli backtest` without its per-row lists,
// and a whole result so, for the watchlist's records and its cache; and back.
#pragma once

#include "backtest/Backtest.h"

#include <nlohmann/json.hpp>

namespace kestrova {

// {"buy", "sell", "no_trade", "trades", "wins", "win_rate", ..., "bootstrap_block", "p_value",
// "detectable_pips", "quarters"}, and for horizons "versus", "verdict" and "verdict_reason".
nlohmann::json StatisticsJson(const TBacktestStatistics& statistics);

// The statistics of such an object; throws nlohmann::json::exception when it has another shape.
TBacktestStatistics StatisticsOfJson(const nlohmann::json& json);

// The result without its per-row signals and trades: {"rows", "bars", "hold", "decimals",
// "cost", "one_position", "first_row", "horizons": [{"name", "statistics"}], "baselines": [...]}.
nlohmann::json RecordResultJson(const TBacktestResult& result);
TBacktestResult RecordResultOfJson(const nlohmann::json& json);

} // namespace kestrova
