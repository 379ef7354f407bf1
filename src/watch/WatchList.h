// The watchlist's rows and their settle rules: the exports of its sources (files, and the exports
// of folders in name order), the files of folders the user left out, each row's overrides, and
// when a changed file is read: once it kept its size and times for a while with its last line
// complete (or quiet long enough without its line end but with all its fields), and while it
// keeps changing, in a pause every few seconds. The rows hand out the reads that are due as jobs and take
// their results, with the events of a signal that changed.
//
// No thread of its own and no lock: the engine calls it under its lock.
#pragma once

#include "watch/WatchCalculation.h"
#include "watch/WatchEngine.h"
#include "watch/WatchFiles.h"
#include "watch/WatchTypes.h"

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrova {

class TWatchList {
public:
    using TClock = std::chrono::steady_clock;

    struct TRowState {
        TWatchRow Row;
        std::string Folder; // the folder source it came from; empty for a file source
        bool FileSource = false;
        // A file that appears in a watched folder is shown once it has kept its size and times
        // for the settle time as the list saw it, so that a platform's short-lived temporary
        // file never becomes a row; the files there when the folder is added are shown at once.
        bool Appeared = false;
        bool Shown = true;
        bool Observed = false;
        TFileStamp Seen;
        TClock::time_point Since; // since when Seen is as it is
        bool Changing = false;    // changed at more than one look in a row
        TClock::time_point ChangingSince;
        std::optional<TClock::time_point> LastForcedRead;
        std::optional<TFileStamp> Done; // the stamp whose content the row shows (or whose error)
        bool Queued = false;
        bool Running = false;
        std::uint64_t Generation = 0; // a result of an older generation is dropped
        bool EverRead = false;
        std::string Identity; // of the result shown (WatchCacheIdentity)
        std::shared_ptr<const TLineList> History;
        bool RecordQueued = false;
        std::array<std::optional<std::string>, 2> Notified; // last row identity of the last notification
    };

    // A cache entry to write once the lock is let go: the settings, the identity and the entry.
    struct TCacheWrite {
        TWatchSettings Settings;
        std::string Identity;
        TWatchCacheEntry Entry;
    };

    // The settle times and whether records are due come from the config.
    explicit TWatchList(const TWatchEngineConfig& config);

    // A job was queued (the engine wakes its workers).
    std::function<void()> OnJobQueued;
    // The record of the file, if one runs, is for content no longer shown (the engine stops it).
    std::function<void(const std::string& file)> OnRecordObsolete;

    // The list, as TWatchEngine's members of the same names; each says whether the rows changed.
    bool Add(const TWatchSource& source);
    bool Remove(const TWatchSource& source);
    bool RemoveRow(const std::string& file);
    const std::vector<TWatchSource>& Sources() const { return Sources_; }
    std::vector<std::string> LeftOut() const { return {LeftOut_.begin(), LeftOut_.end()}; }
    bool SetOverrides(const std::string& file, const TWatchOverrides& overrides, TClock::time_point now);
    void OptionsChanged(TClock::time_point now);
    bool Poll(TClock::time_point now);
    std::optional<TClock::time_point> NextPollDue() const;
    TClock::time_point LastPoll() const { return LastPoll_; }
    // The rows shown, in list order.
    std::vector<TWatchRow> Rows() const;
    // Any row, shown or not yet.
    TRowState* Find(const std::string& file);
    // Why watched folders cannot be listed, one text per folder.
    std::vector<std::string> FolderErrors() const;
    bool Acknowledge(const std::string& file);

    // The reads due, oldest first, and the records due.
    bool SignalJobsDue() const { return !SignalJobs_.empty(); }
    std::size_t SignalJobsWaiting() const { return SignalJobs_.size(); }
    bool RecordJobsDue() const { return !RecordJobs_.empty(); }
    // Up to count reads due, their rows marked as calculating.
    std::vector<TWatchJob> TakeSignalJobs(std::size_t count);
    // The next record due, if its row is still there.
    std::optional<std::string> TakeRecordJob();
    // Jobs whose worker failed as a whole: their rows show the error.
    void FailJobs(const std::vector<TWatchJob>& jobs, const std::string& error);
    // Shows what the reads found; collects the events and the cache entries to write.
    bool Apply(std::vector<TWatchRead>& reads, std::vector<TWatchEvent>& events,
               std::vector<TCacheWrite>& toCache);

private:
    TRowState& AddRow(const std::string& file, const std::string& folder);
    void EraseRow(const std::string& file);
    bool FolderWatched(const std::string& folder) const;
    bool AddFolderFiles(const std::string& folder, bool appeared);
    void Queue(TRowState& r, const TFileStamp& stamp, bool forced);
    // A new read of the row however its file stands: its settings changed.
    void Invalidate(TRowState& r);
    TClock::time_point FirstLookSince(const TFileStamp& stamp, TClock::time_point now) const;
    bool Look(TRowState& r, TClock::time_point now);

    TWatchEngineConfig Config_;
    std::vector<TWatchSource> Sources_;
    std::vector<std::unique_ptr<TRowState>> Rows_;
    std::unordered_map<std::string, TRowState*> ByFile_;
    std::set<std::string> LeftOut_;
    std::map<std::string, std::string> FolderErrors_;         // folder: why it cannot be listed
    std::map<std::string, TWatchOverrides> PendingOverrides_; // of rows not there yet
    std::deque<TWatchJob> SignalJobs_;
    std::deque<std::string> RecordJobs_;
    bool FirstPollDone_ = false;
    TClock::time_point LastPoll_{};
};

} // namespace kestrova
