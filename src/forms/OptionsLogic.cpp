#include "forms/OptionsLogic.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "prices/InputLimits.h"

#include <optional>
#include <string_view>

namespace kestrova {

namespace {

// A distance as typed, refused with the reason when it is no whole number or out of range, so
// that the options file never holds a distance Calculate cannot use.
int PipDistanceOf(const std::string& text, std::string_view name) {
    const std::optional<int> pips = TryParseInteger(text);
    if (!pips) throw EConvertError::NotInteger(text);
    if (std::string refusal = PipDistanceRefusal(name, *pips); !refusal.empty())
        throw EKestrovaError(refusal);
    return *pips;
}

} // namespace

void TOptionsLogic::Open() {
    ModalResult_ = TModalResult::None;
    if (TimeFrame_ == TTimeFrame::M5)
        TimeFrameChange();
    else
        SetTimeFrame(TTimeFrame::M5);
}

void TOptionsLogic::SetTimeFrame(TTimeFrame timeFrame) {
    if (timeFrame == TimeFrame_) return;
    TimeFrame_ = timeFrame;
    TimeFrameChange();
}

void TOptionsLogic::SetStopLossText(const std::string& text) {
    StopLossText_ = text;
}

void TOptionsLogic::SetTakeProfitText(const std::string& text) {
    TakeProfitText_ = text;
}

void TOptionsLogic::SetDecimals(int decimals) {
    Decimals_.reset();
    if (decimals < 1 || decimals > MaxDecimals) return;
    Decimals_ = decimals;
    ShownDecimals_ = decimals;
}

void TOptionsLogic::TimeFrameChange() {
    if (!TimeFrame_) return;
    TTimeFrameParams p = ReadTimeFrameParams(*TimeFrame_);
    Show(p.StopLoss, p.TakeProfit, p.Decimals);
}

void TOptionsLogic::RestoreDefaults() {
    if (!TimeFrame_) return;
    TTimeFrameParams p = DefaultTimeFrameParams(*TimeFrame_);
    Show(p.StopLoss, p.TakeProfit, p.Decimals);
}

void TOptionsLogic::Apply() {
    if (!TimeFrame_) return;
    const int stopLoss = PipDistanceOf(StopLossText_, "stop loss");
    const int takeProfit = PipDistanceOf(TakeProfitText_, "take profit");
    WriteTimeFrameParams(*TimeFrame_, stopLoss, takeProfit, Decimals_.value_or(ShownDecimals_));
}

void TOptionsLogic::ApplyAndClose() {
    Apply();
    ModalResult_ = TModalResult::OK;
    if (OnClose) OnClose();
}

void TOptionsLogic::Cancel() {
    ModalResult_ = TModalResult::Cancel;
    if (OnClose) OnClose();
}

void TOptionsLogic::Show(int stopLoss, int takeProfit, int decimals) {
    StopLossText_ = FormatInt(stopLoss);
    TakeProfitText_ = FormatInt(takeProfit);
    ShownDecimals_ = decimals;
    Decimals_.reset();
    if (decimals >= 1 && decimals <= MaxDecimals) Decimals_ = decimals;
    Changed();
}

void TOptionsLogic::Changed() {
    if (OnChange) OnChange();
}

} // namespace kestrova
