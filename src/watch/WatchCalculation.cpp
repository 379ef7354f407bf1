#include "watch/WatchCalculation.h"

#include "base/Errors.h"
#include "prices/InputLimits.h"
#include "signal/HorizonCalculation.h"

#include <algorithm>

namespace kestrova {

namespace {

// The last row of the export as it stands, with the seed of its prices.
THistoryRow LastRowOf(const TWatchRead& read) {
    THistoryRow row;
    row.History = read.History.get();
    row.Row = static_cast<int>(read.History->Count()) - 1;
    row.Decimals = read.Settings.Decimals;
    row.StopLossPips = read.Settings.StopLoss;
    row.TakeProfitPips = read.Settings.TakeProfit;
    row.Seed = read.Settings.Seed;
    return row;
}

std::vector<THistoryRow> LastRowsOf(const std::vector<TWatchRead*>& reads) {
    std::vector<THistoryRow> rows;
    for (const TWatchRead* read : reads)
        rows.push_back(LastRowOf(*read));
    return rows;
}

// Whether the file still is as the job's stamp says (its content compared where the stamp holds it).
bool StillAsStamped(const TWatchJob& job, const TWatchEngineConfig& config) {
    TFileStamp now = StampOf(job.File, config.TimeResolution, job.Stamp.Content.has_value());
    if (!job.Stamp.Content) now.Content.reset();
    return now == job.Stamp;
}

} // namespace

TWatchRead ReadWatchJob(const TWatchJob& job, const TWatchEngineConfig& config,
                        const std::function<bool(const std::string& identity)>& shown) {
    TWatchRead r;
    r.Job = job;
    if (!StillAsStamped(job, config)) {
        r.Abandoned = true;
        return r;
    }
    // A file that keeps changing is read only in a pause between its writes.
    if (job.Forced && (AgeOf(job.Stamp) < config.ForcedReadQuiet || !LastLineComplete(job.File))) {
        r.Abandoned = true;
        return r;
    }
    try {
        const std::uint64_t hash = HashOfFile(job.File);
        TWatchExport content = ReadWatchExport(job.File, hash);
        if (!StillAsStamped(job, config)) {
            r.Abandoned = true;
            return r;
        }
        r.Settings = ResolveWatchSettings(job.File, content, job.Overrides, config.TimeFrameParams);
        // A distance or a price the workspace's Calculate refuses puts the row in error with the
        // same reason, never a signal.
        const std::size_t count = content.History.Count();
        if (std::string refusal =
                CalculationRefusal(r.Settings.StopLoss, r.Settings.TakeProfit, content.History,
                                   count - std::min(count, MaxLongTermPrices));
            !refusal.empty())
            throw EKestrovaError(refusal);
        r.Identity = WatchCacheIdentity(hash, job.File, r.Settings);
        r.Same = shown && shown(r.Identity);
        if (!r.Same) r.Cached = ReadWatchCache(config.CacheFolder, r.Identity);
        r.History = std::make_shared<TLineList>(std::move(content.History));
        content.History = TLineList();
        r.Content = std::move(content);
    } catch (const EKestrovaError& e) {
        if (!StillAsStamped(job, config)) {
            r.Abandoned = true;
            return r;
        }
        r.Error = e.what();
    }
    return r;
}

void CalculateWatchSignals(std::vector<TWatchRead>& reads, const std::function<bool()>& cancelled) {
    std::vector<TWatchRead*> due;
    for (TWatchRead& r : reads)
        if (!r.Abandoned && !r.Error && !r.Same && !r.Cached) due.push_back(&r);
    if (due.empty()) return;
    try {
        const std::vector<TRowResults> results = CalculateHistoryRows(LastRowsOf(due), cancelled);
        for (std::size_t i = 0; i < due.size(); ++i)
            due[i]->Calculated = results[i];
        return;
    } catch (const EBacktestCancelled&) {
        throw;
    } catch (const std::exception&) {
        // Which export failed is found below, one at a time.
    }
    for (TWatchRead* r : due) {
        try {
            r->Calculated = CalculateHistoryRows(LastRowsOf({r}), cancelled).front();
        } catch (const EBacktestCancelled&) {
            throw;
        } catch (const std::exception& e) {
            r->Error = e.what();
        }
    }
}

} // namespace kestrova
