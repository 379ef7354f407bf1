// The Watchlist window as logic: one row per export with its signals, its record and its state,
// kept current by a TWatchEngine this class owns. It keeps the list file (read at start, written
// on every change of the list), runs the commands of the window (Add Files..., Add Folder...,
// a drop, Remove, the overrides of a row, the filter and the sort, opening a row in a workspace
// or its record in the Backtest window) and turns the engine's rows into the table's texts.
//
// The engine reports from its worker threads; those reports reach this class through Post and
// PostLater, which the view points at its own thread, so that everything here is touched by one
// thread only. Without them the reports queue up until DeliverQueued runs them (tests).
#pragma once

#include "app/InstrumentStore.h"
#include "backtest/ListVerdicts.h"
#include "forms/BacktestLogic.h"
#include "tools/PositionSize.h"
#include "watch/WatchEngine.h"
#include "watch/WatchListFile.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

class TWorkspaceLogic;

// The columns of the table, in order: what an export is and how current, its signals beside
// their records, then the levels, and when and with which seed it was calculated.
enum class TWatchColumn {
    Instrument,
    TimeFrame,
    State,
    LastTime,
    Close,
    ShortSignal,
    ShortRecord,
    LongSignal,
    LongRecord,
    Lots,
    ShortPredicted,
    ShortStopLoss,
    ShortTakeProfit,
    LongPredicted,
    LongStopLoss,
    LongTakeProfit,
    UpdatedAt,
    Seed,
};
inline constexpr int WatchColumnCount = static_cast<int>(TWatchColumn::Seed) + 1;

// The column headers, some of two lines: "Instrument", "Time\nframe", ... "Seed".
extern const std::array<const char*, WatchColumnCount> WatchColumnTitles;

// ---- The texts of a row, as pure functions of what the engine knows ------------------------------

// The text of one cell of the row: "EURUSD", "H1", "Buy 57.12% Sell 42.88%", "1.08512",
// "48% (41-55%), -0.8 pips, no evidence of an edge", "up to date", ...
std::string WatchCellText(const TWatchRow& row, TWatchColumn column);

// The kind whose picture the signal cell of a horizon shows; none before the first result and
// when the horizon had no data.
std::optional<TSignalKind> WatchSignalKind(const TWatchRow& row, THorizon horizon);

// The record of a horizon: "48% (41-55%), -0.8 pips, no evidence of an edge", "no trades",
// "calculating 57/200", "waiting", or why there is none.
std::string WatchRecordText(const TWatchRecord& record, THorizon horizon);

// The lots a row's stop loss allows at the account's risk: the text of the Lots column ("0.54",
// empty while neither horizon has a Buy or Sell) and its tooltip (the risk and pip value, or why
// there is no size). Lots is none when the row cannot be sized; 0 below the smallest lot.
struct TWatchLots {
    std::string Text;
    std::string Tip;
    std::optional<double> Lots;
};
// Both horizons share the row's stop-loss distance, so one size holds for either. The pip value
// comes from the instrument's facts (its section in `book`, else its name) and the row's last
// close, converted with `rates` (WatchListRates) when the account's currency is neither side.
TWatchLots WatchLotsOf(const TWatchRow& row, const std::optional<TAccount>& account, const TRates& rates,
                       const TInstrumentBook& book = {});

// The conversion rates the list gives: the last close of each export of a currency pair
// (RatesOfCloses), so that EURGBP in a USD account takes the close of a listed GBPUSD or USDGBP.
TRates WatchListRates(const std::vector<TWatchRow>& rows);

// What a sort compares: rows without a value last, numbers as numbers, then texts.
struct TWatchSortKey {
    bool Missing = true;
    double Number = 0;
    std::string Text;
};
TWatchSortKey WatchSortKey(const TWatchRow& row, TWatchColumn column);

// The rows the table shows: with buySellOnly those with a Buy or Sell on either horizon, sorted
// by the column (stable; rows without a value last in either order). The Lots column sorts by
// the rows' lots, by file.
std::vector<TWatchRow> WatchRowsOnShow(std::vector<TWatchRow> rows, bool buySellOnly, TWatchColumn column,
                                       bool ascending, const std::map<std::string, TWatchLots>& lots = {});

// The row's settings and where each came from, its file and the warnings: the tooltip of a row.
std::string WatchRowDetails(const TWatchRow& row);

// "EURUSD" (the instrument, else the file's name).
std::string WatchRowName(const TWatchRow& row);

// The files whose rows would read the same as another's (the same name and time frame: EURUSD60.csv
// and eurusd_h1.csv): the table, the changes list and the notifications name their file too.
std::set<std::string> WatchFilesNamedTwice(const std::vector<TWatchRow>& rows);
// "EURUSD (eurusd_h1.csv)" when the file is to be named, else the plain name.
std::string WatchShownName(const std::string& name, const std::string& file, bool withFile);

// One line of the event list: the time, the instrument, the horizon and old -> new.
struct TWatchEventLine {
    std::string Time;       // "21:47:05"
    std::string Instrument; // "EURUSD"
    std::string Horizon;    // "Short term"
    std::string Change;     // "No trade -> Buy"
    std::string File;
};
TWatchEventLine WatchEventLineOf(const TWatchEvent& event, bool withFile = false);

// A desktop notification of a signal change: a title and a body.
struct TWatchNotice {
    std::string Title; // "EURUSD: Buy"
    std::string Text;  // "Short term: No trade -> Buy"
};
TWatchNotice WatchNoticeOf(const TWatchEvent& event, bool withFile = false);

// ---- The overrides dialog ---------------------------------------------------------------------

// The small dialog of a row's overrides: the time frame and the decimals chosen from lists whose
// first item keeps what the export tells (or the options), the distances typed (empty: the
// options of the time frame).
class TWatchOverridesForm {
public:
    static const std::array<const char*, 8> TimeFrameItems; // "As detected", "5 Min" .. "1 Week"
    static const std::array<const char*, 6> DecimalItems;   // "As detected", "1" .. "5"

    TWatchOverridesForm() = default;
    // The dialog as the row's overrides fill it; the row's settings give what an empty field means.
    explicit TWatchOverridesForm(const TWatchRow& row);

    std::string Title;         // "Settings of EURUSD60.csv"
    int TimeFrameComboBox = 0; // 0: as detected, 1..7: the time frame 0..6
    int DecimalsComboBox = 0;  // 0: as detected, 1..5: the decimals
    std::string StopLossEdit;  // empty: the options'
    std::string TakeProfitEdit;
    // What an empty field or "As detected" gives now: "50 pips (options)", "H1 (export)".
    std::string StopLossHint, TakeProfitHint, TimeFrameHint, DecimalsHint;

    // The overrides the fields give. A distance that is no whole number, or outside the bounds a
    // workspace accepts, throws the message the dialog shows.
    TWatchOverrides Overrides() const;
};

// ---- The window ----------------------------------------------------------------------------------

struct TWatchlistConfig {
    std::string ListFile;    // empty: WatchListPath()
    std::string CacheFolder; // as the engine's; see UseCache
    bool UseCache = true;    // false: no cache (tests)
    bool Records = true;
    int Threads = 0;
    // The options of a time frame; empty: the options file's, read at start and when the options
    // change (OptionsChanged).
    TTimeFrameOptions TimeFrameParams;
    std::chrono::milliseconds SettleTime{250};
    std::chrono::milliseconds IncompleteLineTime{10000};
    // The account the Lots column sizes for; none: the options file's, read at start and when
    // the options change, with the instruments file.
    std::optional<TAccount> Account;
};

class TWatchlistLogic {
public:
    static constexpr const char* Caption = "Watchlist";
    static constexpr std::size_t MaxEvents = 500;

    explicit TWatchlistLogic(TWatchlistConfig config = {});
    // Stops the engine (what runs is cancelled) before anything it reports to goes.
    ~TWatchlistLogic();
    TWatchlistLogic(const TWatchlistLogic&) = delete;
    TWatchlistLogic& operator=(const TWatchlistLogic&) = delete;

    // Reads the list file and starts watching what it holds. A damaged file is named in a
    // message and left as it is; the list starts empty and the file is written again only when
    // the user changes the list.
    void Start();
    // Whether the list file holds something to watch (or cannot be read, which the user should
    // hear about): the window is then opened at start.
    static bool ListWanted(const std::string& listFile = {});

    // ---- Commands ----------------------------------------------------------------------------------
    void AddFiles();  // the open dialog with the price exports' types, several files at once
    void AddFolder(); // the folder dialog: every export in it, and those that appear later
    // Files and folders dropped on the window; anything else is passed over.
    void AddPaths(const std::vector<std::string>& paths);
    // Removes a row: its file from the list, or, for a file of a folder, leaves it out while the
    // folder is watched. A folder goes with its last row only through RemoveFolder.
    void Remove(const std::string& file);
    void RemoveFolder(const std::string& folder);
    // The row's overrides (an empty set gives back the detected values and the options).
    void SetOverrides(const std::string& file, const TWatchOverrides& overrides);
    TWatchOverridesForm OverridesForm(const std::string& file) const;
    // The options dialog saved: the time frames' options are read again.
    void OptionsChanged();
    // The change marks of the row are taken off (the user selected or clicked it).
    void Acknowledge(const std::string& file);

    bool Notifications() const { return List_.Notifications; }
    void SetNotifications(bool on);
    bool BuySellOnly() const { return BuySellOnly_; }
    void SetBuySellOnly(bool on);
    // Sorts by the column; the same column again turns the order round.
    void SortBy(TWatchColumn column);
    void SortBy(TWatchColumn column, bool ascending);
    TWatchColumn SortColumn() const { return SortColumn_; }
    bool SortAscending() const { return SortAscending_; }

    // Double-click: the export in a new workspace (NewWorkspace), through the ordinary import with
    // the row's settings typed in, calculated with the row's seed, so it shows the row's numbers.
    void OpenInWorkspace(const std::string& file);
    // A click on the record: the Backtest window of the export with the record's settings.
    void OpenRecord(const std::string& file);
    // What OpenInWorkspace does to a workspace given: loads the row's export as File > Open
    // would, types the row's time frame, decimals and distances as a user would, and calculates
    // with the row's seed.
    static void ShowInWorkspace(TWorkspaceLogic& workspace, const TWatchRow& row);
    static TBacktestExport RecordExport(const TWatchRow& row);

    // ---- What the view shows -----------------------------------------------------------------------
    // The rows on show: filtered and sorted, refreshed from the engine on Refresh.
    const std::vector<TWatchRow>& Rows() const { return Shown_; }
    // The files whose name on show includes the file's name (WatchFilesNamedTwice of every row).
    const std::set<std::string>& FilesNamedTwice() const { return NamedTwice_; }
    std::size_t AllRows() const { return All_.size(); }
    std::optional<TWatchRow> Row(const std::string& file) const;
    // The newest first.
    const std::deque<TWatchEventLine>& Events() const { return Events_; }
    const std::vector<TWatchSource>& Sources() const { return List_.Sources; }
    // The Lots column of a row, by file (an empty text when the row is not there).
    const TWatchLots& Lots(const std::string& file) const;
    const std::map<std::string, TWatchLots>& AllLots() const { return Lots_; }
    const std::optional<TAccount>& Account() const { return Account_; }
    // Why watched folders cannot be read, one text each ("The folder 'PATH' cannot be read: WHY").
    const std::vector<std::string>& FolderErrors() const { return FolderErrors_; }
    // "12 exports: 9 up to date, 2 calculating, 1 error (8 on show); records 7 of 12 (GBPUSD 57/200);
    // 1 of 14 horizons show an edge; about 0.7 would by chance"
    std::string StatusText() const;
    // Rows done of the signals and records now running, for a progress bar (0 of 0 when idle).
    int ProgressDone() const { return ProgressDone_; }
    int ProgressTotal() const { return ProgressTotal_; }
    // "Signals 3 of 10", then "Records, rows 570 of 2000"; empty when idle.
    std::string ProgressText() const;
    // The files and folders to watch for changes: every row's file, its folder and each folder
    // of the list.
    std::vector<std::string> WatchedPaths() const;
    // The list file in use.
    const std::string& ListFile() const { return ListFile_; }

    // ---- The engine --------------------------------------------------------------------------------
    // A file-system notification of a path; Poll looks at it first.
    void Touch(const std::string& path);
    void Poll();
    std::optional<TWatchEngine::TClock::time_point> NextPollDue() const;
    // Takes a fresh copy of the engine's rows (the view calls it on the refresh that a change
    // of the rows posted).
    void Refresh();
    TWatchEngine& Engine() { return *Engine_; }

    // ---- Hooks the host sets -------------------------------------------------------------------
    // Runs a report on the thread that owns this window, soon (events) or after a short pause in
    // which further reports of changed rows are gathered into one refresh.
    std::function<void(std::function<void()>)> Post;
    std::function<void(std::function<void()>)> PostLater;
    // Runs the queued reports on the calling thread (when Post is not set).
    void DeliverQueued();
    // What is on show changed (rows, events, settings of the window).
    std::function<void()> OnChange;
    // A signal changed and notifications are on: the desktop's notification.
    std::function<void(const TWatchNotice&)> OnNotify;
    // A new workspace for OpenInWorkspace (the window's, made by the main window).
    std::function<TWorkspaceLogic*()> NewWorkspace;
    // Opens the Backtest window for a record.
    std::function<void(const TBacktestExport&)> OpenBacktest;

private:
    void Changed();
    void Report(bool later, std::function<void()> report);
    void EngineRowsChanged();
    void EngineEvent(const TWatchEvent& event);
    // Writes the list file; the list was changed by the user.
    void SaveList();
    void ReadOptions();
    void SizeRows();

    TWatchlistConfig Config_;
    std::string ListFile_;
    TWatchListFile List_;

    // The options of the time frames as the engine reads them (from its workers).
    mutable std::mutex OptionsLock_;
    std::array<TTimeFrameParams, TimeFrameCount> Options_{};

    std::vector<TWatchRow> All_;
    std::vector<TWatchRow> Shown_;
    std::set<std::string> NamedTwice_;
    std::optional<TAccount> Account_; // none: no account set in the options
    TInstrumentBook Instruments_;
    std::map<std::string, TWatchLots> Lots_;
    std::vector<std::string> FolderErrors_;
    std::deque<TWatchEventLine> Events_;
    bool BuySellOnly_ = false;
    TWatchColumn SortColumn_ = TWatchColumn::Instrument;
    bool SortAscending_ = true;
    int ProgressDone_ = 0;
    int ProgressTotal_ = 0;
    bool ProgressRecords_ = false;
    // The records' verdicts across the whole list: tests, edges and the edges chance would give.
    TListVerdicts AcrossList_;

    std::mutex QueueLock_;
    std::deque<std::function<void()>> Queue_;
    // Set while a refresh of the rows is posted and not yet run: further changes wait for it.
    std::shared_ptr<std::atomic<bool>> RefreshPosted_ = std::make_shared<std::atomic<bool>>(false);
    // Last, so that its workers end before anything they report to goes.
    std::unique_ptr<TWatchEngine> Engine_;
};

} // namespace kestrova
