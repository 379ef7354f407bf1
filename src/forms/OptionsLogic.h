// The options dialog as logic: one time frame's stop-loss and take-profit distances and the shared
// decimals, read from and written to the options file. The Qt dialog shows this state and forwards
// the user's actions; tests drive it directly.
#pragma once

#include <functional>
#include <string>

namespace kestrova {

enum class TModalResult { None, OK, Cancel };

class TFrmOptions {
public:
    static constexpr int DecimalsCount = 5; // "1" .. "5"

    // Selects "5 Min" and reads its stored values.
    void FormCreate();

    // ComboBox2: the time frame, 0..6, or -1 before FormCreate. Setting a different index runs
    // ComboBox2Change.
    int TimeFrameIndex() const { return TimeFrameIndex_; }
    void SetTimeFrameIndex(int index);

    // SpinEdit1 and SpinEdit2 as the texts the user typed.
    const std::string& StopLossText() const { return StopLossText_; }
    const std::string& TakeProfitText() const { return TakeProfitText_; }
    void SetStopLossText(const std::string& text);
    void SetTakeProfitText(const std::string& text);

    // ComboBox1: index 0..4 for decimals 1..5, or -1 when nothing is selected.
    int DecimalsIndex() const { return DecimalsIndex_; }
    void SetDecimalsIndex(int index);

    // Reads the stored values of the selected time frame; unapplied edits are lost.
    void ComboBox2Change();
    // Defaults: the built-in values of the selected time frame and decimals 4; nothing stored.
    void Button3Click();
    // Apply: stores the values on show for the selected time frame.
    void Button4Click();
    // OK: Apply, then close.
    void Button1Click();
    // Cancel, the close box or Escape: close without storing.
    void Button2Click();

    TModalResult ModalResult() const { return ModalResult_; }

    // Runs after the logic changed what is on show, so the view can refresh.
    std::function<void()> OnChange;
    // Runs when the dialog is to close.
    std::function<void()> OnClose;

private:
    void Show(int stopLoss, int takeProfit, int decimals);
    void Changed();

    int TimeFrameIndex_ = -1;
    std::string StopLossText_;
    std::string TakeProfitText_;
    int DecimalsIndex_ = -1;
    // The decimals last read or set by Defaults: what Apply keeps when the stored value lies
    // outside the list and so nothing is selected.
    int ShownDecimals_ = 4;
    TModalResult ModalResult_ = TModalResult::None;
};

} // namespace kestrova
