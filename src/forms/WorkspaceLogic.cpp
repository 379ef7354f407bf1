// The workspace's inputs and their change handling, creation and closing, and the commands that
// edit the two price rows. Calculate lives in Calculate.cpp, the result area in ResultArea.cpp.
#include "forms/WorkspaceLogic.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "forms/ToolLinks.h"
#include "workspace/TimeFrameStore.h"

#include <algorithm>

namespace kestrova {

namespace {

constexpr int PriceFieldCount = 20;
constexpr int DecimalsItemCount = 5; // "1" .. "5"
constexpr TPoint ManualModeSelectorPos{304, 112};

} // namespace

TfrmNeuralNetExtend::TfrmNeuralNetExtend() {
    for (TNeuralNetExtended* net : {&NeuralNetExtended, &NeuralNetExtended1}) {
        SetUpSignalNetwork(*net);
        net->OnEpochPassed = [this](TNeuralNetBP& sender) { NeuralNetExtendedEpochPassed(sender); };
        net->OnAfterTeach = [this](TNeuralNetBP& sender) { NeuralNetExtendedAfterTeach(sender); };
    }
    FormCreate();
}

TfrmNeuralNetExtend::~TfrmNeuralNetExtend() = default;

void TfrmNeuralNetExtend::Changed() {
    if (OnChanged) OnChanged();
}

// ---- Inputs -----------------------------------------------------------------------------------

const std::string& TfrmNeuralNetExtend::Edit(int number) const {
    if (number < 1 || number > PriceFieldCount) throw EListError(number);
    return Edits_[static_cast<std::size_t>(number - 1)];
}

void TfrmNeuralNetExtend::SetEdit(int number, const std::string& text) {
    if (number < 1 || number > PriceFieldCount) throw EListError(number);
    std::string& field = Edits_[static_cast<std::size_t>(number - 1)];
    if (field == text || RefuseWhileCalculating()) return;
    field = text;
    Edit1PropertiesChange();
    Changed();
}

void TfrmNeuralNetExtend::SetShortTermAddEdit(const std::string& text) {
    if (ShortTermAddEdit_ == text) return;
    ShortTermAddEdit_ = text;
    Changed();
}

void TfrmNeuralNetExtend::SetLongTermAddEdit(const std::string& text) {
    if (LongTermAddEdit_ == text) return;
    LongTermAddEdit_ = text;
    Changed();
}

void TfrmNeuralNetExtend::SetTimeFrameComboBox(int index) {
    if (index < 0 || index >= TimeFrameCount || index == TimeFrame_ || RefuseWhileCalculating()) return;
    TimeFrame_ = index;
    TimeFrameComboBoxChange();
}

void TfrmNeuralNetExtend::SetCurrencyComboBox(int index) {
    if (index < 0 || index >= CurrencyCount || index == Currency_) return;
    Currency_ = index;
    Changed();
}

void TfrmNeuralNetExtend::SetMarketComboBox(int index) {
    if (index < 0 || index >= MarketCount || index == Market_) return;
    Market_ = index;
    MarketComboBoxChange();
}

void TfrmNeuralNetExtend::SetDecimalComboBox(int index) {
    if (index < 0 || index >= DecimalsItemCount || index == DecimalIndex_ || RefuseWhileCalculating()) return;
    DecimalIndex_ = index;
    DecimalComboBoxPropertiesChange();
}

void TfrmNeuralNetExtend::SetStopLossEdit(const std::string& text) {
    if (StopLossEdit_ == text || RefuseWhileCalculating()) return;
    StopLossEdit_ = text;
    Changed();
}

void TfrmNeuralNetExtend::SetTakeProfitEdit(const std::string& text) {
    if (TakeProfitEdit_ == text || RefuseWhileCalculating()) return;
    TakeProfitEdit_ = text;
    Changed();
}

void TfrmNeuralNetExtend::SetComboBox1(int index) {
    if ((index != ModeManual && index != ModeFromFile) || index == Mode_ || RefuseWhileCalculating()) return;
    Mode_ = index;
    ComboBox1PropertiesChange();
}

// ---- Creation and closing -------------------------------------------------------------------------

void TfrmNeuralNetExtend::FormCreate() {
    FShortTermNoData = true;
    FLongTermNoData = true;
    FNotCalculated = true;
    FSumSignal.assign(11, 0.0);
    FSumSignal2.assign(51, 0.0);
    ResetResults();
    ClearButtonClick();
    if (TimeFrame_ == 1) {
        TimeFrameComboBoxChange();
    } else {
        SetTimeFrameComboBox(1);
    }
}

bool TfrmNeuralNetExtend::FormClose() {
    if (Calculating_) return false;
    if (!FNotCalculated && AskYesNo("Information", "Do you want yo save data?", TMsgIcon::Information))
        SaveButtonClick();
    return true;
}

// ---- Price rows ---------------------------------------------------------------------------------

void TfrmNeuralNetExtend::Edit1PropertiesChange() {
    FNotCalculated = true;
}

void TfrmNeuralNetExtend::AddShortButtonClick() {
    if (RefuseWhileCalculating()) return;
    if (ShortTermAddEdit_.empty()) {
        ShowMessage("Input error", "No data entered!", TMsgIcon::Error);
        return;
    }
    for (int i = 1; i <= 9; ++i)
        SetEdit(i, Edit(i + 1));
    SetEdit(10, ShortTermAddEdit_);
    SetShortTermAddEdit("");
}

void TfrmNeuralNetExtend::AddLongButtonClick() {
    // In "From File" mode the long-term add field is hidden and Add is not offered.
    if (Mode_ != ModeManual || RefuseWhileCalculating()) return;
    if (LongTermAddEdit_.empty()) {
        ShowMessage("Input error", "No data entered!", TMsgIcon::Error);
        return;
    }
    for (int i = 11; i <= 19; ++i)
        SetEdit(i, Edit(i + 1));
    SetEdit(20, LongTermAddEdit_);
    SetLongTermAddEdit("");
}

void TfrmNeuralNetExtend::Image32Click() {
    if (RefuseWhileCalculating()) return;
    for (int i = 1; i <= 10; ++i)
        SetEdit(i, "");
    SetShortTermAddEdit("");
}

void TfrmNeuralNetExtend::Image33Click() {
    if (RefuseWhileCalculating()) return;
    for (int i = 11; i <= 20; ++i)
        SetEdit(i, "");
    SetLongTermAddEdit("");
}

void TfrmNeuralNetExtend::ClearButtonClick() {
    if (RefuseWhileCalculating()) return;
    Image32Click();
    Image33Click();
    ResetResults();
}

// ---- Parameters -----------------------------------------------------------------------------------

void TfrmNeuralNetExtend::TimeFrameComboBoxChange() {
    if (TimeFrame_ < 0 || RefuseWhileCalculating()) return;
    const TTimeFrameParams stored = ReadTimeFrameParams(TimeFrame_);
    FStopLossPips = stored.StopLoss;
    FTakeProfitPips = stored.TakeProfit;
    // The selector offers 1 .. 5 decimals; a stored value outside them is brought into range.
    FDecimals = std::clamp(stored.Decimals, 1, DecimalsItemCount);
    SetStopLossEdit(FormatInt(FStopLossPips));
    SetTakeProfitEdit(FormatInt(FTakeProfitPips));
    SetDecimalComboBox(FDecimals - 1);
    FPipDivisor = PipDivisorOf(FDecimals);
    Changed();
}

void TfrmNeuralNetExtend::DecimalComboBoxPropertiesChange() {
    if (DecimalIndex_ < 0 || RefuseWhileCalculating()) return;
    FDecimals = DecimalIndex_ + 1;
    FPipDivisor = PipDivisorOf(FDecimals);
    Changed();
    const int takeProfit = ParseInteger(TakeProfitEdit_);
    const int stopLoss = ParseInteger(StopLossEdit_);
    StoreTimeFrameParams(TimeFrame_, stopLoss, takeProfit, FDecimals);
    if (MoneyManagerExists()) RefreshMoneyManager();
}

void TfrmNeuralNetExtend::MarketComboBoxChange() {
    CurrencyVisible = !(Market_ == 2 || Market_ == 3 || Market_ == 4);
    Changed();
}

// ---- Long-term input mode and Load -----------------------------------------------------------------

void TfrmNeuralNetExtend::ComboBox1PropertiesChange() {
    if (RefuseWhileCalculating()) return;
    LongRowVisible = Mode_ == ModeManual;
    FromFileBandVisible = Mode_ == ModeFromFile;
    Changed();
    if (Mode_ == ModeFromFile) {
        // Shows the open dialog; a cancel sets the mode back to "Manual", a chosen file moves
        // the selector onto the band and loads the file.
        ImportPriceFile();
    } else {
        ModeSelectorPos = ManualModeSelectorPos;
        Changed();
    }
}

void TfrmNeuralNetExtend::LoadButtonClick() {
    if (RefuseWhileCalculating()) return;
    if (Mode_ == ModeManual) {
        SetComboBox1(ModeFromFile);
    } else {
        ComboBox1PropertiesChange();
    }
}

// ---- Pictures ---------------------------------------------------------------------------------------

void TfrmNeuralNetExtend::Image10Click() {
    if (RefuseWhileCalculating()) return;
    if (OnOptionsRequest) OnOptionsRequest();
}

void TfrmNeuralNetExtend::Image11Click() {
    if (OnHelpRequest) OnHelpRequest();
}

void TfrmNeuralNetExtend::Image15Click(int tag) {
    if (tag < 0 || tag > 7) return;
    BalloonTag = tag;
    Changed();
}

} // namespace kestrova
