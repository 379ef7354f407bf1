// Walk-forward backtest over the history of a price export: at each evaluated row the signal of
// both horizons is calculated exactly as Calculate does for the export cut after that row, a
// Buy or Sell is traded at the row's close under its stop loss and take profit, and the trades
// are summed up beside two trivial rules on the same rows.
//
// Rows are calculated on worker threads, each worker teaching several rows' networks side by side
// in lanes; each row draws from its own random source (seed + row when a seed is given), so the
// results never depend on the number of threads or how the rows were grouped. The
// run writes no file and reads no options: everything comes in through the settings.
#pragma once

#include "base/Errors.h"
#include "base/LineList.h"
#include "base/SignalKind.h"
#include "signal/HorizonCalculation.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace kestrova {

struct TBacktestSettings {
    int Bars = 200;    // rows to evaluate, the last ones that still have Hold rows after them
    int Hold = 10;     // rows a trade is held at most
    bool Short = true; // horizons to evaluate
    bool Long = true;
    std::optional<std::uint64_t> Seed; // row t draws with seed + t; without it from the clock
    int Threads = 0;                   // worker threads; 0: one per core
    int Decimals = 4;                  // 1..5, as the workspace's decimals
    int StopLossPips = 30;             // the time frame's distances
    int TakeProfitPips = 30;
};

// Why a trade was closed.
enum class TExitReason { StopLoss, TakeProfit, Time };
const char* ExitReasonName(TExitReason reason); // "stop loss", "take profit", "time"

// The signal of one evaluated row.
struct TRowSignal {
    int Row = 0;
    TSignalKind Kind = TSignalKind::NoTrade;
    std::optional<std::string> Predicted; // the predicted price as shown; none for the baselines
    double StopLoss = 0;                  // the levels as shown, as numbers (Buy and Sell only)
    double TakeProfit = 0;
};

struct TTrade {
    int Row = 0;
    TSignalKind Kind = TSignalKind::Buy; // Buy or Sell
    double Entry = 0;
    double StopLoss = 0;
    double TakeProfit = 0;
    int ExitRow = 0;
    double Exit = 0;
    TExitReason Reason = TExitReason::Time;
    double Pips = 0;
};

struct TBacktestStatistics {
    int Buy = 0;
    int Sell = 0;
    int NoTrade = 0;
    int Trades = 0;
    int Wins = 0;
    std::optional<double> WinRate;    // wins / trades
    std::optional<double> WinRateLow; // 95 % Wilson interval
    std::optional<double> WinRateHigh;
    double TotalPips = 0;
    std::optional<double> AveragePips;
    std::optional<double> ProfitFactor; // winning pips / |losing pips|; none when nothing was lost
    double MaxDrawdownPips = 0;
    std::optional<double> DirectionAccuracy; // horizons only
};

// One horizon or baseline over the evaluated rows.
struct TStrategyResult {
    std::string Name; // "short", "long", "last_move", "opposite_move"
    std::vector<TRowSignal> Signals;
    std::vector<TTrade> Trades;
    TBacktestStatistics Statistics;
};

struct TBacktestResult {
    int Rows = 0; // prices in the history
    int Bars = 0;
    int Hold = 0;
    int Decimals = 0;
    int FirstRow = 0;
    std::vector<TStrategyResult> Horizons;  // those asked for, short before long
    std::vector<TStrategyResult> Baselines; // last_move, opposite_move
};

// The run was cancelled: "The backtest was cancelled."
class EBacktestCancelled : public EKestrovaError {
public:
    EBacktestCancelled();
};

struct TBacktestControl {
    // Rows done of all rows; called on the worker threads of the run (the calling thread is one
    // of them), one call at a time, in the order the rows finish.
    std::function<void(int done, int total)> OnProgress;
    // A stop requested here ends the run with EBacktestCancelled within one teaching epoch.
    std::stop_token Stop;
};

// The first evaluated row for a history of `rows` prices: rows - hold - bars. Throws
// EKestrovaError naming how many rows can be evaluated when that is fewer than bars (no row
// before row 9 is ever evaluated: it needs ten prices up to it).
int FirstEvaluatedRow(int rows, int bars, int hold);

// The whole backtest of the price texts of a history (oldest first, as an import reads them).
// A price text that is no number stops it with the conversion error of that text.
TBacktestResult RunBacktest(const TLineList& history, const TBacktestSettings& settings,
                            const TBacktestControl& control = {});

// The two horizons' results of a row; a horizon not asked for is empty.
using TRowResults = std::array<std::optional<THorizonResult>, 2>;

// The two horizons' results at row t, as Calculate gives them for the history cut after row t,
// with the settings' seed + t (one sequence through both horizons: when only the long term is
// asked for with a seed, it starts where the short term's draws would have ended). The teaching
// stops with EBacktestCancelled as soon as cancelled(), asked once an epoch of each network,
// says so.
TRowResults CalculateRow(const TLineList& history, int t, const TBacktestSettings& settings,
                         const std::function<bool()>& cancelled = {});

// CalculateRow for several rows, their networks taught side by side in lanes: each row's
// results are the very ones CalculateRow gives alone.
std::vector<TRowResults> CalculateRows(const TLineList& history, std::span<const int> rows,
                                      const TBacktestSettings& settings,
                                      const std::function<bool()>& cancelled = {});

// The trades of a strategy's signals under the exit rule: closes of the rows after the entry,
// stop loss first, then take profit, else the close Hold rows later.
std::vector<TTrade> TradesOf(const std::vector<TRowSignal>& rowSignals, const std::vector<double>& closes,
                             int hold, int decimals);

// The statistics of a strategy; closes are needed for the direction accuracy of a horizon.
TBacktestStatistics StatisticsOf(const std::vector<TRowSignal>& rowSignals, const std::vector<TTrade>& trades,
                                 const std::vector<double>& closes, bool horizon);

// The 95 % Wilson score interval of wins out of n (n > 0).
std::pair<double, double> WilsonInterval(int wins, int n);

// The trades CSV: a header line, then one line per trade of every horizon and baseline.
std::string TradesCsv(const TBacktestResult& result);

} // namespace kestrova
