// The options dialog as logic: one time frame's stop-loss and take-profit distances and the shared
// decimals, read from and written to the options file. The Qt dialog shows this state and forwards
// the user's actions; tests drive it directly.
#pragma once

#include "base/TimeFrame.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrova {

enum class TModalResult { None, OK, Cancel };

class TOptionsLogic {
public:
    static constexpr int MaxDecimals = 5; // the choices are 1 .. 5

    // Opens the dialog: selects "5 Min" and reads its stored values.
    void Open();

    // The time frame on show, none before Open. Choosing another runs TimeFrameChange.
    std::optional<TTimeFrame> TimeFrame() const { return TimeFrame_; }
    void SetTimeFrame(TTimeFrame timeFrame);

    // The stop-loss and take-profit distances as the texts the user typed.
    const std::string& StopLossText() const { return StopLossText_; }
    const std::string& TakeProfitText() const { return TakeProfitText_; }
    void SetStopLossText(const std::string& text);
    void SetTakeProfitText(const std::string& text);

    // The decimals chosen, 1..5, or none when nothing is (a stored value outside them). Setting
    // anything outside 1..5 chooses none.
    std::optional<int> Decimals() const { return Decimals_; }
    void SetDecimals(int decimals);

    // Reads the stored values of the selected time frame; unapplied edits are lost.
    void TimeFrameChange();
    // Defaults: the built-in values of the selected time frame and decimals 4; nothing stored.
    void RestoreDefaults();
    // Apply: stores the values on show for the selected time frame. A distance that is no whole
    // number ("'%s' is not a valid integer value") or out of range ("The stop loss must be from 1
    // to 100000 pips, not 0.") is refused: nothing is stored, the texts stay as typed.
    void Apply();
    // OK: Apply, then close; a refused Apply leaves the dialog open.
    void ApplyAndClose();
    // Cancel, the close box or Escape: close without storing.
    void Cancel();

    TModalResult ModalResult() const { return ModalResult_; }

    // Runs after the logic changed what is on show, so the view can refresh.
    std::function<void()> OnChange;
    // Runs when the dialog is to close.
    std::function<void()> OnClose;

private:
    void Show(int stopLoss, int takeProfit, int decimals);
    void Changed();

    std::optional<TTimeFrame> TimeFrame_;
    std::string StopLossText_;
    std::string TakeProfitText_;
    std::optional<int> Decimals_;
    // The decimals last read or set by Defaults: what Apply keeps when the stored value lies
    // outside the list and so nothing is selected.
    int ShownDecimals_ = 4;
    TModalResult ModalResult_ = TModalResult::None;
};

} // namespace kestrova
