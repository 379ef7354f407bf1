#include "forms/OptionsLogic.h"

#include "app/OptionsStore.h"
#include "base/NumberText.h"

namespace kestrova {

namespace {

int WholeNumberOrZero(const std::string& text) {
    return TryParseInteger(text).value_or(0);
}

} // namespace

void TFrmOptions::FormCreate() {
    ModalResult_ = TModalResult::None;
    if (TimeFrameIndex_ == 0)
        ComboBox2Change();
    else
        SetTimeFrameIndex(0);
}

void TFrmOptions::SetTimeFrameIndex(int index) {
    if (index < 0 || index >= TimeFrameCount || index == TimeFrameIndex_) return;
    TimeFrameIndex_ = index;
    ComboBox2Change();
}

void TFrmOptions::SetStopLossText(const std::string& text) {
    StopLossText_ = text;
}

void TFrmOptions::SetTakeProfitText(const std::string& text) {
    TakeProfitText_ = text;
}

void TFrmOptions::SetDecimalsIndex(int index) {
    DecimalsIndex_ = (index >= 0 && index < DecimalsCount) ? index : -1;
    if (DecimalsIndex_ >= 0) ShownDecimals_ = DecimalsIndex_ + 1;
}

void TFrmOptions::ComboBox2Change() {
    TTimeFrameParams p = ReadTimeFrameParams(TimeFrameIndex_);
    Show(p.StopLoss, p.TakeProfit, p.Decimals);
}

void TFrmOptions::Button3Click() {
    TTimeFrameParams p = DefaultTimeFrameParams(TimeFrameIndex_);
    Show(p.StopLoss, p.TakeProfit, p.Decimals);
}

void TFrmOptions::Button4Click() {
    int decimals = DecimalsIndex_ >= 0 ? DecimalsIndex_ + 1 : ShownDecimals_;
    WriteTimeFrameParams(TimeFrameIndex_, WholeNumberOrZero(StopLossText_),
                         WholeNumberOrZero(TakeProfitText_), decimals);
}

void TFrmOptions::Button1Click() {
    Button4Click();
    ModalResult_ = TModalResult::OK;
    if (OnClose) OnClose();
}

void TFrmOptions::Button2Click() {
    ModalResult_ = TModalResult::Cancel;
    if (OnClose) OnClose();
}

void TFrmOptions::Show(int stopLoss, int takeProfit, int decimals) {
    StopLossText_ = FormatInt(stopLoss);
    TakeProfitText_ = FormatInt(takeProfit);
    ShownDecimals_ = decimals;
    DecimalsIndex_ = (decimals >= 1 && decimals <= DecimalsCount) ? decimals - 1 : -1;
    Changed();
}

void TFrmOptions::Changed() {
    if (OnChange) OnChange();
}

} // namespace kestrova
