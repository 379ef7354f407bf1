// Every modal exchange with the user goes through this interface: message boxes, file dialogs,
// the input box, handing a file or address to the desktop, and letting the window system
// process pending events. The desktop program answers with Qt dialogs; tests and kestrova-cli
// answer from a script (ScriptedPrompt.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

enum class TMsgIcon { Error, Information, Warning, Question };
// SaveDiscardCancel: the question before work that is not saved is closed.
enum class TMsgButtons { OK, YesNo, SaveDiscardCancel };
enum class TMsgResult { OK, Yes, No, Save, Discard, Cancel };

// One entry of a file dialog's type list: "CSV (Metatrader)" with "*.CSV".
struct TFileFilter {
    std::string Label;
    std::vector<std::string> Patterns;
};

class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;

    virtual TMsgResult MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon,
                                  TMsgButtons buttons) = 0;
    // The chosen file, or nullopt when cancelled. The first filter is selected at opening.
    virtual std::optional<std::string> OpenFile(const std::vector<TFileFilter>& filters) = 0;
    virtual std::optional<std::string> SaveFile(const std::vector<TFileFilter>& filters,
                                                bool overwritePrompt) = 0;
    // Several existing files chosen at once; empty when cancelled. A prompt that can only pick
    // one file answers with that one.
    virtual std::vector<std::string> OpenFiles(const std::vector<TFileFilter>& filters) {
        std::optional<std::string> file = OpenFile(filters);
        return file ? std::vector<std::string>{*file} : std::vector<std::string>{};
    }
    // An existing folder, or nullopt when cancelled.
    virtual std::optional<std::string> ChooseFolder(const std::string& caption) {
        (void)caption;
        return std::nullopt;
    }
    // The same with a file name to start from (a name alone: the dialog's folder stays).
    virtual std::optional<std::string> SaveFileNamed(const std::vector<TFileFilter>& filters,
                                                     bool overwritePrompt, const std::string& suggestedName) {
        (void)suggestedName;
        return SaveFile(filters, overwritePrompt);
    }
    // The edit's text on OK, nullopt on Cancel.
    virtual std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                                const std::string& preset) = 0;
    // Hands a file or web address to the desktop ("open"); failures are not reported.
    virtual void OpenWithDesktop(const std::string& target) = 0;
    // Lets the window system handle pending events (repaint, input) during long work.
    virtual void ProcessEvents() = 0;
    // The application's error box for a command that ended with an error.
    virtual void ShowError(const std::string& message) = 0;
};

// The prompt in force; by default one that answers every question with its preset and shows nothing.
IUserPrompt& Prompt();
// Installs a prompt (not owned); nullptr restores the default.
void SetPrompt(IUserPrompt* prompt);

// Short forms used by the windows.
void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon);
bool AskYesNo(const std::string& caption, const std::string& text, TMsgIcon icon);
// Save, Discard or Cancel.
TMsgResult AskSaveDiscardCancel(const std::string& caption, const std::string& text);

} // namespace kestrova
