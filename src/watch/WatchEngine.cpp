// The watchlist's engine: the list (WatchList) under one lock, and the worker threads that read
// and calculate what it hands out. Signals go first, many exports' networks taught side by side;
// the records (a backtest of each export) run one at a time on a thread of their own once no
// signal is due; a record whose export changed meanwhile is stopped.
#include "watch/WatchEngine.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "watch/WatchCache.h"
#include "watch/WatchCalculation.h"
#include "watch/WatchExport.h"
#include "watch/WatchList.h"
#include "watch/WatchRecords.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace kestrova {

namespace {

using TClock = TWatchEngine::TClock;

// Rows a worker teaches side by side at most.
constexpr std::size_t ExportsTaughtTogether = 8;

} // namespace

struct TWatchEngine::TState {
    using TRowState = TWatchList::TRowState;

    explicit TState(TWatchEngineConfig config) : Config(std::move(config)), List(Config) {
        List.OnJobQueued = [this] { Wake.notify_all(); };
        List.OnRecordObsolete = [this](const std::string& file) {
            if (RecordRunning && RecordFile == file) RecordStop.request_stop();
        };
    }

    TWatchEngineConfig Config;
    int ThreadCount = 1;
    mutable std::mutex Lock;
    mutable std::condition_variable Wake; // work queued, or the engine stops
    mutable std::condition_variable Idle; // a job ended
    TWatchList List;                      // under Lock
    int RunningSignalJobs = 0;
    bool RecordRunning = false;
    std::string RecordFile;      // the export whose record runs
    std::stop_source RecordStop; // stops it
    std::stop_source Stop;
    std::vector<std::jthread> Workers;
    std::function<void()>* OnRowsChanged = nullptr;
    std::function<void(const TWatchEvent&)>* OnEvent = nullptr;

    // Under the lock.
    bool Busy() const {
        return List.SignalJobsDue() || RunningSignalJobs > 0 || List.RecordJobsDue() || RecordRunning;
    }

    // Outside the lock.
    void Notify(bool rowsChanged, const std::vector<TWatchEvent>& events) const {
        if (rowsChanged && OnRowsChanged && *OnRowsChanged) (*OnRowsChanged)();
        if (OnEvent && *OnEvent)
            for (const TWatchEvent& e : events)
                (*OnEvent)(e);
    }

    void RunSignalJobs(const std::vector<TWatchJob>& jobs) {
        const auto shown = [this](const std::string& file, const std::string& identity) {
            std::lock_guard lock(Lock);
            const TRowState* row = List.Find(file);
            return row && row->Identity == identity;
        };
        std::vector<TWatchRead> reads;
        for (const TWatchJob& job : jobs)
            reads.push_back(ReadWatchJob(
                job, Config, [&](const std::string& identity) { return shown(job.File, identity); }));
        CalculateWatchSignals(reads, [token = Stop.get_token()] { return token.stop_requested(); });
        std::vector<TWatchEvent> events;
        std::vector<TWatchList::TCacheWrite> toCache;
        bool changed = false;
        {
            std::lock_guard lock(Lock);
            changed = List.Apply(reads, events, toCache);
        }
        for (const TWatchList::TCacheWrite& write : toCache)
            WriteWatchCache(Config.CacheFolder, write.Identity, write.Settings, write.Entry);
        Notify(changed, events);
    }

    void RunRecord(const std::string& file, std::stop_token stop) {
        std::shared_ptr<const TLineList> history;
        TWatchSettings settings;
        std::string identity;
        TWatchCacheEntry entry;
        {
            std::lock_guard lock(Lock);
            TRowState* r = List.Find(file);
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
        const auto progress = [&](int done, int total) {
            {
                std::lock_guard lock(Lock);
                TRowState* r = List.Find(file);
                if (!r || r->Identity != identity) return;
                r->Row.Record.Done = done;
                r->Row.Record.Total = total;
            }
            Notify(true, {});
        };
        std::optional<TWatchRecord> record;
        try {
            record = CalculateRecord(*history, settings, ThreadCount, stop, progress);
        } catch (const EBacktestCancelled&) {
            return; // the engine stops, or the export changed
        }
        bool write = false;
        {
            std::lock_guard lock(Lock);
            TRowState* r = List.Find(file);
            if (!r || r->Identity != identity) return;
            r->Row.Record.State = record->State;
            r->Row.Record.Error = record->Error;
            r->Row.Record.Result = record->Result;
            if (record->Result) {
                entry.Record = *record->Result;
                write = true;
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
            Wake.wait(lock, [&] { return stop.stop_requested() || List.SignalJobsDue(); });
            if (stop.stop_requested()) return;
            const std::size_t count = std::clamp<std::size_t>(
                List.SignalJobsWaiting() / static_cast<std::size_t>(ThreadCount), 1, ExportsTaughtTogether);
            const std::vector<TWatchJob> jobs = List.TakeSignalJobs(count);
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
            if (failure) List.FailJobs(jobs, *failure);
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
                       (List.RecordJobsDue() && !List.SignalJobsDue() && RunningSignalJobs == 0);
            });
            if (stop.stop_requested()) return;
            const std::optional<std::string> file = List.TakeRecordJob();
            if (!file) continue;
            RecordRunning = true;
            RecordFile = *file;
            RecordStop = std::stop_source();
            const std::stop_token recordStop = RecordStop.get_token();
            lock.unlock();
            {
                const std::stop_callback onStop(stop,
                                                [source = RecordStop]() mutable { source.request_stop(); });
                try {
                    RunRecord(*file, recordStop);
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

TWatchEngine::TWatchEngine(TWatchEngineConfig config) : State_(std::make_unique<TState>(std::move(config))) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    State_->ThreadCount = State_->Config.Threads > 0 ? State_->Config.Threads : cores;
    State_->OnRowsChanged = &OnRowsChanged;
    State_->OnEvent = &OnEvent;
    PruneWatchCache(State_->Config.CacheFolder);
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

void TWatchEngine::Add(const TWatchSource& source) {
    {
        std::lock_guard lock(State_->Lock);
        if (!State_->List.Add(source)) return;
    }
    State_->Notify(true, {});
}

void TWatchEngine::Remove(const TWatchSource& source) {
    {
        std::lock_guard lock(State_->Lock);
        State_->List.Remove(source);
    }
    State_->Notify(true, {});
}

void TWatchEngine::RemoveRow(const std::string& file) {
    {
        std::lock_guard lock(State_->Lock);
        State_->List.RemoveRow(file);
    }
    State_->Notify(true, {});
}

std::vector<TWatchSource> TWatchEngine::Sources() const {
    std::lock_guard lock(State_->Lock);
    return State_->List.Sources();
}

std::vector<std::string> TWatchEngine::LeftOut() const {
    std::lock_guard lock(State_->Lock);
    return State_->List.LeftOut();
}

void TWatchEngine::SetOverrides(const std::string& file, const TWatchOverrides& overrides) {
    {
        std::lock_guard lock(State_->Lock);
        if (!State_->List.SetOverrides(file, overrides, std::max(State_->List.LastPoll(), TClock::now())))
            return;
    }
    State_->Notify(true, {});
}

void TWatchEngine::OptionsChanged() {
    {
        std::lock_guard lock(State_->Lock);
        State_->List.OptionsChanged(std::max(State_->List.LastPoll(), TClock::now()));
    }
    State_->Notify(true, {});
}

void TWatchEngine::Poll(TClock::time_point now) {
    bool changed = false;
    {
        std::lock_guard lock(State_->Lock);
        changed = State_->List.Poll(now);
    }
    State_->Notify(changed, {});
}

void TWatchEngine::Touch(const std::string&) {
    // Poll looks at every file of the list: a notification only makes the caller poll sooner.
}

std::optional<TWatchEngine::TClock::time_point> TWatchEngine::NextPollDue() const {
    std::lock_guard lock(State_->Lock);
    return State_->List.NextPollDue();
}

std::vector<TWatchRow> TWatchEngine::Rows() const {
    std::lock_guard lock(State_->Lock);
    return State_->List.Rows();
}

std::optional<TWatchRow> TWatchEngine::Row(const std::string& file) const {
    std::lock_guard lock(State_->Lock);
    const TWatchList::TRowState* r = State_->List.Find(file);
    if (!r || !r->Shown) return std::nullopt;
    return r->Row;
}

std::vector<std::string> TWatchEngine::FolderErrors() const {
    std::lock_guard lock(State_->Lock);
    return State_->List.FolderErrors();
}

void TWatchEngine::Acknowledge(const std::string& file) {
    {
        std::lock_guard lock(State_->Lock);
        if (!State_->List.Acknowledge(file)) return;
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
