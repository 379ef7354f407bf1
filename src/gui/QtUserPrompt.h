// The desktop program's answer to every modal exchange with the user: Qt message boxes, Qt's own
// file dialogs (never the desktop's native ones), the input box, the desktop's "open" and the
// event loop. Installed once at start; the windows reach it through kestrova::Prompt().
#pragma once

#include "base/UserPrompt.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace kestrova::gui {

class TQtUserPrompt final : public IUserPrompt {
public:
    TMsgResult MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon,
                          TMsgButtons buttons) override;
    std::optional<std::string> OpenFile(const std::vector<TFileFilter>& filters) override;
    std::vector<std::string> OpenFiles(const std::vector<TFileFilter>& filters) override;
    std::optional<std::string> ChooseFolder(const std::string& caption) override;
    std::optional<std::string> SaveFileNamed(const std::vector<TFileFilter>& filters, bool overwritePrompt,
                                             const std::string& suggestedName) override;
    std::optional<std::string> SaveFile(const std::vector<TFileFilter>& filters,
                                        bool overwritePrompt) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& preset) override;
    void OpenWithDesktop(const std::string& target) override;
    void ProcessEvents() override;
    void ShowError(const std::string& message) override;
};

// The file dialog's type list: "CSV (Metatrader) (*.CSV *.csv)", one entry per filter in the given
// order. Each pattern is offered in upper and lower case, since the file system tells them apart.
QStringList NameFilters(const std::vector<TFileFilter>& filters);

// The extension that a save dialog appends to a name typed without one: "SAV" for "*.SAV".
QString DefaultSuffix(const std::vector<TFileFilter>& filters);

// Message texts break lines with CR LF; Qt wants LF alone.
QString MessageText(const std::string& text);

// The window that a dialog opened now belongs to.
QWidget* DialogParent();

} // namespace kestrova::gui
