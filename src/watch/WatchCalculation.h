// Reading an export for the watchlist and calculating its signals, outside the engine's lock: a
// job as the list hands it out, what its read found (or why it was abandoned: the file changed
// while it was read), and the signals of many exports' reads taught side by side.
#pragma once

#include "backtest/Backtest.h"
#include "watch/WatchCache.h"
#include "watch/WatchEngine.h"
#include "watch/WatchExport.h"
#include "watch/WatchFiles.h"
#include "watch/WatchTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// A read of one row's file as it stood when the row's settle rules let it be read.
struct TWatchJob {
    std::string File;
    std::uint64_t Generation = 0; // the row's: a result of an older generation is dropped
    TFileStamp Stamp;
    bool Forced = false; // the file keeps changing: read only in a pause between its writes
    TWatchOverrides Overrides;
};

// What the read of a job found.
struct TWatchRead {
    TWatchJob Job;
    bool Abandoned = false; // the file changed while it was read: the list looks again
    std::optional<std::string> Error;
    std::shared_ptr<TLineList> History;
    std::optional<TWatchExport> Content; // without its history, which History holds
    TWatchSettings Settings;
    std::string Identity;
    bool Same = false; // the row shows this content with these settings already
    std::optional<TWatchCacheEntry> Cached;
    std::optional<TRowResults> Calculated;
};

// Reads the job's export and resolves its settings; a cache entry is looked up unless shown(the
// identity) says the row shows that result already. The config gives the time frames' options,
// the cache folder and the quiet a forced read needs.
TWatchRead ReadWatchJob(const TWatchJob& job, const TWatchEngineConfig& config,
                        const std::function<bool(const std::string& identity)>& shown);

// The signals of the reads that need them (neither abandoned, failed, shown nor cached): the last
// row of each export with the seed of its prices, taught side by side. A batch that fails is
// calculated again one export at a time, so that one export's failure is its own Error.
// EBacktestCancelled, from cancelled(), goes through.
void CalculateWatchSignals(std::vector<TWatchRead>& reads, const std::function<bool()>& cancelled);

} // namespace kestrova
