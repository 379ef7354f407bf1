// The files last opened or saved, newest first, kept in the options folder ("recent", one path a
// line) for File > Recent Files. The list learns of them as a prompt that stands before the
// program's own: every file a dialog hands to a command is noted, whichever window asked.
#pragma once

#include "base/ForwardingPrompt.h"

#include <QStringList>

namespace kestrova::gui {

class TRecentFiles final : public TForwardingPrompt {
public:
    static constexpr int MaxFiles = 8;

    // Stands before `next`, which answers every question.
    explicit TRecentFiles(IUserPrompt& next);

    // The files noted that still exist, newest first.
    static QStringList Files();
    static void Note(const QString& path);
    // The folder a workspace was last saved in ("savefolder"), empty when none or gone. A
    // workspace's Save proposes its name there.
    static QString LastSaveFolder();
    static void NoteSave(const QString& path);

    // The file dialogs' answers are noted; every other question passes through unchanged.
    std::optional<std::string> OpenFile(const std::vector<TFileFilter>& filters) override;
    std::optional<std::string> SaveFile(const std::vector<TFileFilter>& filters,
                                        bool overwritePrompt) override;
    std::optional<std::string> SaveFileNamed(const std::vector<TFileFilter>& filters, bool overwritePrompt,
                                             const std::string& suggestedName) override;
};

} // namespace kestrova::gui
