/*
 * Implements the period dialog's spin fields, its modal run through an installed runner, and the
 * scripted runners. Every visible change, including opening and closing, is reported through
 * OnChange.
 */
#include "forms/LinesPeriodLogic.h"

#include "base/NumberText.h"

#include <algorithm>

namespace kestrova {

TFrmSetLinesPeriod* FrmSetLinesPeriod = nullptr;

int TSpinEdit::Value() const {
    // Text that is not an integer counts as 0 before the clamp. In a field with range 0..49, "abc"
    // gives 0 and "70" gives 49.
    return std::clamp(TryParseInteger(Text).value_or(0), MinValue, MaxValue);
}

TFrmSetLinesPeriod::TFrmSetLinesPeriod() = default;

void TFrmSetLinesPeriod::SetSpinEdit1Text(const std::string& text) {
    // Unchanged text raises no notice, so a runner that retypes the same value stays silent.
    if (text == SpinEdit1_.Text) return;
    SpinEdit1_.Text = text;
    Changed();
}

void TFrmSetLinesPeriod::SetSpinEdit2Text(const std::string& text) {
    if (text == SpinEdit2_.Text) return;
    SpinEdit2_.Text = text;
    Changed();
}

TModalResult TFrmSetLinesPeriod::ShowModal() {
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
    // Any result other than OK, whatever the runner returns, is reported as Cancel.
    return result == TModalResult::OK ? TModalResult::OK : TModalResult::Cancel;
}

TFrmSetLinesPeriod::TModalRunner TFrmSetLinesPeriod::AnswerOk(const std::string& start,
                                                              const std::string& end) {
    return [start, end](TFrmSetLinesPeriod& dialog) {
        dialog.SetSpinEdit1Text(start);
        dialog.SetSpinEdit2Text(end);
        return TModalResult::OK;
    };
}

TFrmSetLinesPeriod::TModalRunner TFrmSetLinesPeriod::AnswerOk(int start, int end) {
    return AnswerOk(FormatInt(start), FormatInt(end));
}

TFrmSetLinesPeriod::TModalRunner TFrmSetLinesPeriod::AnswerCancel() {
    return [](TFrmSetLinesPeriod&) { return TModalResult::Cancel; };
}

TFrmSetLinesPeriod::TModalRunner TFrmSetLinesPeriod::AnswerCancel(const std::string& start,
                                                                  const std::string& end) {
    return [start, end](TFrmSetLinesPeriod& dialog) {
        dialog.SetSpinEdit1Text(start);
        dialog.SetSpinEdit2Text(end);
        return TModalResult::Cancel;
    };
}

void TFrmSetLinesPeriod::Changed() {
    if (OnChange) OnChange();
}

} // namespace kestrova
