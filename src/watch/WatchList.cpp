/*
 * Keeps the watchlist's rows, each a heap-held state that ByFile_ indexes by path, and decides
 * when each file is read. Poll lists the watched folders and then calls Look on every row, which
 * stamps the file, tracks how long it has stayed quiet and queues a signal job once it settles, or
 * while it keeps changing. TakeSignalJobs hands those jobs to workers and marks their rows as
 * calculating. Apply or FailJobs then take the results, and a per-row generation drops any job or
 * result made before a row's settings changed. Add, Remove and RemoveRow keep the sources, the
 * left-out files and the pending overrides in step with the rows.
 */
#include "watch/WatchList.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"

#include <algorithm>
#include <cerrno>

namespace kestrova {

namespace {

// For a last time "t" and a history of 120 lines this gives "t#120", or "#120" with no last time.
// Apply compares it so that one last row is notified only once per horizon.
std::string LastRowIdentity(const TWatchRow& row, const TLineList& history) {
    return row.LastTime.value_or("") + "#" + FormatInt(static_cast<long long>(history.Count()));
}

} // namespace

TWatchList::TWatchList(const TWatchEngineConfig& config) : Config_(config) {}

TWatchList::TRowState* TWatchList::Find(const std::string& file) {
    const auto it = ByFile_.find(file);
    return it == ByFile_.end() ? nullptr : it->second;
}

// The row lives behind a unique_ptr, so ByFile_'s raw pointer stays valid when Rows_ grows.
// Overrides set before the row existed are taken here, once.
TWatchList::TRowState& TWatchList::AddRow(const std::string& file, const std::string& folder) {
    auto row = std::make_unique<TRowState>();
    row->Row.File = file;
    row->Folder = folder;
    if (const auto pending = PendingOverrides_.find(file); pending != PendingOverrides_.end()) {
        row->Row.Overrides = pending->second;
        PendingOverrides_.erase(pending);
    }
    TRowState& added = *row;
    Rows_.push_back(std::move(row));
    ByFile_[file] = &added;
    return added;
}

// The record is reported obsolete first. Then the row's queued signal and record jobs go with it.
// A job already handed out finds no row at Apply or FailJobs and is dropped there.
void TWatchList::EraseRow(const std::string& file) {
    if (OnRecordObsolete) OnRecordObsolete(file);
    ByFile_.erase(file);
    std::erase_if(Rows_, [&](const std::unique_ptr<TRowState>& r) { return r->Row.File == file; });
    std::erase_if(SignalJobs_, [&](const TWatchJob& j) { return j.File == file; });
    std::erase(RecordJobs_, file);
}

// Only folder sources count, compared by exact path, which Add stored without trailing slashes.
bool TWatchList::FolderWatched(const std::string& folder) const {
    return std::any_of(Sources_.begin(), Sources_.end(),
                       [&](const TWatchSource& s) { return s.Folder && s.Path == folder; });
}

// Adds the exports of a folder that are not rows yet, in name order; true when any was added or
// the folder's error changed.
bool TWatchList::AddFolderFiles(const std::string& folder, bool appeared) {
    bool added = false;
    std::error_code error;
    const std::vector<std::string> names = ExportsIn(folder, &error);
    if (error) {
        const std::string message = "The folder '" + folder + "' cannot be read: " + error.message();
        // std::exchange returns the previous text, which is empty for a folder not yet in error,
        // so only a new or different message counts as a change.
        added = std::exchange(FolderErrors_[folder], message) != message;
    } else {
        // A folder that can be read again clears its error, and that counts as a change too.
        added = FolderErrors_.erase(folder) > 0;
    }
    for (const std::string& name : names) {
        const std::string file = folder + "/" + name;
        if (ByFile_.contains(file) || LeftOut_.contains(file)) continue;
        TRowState& row = AddRow(file, folder);
        // Files found by a poll stay hidden until they settle. Those present when the folder is
        // added are shown at once.
        row.Appeared = appeared;
        row.Shown = !appeared;
        added = true;
    }
    return added;
}

// One message per folder, in folder-path order as the map keeps them.
std::vector<std::string> TWatchList::FolderErrors() const {
    std::vector<std::string> errors;
    for (const auto& [folder, message] : FolderErrors_)
        errors.push_back(message);
    return errors;
}

// The new generation makes any older queued job of this row be skipped by TakeSignalJobs, and any
// older result be dropped by Apply.
void TWatchList::Queue(TRowState& r, const TFileStamp& stamp, bool forced) {
    r.Queued = true;
    r.Shown = true;
    ++r.Generation;
    SignalJobs_.push_back({r.Row.File, r.Generation, stamp, forced, r.Row.Overrides});
    if (OnJobQueued) OnJobQueued();
}

// A new read of the row however its file stands: its settings changed.
void TWatchList::Invalidate(TRowState& r) {
    ++r.Generation;
    r.Done.reset();
    r.Identity.clear();
}

// With ReadAtFirstLook, rows seen before the first poll finishes count as quiet for a day, so they
// are read at once. Otherwise the file's own age stands in, capped at a day. A file last changed
// 10 s ago, with a 5 s settle time, is read at its first look.
TWatchList::TClock::time_point TWatchList::FirstLookSince(const TFileStamp& stamp,
                                                          TClock::time_point now) const {
    if (Config_.ReadAtFirstLook && !FirstPollDone_) return now - std::chrono::hours(24);
    const auto age = std::min<std::chrono::nanoseconds>(AgeOf(stamp), std::chrono::hours(24));
    return now - std::chrono::duration_cast<TClock::duration>(age);
}

// Looks at one row's file; true when the row changed.
bool TWatchList::Look(TRowState& r, TClock::time_point now) {
    // Once the content told a rewrite the times could not, it is hashed at each look until the
    // times can tell again.
    TFileStamp stamp = StampOf(r.Row.File, Config_.TimeResolution, r.Observed && r.Seen.Content.has_value());
    // A missing file clears Done, so its return is read again even with the same stamp.
    bool changed = false;
    if (!stamp.Exists()) {
        r.Seen = stamp;
        r.Observed = true;
        r.Done.reset();
        r.Changing = false;
        // A folder's file that went before it was ever read is no export (Poll lets it go).
        if (!r.FileSource && !r.EverRead) return false;
        // A file that was read and went (deleted, renamed away) keeps its last result.
        const std::string message =
            r.EverRead && (stamp.Error == ENOENT || stamp.Error == ENOTDIR)
                ? "The file '" + r.Row.File + "' is gone"
                : std::string(EInOutError::FromErrno(stamp.Error).what()) + ": " + r.Row.File;
        // The message is set only when it differs, so repeated looks at a missing file report no
        // change.
        if (r.Row.State != TWatchState::Error || r.Row.Error != message) {
            r.Row.State = TWatchState::Error;
            r.Row.Error = message;
            changed = true;
        }
        return changed;
    }
    if (!stamp.Regular) {
        // A device or a pipe (a link to /dev/zero, a FIFO) is never read: it may never end.
        r.Seen = stamp;
        r.Observed = true;
        r.Done.reset();
        r.Changing = false;
        const std::string message = "'" + r.Row.File + "' is not a regular file";
        if (r.Row.State != TWatchState::Error || r.Row.Error != message) {
            r.Row.State = TWatchState::Error;
            r.Row.Error = message;
            changed = true;
        }
        return changed;
    }
    if (r.Observed && stamp == r.Seen && stamp.Content && !TimesCannotTell(stamp, Config_.TimeResolution)) {
        // Unchanged since the times can tell again: any later write changes them.
        if (r.Done && *r.Done == r.Seen) r.Done->Content.reset();
        r.Seen.Content.reset();
        stamp.Content.reset();
    }
    // A first or changed stamp restarts the quiet time.
    if (!r.Observed || !(stamp == r.Seen)) {
        const bool first = !r.Observed;
        // A file that appeared in a folder settles as the list sees it, whatever its times say
        // (a temporary file may carry the export's old ones).
        r.Since = first && !(r.Appeared && !r.FileSource) ? FirstLookSince(stamp, now) : now;
        // The first change after a look marks the row as changing. The mark holds until a read is
        // queued or the stamp is already read.
        if (!first && !r.Changing) {
            r.Changing = true;
            r.ChangingSince = now;
        }
        r.Seen = stamp;
        r.Observed = true;
        // Only a settled or failed row turns to Writing. A row waiting or calculating keeps its
        // state.
        if (r.Row.State == TWatchState::UpToDate || r.Row.State == TWatchState::Error) {
            r.Row.State = TWatchState::Writing;
            changed = true;
        }
    }
    const auto quiet = now - r.Since;
    if (!r.Shown && quiet >= Config_.SettleTime) {
        r.Shown = true;
        changed = true;
    }
    // This stamp was already read, or failed, so nothing is queued until the file changes again.
    if (r.Done && *r.Done == stamp) {
        r.Changing = false;
        return changed;
    }
    // At most one read per row is queued or running.
    if (r.Queued || r.Running) return changed;
    if (quiet >= Config_.SettleTime) {
        // A last line short of the export's fields is being written, however long it stays so.
        const TLastLine last = LastLineOf(r.Row.File);
        if (last == TLastLine::Complete ||
            (last == TLastLine::Unterminated && quiet >= Config_.IncompleteLineTime)) {
            r.Changing = false;
            Queue(r, stamp, false);
        } else if (r.EverRead && r.Row.State != TWatchState::Writing) {
            r.Row.State = TWatchState::Writing;
            changed = true;
        }
    } else if (r.Changing && now - r.ChangingSince >= Config_.ChangingReadTime &&
               (!r.LastForcedRead || now - *r.LastForcedRead >= Config_.ChangingReadTime)) {
        r.LastForcedRead = now;
        Queue(r, stamp, true);
    }
    return changed;
}

bool TWatchList::Apply(std::vector<TWatchRead>& reads, std::vector<TWatchEvent>& events,
                       std::vector<TCacheWrite>& toCache) {
    bool changed = false;
    for (TWatchRead& read : reads) {
        TRowState* r = Find(read.Job.File);
        // A result whose row is gone, or whose generation is older than the row's, is ignored.
        if (!r || r->Generation != read.Job.Generation) continue; // removed, or its settings changed
        r->Running = false;
        changed = true;
        if (read.Abandoned) {
            // A forced read that was abandoned does not hold back the next forced read.
            if (read.Job.Forced) r->LastForcedRead.reset();
            if (r->Row.State == TWatchState::Calculating)
                r->Row.State = r->EverRead ? TWatchState::Writing : TWatchState::Waiting;
            continue;
        }
        // Done is set even on error, so the same stamp is not read again until the file changes.
        r->Done = read.Job.Stamp;
        if (read.Error) {
            r->Row.State = TWatchState::Error;
            r->Row.Error = *read.Error;
            continue;
        }
        r->EverRead = true;
        // A row read again after an error or a disappearance has a non-empty error text.
        const bool back = !r->Row.Error.empty(); // was gone or in error, and is read again
        r->Row.Error.clear();
        r->Row.State = TWatchState::UpToDate;
        if (read.Same) {
            // The same result as before it went: it is reported again, as back.
            if (back) r->Row.UpdatedAt = std::chrono::system_clock::now();
            continue;
        }

        std::array<std::optional<TShownHorizon>, 2> horizons;
        std::optional<TBacktestResult> record;
        // Without a cache entry, Calculated must hold the fresh horizons. Content is used in
        // either case.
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
        // This is called before Identity switches, so a record still running for the old content
        // is stopped.
        if (OnRecordObsolete) OnRecordObsolete(row.File); // of the content before
        r->Identity = read.Identity;
        r->History = read.History;

        const std::string identity = LastRowIdentity(row, *read.History);
        for (std::size_t h = 0; h < 2; ++h) {
            // An event needs data both before and after, and a different kind. A horizon that
            // gains or loses data raises none.
            if (!before[h] || !horizons[h] || before[h]->NoData || horizons[h]->NoData) continue;
            if (before[h]->Kind == horizons[h]->Kind) continue;
            TWatchEvent e;
            e.Time = *row.UpdatedAt;
            e.File = row.File;
            e.Instrument = row.Settings->Instrument.value_or(FileNameOf(row.File));
            e.Horizon = static_cast<THorizon>(h);
            e.From = before[h]->Kind;
            e.To = horizons[h]->Kind;
            // When the kind changes on the same last row, as when the overrides change, the event
            // and the change mark are kept but it is not notified again.
            e.Notify = r->Notified[h] != identity;
            r->Notified[h] = identity;
            row.ChangedFrom[h] = e.From;
            events.push_back(e);
        }

        // A cached record is shown as done. Otherwise a record job is queued once, when records
        // are enabled.
        row.Record = {};
        if (record) {
            row.Record.State = TWatchRecord::TState::Done;
            row.Record.Result = std::move(record);
        } else if (Config_.Records) {
            if (!r->RecordQueued) {
                r->RecordQueued = true;
                RecordJobs_.push_back(row.File);
            }
        }
        // Only fresh calculations are written to the cache, after the caller lets go of the lock.
        if (!read.Cached) {
            TWatchCacheEntry entry;
            entry.LastTime = row.LastTime;
            entry.LastClose = row.LastClose;
            entry.Horizons = horizons;
            toCache.push_back({read.Settings, read.Identity, std::move(entry)});
        }
    }
    return changed;
}

bool TWatchList::Add(const TWatchSource& given) {
    TWatchSource source = given;
    source.Path = WithoutTrailingSlash(source.Path);
    // The same source added twice is refused, and that counts as no change.
    if (std::find(Sources_.begin(), Sources_.end(), source) != Sources_.end()) return false;
    Sources_.push_back(source);
    // Adding a file as a source takes it back from the left-out files.
    if (!source.Folder) LeftOut_.erase(source.Path);
    if (source.Folder) {
        AddFolderFiles(source.Path, false);
    } else if (TRowState* r = Find(source.Path)) {
        r->FileSource = true;
    } else {
        AddRow(source.Path, {}).FileSource = true;
    }
    return true;
}

bool TWatchList::Remove(const TWatchSource& given) {
    TWatchSource source = given;
    source.Path = WithoutTrailingSlash(source.Path);
    std::erase(Sources_, source);
    std::vector<std::string> gone;
    for (const auto& r : Rows_) {
        // A folder's row that is also a file source survives, with its folder cleared. A file
        // source's row survives only while its folder is still watched.
        if (source.Folder && r->Folder == source.Path) {
            if (r->FileSource)
                r->Folder.clear();
            else
                gone.push_back(r->Row.File);
        } else if (!source.Folder && r->Row.File == source.Path) {
            r->FileSource = false;
            if (r->Folder.empty() || !FolderWatched(r->Folder)) gone.push_back(r->Row.File);
        }
    }
    for (const std::string& file : gone)
        EraseRow(file);
    if (source.Folder) FolderErrors_.erase(source.Path);
    // Left-out files under the removed folder are forgotten, so adding the folder again lists
    // them.
    if (source.Folder)
        std::erase_if(LeftOut_, [&](const std::string& file) { return file.starts_with(source.Path + "/"); });
    return true;
}

bool TWatchList::RemoveRow(const std::string& file) {
    std::erase(Sources_, TWatchSource{file, false});
    // When the row's folder is watched, the file is left out, so the next poll does not list it
    // again. slash > 0 skips a file directly under the root.
    const auto slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0 && FolderWatched(file.substr(0, slash)))
        LeftOut_.insert(file);
    EraseRow(file);
    return true;
}

bool TWatchList::SetOverrides(const std::string& file, const TWatchOverrides& overrides,
                              TClock::time_point now) {
    TRowState* r = Find(file);
    if (!r) {
        // A row of a folder that is not listed yet (a list restored at start) takes them when it is.
        PendingOverrides_[file] = overrides;
        return false;
    }
    if (r->Row.Overrides == overrides) return false;
    r->Row.Overrides = overrides;
    // Clearing Running and Queued along with the new generation drops any result under way. Look
    // may then queue a read at once when the file is settled.
    r->Running = false; // a result under way is dropped
    r->Queued = false;
    Invalidate(*r);
    Look(*r, now);
    return true;
}

void TWatchList::OptionsChanged(TClock::time_point now) {
    for (const auto& r : Rows_) {
        // Read again; a row whose settings stay as they were is not calculated again.
        r->Running = false;
        // Unlike Invalidate, Identity is kept, so Apply can match a result against the content
        // already shown.
        r->Queued = false;
        ++r->Generation;
        r->Done.reset();
        Look(*r, now);
    }
}

bool TWatchList::Poll(TClock::time_point now) {
    bool changed = false;
    LastPoll_ = now;
    for (const TWatchSource& source : Sources_)
        if (source.Folder) changed = AddFolderFiles(source.Path, true) || changed;
    std::vector<std::string> vanished;
    for (const auto& r : Rows_) {
        changed = Look(*r, now) || changed;
        // A file of a folder that went before it was ever read (a platform's temporary file)
        // leaves the list; one that was read stays in error until it comes back.
        if (!r->Seen.Exists() && !r->FileSource && !r->EverRead && !r->Running)
            vanished.push_back(r->Row.File);
    }
    for (const std::string& file : vanished)
        EraseRow(file);
    // This is set after the pass, so every row of the first poll gets ReadAtFirstLook.
    FirstPollDone_ = true;
    return changed || !vanished.empty();
}

// Gives the earliest time a look could queue a read or show a row, or nothing when no row waits.
// Rows that are missing, already read, queued or running are skipped.
std::optional<TWatchList::TClock::time_point> TWatchList::NextPollDue() const {
    std::optional<TClock::time_point> due;
    const auto consider = [&due](TClock::time_point t) {
        if (!due || t < *due) due = t;
    };
    for (const auto& r : Rows_) {
        if (!r->Observed || !r->Seen.Exists() || (r->Done && *r->Done == r->Seen) || r->Queued || r->Running)
            continue;
        consider(r->Since + Config_.SettleTime);
        // The incomplete-line time applies only to a row read before, or one whose settle time had
        // passed by the last poll.
        if (r->EverRead || r->Since + Config_.SettleTime <= LastPoll_)
            consider(r->Since + Config_.IncompleteLineTime);
        if (r->Changing) consider(r->ChangingSince + Config_.ChangingReadTime);
    }
    // A time already past becomes the last poll's time, so the caller polls at once.
    if (due && *due < LastPoll_) due = LastPoll_;
    return due;
}

std::vector<TWatchRow> TWatchList::Rows() const {
    std::vector<TWatchRow> rows;
    rows.reserve(Rows_.size());
    for (const auto& r : Rows_)
        if (r->Shown) rows.push_back(r->Row);
    return rows;
}

bool TWatchList::Acknowledge(const std::string& file) {
    TRowState* r = Find(file);
    // Returns false when neither horizon carries a change mark.
    if (!r || (!r->Row.ChangedFrom[0] && !r->Row.ChangedFrom[1])) return false;
    r->Row.ChangedFrom = {};
    return true;
}

std::vector<TWatchJob> TWatchList::TakeSignalJobs(std::size_t count) {
    std::vector<TWatchJob> jobs;
    while (jobs.size() < count && !SignalJobs_.empty()) {
        TWatchJob job = std::move(SignalJobs_.front());
        SignalJobs_.pop_front();
        TRowState* r = Find(job.File);
        // Stale jobs are dropped without counting toward count.
        if (!r || r->Generation != job.Generation) continue;
        r->Queued = false;
        r->Running = true;
        r->Row.State = TWatchState::Calculating;
        jobs.push_back(std::move(job));
    }
    return jobs;
}

std::optional<std::string> TWatchList::TakeRecordJob() {
    while (!RecordJobs_.empty()) {
        std::string file = std::move(RecordJobs_.front());
        RecordJobs_.pop_front();
        if (TRowState* r = Find(file)) {
            // Clearing the mark lets a later Apply queue this row's record again.
            r->RecordQueued = false;
            return file;
        }
    }
    return std::nullopt;
}

void TWatchList::FailJobs(const std::vector<TWatchJob>& jobs, const std::string& error) {
    for (const TWatchJob& job : jobs)
        if (TRowState* r = Find(job.File); r && r->Generation == job.Generation && r->Running) {
            r->Running = false;
            r->Done = job.Stamp;
            r->Row.State = TWatchState::Error;
            r->Row.Error = error;
        }
}

} // namespace kestrova
