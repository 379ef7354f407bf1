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
#include <utility>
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
    double CostPips = 0;      // spread plus commission, taken off every trade
    bool OnePosition = false; // a strategy opens a trade only when its previous one has closed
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
    double GrossPips = 0; // direction x (exit - entry) in pips, before the cost
    double Pips = 0;      // net of the cost
    double PriceMove = 0; // the net pips in price units
    double Percent = 0;   // the price move in percent of the entry
};

// The win rate and average pips of the trades opened in one block of the evaluated rows.
struct TQuarterStatistics {
    int Trades = 0;
    std::optional<double> WinRate;
    std::optional<double> AveragePips;
};

using TInterval = std::pair<double, double>; // [low, high]

// What the statistics let a trader conclude about a horizon.
struct TVerdict {
    bool Edge = false;
    std::string Text;   // "edge" or "no evidence of an edge"
    std::string Reason; // the first rule that failed, or why it is an edge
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
    std::optional<double> DirectionAccuracy;     // horizons only
    double TotalPrice = 0;                       // net, in price units
    std::optional<double> AveragePercent;        // of the entry, net
    std::optional<double> HoldDirectionAccuracy; // signal against the move over the hold
    // Block bootstrap over the evaluated rows, 95 %; none below ten trades.
    std::optional<TInterval> WinRateInterval;
    std::optional<TInterval> AveragePipsInterval;
    std::optional<int> BootstrapBlock; // the rows of a block, chosen from the run's trades
    // One-sided: the share of resamples whose average pips are at or below zero.
    std::optional<double> PValue;
    // The half-width of the average pips' interval: a smaller edge could not be told from none.
    std::optional<double> DetectablePips;
    // Horizons only: the interval of the average pips minus each baseline's, by baseline name.
    std::vector<std::pair<std::string, std::optional<TInterval>>> Versus;
    std::array<TQuarterStatistics, 4> Quarters;
    std::optional<TVerdict> Verdict; // horizons only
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
    double CostPips = 0;
    bool OnePosition = false;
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

// The strategy's name as the program shows it: "short" -> "Short term", "last_move" -> "Last move".
std::string StrategyTitle(const std::string& name);

// How many rows of a history of `rows` prices can be evaluated with `hold` rows to hold: each needs
// nine prices before it and the held rows after it. 0 when none can.
long long EvaluableRowCount(long long rows, int hold);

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

// A row of a history with what it is calculated with, for calculating rows of several histories
// together (the backtest's rows, the watchlist's exports): its horizons, decimals and distances,
// and the seed its draws start from, which each caller chooses (the backtest's RowSeed, the
// watchlist's seed of the export's prices).
struct THistoryRow {
    const TLineList* History = nullptr;
    int Row = 0;
    bool Short = true;
    bool Long = true;
    int Decimals = 4;
    int StopLossPips = 30;
    int TakeProfitPips = 30;
    // One sequence through both horizons: when only the long term is asked for, it starts where
    // the short term's draws would have ended. None: from the clock.
    std::optional<std::uint64_t> Seed;
};

// The backtest's seed of row t: the run's seed + t; none without one.
std::optional<std::uint64_t> RowSeed(const TBacktestSettings& settings, int t);

// Row t of a history as the backtest with these settings calculates it (its seed RowSeed).
THistoryRow BacktestRow(const TLineList& history, int t, const TBacktestSettings& settings);

// The two horizons' results of each row, their networks taught side by side in lanes: each row's
// results are the very ones it gives calculated alone. The teaching stops with
// EBacktestCancelled as soon as cancelled(), asked once an epoch of each network, says so.
std::vector<TRowResults> CalculateHistoryRows(std::span<const THistoryRow> rows,
                                              const std::function<bool()>& cancelled = {});

// The trades of a strategy's signals under the exit rule: closes of the rows after the entry,
// stop loss first, then take profit, else the close Hold rows later. The cost in pips is taken
// off each trade; with onePosition a signal is traded only from the row where the trade before
// it closed (the exit and the new entry may share a close).
std::vector<TTrade> TradesOf(const std::vector<TRowSignal>& rowSignals, const std::vector<double>& closes,
                             int hold, int decimals, double costPips = 0, bool onePosition = false);

// The pips of a move from entry to exit (direction 1 or -1) at the decimals: the moves between
// prices written with a few digits come out as exact as their decimal texts (-19.6, never
// -19.599999999999618).
double PipsOf(double entry, double exit, int direction, int decimals);
// A sum or difference of pips (or of price units, with the decimals of a pip) without the noise
// of binary fractions below a billionth of the unit.
double RoundedAmount(double value, int decimals = 0);

// The statistics of a strategy over its rows' signals and trades; closes are needed for the
// direction accuracies (the next-close one of a horizon, the one over the hold of everyone).
// The bootstrap intervals and the verdict are added by AddBootstrapStatistics.
TBacktestStatistics StatisticsOf(const std::vector<TRowSignal>& rowSignals, const std::vector<TTrade>& trades,
                                 const std::vector<double>& closes, bool horizon, int hold = 0,
                                 int decimals = 4);

// Bootstrap intervals, p-values and detectable edges of every horizon and baseline with at least
// ten trades, the horizons' differences to the baselines and the horizons' verdicts, over the
// evaluated rows of the result. Each strategy's block length comes from its own trades (at least
// four times the rows held); a difference takes the longer of its two; every interval is widened
// by Student's t for the few blocks the rows hold.
void AddBootstrapStatistics(TBacktestResult& result);

// The verdict on a horizon's statistics with its intervals: "edge" only with at least 30 trades,
// the average pips' interval above zero and both differences to the baselines above zero; else
// "no evidence of an edge" and the first of those rules that failed. With too few trades the
// reason also says when the trades plainly lost, and, for one position at a time over `bars`
// rows, about how many rows would give 30 trades.
TVerdict VerdictOf(const TBacktestStatistics& statistics, int bars = 0, bool onePosition = false);

// The 95 % Wilson score interval of wins out of n (n > 0).
std::pair<double, double> WilsonInterval(int wins, int n);

// The trades CSV: a header line, then one line per trade of every horizon and baseline.
std::string TradesCsv(const TBacktestResult& result);

} // namespace kestrova
