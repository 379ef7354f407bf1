// A prompt that stands before another and passes every question on to it; a descendant changes
// only the answers it is about (notes the files chosen, refuses a question nobody can answer).
#pragma once

#include "base/UserPrompt.h"

#include <string>
#include <utility>

namespace kestrova {

// Each override passes its arguments unchanged to the prompt given at construction and returns
// that prompt's answer, so a descendant overrides only the questions whose answers it alters and
// inherits the rest.
class TForwardingPrompt : public IUserPrompt {
public:
    // Keeps a reference, not a copy: the prompt passed in must outlive this one.
    explicit TForwardingPrompt(IUserPrompt& next) : Next_(next) {}

    TMsgResult MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon,
                          TMsgButtons buttons) override {
        return Next_.MessageBox(caption, text, icon, buttons);
    }
    std::optional<std::string> OpenFile(const std::vector<TFileFilter>& filters) override {
        return Next_.OpenFile(filters);
    }
    std::vector<std::string> OpenFiles(const std::vector<TFileFilter>& filters) override {
        return Next_.OpenFiles(filters);
    }
    std::optional<std::string> ChooseFolder(const std::string& caption) override {
        return Next_.ChooseFolder(caption);
    }
    std::optional<std::string> SaveFile(const std::vector<TFileFilter>& filters,
                                        bool overwritePrompt) override {
        return Next_.SaveFile(filters, overwritePrompt);
    }
    std::optional<std::string> SaveFileNamed(const std::vector<TFileFilter>& filters, bool overwritePrompt,
                                             const std::string& suggestedName) override {
        return Next_.SaveFileNamed(filters, overwritePrompt, suggestedName);
    }
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& preset) override {
        return Next_.InputBox(caption, prompt, preset);
    }
    void OpenWithDesktop(const std::string& target) override { Next_.OpenWithDesktop(target); }
    void ProcessEvents() override { Next_.ProcessEvents(); }
    void ShowError(const std::string& message) override { Next_.ShowError(message); }

protected:
    // Lets a descendant that overrides a method still ask the wrapped prompt, for example to ask
    // first and then note or check the answer.
    IUserPrompt& Next() { return Next_; }

private:
    IUserPrompt& Next_;
};

} // namespace kestrova
