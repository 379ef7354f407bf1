// The record of an export: the walk-forward backtest of its last rows with the defaults, its
// settings and seed those of its signals, kept as statistics only (the per-row signals and trades
// are left out, as the cache keeps them).
#pragma once

#include "backtest/Backtest.h"
#include "base/LineList.h"
#include "watch/WatchTypes.h"

#include <functional>
#include <stop_token>

namespace kestrova {

// The backtest settings of an export's record, run on `threads` threads: net of the
// instrument's cost (or the row's own), before costs when there is none.
TBacktestSettings RecordSettings(const TWatchSettings& settings, int threads);

// The statistics of a result: its per-row lists left out.
TBacktestResult WithoutRows(TBacktestResult result);

// The record of the history: Done with its statistics, or Error saying why there is none (too
// few rows...). progress(done, total) as the rows are done. Throws EBacktestCancelled once stop
// is requested.
TWatchRecord CalculateRecord(const TLineList& history, const TWatchSettings& settings, int threads,
                             std::stop_token stop, const std::function<void(int done, int total)>& progress);

} // namespace kestrova
