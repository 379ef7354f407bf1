// The walk-forward run: the rows' signals on worker threads, then trades and statistics of the
// horizons and the baselines in row order.
#include "backtest/Backtest.h"

#include "base/NumberText.h"
#include "neural/NeuralNetExtended.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace kestrova {

namespace {

constexpr int RowLength = 10;

// Rows a worker teaches side by side: the lanes of one group (at most sixteen networks).
constexpr int RowsTaughtTogether = 16;

// The ten prices of the rows ending with row t as a Load of the cut history types them: each
// close with the workspace's decimals.
std::array<double, 10> TypedRow(const TLineList& history, int t, int decimals) {
    std::array<double, 10> row{};
    for (int k = 0; k < RowLength; ++k)
        row[static_cast<std::size_t>(k)] = ParsePrice(
            FormatFixed(ParsePrice(history[static_cast<std::size_t>(t - RowLength + 1 + k)]), decimals));
    return row;
}

// The long-term prices of the history cut after row t: its last fifty closes at most.
TVector LongPricesUpTo(const TLineList& history, int t) {
    const int n = std::min(static_cast<int>(MaxLongTermPrices), t + 1);
    TVector prices(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        prices[static_cast<std::size_t>(i)] = ParsePrice(history[static_cast<std::size_t>(t + 1 - n + i)]);
    return prices;
}

// A horizon network as a new workspace has it, stopping when the run is cancelled (asked once an
// epoch).
void SetUpRowNetwork(TNeuralNetExtended& net, const std::function<bool()>& cancelled) {
    SetUpSignalNetwork(net);
    if (cancelled)
        net.OnEpochProgress = [&cancelled](int) {
            if (cancelled()) throw EBacktestCancelled();
        };
}

TRowSignal SignalOf(int t, const THorizonResult& r) {
    TRowSignal s;
    s.Row = t;
    s.Kind = r.Decision.Kind;
    s.Predicted = r.Texts.Predicted;
    if (s.Kind != TSignalKind::NoTrade) {
        s.StopLoss = ParsePrice(r.Texts.StopLoss);
        s.TakeProfit = ParsePrice(r.Texts.TakeProfit);
    }
    return s;
}

// The baselines trade the last move (or its opposite) with the short-term levels of the time
// frame around the close, rounded as the signal's level texts are.
TRowSignal BaselineSignal(int t, const std::vector<double>& closes, bool opposite,
                          const TBacktestSettings& s) {
    TRowSignal signal;
    signal.Row = t;
    const double before = closes[static_cast<std::size_t>(t - 1)];
    const double close = closes[static_cast<std::size_t>(t)];
    if (before == close) return signal;
    const bool rose = close > before;
    signal.Kind = (rose != opposite) ? TSignalKind::Buy : TSignalKind::Sell;
    const double sign = SignalDirection(signal.Kind);
    const int divisor = PipDivisorOf(s.Decimals);
    const double stopDistance = ShortTermDistanceFactor * s.StopLossPips / divisor;
    const double profitDistance = ShortTermDistanceFactor * s.TakeProfitPips / divisor;
    signal.StopLoss = ParsePrice(FormatFixed(close - sign * stopDistance, s.Decimals));
    signal.TakeProfit = ParsePrice(FormatFixed(close + sign * profitDistance, s.Decimals));
    return signal;
}

TStrategyResult Strategy(std::string name, std::vector<TRowSignal> signals, const std::vector<double>& closes,
                         const TBacktestSettings& s, bool horizon) {
    TStrategyResult r;
    r.Name = std::move(name);
    r.Signals = std::move(signals);
    r.Trades = TradesOf(r.Signals, closes, s.Hold, s.Decimals, s.CostPips, s.OnePosition);
    r.Statistics = StatisticsOf(r.Signals, r.Trades, closes, horizon, s.Hold, s.Decimals);
    return r;
}

int ThreadCount(int asked, int rows) {
    int n = asked > 0 ? asked : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(n, 1, std::max(rows, 1));
}

} // namespace

EBacktestCancelled::EBacktestCancelled() : EKestrovaError("The backtest was cancelled.") {}

const char* ExitReasonName(TExitReason reason) {
    switch (reason) {
    case TExitReason::StopLoss:
        return "stop loss";
    case TExitReason::TakeProfit:
        return "take profit";
    default:
        return "time";
    }
}

long long EvaluableRowCount(long long rows, int hold) {
    return std::max(0LL, rows - hold - (RowLength - 1));
}

int FirstEvaluatedRow(int rows, int bars, int hold) {
    if (bars < 1 || hold < 1)
        throw EKestrovaError("A backtest needs at least one row to evaluate and one to hold.");
    const long long evaluable = EvaluableRowCount(rows, hold);
    if (evaluable < bars)
        throw EKestrovaError("Only " + FormatInt(evaluable) + " rows of this export can be evaluated with " +
                             FormatInt(hold) + " rows to hold (it holds " + FormatInt(rows) +
                             " prices; a row needs nine before it and the held rows after it), not " +
                             FormatInt(bars) + ".");
    return rows - hold - bars;
}

std::optional<std::uint64_t> RowSeed(const TBacktestSettings& settings, int t) {
    if (!settings.Seed) return std::nullopt;
    return *settings.Seed + static_cast<std::uint64_t>(t);
}

THistoryRow BacktestRow(const TLineList& history, int t, const TBacktestSettings& s) {
    THistoryRow row;
    row.History = &history;
    row.Row = t;
    row.Short = s.Short;
    row.Long = s.Long;
    row.Decimals = s.Decimals;
    row.StopLossPips = s.StopLossPips;
    row.TakeProfitPips = s.TakeProfitPips;
    row.Seed = RowSeed(s, t);
    return row;
}

std::vector<TRowResults> CalculateHistoryRows(std::span<const THistoryRow> rows,
                                              const std::function<bool()>& cancelled) {
    // Everything a row needs for its two horizons; networks stay where they were made.
    struct TRow {
        TNeuralNetExtended ShortNet, LongNet;
        THorizonInputs ShortInputs, LongInputs;
        TVector ShortSeries, LongSeries;
    };
    std::vector<std::unique_ptr<TRow>> work;
    for (const THistoryRow& s : rows) {
        const TLineList& history = *s.History;
        const int t = s.Row;
        const int divisor = PipDivisorOf(s.Decimals);
        auto row = std::make_unique<TRow>();
        SetUpRowNetwork(row->ShortNet, cancelled);
        SetUpRowNetwork(row->LongNet, cancelled);
        if (s.Seed) row->ShortNet.Random().SetFixedSeed(*s.Seed);
        const std::array<double, 10> typed = TypedRow(history, t, s.Decimals);
        row->ShortInputs = InputsOfRow(THorizon::Short, typed, TVector(typed.begin(), typed.end()),
                                       s.StopLossPips, s.TakeProfitPips, s.Decimals, divisor);
        row->ShortSeries = HorizonSeries(THorizon::Short, row->ShortInputs.Prices);
        row->LongInputs = InputsOfRow(THorizon::Long, typed, LongPricesUpTo(history, t), s.StopLossPips,
                                      s.TakeProfitPips, s.Decimals, divisor);
        row->LongSeries = HorizonSeries(THorizon::Long, row->LongInputs.Prices);
        work.push_back(std::move(row));
    }

    std::vector<TRowResults> results(rows.size());
    std::vector<THorizonTask> tasks;
    std::vector<std::size_t> taskRows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const THistoryRow& s = rows[i];
        TRow& row = *work[i];
        if (s.Short) {
            tasks.push_back({&row.ShortNet, &row.ShortInputs, &row.ShortSeries, {}});
            taskRows.push_back(i);
        } else if (s.Long && s.Seed) {
            // The long term draws where the short term would have left the row's sequence: the
            // short term's draws are skipped, not taught.
            PrepareHorizon(row.ShortNet, row.ShortInputs, row.ShortSeries);
            SkipHorizonDraws(row.ShortNet, row.ShortNet.Random());
        }
    }
    if (!tasks.empty()) CalculateHorizonsTogether(tasks);
    for (std::size_t k = 0; k < tasks.size(); ++k)
        results[taskRows[k]][0] = std::move(tasks[k].Result);
    tasks.clear();
    taskRows.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const THistoryRow& s = rows[i];
        if (!s.Long) continue;
        TRow& row = *work[i];
        // With a seed, one sequence runs through both horizons, as in a workspace.
        if (s.Seed) row.LongNet.Random() = row.ShortNet.Random();
        tasks.push_back({&row.LongNet, &row.LongInputs, &row.LongSeries, {}});
        taskRows.push_back(i);
    }
    if (!tasks.empty()) CalculateHorizonsTogether(tasks);
    for (std::size_t k = 0; k < tasks.size(); ++k)
        results[taskRows[k]][1] = std::move(tasks[k].Result);
    return results;
}

std::vector<TRowResults> CalculateRows(const TLineList& history, std::span<const int> rows,
                                       const TBacktestSettings& s, const std::function<bool()>& cancelled) {
    std::vector<THistoryRow> historyRows;
    historyRows.reserve(rows.size());
    for (int t : rows)
        historyRows.push_back(BacktestRow(history, t, s));
    return CalculateHistoryRows(historyRows, cancelled);
}

TRowResults CalculateRow(const TLineList& history, int t, const TBacktestSettings& settings,
                         const std::function<bool()>& cancelled) {
    return CalculateRows(history, std::span<const int>(&t, 1), settings, cancelled).front();
}

TBacktestResult RunBacktest(const TLineList& history, const TBacktestSettings& s,
                            const TBacktestControl& control) {
    if (history.Count() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw EKestrovaError("The export holds too many prices for a backtest.");
    TBacktestResult result;
    result.Rows = static_cast<int>(history.Count());
    result.Bars = s.Bars;
    result.Hold = s.Hold;
    result.Decimals = s.Decimals;
    result.CostPips = s.CostPips;
    result.OnePosition = s.OnePosition;
    result.FirstRow = FirstEvaluatedRow(result.Rows, s.Bars, s.Hold);
    if (s.Decimals < 1 || s.Decimals > 5) throw EKestrovaError("Decimals must lie between 1 and 5.");
    if (!(s.CostPips >= 0 && s.CostPips < 1e9))
        throw EKestrovaError("The cost must be a number of pips from 0 up.");

    // Every price the rows, their trades and the baselines look at, converted once up front, so
    // that a price text that is no number stops the run before any teaching.
    const int firstNeeded = std::max(0, result.FirstRow - static_cast<int>(MaxLongTermPrices));
    std::vector<double> closes(history.Count());
    for (std::size_t i = static_cast<std::size_t>(firstNeeded); i < closes.size(); ++i)
        closes[i] = ParsePrice(history[i]);

    std::vector<TRowResults> rows(static_cast<std::size_t>(s.Bars));
    // One stop for the workers: the caller's cancel, or the first failure on any of them.
    std::stop_source stop;
    const std::stop_callback forwardCancel(control.Stop, [&stop] { stop.request_stop(); });
    const std::function<bool()> cancelled = [token = stop.get_token()] { return token.stop_requested(); };
    const int threads = ThreadCount(s.Threads, s.Bars);
    std::mutex takeLock, reportLock;
    int next = 0;
    std::exception_ptr error;
    int done = 0;
    // Each worker takes the next rows, as many as a lane group holds while enough are left for
    // every thread, and teaches them side by side.
    auto take = [&](std::vector<int>& batch) {
        std::lock_guard lock(takeLock);
        const int left = s.Bars - next;
        const int count = std::clamp(left / threads, 1, RowsTaughtTogether);
        batch.clear();
        for (int k = 0; k < count && next < s.Bars; ++k)
            batch.push_back(result.FirstRow + next++);
        return !batch.empty();
    };
    auto work = [&] {
        std::vector<int> batch;
        while (!cancelled() && take(batch)) {
            std::vector<TRowResults> batchResults;
            try {
                batchResults = CalculateRows(history, batch, s, cancelled);
            } catch (...) {
                std::lock_guard lock(reportLock);
                if (!error) error = std::current_exception();
                stop.request_stop();
                return;
            }
            std::lock_guard lock(reportLock);
            for (std::size_t k = 0; k < batch.size(); ++k) {
                rows[static_cast<std::size_t>(batch[k] - result.FirstRow)] = std::move(batchResults[k]);
                // Once the run is stopped, no more progress is reported.
                if (cancelled()) return;
                ++done;
                if (control.OnProgress) control.OnProgress(done, s.Bars);
            }
        }
    };
    {
        std::vector<std::jthread> workers;
        try {
            for (int k = 1; k < threads; ++k)
                workers.emplace_back(work);
        } catch (const std::system_error& e) {
            // Said at once: the workers already started stop at their next epoch.
            stop.request_stop();
            workers.clear();
            throw EKestrovaError(std::string("Unable to start the backtest's worker threads: ") + e.what());
        }
        work(); // the calling thread is one of the workers
    }
    if (control.Stop.stop_requested()) throw EBacktestCancelled();
    if (error) std::rethrow_exception(error);

    const int first = result.FirstRow;
    for (int h = 0; h < 2; ++h) {
        if ((h == 0 && !s.Short) || (h == 1 && !s.Long)) continue;
        std::vector<TRowSignal> signals;
        for (int i = 0; i < s.Bars; ++i)
            signals.push_back(
                SignalOf(first + i, *rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(h)]));
        result.Horizons.push_back(Strategy(h == 0 ? "short" : "long", std::move(signals), closes, s, true));
    }
    for (bool opposite : {false, true}) {
        std::vector<TRowSignal> signals;
        for (int t = first; t < first + s.Bars; ++t)
            signals.push_back(BaselineSignal(t, closes, opposite, s));
        result.Baselines.push_back(
            Strategy(opposite ? "opposite_move" : "last_move", std::move(signals), closes, s, false));
    }
    AddBootstrapStatistics(result);
    return result;
}

} // namespace kestrova
