/*
 * Keeps one process-wide pointer to the prompt in force and falls back to a built-in silent prompt
 * while none is installed. The short forms send every question to whichever prompt Prompt()
 * returns at the moment of the call, so a prompt installed later takes over at once.
 */
#include "base/UserPrompt.h"

namespace kestrova {

namespace {

// Answers as a user who presses Enter everywhere: OK, No, Cancel.
class TSilentPrompt final : public IUserPrompt {
public:
    // YesNo answers No and SaveDiscardCancel answers Discard, so a run without a user confirms
    // nothing and keeps no unsaved work; every other button set answers OK.
    TMsgResult MessageBox(const std::string&, const std::string&, TMsgIcon, TMsgButtons buttons) override {
        return buttons == TMsgButtons::YesNo               ? TMsgResult::No
               : buttons == TMsgButtons::SaveDiscardCancel ? TMsgResult::Discard
                                                           : TMsgResult::OK;
    }
    std::optional<std::string> OpenFile(const std::vector<TFileFilter>&) override { return std::nullopt; }
    std::optional<std::string> SaveFile(const std::vector<TFileFilter>&, bool) override {
        return std::nullopt;
    }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void OpenWithDesktop(const std::string&) override {}
    void ProcessEvents() override {}
    void ShowError(const std::string&) override {}
};

// A function-local static, built on first use and shared by every caller.
TSilentPrompt& Silent() {
    static TSilentPrompt prompt;
    return prompt;
}

// Returned by reference so that SetPrompt can overwrite it; it starts as nullptr, which Prompt()
// reads as the silent prompt.
IUserPrompt*& Current() {
    static IUserPrompt* current = nullptr;
    return current;
}

} // namespace

// The installed prompt is not owned, so it must outlive its installation; TScriptedPrompt clears
// it in its destructor for this reason.
IUserPrompt& Prompt() {
    IUserPrompt* p = Current();
    return p ? *p : Silent();
}

void SetPrompt(IUserPrompt* prompt) {
    Current() = prompt;
}

void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) {
    Prompt().MessageBox(caption, text, icon, TMsgButtons::OK);
}

bool AskYesNo(const std::string& caption, const std::string& text, TMsgIcon icon) {
    return Prompt().MessageBox(caption, text, icon, TMsgButtons::YesNo) == TMsgResult::Yes;
}

TMsgResult AskSaveDiscardCancel(const std::string& caption, const std::string& text) {
    return Prompt().MessageBox(caption, text, TMsgIcon::Question, TMsgButtons::SaveDiscardCancel);
}

} // namespace kestrova
