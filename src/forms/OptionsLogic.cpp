#include "forms/OptionsLogic.h"

#include "app/OptionsStore.h"
#include "base/NumberText.h"

namespace kestrova {

namespace {

int WholeNumberOrZero(const std::string& text) {
    return TryParseInteger(text).value_or(0);
}

} // namespace

void TOptionsLogic::Open() {
    ModalResult_ = TModalResult::None;
    if (TimeFrameIndex_ == 0)
        TimeFrameChange();
    else
        SetTimeFrameIndex(0);
}

void TOptionsLogic::SetTimeFrameIndex(int index) {
    if (index < 0 || index >= TimeFrameCount || index == TimeFrameIndex_) return;
    TimeFrameIndex_ = index;
    TimeFrameChange();
}

void TOptionsLogic::SetStopLossText(const std::string& text) {
    StopLossText_ = text;
}

void TOptionsLogic::SetTakeProfitText(const std::string& text) {
    TakeProfitText_ = text;
}

void TOptionsLogic::SetDecimalsIndex(int index) {
    DecimalsIndex_ = (index >= 0 && index < DecimalsCount) ? index : -1;
    if (DecimalsIndex_ >= 0) ShownDecimals_ = DecimalsIndex_ + 1;
}

void TOptionsLogic::TimeFrameChange() {
    TTimeFrameParams p = ReadTimeFrameParams(TimeFrameIndex_);
    Show(p.StopLoss, p.TakeProfit, p.Decimals);
}

void TOptionsLogic::DefaultsClick() {
    TTimeFrameParams p = DefaultTimeFrameParams(TimeFrameIndex_);
    Show(p.StopLoss, p.TakeProfit, p.Decimals);
}

void TOptionsLogic::ApplyClick() {
    int decimals = DecimalsIndex_ >= 0 ? DecimalsIndex_ + 1 : ShownDecimals_;
    WriteTimeFrameParams(TimeFrameIndex_, WholeNumberOrZero(StopLossText_),
                         WholeNumberOrZero(TakeProfitText_), decimals);
}

void TOptionsLogic::OkClick() {
    ApplyClick();
    ModalResult_ = TModalResult::OK;
    if (OnClose) OnClose();
}

void TOptionsLogic::CancelClick() {
    ModalResult_ = TModalResult::Cancel;
    if (OnClose) OnClose();
}

void TOptionsLogic::Show(int stopLoss, int takeProfit, int decimals) {
    StopLossText_ = FormatInt(stopLoss);
    TakeProfitText_ = FormatInt(takeProfit);
    ShownDecimals_ = decimals;
    DecimalsIndex_ = (decimals >= 1 && decimals <= DecimalsCount) ? decimals - 1 : -1;
    Changed();
}

void TOptionsLogic::Changed() {
    if (OnChange) OnChange();
}

} // namespace kestrova
