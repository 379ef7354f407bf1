/*
 * Keeps a QFileSystemWatcher on the watchlist's paths and turns each notification, each due time
 * and each slow tick into a Poll of the logic. Two timers feed PollNow. DueTimer_ is single-shot
 * and is set by ScheduleNextPoll to the logic's next due poll. SlowTimer_ repeats every SlowPollMs
 * from construction. Wanted_ holds what SetPaths last asked for, and PathChanged uses it to watch
 * a file again once it has come back.
 */
#include "gui/WatchFileWatcher.h"

#include "forms/WatchlistLogic.h"
#include "gui/CommandGuard.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace kestrova::gui {

TWatchFileWatcher::TWatchFileWatcher(TWatchlistLogic& logic, QObject* parent)
    : QObject(parent), Logic_(logic), Watcher_(new QFileSystemWatcher(this)), DueTimer_(new QTimer(this)),
      SlowTimer_(new QTimer(this)) {
    connect(Watcher_, &QFileSystemWatcher::fileChanged, this, &TWatchFileWatcher::PathChanged);
    connect(Watcher_, &QFileSystemWatcher::directoryChanged, this, &TWatchFileWatcher::PathChanged);
    DueTimer_->setSingleShot(true);
    connect(DueTimer_, &QTimer::timeout, this, &TWatchFileWatcher::PollNow);
    SlowTimer_->setInterval(SlowPollMs);
    connect(SlowTimer_, &QTimer::timeout, this, &TWatchFileWatcher::PollNow);
    SlowTimer_->start();
}

void TWatchFileWatcher::SetPaths(const std::vector<std::string>& paths) {
    QSet<QString> wanted;
    for (const std::string& path : paths)
        wanted.insert(QString::fromStdString(path));
    // Counted after the set has removed duplicates: 2001 distinct paths switch to polling only,
    // and 2000 do not.
    PollingOnly_ = wanted.size() > MaxWatchedPaths;
    if (PollingOnly_) {
        // The folders alone (a file's folder tells of its replacement too).
        QSet<QString> folders;
        for (const QString& path : wanted)
            if (QFileInfo(path).isDir()) folders.insert(path);
        wanted = folders;
    }
    // Only the difference is applied: paths no longer wanted are removed, and wanted paths that
    // exist but are not yet watched are added. A wanted path that does not exist yet stays in
    // Wanted_ until PathChanged adds it.
    const QStringList watched = Watched();
    QStringList gone;
    for (const QString& path : watched)
        if (!wanted.contains(path)) gone << path;
    if (!gone.isEmpty()) Watcher_->removePaths(gone);
    QStringList added;
    for (const QString& path : wanted)
        if (!watched.contains(path) && QFileInfo::exists(path)) added << path;
    if (!added.isEmpty()) Watcher_->addPaths(added);
    Wanted_ = wanted;
}

QStringList TWatchFileWatcher::Watched() const {
    return Watcher_->files() + Watcher_->directories();
}

void TWatchFileWatcher::PathChanged(const QString& path) {
    Logic_.Touch(path.toStdString());
    // A file replaced by a rename, or deleted and written again, is no longer watched: it is
    // watched again once it is there. A folder's notice may be the return of such a file.
    for (const QString& wanted : std::as_const(Wanted_))
        if ((wanted == path || QFileInfo(wanted).path() == path) && !Watched().contains(wanted) &&
            QFileInfo::exists(wanted)) {
            // Added again only when it is not watched now and exists again. A file found through
            // its folder's notice is touched as well, since its own notice never came.
            Watcher_->addPath(wanted);
            if (wanted != path) Logic_.Touch(wanted.toStdString());
        }
    PollNow();
}

void TWatchFileWatcher::PollNow() {
    // After every poll the due timer is set again from the logic's answer.
    RunCommand([this] { Logic_.Poll(); });
    ScheduleNextPoll();
}

void TWatchFileWatcher::ScheduleNextPoll() {
    const auto due = Logic_.NextPollDue();
    if (!due) {
        DueTimer_->stop();
        return;
    }
    // The remaining time until the due poll, negative when it has already passed.
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
    // One extra millisecond lets the timer fire just after the due time rather than just before
    // it. The clamp makes a passed due time fire at once and caps the wait at 3000 ms: a poll due
    // 10 s away is looked at again after 3 s.
    DueTimer_->start(static_cast<int>(std::clamp<long long>(wait.count() + 1, 0, SlowPollMs)));
}

} // namespace kestrova::gui
