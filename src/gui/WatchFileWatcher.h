// The file-system notifications of the watchlist's files and folders. Each notification touches
// the path in the engine and polls it at once; a timer polls when the engine asks to (a file that
// is settling) and every few seconds in any case, for folders where notifications never arrive.
//
// A platform that writes an export by renaming a new file over it leaves the watch on the old
// file: the path is watched again when it comes back. Above MaxWatchedPaths the files are no
// longer watched one by one (the system's watches are limited and shared with other programs):
// the folders still are, and the timer does the rest.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace kestrova {
class TWatchlistLogic;
}

namespace kestrova::gui {

class TWatchFileWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxWatchedPaths = 2000;
    static constexpr int SlowPollMs = 3000;

    TWatchFileWatcher(TWatchlistLogic& logic, QObject* parent = nullptr);

    // Watches these paths (files and folders) and no others.
    void SetPaths(const std::vector<std::string>& paths);
    // Sets the timer to the engine's next due poll.
    void ScheduleNextPoll();
    // The paths watched by notification now.
    QStringList Watched() const;
    // True when there were too many paths to watch the files one by one.
    bool PollingOnly() const { return PollingOnly_; }

private:
    void PathChanged(const QString& path);
    void PollNow();

    TWatchlistLogic& Logic_;
    QFileSystemWatcher* Watcher_ = nullptr;
    QTimer* DueTimer_ = nullptr;
    QTimer* SlowTimer_ = nullptr;
    QSet<QString> Wanted_;
    bool PollingOnly_ = false;
};

} // namespace kestrova::gui
