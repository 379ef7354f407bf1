// The watchlist's engine: a list of exports (files, and folders whose CSV, XML and TXT exports it
// follows), each read when it is stable and its last line complete, its signals calculated with
// settings that fit it and a seed derived from its prices, then its record (the walk-forward
// backtest of its last rows) in the background; results are cached on disk per content,
// settings and program version. Changes of a file are found by Poll (the window calls it on
// file-system notifications and on a timer; kestrova-cli watch --follow on a timer): only the
// exports whose complete rows changed are recalculated, and a horizon whose signal changed gives
// an event.
//
// Calculations run on worker threads of the engine's own, many exports' networks taught side by
// side; every public member may be called from any thread, and the callbacks run on the workers
// (a window posts them to its own thread).
#pragma once

#include "app/OptionsStore.h"
#include "watch/WatchTypes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// One entry of the list as the user added it: an export, or a folder of exports.
struct TWatchSource {
    std::string Path;
    bool Folder = false;
    bool operator==(const TWatchSource&) const = default;
};

struct TWatchEngineConfig {
    int Threads = 0;         // worker threads of the signals; 0: one per core
    bool Records = true;     // calculate each export's record after its signals (one more thread,
                             // whose backtest runs on Threads threads once no signal is due)
    std::string CacheFolder; // empty: no cache
    // The stop-loss, take-profit and decimals of each time frame (the options file's, read once
    // by the caller, or given by a test). Called on the worker threads: give a copy, not a read
    // of the options file.
    TTimeFrameOptions TimeFrameParams;
    // A file must keep its size and times for this long before it is read (and a folder's file
    // before it is shown).
    std::chrono::milliseconds SettleTime{250};
    // The time step of the files' times (tests give one second to stand for a file system that
    // keeps whole seconds): where the times cannot tell a rewrite, the content does.
    std::chrono::nanoseconds TimeResolution{1};
    // A file whose last line has no line end, but all the fields of the export's rows, is read
    // once it has been quiet this long; one with fewer fields is never read as it stands.
    std::chrono::milliseconds IncompleteLineTime{10000};
    // A file that keeps changing (rewritten every 100 ms) is read once it has changed for this
    // long, and again after as long, whenever a read finds it whole: unchanged while read, its
    // last change at least ForcedReadQuiet before, its last line complete.
    std::chrono::milliseconds ChangingReadTime{3000};
    std::chrono::milliseconds ForcedReadQuiet{50};
    // The exports of the list at the first Poll are read as they stand, without waiting for them
    // to settle (kestrova-cli watch's first table); later changes wait as above.
    bool ReadAtFirstLook = false;
};

class TWatchEngine {
public:
    using TClock = std::chrono::steady_clock;

    // Set both before the first Add. Called without the engine's lock held, so they may call the
    // engine back.
    // Something in the rows changed (a state, a result, progress); called on a worker thread or
    // in the caller's Poll.
    std::function<void()> OnRowsChanged;
    // A horizon's signal changed.
    std::function<void(const TWatchEvent&)> OnEvent;

    // Prunes the cache folder (PruneWatchCache) before anything is read.
    explicit TWatchEngine(TWatchEngineConfig config);
    ~TWatchEngine(); // cancels what runs and waits for the workers
    TWatchEngine(const TWatchEngine&) = delete;
    TWatchEngine& operator=(const TWatchEngine&) = delete;

    // The list. Adding what is there already does nothing; a folder's exports become rows named
    // by the folder + "/" + file name, in name order, and exports that appear in it later are
    // added by Poll. Removing a folder removes its rows.
    void Add(const TWatchSource& source);
    void Remove(const TWatchSource& source);
    // Removes one row: a file source, or a file of a folder, which stays left out while the
    // folder is watched (also when its row is not there yet: a list restored at start).
    void RemoveRow(const std::string& file);
    std::vector<TWatchSource> Sources() const;
    // The files of watched folders the user removed (RemoveRow), so that the list file keeps them.
    std::vector<std::string> LeftOut() const;

    // Overrides of one row; the row is recalculated when its settings change. Overrides of a file
    // that is no row yet are kept for it until it becomes one.
    void SetOverrides(const std::string& file, const TWatchOverrides& overrides);
    // The options of the time frames changed: rows whose settings change are recalculated.
    void OptionsChanged();

    // Looks at every file and folder of the list (size, time, identity; folders' names) and
    // starts the reads and calculations that are due. `now` lets tests step the clock.
    void Poll(TClock::time_point now = TClock::now());
    // A file-system notification for a path (a file or a folder): Poll looks at it first.
    void Touch(const std::string& path);
    // When Poll should be called next to act on a file that is settling (or none).
    std::optional<TClock::time_point> NextPollDue() const;

    // A copy of the rows in list order. A folder's file is a row once it has settled: a file
    // that goes before (a platform's temporary file) is never one.
    std::vector<TWatchRow> Rows() const;
    // Why watched folders cannot be listed ("The folder 'PATH' cannot be read: WHY"), one text per
    // folder; empty when every folder could be.
    std::vector<std::string> FolderErrors() const;
    std::optional<TWatchRow> Row(const std::string& file) const;
    // The mark of a changed signal is taken off.
    void Acknowledge(const std::string& file);

    // Work queued or running: exports being read, calculated or backtested.
    bool Busy() const;
    // Blocks until nothing is queued or running (kestrova-cli, tests); false when the deadline
    // passed first.
    bool WaitIdle(std::optional<std::chrono::milliseconds> deadline = std::nullopt) const;

private:
    struct TState;
    std::unique_ptr<TState> State_;
};

// The seed of an export's calculation: derived from the price texts it computes on (the last
// fifty), so that the same prices always give the same signal; below 2^53, so that it reads back
// exactly from JSON in any language.
std::uint64_t SeedOfPrices(const TLineList& history);

// The folder of the watchlist's cache: $XDG_CACHE_HOME/kestrova ($HOME/.cache/kestrova) when the
// program is installed, else "cache" beside the executable.
std::string WatchCacheFolder();

} // namespace kestrova
