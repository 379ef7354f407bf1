/*
 * Turns an export's history and watch settings into a TWatchRecord. RecordSettings copies
 * decimals, pip distances, cost and seed into backtest settings. CalculateRecord runs the backtest
 * with the caller's stop token and progress callback, and WithoutRows clears the per-row signals
 * and trades of both the horizon and baseline results.
 */
#include "watch/WatchRecords.h"

namespace kestrova {

TBacktestSettings RecordSettings(const TWatchSettings& s, int threads) {
    TBacktestSettings b;
    b.Decimals = s.Decimals;
    b.StopLossPips = s.StopLoss;
    b.TakeProfitPips = s.TakeProfit;
    b.CostPips = s.Cost;
    b.Seed = s.Seed;
    b.Threads = threads;
    return b;
}

TBacktestResult WithoutRows(TBacktestResult r) {
    for (auto* group : {&r.Horizons, &r.Baselines})
        for (TStrategyResult& s : *group) {
            s.Signals.clear();
            s.Trades.clear();
        }
    return r;
}

TWatchRecord CalculateRecord(const TLineList& history, const TWatchSettings& settings, int threads,
                             std::stop_token stop, const std::function<void(int done, int total)>& progress) {
    TBacktestControl control;
    control.Stop = std::move(stop);
    control.OnProgress = progress;
    TWatchRecord record;
    try {
        record.Result = WithoutRows(RunBacktest(history, RecordSettings(settings, threads), control));
        record.State = TWatchRecord::TState::Done;
    } catch (const EBacktestCancelled&) {
        throw;
    } catch (const std::exception& e) {
        record.State = TWatchRecord::TState::Error;
        record.Error = e.what();
    }
    return record;
}

} // namespace kestrova
