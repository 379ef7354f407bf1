// The "Set Calculation Period" dialog of the support and resistance window, as logic: two spin
// fields for the first and last price position of a build. It lives as long as its window, so it
// shows what was last typed in it, confirmed or not.
//
// Its modal run belongs to the view, which installs ModalRunner: the runner shows the dialog,
// lets the user edit the spin texts through the setters and returns how it closed. Tests and
// command-line programs install a scripted answer (AnswerOk, AnswerCancel) instead.
#pragma once

#include "forms/OptionsLogic.h" // TModalResult

#include <functional>
#include <string>

namespace kestrova {

// A whole-number spin field: the text as typed, and its value brought into range.
struct TSpinField {
    std::string Text;
    int MinValue = 0;
    int MaxValue = 0;
    // The text as an integer (0 when it is not one), brought to the nearer bound.
    int Value() const;
};

class TLinesPeriodLogic {
public:
    static constexpr const char* Caption = "Set Calculation Period";
    static constexpr const char* StartCaption = "Start Period";
    static constexpr const char* EndCaption = "End Period";
    static constexpr const char* OkCaption = "Ok";         // the default button
    static constexpr const char* CancelCaption = "Cancel"; // the cancel button

    using TModalRunner = std::function<TModalResult(TLinesPeriodLogic&)>;

    TLinesPeriodLogic();

    // "Start Period" (0..50, "0" at first) and "End Period" (0..49, "49").
    const TSpinField& Start() const { return StartField_; }
    const TSpinField& End() const { return EndField_; }
    void SetStartText(const std::string& text);
    void SetEndText(const std::string& text);

    // Runs the dialog modally through ModalRunner. Without a runner it closes at once with OK, as
    // Enter on its default button "Ok" would.
    TModalResult ShowModal();
    TModalRunner ModalRunner;
    bool Visible() const { return Visible_; }

    // Runners for a scripted dialog: type the two texts (when given), then press "Ok" or "Cancel".
    static TModalRunner AnswerOk(const std::string& start, const std::string& end);
    static TModalRunner AnswerOk(int start, int end);
    static TModalRunner AnswerCancel();
    static TModalRunner AnswerCancel(const std::string& start, const std::string& end);

    // Runs after the logic changed what is on show.
    std::function<void()> OnChange;

private:
    void Changed();

    TSpinField StartField_{"0", 0, 50};
    TSpinField EndField_{"49", 0, 49};
    bool Visible_ = false;
};

} // namespace kestrova
