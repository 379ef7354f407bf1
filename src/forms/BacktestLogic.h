// The Backtest window as logic: the parameters a trader types, the state of the run (idle,
// running with its progress, done, failed, cancelled) and what the view shows of the result:
// a summary line, the statistics side by side, the equity curves and the trades. The run goes
// on a TBacktestJob; its reports reach this class through Post, which the view points at its
// own thread, so that everything here is touched by one thread only.
//
// Setting a text or a selector's index runs OnChange when the value really changes.
#pragma once

#include "backtest/BacktestJob.h"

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
};

// The cumulative pips of a strategy at each evaluated row; a trade counts at the row it opened.
struct TEquityCurve {
    std::string Title; // as the statistics' column
    bool Baseline = false;
    std::vector<std::pair<int, double>> Points; // (row, cumulative pips), one per evaluated row
};

// One trade as the trades table shows it.
struct TTradeLine {
    std::string Strategy; // as the statistics' column
    TTrade Trade;
};

class TFrmBacktest {
public:
    static constexpr const char* Caption = "Backtest";
    static const std::array<const char*, 3> HorizonItems; // "Short term", "Long term", "Both"
    static const std::array<const char*, 5> DecimalItems; // "1" .. "5"
    static const char* const NoExportText;

    TFrmBacktest();
    // Cancels a run that is still going and waits for it.
    ~TFrmBacktest();
    TFrmBacktest(const TFrmBacktest&) = delete;
    TFrmBacktest& operator=(const TFrmBacktest&) = delete;

    // Takes the price export of the workspace and, the first time or when the workspace holds
    // another export, its decimals and pips distances; results of another export are dropped.
    // A workspace with typed prices gets NoExportText and nothing changes (returns false).
    // While a run goes on nothing changes either.
    bool Open(const TWorkspaceLogic& workspace);
    // The window's title: "Backtest - <the workspace's file>".
    const std::string& Title() const { return Title_; }
    std::size_t HistoryRows() const { return History_.Count(); }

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
    // The last finished run, or nullptr.
    const TBacktestResult* Result() const { return Result_.get(); }
    // The settings and time of that run: "Rows 1790 to 1989 of 2000, ..."; before a result, how
    // many rows the export holds and how many of them can be evaluated.
    std::string SummaryText() const;
    TStatisticsTable StatisticsTable() const;
    std::vector<TEquityCurve> EquityCurves() const;
    std::vector<TTradeLine> TradeLines() const;
    static std::string StrategyTitle(const std::string& name); // "short" -> "Short term"

    // ---- Handlers ------------------------------------------------------------------------------------
    // Starts a run with the parameters; a parameter that is no number, or an export too short for
    // them, throws before anything starts. Refused while a run goes on.
    void RunButtonClick();
    // Asks the run to stop; it reports Cancelled within a moment.
    void CancelButtonClick();
    // Writes the trades CSV of the result where the save dialog says, atomically.
    void ExportButtonClick();
    // The window closes: a run still going is cancelled and waited for.
    void FormClose();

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
    void SetText(std::string& field, const std::string& text);
    void SetIndex(int& field, int index, std::size_t count);
    void Report(std::function<void()> report);
    void JobProgress(std::uint64_t run, const TBacktestProgress& progress);
    // A failed run throws its error after the state has changed, as a command would.
    void JobFinished(std::uint64_t run, const TBacktestCompletion& completion);

    std::string Title_ = Caption;
    TLineList History_;
    bool Opened_ = false;

    std::string Bars_ = "200";
    std::string Hold_ = "10";
    int Horizon_ = BacktestBothTerms;
    int DecimalIndex_ = 3;
    std::string StopLoss_;
    std::string TakeProfit_;
    std::string Seed_;

    TBacktestState State_ = TBacktestState::Idle;
    bool Cancelling_ = false;
    TBacktestProgress Progress_;
    double Seconds_ = 0;
    std::string Error_;
    std::shared_ptr<const TBacktestResult> Result_;
    TBacktestSettings RunSettings_; // of the run going on or last ended
    std::uint64_t Run_ = 0;         // which run the reports belong to

    std::mutex QueueLock_;
    std::deque<std::function<void()>> Queue_;
    // Last, so that its thread ends before anything it reports to goes.
    TBacktestJob Job_;
};

} // namespace kestrova
