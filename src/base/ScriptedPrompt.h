// A prompt that records what it was asked and answers from queues: for tests, and for
// kestrova-cli, which has no windows. An empty queue gives the default answer.
#pragma once

#include "base/UserPrompt.h"

#include <deque>

namespace kestrova {

class TScriptedPrompt : public IUserPrompt {
public:
    struct TShown {
        std::string Kind; // "message", "open", "open files", "folder", "save", "input", "desktop", "error"
        std::string Caption;
        std::string Text;
        TMsgIcon Icon = TMsgIcon::Information;
        TMsgButtons Buttons = TMsgButtons::OK;
        std::string Preset;               // input box preset
        std::vector<TFileFilter> Filters; // file dialogs
        bool OverwritePrompt = false;     // save dialog
    };

    // Queued answers.
    std::deque<TMsgResult> Answers; // questions (default No, and Discard for Save/Discard/Cancel)
    std::deque<std::optional<std::string>> FileNames; // open and save dialogs (default: cancelled)
    std::deque<std::vector<std::string>> FileLists;   // open dialogs of several files (default: cancelled)
    std::deque<std::optional<std::string>> Folders;   // folder dialogs (default: cancelled)
    std::deque<std::optional<std::string>> Inputs;    // input boxes (default: Cancel)
    // Answer given to every input box once the queue is empty (kestrova-cli --column).
    std::optional<std::string> StandingInput;

    std::vector<TShown> Shown;
    int ProcessEventsCalls = 0;

    // Installs itself as the prompt while it lives.
    TScriptedPrompt() { SetPrompt(this); }
    ~TScriptedPrompt() override { SetPrompt(nullptr); }
    TScriptedPrompt(const TScriptedPrompt&) = delete;
    TScriptedPrompt& operator=(const TScriptedPrompt&) = delete;

    TMsgResult MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon,
                          TMsgButtons buttons) override;
    std::optional<std::string> OpenFile(const std::vector<TFileFilter>& filters) override;
    std::vector<std::string> OpenFiles(const std::vector<TFileFilter>& filters) override;
    // Records the caption as the shown text.
    std::optional<std::string> ChooseFolder(const std::string& caption) override;
    std::optional<std::string> SaveFile(const std::vector<TFileFilter>& filters,
                                        bool overwritePrompt) override;
    // Records the suggested name as the shown preset.
    std::optional<std::string> SaveFileNamed(const std::vector<TFileFilter>& filters, bool overwritePrompt,
                                             const std::string& suggestedName) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& preset) override;
    void OpenWithDesktop(const std::string& target) override;
    void ProcessEvents() override { ++ProcessEventsCalls; }
    void ShowError(const std::string& message) override;

    // Texts of the message boxes and error boxes shown, in order.
    std::vector<std::string> Messages() const;
    // The last one shown, or "" when none.
    std::string LastMessage() const;
};

} // namespace kestrova
