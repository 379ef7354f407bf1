// The watchlist's engine: rows and their change rules under one lock, reads and calculations on
// worker threads of its own. Signals go first, many exports' networks taught side by side; the
// records (a backtest of each export) run one at a time on a thread of their own once no signal
// is due; a record whose export changed meanwhile is stopped.
#include "watch/WatchEngine.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Text.h"
#include "prices/PriceFileReaders.h"
#include "signal/SignalScores.h"
#include "watch/WatchCache.h"
#include "watch/WatchExport.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stop_token>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace kestrova {

namespace {

using TClock = TWatchEngine::TClock;

// Rows a worker teaches side by side at most.
constexpr std::size_t ExportsTaughtTogether = 8;

// A file as the system tells it: its size, time and identity (a new inode: replaced by rename).
struct TStamp {
    int Error = 0; // errno of stat; 0 when the file is there
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool Exists() const { return Error == 0; }
    bool operator==(const TStamp&) const = default;
};

TStamp StampOf(const std::string& path) {
    TStamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        stamp.Error = errno;
        return stamp;
    }
    stamp.Size = static_cast<std::uint64_t>(st.st_size);
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    return stamp;
}

// How long ago, by the wall clock, the file was last changed.
std::chrono::nanoseconds AgeOf(const TStamp& stamp) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return std::chrono::nanoseconds(std::max<std::int64_t>(0, now - stamp.ModifiedNs));
}

// Whether the last line of the file is complete: it ends with a line break, an XML export with
// its closing tag (blanks after it allowed).
bool LastLineComplete(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true; // the read says what is wrong
    struct stat st {};
    char tail[64];
    ssize_t n = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const off_t from = std::max<off_t>(0, st.st_size - static_cast<off_t>(sizeof tail));
        n = ::pread(fd, tail, static_cast<std::size_t>(st.st_size - from), from);
    } else if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return true;
    }
    ::close(fd);
    if (n <= 0) return false; // empty: nothing written yet
    std::string_view text(tail, static_cast<std::size_t>(n));
    if (UpperCaseAscii(ExtensionOf(path)) != ".XML") return text.back() == '\n' || text.back() == '\r';
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return UpperCaseAscii(std::string(text)).ends_with("</WORKBOOK>");
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The exports directly in a folder, by name.
std::vector<std::string> ExportsIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!IsPriceExportName(name)) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The backtest settings of an export's record.
TBacktestSettings CalculationSettings(const TWatchSettings& s) {
    TBacktestSettings b;
    b.Decimals = s.Decimals;
    b.StopLossPips = s.StopLoss;
    b.TakeProfitPips = s.TakeProfit;
    b.Seed = s.Seed;
    return b;
}

// The statistics of a record: the per-row lists are left out, as the cache keeps it.
TBacktestResult WithoutRows(TBacktestResult r) {
    for (auto* group : {&r.Horizons, &r.Baselines})
        for (TStrategyResult& s : *group) {
            s.Signals.clear();
            s.Trades.clear();
        }
    return r;
}

} // namespace

struct TWatchEngine::TState {
    struct TRowState {
        TWatchRow Row;
        std::string Folder; // the folder source it came from; empty for a file source
        bool FileSource = false;
        bool Observed = false;
        TStamp Seen;
        TClock::time_point Since; // since when Seen is as it is
        bool Changing = false;    // changed at more than one look in a row
        TClock::time_point ChangingSince;
        std::optional<TClock::time_point> LastForcedRead;
        std::optional<TStamp> Done; // the stamp whose content the row shows (or whose error)
        bool Queued = false;
        bool Running = false;
        std::uint64_t Generation = 0; // a result of an older generation is dropped
        bool EverRead = false;
        std::string Identity; // of the result shown (WatchCacheIdentity)
        std::shared_ptr<const TLineList> History;
        bool RecordQueued = false;
        std::array<std::optional<std::string>, 2> Notified; // last row identity of the last notification
    };

    struct TJob {
        std::string File;
        std::uint64_t Generation = 0;
        TStamp Stamp;
        bool Forced = false;
        TWatchOverrides Overrides;
    };

    TWatchEngineConfig Config;
    int ThreadCount = 1;
    mutable std::mutex Lock;
    mutable std::condition_variable Wake; // work queued, or the engine stops
    mutable std::condition_variable Idle; // a job ended
    std::vector<TWatchSource> Sources;
    std::vector<std::unique_ptr<TRowState>> Rows;
    std::unordered_map<std::string, TRowState*> ByFile;
    std::set<std::string> LeftOut;
    std::map<std::string, TWatchOverrides> PendingOverrides; // of rows not there yet
    std::deque<TJob> SignalJobs;
    std::deque<std::string> RecordJobs;
    int RunningSignalJobs = 0;
    bool RecordRunning = false;
    std::string RecordFile;      // the export whose record runs
    std::stop_source RecordStop; // stops it
    std::stop_source Stop;
    bool FirstPollDone = false;
    TClock::time_point LastPoll{};
    std::vector<std::jthread> Workers;
    std::function<void()>* OnRowsChanged = nullptr;
    std::function<void(const TWatchEvent&)>* OnEvent = nullptr;

    // ---- Under the lock -----------------------------------------------------------------------

    TRowState* Find(const std::string& file) {
        const auto it = ByFile.find(file);
        return it == ByFile.end() ? nullptr : it->second;
    }

    TRowState& AddRow(const std::string& file, const std::string& folder) {
        auto row = std::make_unique<TRowState>();
        row->Row.File = file;
        row->Folder = folder;
        if (const auto pending = PendingOverrides.find(file); pending != PendingOverrides.end()) {
            row->Row.Overrides = pending->second;
            PendingOverrides.erase(pending);
        }
        TRowState& added = *row;
        Rows.push_back(std::move(row));
        ByFile[file] = &added;
        return added;
    }

    void StopRecordOf(const std::string& file) {
        if (RecordRunning && RecordFile == file) RecordStop.request_stop();
    }

    void EraseRow(const std::string& file) {
        StopRecordOf(file);
        ByFile.erase(file);
        std::erase_if(Rows, [&](const std::unique_ptr<TRowState>& r) { return r->Row.File == file; });
        std::erase_if(SignalJobs, [&](const TJob& j) { return j.File == file; });
        std::erase(RecordJobs, file);
    }

    bool FolderWatched(const std::string& folder) const {
        return std::any_of(Sources.begin(), Sources.end(),
                           [&](const TWatchSource& s) { return s.Folder && s.Path == folder; });
    }

    // Adds the exports of a folder that are not rows yet, in name order; true when any was added.
    bool AddFolderFiles(const std::string& folder) {
        bool added = false;
        for (const std::string& name : ExportsIn(folder)) {
            const std::string file = folder + "/" + name;
            if (ByFile.contains(file) || LeftOut.contains(file)) continue;
            AddRow(file, folder);
            added = true;
        }
        return added;
    }

    void Queue(TRowState& r, const TStamp& stamp, bool forced) {
        r.Queued = true;
        ++r.Generation;
        SignalJobs.push_back({r.Row.File, r.Generation, stamp, forced, r.Row.Overrides});
        Wake.notify_all();
    }

    // A new read of the row however its file stands: its settings changed.
    void Invalidate(TRowState& r) {
        ++r.Generation;
        r.Done.reset();
        r.Identity.clear();
    }

    TClock::time_point FirstLookSince(const TStamp& stamp, TClock::time_point now) const {
        if (Config.ReadAtFirstLook && !FirstPollDone) return now - std::chrono::hours(24);
        const auto age = std::min<std::chrono::nanoseconds>(AgeOf(stamp), std::chrono::hours(24));
        return now - std::chrono::duration_cast<TClock::duration>(age);
    }

    // Looks at one row's file; true when the row changed.
    bool Look(TRowState& r, TClock::time_point now) {
        const TStamp stamp = StampOf(r.Row.File);
        bool changed = false;
        if (!stamp.Exists()) {
            r.Seen = stamp;
            r.Observed = true;
            r.Done.reset();
            r.Changing = false;
            // A file that was read and went (deleted, renamed away) keeps its last result.
            const std::string message =
                r.EverRead && (stamp.Error == ENOENT || stamp.Error == ENOTDIR)
                    ? "The file '" + r.Row.File + "' is gone"
                    : std::string(EInOutError::FromErrno(stamp.Error).what()) + ": " + r.Row.File;
            if (r.Row.State != TWatchState::Error || r.Row.Error != message) {
                r.Row.State = TWatchState::Error;
                r.Row.Error = message;
                changed = true;
            }
            return changed;
        }
        if (!r.Observed || !(stamp == r.Seen)) {
            const bool first = !r.Observed;
            r.Since = first ? FirstLookSince(stamp, now) : now;
            if (!first && !r.Changing) {
                r.Changing = true;
                r.ChangingSince = now;
            }
            r.Seen = stamp;
            r.Observed = true;
            if (r.Row.State == TWatchState::UpToDate || r.Row.State == TWatchState::Error) {
                r.Row.State = TWatchState::Writing;
                changed = true;
            }
        }
        if (r.Done && *r.Done == stamp) {
            r.Changing = false;
            return changed;
        }
        if (r.Queued || r.Running) return changed;
        const auto quiet = now - r.Since;
        if (quiet >= Config.SettleTime) {
            if (LastLineComplete(r.Row.File) || quiet >= Config.IncompleteLineTime) {
                r.Changing = false;
                Queue(r, stamp, false);
            } else if (r.EverRead && r.Row.State != TWatchState::Writing) {
                r.Row.State = TWatchState::Writing;
                changed = true;
            }
        } else if (r.Changing && now - r.ChangingSince >= Config.ChangingReadTime &&
                   (!r.LastForcedRead || now - *r.LastForcedRead >= Config.ChangingReadTime)) {
            r.LastForcedRead = now;
            Queue(r, stamp, true);
        }
        return changed;
    }

    bool Busy() const {
        return !SignalJobs.empty() || RunningSignalJobs > 0 || !RecordJobs.empty() || RecordRunning;
    }

    // ---- Outside the lock -----------------------------------------------------------------------

    void Notify(bool rowsChanged, const std::vector<TWatchEvent>& events) const {
        if (rowsChanged && OnRowsChanged && *OnRowsChanged) (*OnRowsChanged)();
        if (OnEvent && *OnEvent)
            for (const TWatchEvent& e : events)
                (*OnEvent)(e);
    }

    // What a worker found for one job.
    struct TReadResult {
        TJob Job;
        bool Abandoned = false; // the file changed while it was read: Poll looks again
        std::optional<std::string> Error;
        std::shared_ptr<TLineList> History;
        std::optional<TWatchExport> Content;
        TWatchSettings Settings;
        std::string Identity;
        bool Same = false; // the row shows this content with these settings already
        std::optional<TWatchCacheEntry> Cached;
        std::optional<TRowResults> Calculated;
    };

    void ReadJob(TReadResult& r) {
        const TJob& job = r.Job;
        if (!(StampOf(job.File) == job.Stamp)) {
            r.Abandoned = true;
            return;
        }
        // A file that keeps changing is read only in a pause between its writes.
        if (job.Forced && (AgeOf(job.Stamp) < Config.ForcedReadQuiet || !LastLineComplete(job.File))) {
            r.Abandoned = true;
            return;
        }
        try {
            const std::uint64_t hash = HashOfFile(job.File);
            TWatchExport content = ReadWatchExport(job.File, hash);
            if (!(StampOf(job.File) == job.Stamp)) {
                r.Abandoned = true;
                return;
            }
            r.Settings = ResolveWatchSettings(job.File, content, job.Overrides, Config.TimeFrameParams);
            r.Identity = WatchCacheIdentity(hash, job.File, r.Settings);
            {
                std::lock_guard lock(Lock);
                const TRowState* row = Find(job.File);
                r.Same = row && row->Identity == r.Identity;
            }
            if (!r.Same) r.Cached = ReadWatchCache(Config.CacheFolder, r.Identity);
            r.History = std::make_shared<TLineList>(std::move(content.History));
            content.History = TLineList();
            r.Content = std::move(content);
        } catch (const EKestrovaError& e) {
            if (!(StampOf(job.File) == job.Stamp)) {
                r.Abandoned = true;
                return;
            }
            r.Error = e.what();
        }
    }

    // The signals of the reads that need them, taught side by side; a batch that fails is
    // calculated again one export at a time, so that one export's failure stays its own.
    void Calculate(std::vector<TReadResult>& reads) {
        std::vector<TReadResult*> due;
        for (TReadResult& r : reads)
            if (!r.Abandoned && !r.Error && !r.Same && !r.Cached) due.push_back(&r);
        if (due.empty()) return;
        const std::function<bool()> cancelled = [token = Stop.get_token()] { return token.stop_requested(); };
        const auto rowsOf = [](const std::vector<TReadResult*>& list) {
            std::vector<THistoryRow> rows;
            for (TReadResult* r : list) {
                // The last row, as the export stands, with the seed of its prices.
                THistoryRow row;
                row.History = r->History.get();
                row.Row = static_cast<int>(r->History->Count()) - 1;
                row.Decimals = r->Settings.Decimals;
                row.StopLossPips = r->Settings.StopLoss;
                row.TakeProfitPips = r->Settings.TakeProfit;
                row.Seed = r->Settings.Seed;
                rows.push_back(row);
            }
            return rows;
        };
        try {
            const std::vector<TRowResults> results = CalculateHistoryRows(rowsOf(due), cancelled);
            for (std::size_t i = 0; i < due.size(); ++i)
                due[i]->Calculated = results[i];
            return;
        } catch (const EBacktestCancelled&) {
            throw;
        } catch (const std::exception&) {
            // Which export failed is found below, one at a time.
        }
        for (TReadResult* r : due) {
            try {
                r->Calculated = CalculateHistoryRows(rowsOf({r}), cancelled).front();
            } catch (const EBacktestCancelled&) {
                throw;
            } catch (const std::exception& e) {
                r->Error = e.what();
            }
        }
    }

    static std::string LastRowIdentity(const TWatchRow& row, const TLineList& history) {
        return row.LastTime.value_or("") + "#" + FormatInt(static_cast<long long>(history.Count()));
    }

    // Shows what the reads found; under the lock. Collects the events.
    bool Apply(std::vector<TReadResult>& reads, std::vector<TWatchEvent>& events,
               std::vector<std::pair<TWatchSettings, std::pair<std::string, TWatchCacheEntry>>>& toCache) {
        bool changed = false;
        for (TReadResult& read : reads) {
            TRowState* r = Find(read.Job.File);
            if (!r || r->Generation != read.Job.Generation) continue; // removed, or its settings changed
            r->Running = false;
            changed = true;
            if (read.Abandoned) {
                if (read.Job.Forced) r->LastForcedRead.reset();
                if (r->Row.State == TWatchState::Calculating)
                    r->Row.State = r->EverRead ? TWatchState::Writing : TWatchState::Waiting;
                continue;
            }
            r->Done = read.Job.Stamp;
            if (read.Error) {
                r->Row.State = TWatchState::Error;
                r->Row.Error = *read.Error;
                continue;
            }
            r->EverRead = true;
            r->Row.Error.clear();
            r->Row.State = TWatchState::UpToDate;
            if (read.Same) continue;

            std::array<std::optional<TShownHorizon>, 2> horizons;
            std::optional<TBacktestResult> record;
            if (read.Cached) {
                horizons = read.Cached->Horizons;
                record = read.Cached->Record;
            } else {
                for (std::size_t h = 0; h < 2; ++h)
                    if ((*read.Calculated)[h]) horizons[h] = ShownHorizonOf(*(*read.Calculated)[h]);
            }
            TWatchRow& row = r->Row;
            const std::array<std::optional<TShownHorizon>, 2> before = row.Horizons;
            row.Settings = read.Settings;
            row.LastTime = read.Content->LastTime;
            row.LastClose = read.Content->LastClose;
            row.Horizons = horizons;
            row.UpdatedAt = std::chrono::system_clock::now();
            row.FromCache = read.Cached.has_value();
            if (!read.Cached) ++row.Calculations;
            StopRecordOf(row.File); // of the content before
            r->Identity = read.Identity;
            r->History = read.History;

            const std::string identity = LastRowIdentity(row, *read.History);
            for (std::size_t h = 0; h < 2; ++h) {
                if (!before[h] || !horizons[h] || before[h]->NoData || horizons[h]->NoData) continue;
                if (before[h]->Kind == horizons[h]->Kind) continue;
                TWatchEvent e;
                e.Time = *row.UpdatedAt;
                e.File = row.File;
                e.Instrument = row.Settings->Instrument.value_or(FileNameOf(row.File));
                e.Horizon = static_cast<THorizon>(h);
                e.From = before[h]->Kind;
                e.To = horizons[h]->Kind;
                e.Notify = r->Notified[h] != identity;
                r->Notified[h] = identity;
                row.ChangedFrom[h] = e.From;
                events.push_back(e);
            }

            row.Record = {};
            if (record) {
                row.Record.State = TWatchRecord::TState::Done;
                row.Record.Result = std::move(record);
            } else if (Config.Records) {
                if (!r->RecordQueued) {
                    r->RecordQueued = true;
                    RecordJobs.push_back(row.File);
                }
            }
            if (!read.Cached) {
                TWatchCacheEntry entry;
                entry.LastTime = row.LastTime;
                entry.LastClose = row.LastClose;
                entry.Horizons = horizons;
                toCache.push_back({read.Settings, {read.Identity, std::move(entry)}});
            }
        }
        return changed;
    }

    void RunSignalJobs(const std::vector<TJob>& jobs) {
        std::vector<TReadResult> reads(jobs.size());
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            reads[i].Job = jobs[i];
            ReadJob(reads[i]);
        }
        Calculate(reads);
        std::vector<TWatchEvent> events;
        std::vector<std::pair<TWatchSettings, std::pair<std::string, TWatchCacheEntry>>> toCache;
        bool changed = false;
        {
            std::lock_guard lock(Lock);
            changed = Apply(reads, events, toCache);
        }
        for (const auto& [settings, entry] : toCache)
            WriteWatchCache(Config.CacheFolder, entry.first, settings, entry.second);
        Notify(changed, events);
    }

    void RunRecord(const std::string& file, std::stop_token stop) {
        std::shared_ptr<const TLineList> history;
        TWatchSettings settings;
        std::string identity;
        TWatchCacheEntry entry;
        {
            std::lock_guard lock(Lock);
            TRowState* r = Find(file);
            if (!r || !r->History || !r->Row.Settings || r->Identity.empty()) return;
            history = r->History;
            settings = *r->Row.Settings;
            identity = r->Identity;
            entry.LastTime = r->Row.LastTime;
            entry.LastClose = r->Row.LastClose;
            entry.Horizons = r->Row.Horizons;
            r->Row.Record.State = TWatchRecord::TState::Calculating;
            r->Row.Record.Done = 0;
            r->Row.Record.Total = 0;
        }
        Notify(true, {});
        TBacktestSettings s = CalculationSettings(settings);
        s.Threads = ThreadCount;
        TBacktestControl control;
        control.Stop = stop;
        control.OnProgress = [&](int done, int total) {
            {
                std::lock_guard lock(Lock);
                TRowState* r = Find(file);
                if (!r || r->Identity != identity) return;
                r->Row.Record.Done = done;
                r->Row.Record.Total = total;
            }
            Notify(true, {});
        };
        std::optional<TBacktestResult> result;
        std::optional<std::string> error;
        try {
            result = RunBacktest(*history, s, control);
        } catch (const EBacktestCancelled&) {
            return; // the engine stops, or the export changed
        } catch (const std::exception& e) {
            error = e.what();
        }
        bool write = false;
        {
            std::lock_guard lock(Lock);
            TRowState* r = Find(file);
            if (!r || r->Identity != identity) return;
            if (result) {
                r->Row.Record.State = TWatchRecord::TState::Done;
                r->Row.Record.Result = WithoutRows(std::move(*result));
                entry.Record = *r->Row.Record.Result;
                write = true;
            } else {
                r->Row.Record.State = TWatchRecord::TState::Error;
                r->Row.Record.Error = *error;
            }
        }
        if (write) WriteWatchCache(Config.CacheFolder, identity, settings, entry);
        Notify(true, {});
    }

    // A worker of the signals: reads and teaches the exports that are due, several side by side.
    void WorkOnSignals() {
        const std::stop_token stop = Stop.get_token();
        std::unique_lock lock(Lock);
        for (;;) {
            Wake.wait(lock, [&] { return stop.stop_requested() || !SignalJobs.empty(); });
            if (stop.stop_requested()) return;
            const std::size_t count = std::clamp<std::size_t>(
                SignalJobs.size() / static_cast<std::size_t>(ThreadCount), 1, ExportsTaughtTogether);
            std::vector<TJob> jobs;
            while (jobs.size() < count && !SignalJobs.empty()) {
                TJob job = std::move(SignalJobs.front());
                SignalJobs.pop_front();
                TRowState* r = Find(job.File);
                if (!r || r->Generation != job.Generation) continue;
                r->Queued = false;
                r->Running = true;
                r->Row.State = TWatchState::Calculating;
                jobs.push_back(std::move(job));
            }
            if (jobs.empty()) {
                Idle.notify_all();
                Wake.notify_all();
                continue;
            }
            ++RunningSignalJobs;
            lock.unlock();
            Notify(true, {});
            bool cancelled = false;
            std::optional<std::string> failure;
            try {
                RunSignalJobs(jobs);
            } catch (const EBacktestCancelled&) {
                cancelled = true;
            } catch (const std::exception& e) {
                // Whatever else goes wrong (memory, a callback) stays with these exports' rows: a
                // worker never ends the program, and the list goes on.
                failure = e.what();
            }
            lock.lock();
            if (failure)
                for (const TJob& job : jobs)
                    if (TRowState* r = Find(job.File); r && r->Generation == job.Generation && r->Running) {
                        r->Running = false;
                        r->Done = job.Stamp;
                        r->Row.State = TWatchState::Error;
                        r->Row.Error = *failure;
                    }
            --RunningSignalJobs;
            Idle.notify_all();
            Wake.notify_all(); // the records' worker waits for the signals to be done
            if (cancelled) return;
        }
    }

    // The worker of the records: one record at a time, on all threads, once no signal is due. A
    // signal that becomes due meanwhile is taught beside it by the signals' workers.
    void WorkOnRecords() {
        const std::stop_token stop = Stop.get_token();
        std::unique_lock lock(Lock);
        for (;;) {
            Wake.wait(lock, [&] {
                return stop.stop_requested() ||
                       (!RecordJobs.empty() && SignalJobs.empty() && RunningSignalJobs == 0);
            });
            if (stop.stop_requested()) return;
            const std::string file = RecordJobs.front();
            RecordJobs.pop_front();
            TRowState* r = Find(file);
            if (!r) continue;
            r->RecordQueued = false;
            RecordRunning = true;
            RecordFile = file;
            RecordStop = std::stop_source();
            const std::stop_token recordStop = RecordStop.get_token();
            lock.unlock();
            {
                const std::stop_callback onStop(stop,
                                                [source = RecordStop]() mutable { source.request_stop(); });
                try {
                    RunRecord(file, recordStop);
                } catch (const std::exception&) {
                    // The record stays as it was shown; the list goes on.
                }
            }
            lock.lock();
            RecordRunning = false;
            RecordFile.clear();
            Idle.notify_all();
        }
    }
};

TWatchEngine::TWatchEngine(TWatchEngineConfig config) : State_(std::make_unique<TState>()) {
    State_->Config = std::move(config);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    State_->ThreadCount = State_->Config.Threads > 0 ? State_->Config.Threads : cores;
    State_->OnRowsChanged = &OnRowsChanged;
    State_->OnEvent = &OnEvent;
    for (int k = 0; k < State_->ThreadCount; ++k)
        State_->Workers.emplace_back([this] { State_->WorkOnSignals(); });
    if (State_->Config.Records) State_->Workers.emplace_back([this] { State_->WorkOnRecords(); });
}

TWatchEngine::~TWatchEngine() {
    {
        std::lock_guard lock(State_->Lock);
        State_->Stop.request_stop();
    }
    State_->Wake.notify_all();
    State_->Workers.clear(); // joins
}

void TWatchEngine::Add(const TWatchSource& given) {
    TWatchSource source = given;
    source.Path = WithoutTrailingSlash(source.Path);
    {
        std::lock_guard lock(State_->Lock);
        TState& s = *State_;
        if (std::find(s.Sources.begin(), s.Sources.end(), source) != s.Sources.end()) return;
        s.Sources.push_back(source);
        if (!source.Folder) s.LeftOut.erase(source.Path);
        if (source.Folder) {
            s.AddFolderFiles(source.Path);
        } else if (TState::TRowState* r = s.Find(source.Path)) {
            r->FileSource = true;
        } else {
            s.AddRow(source.Path, {}).FileSource = true;
        }
    }
    State_->Notify(true, {});
}

void TWatchEngine::Remove(const TWatchSource& given) {
    TWatchSource source = given;
    source.Path = WithoutTrailingSlash(source.Path);
    {
        std::lock_guard lock(State_->Lock);
        TState& s = *State_;
        std::erase(s.Sources, source);
        std::vector<std::string> gone;
        for (const auto& r : s.Rows) {
            if (source.Folder && r->Folder == source.Path) {
                if (r->FileSource)
                    r->Folder.clear();
                else
                    gone.push_back(r->Row.File);
            } else if (!source.Folder && r->Row.File == source.Path) {
                r->FileSource = false;
                if (r->Folder.empty() || !s.FolderWatched(r->Folder)) gone.push_back(r->Row.File);
            }
        }
        for (const std::string& file : gone)
            s.EraseRow(file);
        if (source.Folder)
            std::erase_if(s.LeftOut,
                          [&](const std::string& file) { return file.starts_with(source.Path + "/"); });
    }
    State_->Notify(true, {});
}

void TWatchEngine::RemoveRow(const std::string& file) {
    {
        std::lock_guard lock(State_->Lock);
        TState& s = *State_;
        std::erase(s.Sources, TWatchSource{file, false});
        const auto slash = file.rfind('/');
        if (slash != std::string::npos && slash > 0 && s.FolderWatched(file.substr(0, slash)))
            s.LeftOut.insert(file);
        s.EraseRow(file);
    }
    State_->Notify(true, {});
}

std::vector<TWatchSource> TWatchEngine::Sources() const {
    std::lock_guard lock(State_->Lock);
    return State_->Sources;
}

std::vector<std::string> TWatchEngine::LeftOut() const {
    std::lock_guard lock(State_->Lock);
    return {State_->LeftOut.begin(), State_->LeftOut.end()};
}

void TWatchEngine::SetOverrides(const std::string& file, const TWatchOverrides& overrides) {
    {
        std::lock_guard lock(State_->Lock);
        TState::TRowState* r = State_->Find(file);
        if (!r) {
            // A row of a folder that is not listed yet (a list restored at start) takes them when it is.
            State_->PendingOverrides[file] = overrides;
            return;
        }
        if (r->Row.Overrides == overrides) return;
        r->Row.Overrides = overrides;
        r->Running = false; // a result under way is dropped
        r->Queued = false;
        State_->Invalidate(*r);
        State_->Look(*r, std::max(State_->LastPoll, TClock::now()));
    }
    State_->Notify(true, {});
}

void TWatchEngine::OptionsChanged() {
    {
        std::lock_guard lock(State_->Lock);
        const auto now = std::max(State_->LastPoll, TClock::now());
        for (const auto& r : State_->Rows) {
            // Read again; a row whose settings stay as they were is not calculated again.
            r->Running = false;
            r->Queued = false;
            ++r->Generation;
            r->Done.reset();
            State_->Look(*r, now);
        }
    }
    State_->Notify(true, {});
}

void TWatchEngine::Poll(TClock::time_point now) {
    bool changed = false;
    {
        std::lock_guard lock(State_->Lock);
        TState& s = *State_;
        s.LastPoll = now;
        for (const TWatchSource& source : s.Sources)
            if (source.Folder) changed = s.AddFolderFiles(source.Path) || changed;
        std::vector<std::string> vanished;
        for (const auto& r : s.Rows) {
            changed = s.Look(*r, now) || changed;
            // A file of a folder that went before it was ever read (a platform's temporary file)
            // leaves the list; one that was read stays in error until it comes back.
            if (!r->Seen.Exists() && !r->FileSource && !r->EverRead && !r->Running)
                vanished.push_back(r->Row.File);
        }
        for (const std::string& file : vanished)
            s.EraseRow(file);
        changed = changed || !vanished.empty();
        s.FirstPollDone = true;
    }
    State_->Notify(changed, {});
}

void TWatchEngine::Touch(const std::string&) {
    // Poll looks at every file of the list: a notification only makes the caller poll sooner.
}

std::optional<TWatchEngine::TClock::time_point> TWatchEngine::NextPollDue() const {
    std::lock_guard lock(State_->Lock);
    const TState& s = *State_;
    std::optional<TClock::time_point> due;
    const auto consider = [&due](TClock::time_point t) {
        if (!due || t < *due) due = t;
    };
    for (const auto& r : s.Rows) {
        if (!r->Observed || !r->Seen.Exists() || (r->Done && *r->Done == r->Seen) || r->Queued || r->Running)
            continue;
        consider(r->Since + s.Config.SettleTime);
        if (r->EverRead || r->Since + s.Config.SettleTime <= s.LastPoll)
            consider(r->Since + s.Config.IncompleteLineTime);
        if (r->Changing) consider(r->ChangingSince + s.Config.ChangingReadTime);
    }
    if (due && *due < s.LastPoll) due = s.LastPoll;
    return due;
}

std::vector<TWatchRow> TWatchEngine::Rows() const {
    std::lock_guard lock(State_->Lock);
    std::vector<TWatchRow> rows;
    rows.reserve(State_->Rows.size());
    for (const auto& r : State_->Rows)
        rows.push_back(r->Row);
    return rows;
}

std::optional<TWatchRow> TWatchEngine::Row(const std::string& file) const {
    std::lock_guard lock(State_->Lock);
    const auto it = State_->ByFile.find(file);
    if (it == State_->ByFile.end()) return std::nullopt;
    return it->second->Row;
}

void TWatchEngine::Acknowledge(const std::string& file) {
    {
        std::lock_guard lock(State_->Lock);
        TState::TRowState* r = State_->Find(file);
        if (!r || (!r->Row.ChangedFrom[0] && !r->Row.ChangedFrom[1])) return;
        r->Row.ChangedFrom = {};
    }
    State_->Notify(true, {});
}

bool TWatchEngine::Busy() const {
    std::lock_guard lock(State_->Lock);
    return State_->Busy();
}

bool TWatchEngine::WaitIdle(std::optional<std::chrono::milliseconds> deadline) const {
    std::unique_lock lock(State_->Lock);
    const auto end = deadline ? std::optional(TClock::now() + *deadline) : std::nullopt;
    // Woken when a job ends; a short wait besides, for a list changed while nothing ran.
    while (State_->Busy()) {
        if (end && TClock::now() >= *end) return false;
        State_->Idle.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
}

std::uint64_t SeedOfPrices(const TLineList& history) {
    const std::size_t count = history.Count();
    std::uint64_t hash = ContentHash({});
    for (std::size_t i = count - std::min(count, MaxLongTermPrices); i < count; ++i) {
        hash = ContentHash(history[i], hash);
        hash = ContentHash("\n", hash);
    }
    return hash & ((std::uint64_t{1} << 53) - 1);
}

std::string WatchCacheFolder() {
    return CacheFolder();
}

} // namespace kestrova
