#include "forms/LinesPeriodLogic.h"

#include "base/NumberText.h"

#include <algorithm>

namespace kestrova {

int TSpinField::Value() const {
    return std::clamp(TryParseInteger(Text).value_or(0), MinValue, MaxValue);
}

TLinesPeriodLogic::TLinesPeriodLogic() = default;

void TLinesPeriodLogic::SetStartText(const std::string& text) {
    if (text == StartField_.Text) return;
    StartField_.Text = text;
    Changed();
}

void TLinesPeriodLogic::SetEndText(const std::string& text) {
    if (text == EndField_.Text) return;
    EndField_.Text = text;
    Changed();
}

TModalResult TLinesPeriodLogic::ShowModal() {
    if (!ModalRunner) return TModalResult::OK;
    Visible_ = true;
    Changed();
    TModalResult result = TModalResult::Cancel;
    try {
        result = ModalRunner(*this);
    } catch (...) {
        Visible_ = false;
        Changed();
        throw;
    }
    Visible_ = false;
    Changed();
    return result == TModalResult::OK ? TModalResult::OK : TModalResult::Cancel;
}

TLinesPeriodLogic::TModalRunner TLinesPeriodLogic::AnswerOk(const std::string& start,
                                                            const std::string& end) {
    return [start, end](TLinesPeriodLogic& dialog) {
        dialog.SetStartText(start);
        dialog.SetEndText(end);
        return TModalResult::OK;
    };
}

TLinesPeriodLogic::TModalRunner TLinesPeriodLogic::AnswerOk(int start, int end) {
    return AnswerOk(FormatInt(start), FormatInt(end));
}

TLinesPeriodLogic::TModalRunner TLinesPeriodLogic::AnswerCancel() {
    return [](TLinesPeriodLogic&) { return TModalResult::Cancel; };
}

TLinesPeriodLogic::TModalRunner TLinesPeriodLogic::AnswerCancel(const std::string& start,
                                                                const std::string& end) {
    return [start, end](TLinesPeriodLogic& dialog) {
        dialog.SetStartText(start);
        dialog.SetEndText(end);
        return TModalResult::Cancel;
    };
}

void TLinesPeriodLogic::Changed() {
    if (OnChange) OnChange();
}

} // namespace kestrova
