/*
 * Keeps two small files in the config folder: the recent list and the folder of the last workspace
 * save. TRecentFiles wraps another prompt; OpenFile and SaveFileNamed pass the question to it and
 * record any chosen path with Note, while workspace saves also have their suggested name placed in
 * the last save folder and record their own folder with NoteSave. Files() filters the stored list
 * to files that still exist on every read. Writes go through WriteFileAtomically, and a write
 * error is swallowed.
 */
#include "gui/RecentFiles.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrova::gui {

namespace {

QString ListPath() {
    return QString::fromStdString(InConfigFolder("recent"));
}

// A missing or unreadable file gives an empty list. Whitespace-only lines are skipped; other lines
// are kept as read, in file order, newest first as Note writes them.
QStringList Stored() {
    QFile file(ListPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList paths;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) paths << QString::fromUtf8(line);
    return paths;
}

// A workspace saved under a name without an extension gets ".SAV".
QString Existing(const QString& path) {
    // For "dir/work" with no suffix, "dir/work.SAV" is returned when only that exists; empty means
    // neither is a file, a folder included.
    if (QFileInfo(path).isFile()) return path;
    if (QFileInfo(path).suffix().isEmpty() && QFileInfo(path + QStringLiteral(".SAV")).isFile())
        return path + QStringLiteral(".SAV");
    return {};
}

QString SaveFolderPath() {
    return QString::fromStdString(InConfigFolder("savefolder"));
}

bool IsWorkspaceSave(const std::vector<TFileFilter>& filters) {
    for (const TFileFilter& filter : filters)
        for (const std::string& pattern : filter.Patterns)
            if (pattern == "*.SAV") return true;
    return false;
}

// The name proposed for a workspace, in the folder the last one was saved in.
std::string InSaveFolder(const std::string& suggestedName) {
    // An empty name, or one holding a '/', is taken as already placed and passes unchanged.
    if (suggestedName.empty() || suggestedName.find('/') != std::string::npos) return suggestedName;
    const QString folder = TRecentFiles::LastSaveFolder();
    if (folder.isEmpty()) return suggestedName;
    return QDir(folder).filePath(QString::fromStdString(suggestedName)).toStdString();
}

} // namespace

QString TRecentFiles::LastSaveFolder() {
    QFile file(SaveFolderPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString folder = QString::fromUtf8(file.readAll()).trimmed();
    // A folder deleted since it was noted gives empty, so the dialog starts where Qt chooses.
    return QFileInfo(folder).isDir() ? folder : QString();
}

void TRecentFiles::NoteSave(const QString& path) {
    // Stores only the absolute parent folder of the saved file, creating the config folder first.
    MakeConfigFolder();
    try {
        WriteFileAtomically(SaveFolderPath().toStdString(),
                            (QFileInfo(path).absolutePath().toUtf8() + '\n').toStdString());
    } catch (const EWriteError&) {
    }
}

TRecentFiles::TRecentFiles(IUserPrompt& next) : TForwardingPrompt(next) {}

QStringList TRecentFiles::Files() {
    QStringList files;
    for (const QString& path : Stored()) {
        const QString existing = Existing(path);
        // Deduplicated after Existing, since "work" and "work.SAV" stored separately resolve to
        // the same file.
        if (!existing.isEmpty() && !files.contains(existing)) files << existing;
    }
    return files.mid(0, MaxFiles);
}

void TRecentFiles::Note(const QString& path) {
    // Made absolute so one file reached by different relative paths is one entry; removeAll then
    // prepend moves it to the top: stored [b, a], Note(a) gives [a, b].
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = Stored();
    paths.removeAll(absolute);
    paths.prepend(absolute);
    paths = paths.mid(0, MaxFiles);
    // A list that cannot be kept is no reason to trouble the user: the files were opened.
    MakeConfigFolder();
    try {
        WriteFileAtomically(ListPath().toStdString(),
                            (paths.join(QLatin1Char('\n')).toUtf8() + '\n').toStdString());
    } catch (const EWriteError&) {
    }
}

std::optional<std::string> TRecentFiles::OpenFile(const std::vector<TFileFilter>& filters) {
    auto chosen = TForwardingPrompt::OpenFile(filters);
    if (chosen) Note(QString::fromStdString(*chosen));
    return chosen;
}

std::optional<std::string> TRecentFiles::SaveFile(const std::vector<TFileFilter>& filters,
                                                  bool overwritePrompt) {
    return SaveFileNamed(filters, overwritePrompt, {});
}

std::optional<std::string> TRecentFiles::SaveFileNamed(const std::vector<TFileFilter>& filters,
                                                       bool overwritePrompt,
                                                       const std::string& suggestedName) {
    // A save counts as a workspace save when any filter holds exactly the pattern "*.SAV",
    // case-sensitively.
    const bool workspace = IsWorkspaceSave(filters);
    auto chosen = TForwardingPrompt::SaveFileNamed(filters, overwritePrompt,
                                                   workspace ? InSaveFolder(suggestedName) : suggestedName);
    if (chosen) {
        Note(QString::fromStdString(*chosen));
        if (workspace) NoteSave(QString::fromStdString(*chosen));
    }
    return chosen;
}

} // namespace kestrova::gui
