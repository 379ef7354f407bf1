// The Backtest window as logic: the parameters a trader types, the state of the run (idle,
// running with its progress, done, failed, cancelled) and what the view shows of the result:
// a summary line, the statistics side by side, the equity curves and the trades. The run goes
// on a TBacktestJob; its reports reach this class through Post, which the view points at its
// own thread, so that everything here is touched by one thread only.
//
// Setting a text or a selector's index runs OnChange when the value really changes.
#pragma once

#include "backtest/BacktestJob.h"
#include "forms/ExportTimes.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class TWorkspaceLogic;

enum class TBacktestState { Idle, Running, Done, Failed, Cancelled };

// Horizons of HorizonComboBox.
constexpr int BacktestShortTerm = 0, BacktestLongTerm = 1, BacktestBothTerms = 2;

// The statistics side by side: one column per horizon and baseline, one row per figure.
struct TStatisticsTable {
    std::vector<std::string> Columns;            // "Short term", "Long term", "Last move", "Opposite move"
    std::vector<std::string> Rows;               // "Buy", "Sell", ... "Direction accuracy"
    std::vector<std::vector<std::string>> Cells; // [row][column]; "-" where there is nothing
    std::vector<std::string> RowTips;            // per row: what its figures are, "" for none
};

// The cumulative pips of a strategy at each evaluated row; a trade counts at the row it opened.
struct TEquityCurve {
    std::string Title; // as the statistics' column
    bool Baseline = false;
    std::vector<std::pair<int, double>> Points; // (row, cumulative pips), one per evaluated row
};

// A horizon's verdict as the window shows it at a glance.
struct TVerdictLine {
    std::string Title; // "Short term", "Long term"
    bool Edge = false;
    std::string Text; // "Short term: no evidence of an edge (too few trades: 12, below 30)"
    // The smallest edge these rows could show: "an edge below 4.1 pips a trade could not be seen
    // in these 200 rows"; "" without an interval.
    std::string Detectable;
};

// The closes of the evaluated rows (and the rows their trades ran into) with the trades of one
// strategy drawn over them.
struct TTradesChart {
    std::string Title;                          // the strategy's, as the statistics' column
    std::vector<std::pair<int, double>> Closes; // (row, close)
    std::vector<TTrade> Trades;
};

// One trade as the trades table shows it.
struct TTradeLine {
    std::string Strategy; // as the statistics' column
    TTrade Trade;
};

// A price export and the settings to backtest it with, as a list of exports opens the window
// (the watchlist's record of a row).
struct TBacktestExport {
    std::string File;
    int Decimals = 4;
    int StopLoss = 0;
    int TakeProfit = 0;
    std::uint64_t Seed = 0;
    int Bars = 200;
    int Hold = 10;
};

class TBacktestLogic {
public:
    static constexpr const char* Caption = "Backtest";
    static const std::array<const char*, 3> HorizonItems; // "Short term", "Long term", "Both"
    static const std::array<const char*, 5> DecimalItems; // "1" .. "5"
    static const char* const NoExportText;

    TBacktestLogic();
    // Cancels a run that is still going and waits for it.
    ~TBacktestLogic();
    TBacktestLogic(const TBacktestLogic&) = delete;
    TBacktestLogic& operator=(const TBacktestLogic&) = delete;

    // Takes the price export of the workspace and, the first time or when the workspace holds
    // another export, its decimals and pips distances; results of another export are dropped.
    // A workspace with typed prices gets NoExportText and nothing changes (returns false).
    // While a run goes on nothing changes either.
    bool Open(const TWorkspaceLogic& workspace);
    // Reads the export as an import does and takes the settings given; results of another export
    // are dropped. A file that cannot be read throws with its reason, and nothing changes. While a
    // run goes on nothing changes either.
    void Open(const TBacktestExport& source);
    // The export's file when the window was opened from one, else empty.
    const std::string& ExportFile() const { return ExportFile_; }
    // The window's title: "Backtest - <the workspace's file>".
    const std::string& Title() const { return Title_; }
    std::size_t HistoryRows() const { return History_.Count(); }
    // The times of the export's last rows, as far as it told them (the charts' dates).
    const TRowTimes& RowTimes() const { return RowTimes_; }

    // ---- Parameters --------------------------------------------------------------------------
    const std::string& BarsEdit() const { return Bars_; } // rows to evaluate, "200" at first
    void SetBarsEdit(const std::string& text);
    const std::string& HoldEdit() const { return Hold_; } // rows to hold, "10" at first
    void SetHoldEdit(const std::string& text);
    int HorizonComboBox() const { return Horizon_; } // BacktestShortTerm .. BacktestBothTerms
    void SetHorizonComboBox(int index);
    int DecimalComboBox() const { return DecimalIndex_; } // decimals - 1
    void SetDecimalComboBox(int index);
    const std::string& StopLossEdit() const { return StopLoss_; }
    void SetStopLossEdit(const std::string& text);
    const std::string& TakeProfitEdit() const { return TakeProfit_; }
    void SetTakeProfitEdit(const std::string& text);
    const std::string& SeedEdit() const { return Seed_; } // empty: drawn from the clock
    void SetSeedEdit(const std::string& text);
    const std::string& CostEdit() const { return Cost_; } // pips a trade, "0" at first
    void SetCostEdit(const std::string& text);
    bool OnePositionCheckBox() const { return OnePosition_; }
    void SetOnePositionCheckBox(bool checked);
    // The most rows the export lets the backtest evaluate with the rows to hold on show; 0 when
    // the hold is no number or the export too short.
    int EvaluableRows() const;

    // The settings the parameter texts give; a text that is no number throws the conversion error.
    TBacktestSettings Settings() const;

    // ---- State ---------------------------------------------------------------------------------
    TBacktestState State() const { return State_; }
    bool Running() const { return State_ == TBacktestState::Running; }
    bool Cancelling() const { return Running() && Cancelling_; }
    int RowsDone() const { return Progress_.Done; }
    int RowsTotal() const { return Progress_.Total; }
    // "57 of 200 rows, 0:42 left", "200 of 200 rows in 1:23", "Cancelled after 57 of 200 rows", ...
    std::string ProgressText() const;
    const std::string& ErrorText() const { return Error_; }

    bool ParametersEnabled() const { return !Running(); }
    bool RunButtonEnabled() const { return !Running(); }
    bool CancelButtonEnabled() const { return Running() && !Cancelling_; }
    bool ExportButtonEnabled() const { return Result_ != nullptr; }

    // ---- Result ----------------------------------------------------------------------------------
    // The last finished run, or nullptr. It stays on show while a new run goes on, and after
    // that run is cancelled or fails.
    const TBacktestResult* Result() const { return Result_.get(); }
    // The settings and time of that run: "Rows 1790 to 1989 of 2000, ..."; before a result, how
    // many rows the export holds and how many of them can be evaluated.
    std::string SummaryText() const;
    TStatisticsTable StatisticsTable() const;
    std::vector<TEquityCurve> EquityCurves() const;
    std::vector<TTradeLine> TradeLines() const;
    std::vector<TVerdictLine> Verdicts() const;
    // The strategies whose trades the price chart can show ("Short term", ...), and the chosen one.
    std::vector<std::string> ChartStrategies() const;
    int ChartStrategyComboBox() const { return ChartStrategy_; }
    void SetChartStrategyComboBox(int index);
    TTradesChart PriceChart() const;
    // The name the export of the trades suggests: "<export>-trades.csv".
    std::string ExportFileName() const;

    // ---- Handlers ------------------------------------------------------------------------------------
    // Starts a run with the parameters; a parameter that is no number, or an export too short for
    // them, throws before anything starts. Refused while a run goes on.
    void StartRun();
    // Asks the run to stop; it reports Cancelled within a moment.
    void CancelRun();
    // Writes the trades CSV of the result where the save dialog says, atomically.
    void ExportTrades();
    // The window closes: a run still going is cancelled and waited for.
    void CloseWindow();

    // ---- Reports of the run ------------------------------------------------------------------------
    // Runs a report on the thread that owns this window. Without it reports queue up until
    // DeliverQueued runs them.
    std::function<void(std::function<void()>)> Post;
    // Runs the queued reports on the calling thread (when Post is not set).
    void DeliverQueued();
    // Waits until the thread of the run has ended (its last report is then posted).
    void WaitForRun() { Job_.Wait(); }

    // Runs once after each change of what is on show.
    std::function<void()> OnChange;

private:
    void Changed();
    // A new export on show: the results and the state of the last one go.
    void Reset(const std::string& fileName);
    void SetText(std::string& field, const std::string& text);
    void SetIndex(int& field, int index, std::size_t count);
    void Report(std::function<void()> report);
    void JobProgress(std::uint64_t run, const TBacktestProgress& progress);
    // A failed run throws its error after the state has changed, as a command would.
    void JobFinished(std::uint64_t run, const TBacktestCompletion& completion);

    std::string Title_ = Caption;
    TLineList History_;
    TRowTimes RowTimes_;
    bool Opened_ = false;

    std::string Bars_ = "200";
    std::string Hold_ = "10";
    int Horizon_ = BacktestBothTerms;
    int DecimalIndex_ = 3;
    std::string StopLoss_;
    std::string TakeProfit_;
    std::string Seed_;
    std::string Cost_ = "0";
    bool OnePosition_ = false;
    int ChartStrategy_ = 0;
    std::string ExportName_; // the export's file name without its extension
    std::string ExportFile_;

    TBacktestState State_ = TBacktestState::Idle;
    bool Cancelling_ = false;
    TBacktestProgress Progress_;
    double Seconds_ = 0;
    std::string Error_;
    std::shared_ptr<const TBacktestResult> Result_;
    TBacktestSettings ResultSettings_; // of the result on show
    double ResultSeconds_ = 0;
    std::vector<double> ResultCloses_; // the history's closes, of the result on show
    TBacktestSettings RunSettings_;    // of the run going on or last ended
    std::uint64_t Run_ = 0;            // which run the reports belong to

    std::mutex QueueLock_;
    std::deque<std::function<void()>> Queue_;
    // Last, so that its thread ends before anything it reports to goes.
    TBacktestJob Job_;
};

} // namespace kestrova
