/*
 * Answers each dialog from queues filled beforehand instead of asking a user, and records every
 * request in Shown in call order. Each kind of dialog takes the front of its own queue. When that
 * queue is empty it gives a fixed answer: nullopt, an empty list, No or Discard, or StandingInput
 * for input boxes. Messages and LastMessage read back only the texts of message and error entries.
 */
#include "base/ScriptedPrompt.h"

namespace kestrova {

TMsgResult TScriptedPrompt::MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon,
                                       TMsgButtons buttons) {
    // Recorded before answering, so OK-only boxes appear in Shown as well.
    Shown.push_back(TShown{"message", caption, text, icon, buttons, {}, {}, false});
    // An OK-only box takes no scripted answer, so Answers lines up with questions only.
    if (buttons == TMsgButtons::OK) return TMsgResult::OK;
    // With no answers left, a save-discard-cancel box answers Discard and any other box that asks
    // answers No.
    if (Answers.empty())
        return buttons == TMsgButtons::SaveDiscardCancel ? TMsgResult::Discard : TMsgResult::No;
    TMsgResult answer = Answers.front();
    Answers.pop_front();
    return answer;
}

std::optional<std::string> TScriptedPrompt::OpenFile(const std::vector<TFileFilter>& filters) {
    Shown.push_back(TShown{"open", {}, {}, TMsgIcon::Information, TMsgButtons::OK, {}, filters, false});
    // OpenFile and SaveFileNamed share the FileNames queue, so names are handed out in call order
    // across both.
    if (FileNames.empty()) return std::nullopt;
    auto name = FileNames.front();
    FileNames.pop_front();
    return name;
}

std::vector<std::string> TScriptedPrompt::OpenFiles(const std::vector<TFileFilter>& filters) {
    Shown.push_back(TShown{"open files", {}, {}, TMsgIcon::Information, TMsgButtons::OK, {}, filters, false});
    if (FileLists.empty()) return {};
    auto names = FileLists.front();
    FileLists.pop_front();
    return names;
}

std::optional<std::string> TScriptedPrompt::ChooseFolder(const std::string& caption) {
    Shown.push_back(TShown{"folder", caption, {}, TMsgIcon::Information, TMsgButtons::OK, {}, {}, false});
    if (Folders.empty()) return std::nullopt;
    auto name = Folders.front();
    Folders.pop_front();
    return name;
}

std::optional<std::string> TScriptedPrompt::SaveFile(const std::vector<TFileFilter>& filters,
                                                     bool overwritePrompt) {
    // Recorded as a save dialog with an empty suggested name.
    return SaveFileNamed(filters, overwritePrompt, {});
}

std::optional<std::string> TScriptedPrompt::SaveFileNamed(const std::vector<TFileFilter>& filters,
                                                          bool overwritePrompt,
                                                          const std::string& suggestedName) {
    Shown.push_back(TShown{
        "save", {}, {}, TMsgIcon::Information, TMsgButtons::OK, suggestedName, filters, overwritePrompt});
    if (FileNames.empty()) return std::nullopt;
    auto name = FileNames.front();
    FileNames.pop_front();
    return name;
}

std::optional<std::string> TScriptedPrompt::InputBox(const std::string& caption, const std::string& prompt,
                                                     const std::string& preset) {
    Shown.push_back(TShown{"input", caption, prompt, TMsgIcon::Question, TMsgButtons::OK, preset, {}, false});
    // Once Inputs is used up, StandingInput answers every further input box.
    if (Inputs.empty()) return StandingInput;
    auto answer = Inputs.front();
    Inputs.pop_front();
    return answer;
}

void TScriptedPrompt::OpenWithDesktop(const std::string& target) {
    // Desktop targets and errors are only recorded; nothing is answered.
    Shown.push_back(TShown{"desktop", {}, target, TMsgIcon::Information, TMsgButtons::OK, {}, {}, false});
}

void TScriptedPrompt::ShowError(const std::string& message) {
    Shown.push_back(TShown{"error", "Error", message, TMsgIcon::Error, TMsgButtons::OK, {}, {}, false});
}

std::vector<std::string> TScriptedPrompt::Messages() const {
    std::vector<std::string> out;
    // Keeps message and error entries in order and skips open, save, input and desktop entries.
    for (const auto& s : Shown)
        if (s.Kind == "message" || s.Kind == "error") out.push_back(s.Text);
    return out;
}

std::string TScriptedPrompt::LastMessage() const {
    // Searches from the newest entry; returns empty text when no message or error was shown.
    for (auto it = Shown.rbegin(); it != Shown.rend(); ++it)
        if (it->Kind == "message" || it->Kind == "error") return it->Text;
    return {};
}

} // namespace kestrova
