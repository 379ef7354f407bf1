// The workspace's inputs and their change handling, creation and closing, and the commands that
// edit the two price rows. Calculate lives in Calculate.cpp, the result area in ResultArea.cpp.
#include "forms/WorkspaceLogic.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "forms/ToolLinks.h"

#include <algorithm>

namespace kestrova {

namespace {

constexpr int PriceFieldCount = 20;
constexpr int DecimalsItemCount = 5; // "1" .. "5"
constexpr TPoint ManualModeSelectorPos{304, 112};

} // namespace

TWorkspaceLogic::TWorkspaceLogic(TWorkspaceOptions& options) : Options_(options) {
    for (TNeuralNetExtended* net : {&ShortNetwork_, &LongNetwork_}) {
        SetUpSignalNetwork(*net);
        net->OnEpochPassed = [this](TNeuralNetBP& sender) { EpochPassed(sender); };
        net->OnAfterTeach = [this](TNeuralNetBP& sender) { AfterTeach(sender); };
    }
    Initialize();
}

TWorkspaceLogic::~TWorkspaceLogic() = default;

void TWorkspaceLogic::Changed() {
    if (OnChanged) OnChanged();
}

// ---- Inputs -----------------------------------------------------------------------------------

const std::string& TWorkspaceLogic::PriceText(int number) const {
    if (number < 1 || number > PriceFieldCount) throw EListError(number);
    return PriceTexts_[static_cast<std::size_t>(number - 1)];
}

void TWorkspaceLogic::SetPriceText(int number, const std::string& text) {
    if (number < 1 || number > PriceFieldCount) throw EListError(number);
    std::string& field = PriceTexts_[static_cast<std::size_t>(number - 1)];
    if (field == text || RefuseWhileCalculating()) return;
    field = text;
    PriceChanged();
    Changed();
}

void TWorkspaceLogic::SetShortAddText(const std::string& text) {
    if (ShortAddText_ == text) return;
    ShortAddText_ = text;
    Changed();
}

void TWorkspaceLogic::SetLongAddText(const std::string& text) {
    if (LongAddText_ == text) return;
    LongAddText_ = text;
    Changed();
}

void TWorkspaceLogic::SetTimeFrame(int index) {
    if (index < 0 || index >= TimeFrameCount || index == TimeFrame_ || RefuseWhileCalculating()) return;
    TimeFrame_ = index;
    DropStaleResults();
    ApplyTimeFrame();
}

void TWorkspaceLogic::SetCurrency(int index) {
    if (index < 0 || index >= CurrencyCount || index == Currency_) return;
    Currency_ = index;
    Changed();
}

void TWorkspaceLogic::SetMarket(int index) {
    if (index < 0 || index >= MarketCount || index == Market_) return;
    Market_ = index;
    ApplyMarket();
}

void TWorkspaceLogic::SetDecimalsIndex(int index) {
    if (index < 0 || index >= DecimalsItemCount || index == DecimalsIndex_ || RefuseWhileCalculating())
        return;
    DecimalsIndex_ = index;
    DropStaleResults();
    ApplyDecimals();
}

void TWorkspaceLogic::SetStopLossText(const std::string& text) {
    if (StopLossText_ == text || RefuseWhileCalculating()) return;
    StopLossText_ = text;
    DropStaleResults();
    Changed();
}

void TWorkspaceLogic::SetTakeProfitText(const std::string& text) {
    if (TakeProfitText_ == text || RefuseWhileCalculating()) return;
    TakeProfitText_ = text;
    DropStaleResults();
    Changed();
}

void TWorkspaceLogic::SetLongTermMode(int index) {
    if ((index != ModeManual && index != ModeFromFile) || index == Mode_ || RefuseWhileCalculating()) return;
    Mode_ = index;
    ApplyLongTermMode();
}

// ---- Creation and closing -------------------------------------------------------------------------

void TWorkspaceLogic::Initialize() {
    ShortTermNoData_ = true;
    LongTermNoData_ = true;
    NotCalculated_ = true;
    ShortChart_.assign(11, 0.0);
    LongChart_.assign(51, 0.0);
    ResetResults();
    ClearAll();
    if (TimeFrame_ == 1) {
        ApplyTimeFrame();
    } else {
        SetTimeFrame(1);
    }
}

bool TWorkspaceLogic::Close() {
    if (Calculating_) return false;
    if (!UnsavedResults_) return true;
    switch (AskSaveDiscardCancel("Information", "Do you want to save data?")) {
    case TMsgResult::Save:
        return Save();
    case TMsgResult::Discard:
        return true;
    default:
        return false;
    }
}

void TWorkspaceLogic::DropStaleResults() {
    const bool shown = ShortColumn.SignalVisible || LongColumn.SignalVisible || !NotCalculated_;
    NotCalculated_ = true;
    UnsavedResults_ = false;
    if (shown && !Calculating_) ResetResults();
}

void TWorkspaceLogic::NoteIncompleteRow() {
    IncompleteRowNotice = {};
    for (const bool shortRow : {true, false}) {
        const int first = shortRow ? 1 : 11;
        int empty = 0, firstEmpty = 0;
        for (int i = first; i < first + 10; ++i)
            if (PriceText(i).empty()) {
                ++empty;
                if (firstEmpty == 0) firstEmpty = i;
            }
        if (empty == 0) continue;
        // In "From File" mode the long row is hidden and filled from the file.
        if (!shortRow && Mode_ == ModeFromFile) continue;
        const std::string row = shortRow ? "short-term" : "long-term";
        IncompleteRowNotice.Field = firstEmpty;
        IncompleteRowNotice.Title = shortRow ? "Short-term row incomplete" : "Long-term row incomplete";
        IncompleteRowNotice.Text = empty == 10
                                       ? "The " + row + " row is empty, so its signal was not calculated."
                                       : "Price " + FormatInt(firstEmpty - first + 1) + " of the " + row +
                                             " row is empty (" + FormatInt(empty) +
                                             " of 10), so its signal was not calculated.";
        return;
    }
}

// ---- Price rows ---------------------------------------------------------------------------------

void TWorkspaceLogic::PriceChanged() {
    NotCalculated_ = true;
    UnsavedResults_ = false;
    IncompleteRowNotice = {};
}

void TWorkspaceLogic::AddShortPrice() {
    if (RefuseWhileCalculating()) return;
    if (ShortAddText_.empty()) {
        ShowMessage("Input error", "No data entered!", TMsgIcon::Error);
        return;
    }
    for (int i = 1; i <= 9; ++i)
        SetPriceText(i, PriceText(i + 1));
    SetPriceText(10, ShortAddText_);
    SetShortAddText("");
}

void TWorkspaceLogic::AddLongPrice() {
    // In "From File" mode the long-term add field is hidden and Add is not offered.
    if (Mode_ != ModeManual || RefuseWhileCalculating()) return;
    if (LongAddText_.empty()) {
        ShowMessage("Input error", "No data entered!", TMsgIcon::Error);
        return;
    }
    for (int i = 11; i <= 19; ++i)
        SetPriceText(i, PriceText(i + 1));
    SetPriceText(20, LongAddText_);
    SetLongAddText("");
}

void TWorkspaceLogic::ClearShortRow() {
    if (RefuseWhileCalculating()) return;
    for (int i = 1; i <= 10; ++i)
        SetPriceText(i, "");
    SetShortAddText("");
}

void TWorkspaceLogic::ClearLongRow() {
    if (RefuseWhileCalculating()) return;
    for (int i = 11; i <= 20; ++i)
        SetPriceText(i, "");
    SetLongAddText("");
}

void TWorkspaceLogic::ClearAll() {
    if (RefuseWhileCalculating()) return;
    ClearShortRow();
    ClearLongRow();
    ResetResults();
}

// ---- Parameters -----------------------------------------------------------------------------------

void TWorkspaceLogic::ApplyTimeFrame() {
    if (TimeFrame_ < 0 || RefuseWhileCalculating()) return;
    const TTimeFrameParams stored = Options_.Read(TimeFrame_);
    StopLossPips_ = stored.StopLoss;
    TakeProfitPips_ = stored.TakeProfit;
    // The selector offers 1 .. 5 decimals; a stored value outside them is brought into range.
    Decimals_ = std::clamp(stored.Decimals, 1, DecimalsItemCount);
    SetStopLossText(FormatInt(StopLossPips_));
    SetTakeProfitText(FormatInt(TakeProfitPips_));
    SetDecimalsIndex(Decimals_ - 1);
    PipDivisor_ = PipDivisorOf(Decimals_);
    Changed();
}

void TWorkspaceLogic::ApplyDecimals() {
    if (DecimalsIndex_ < 0 || RefuseWhileCalculating()) return;
    Decimals_ = DecimalsIndex_ + 1;
    PipDivisor_ = PipDivisorOf(Decimals_);
    Changed();
    const int takeProfit = ParseInteger(TakeProfitText_);
    const int stopLoss = ParseInteger(StopLossText_);
    Options_.Store(TimeFrame_, stopLoss, takeProfit, Decimals_);
    if (MoneyManagerExists()) RefreshMoneyManager();
}

void TWorkspaceLogic::ApplyMarket() {
    CurrencyVisible = !(Market_ == 2 || Market_ == 3 || Market_ == 4);
    Changed();
}

// ---- Long-term input mode and Load -----------------------------------------------------------------

void TWorkspaceLogic::ApplyLongTermMode() {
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

void TWorkspaceLogic::Load() {
    if (RefuseWhileCalculating()) return;
    if (Mode_ == ModeManual) {
        SetLongTermMode(ModeFromFile);
    } else {
        ApplyLongTermMode();
    }
}

// ---- Pictures ---------------------------------------------------------------------------------------

void TWorkspaceLogic::ShowOptions() {
    if (RefuseWhileCalculating()) return;
    if (OnOptionsRequest) OnOptionsRequest();
}

void TWorkspaceLogic::ShowHelp() {
    if (OnHelpRequest) OnHelpRequest();
}

void TWorkspaceLogic::ShowHelpBalloon(int tag) {
    if (tag < 0 || tag > 7) return;
    BalloonTag = tag;
    Changed();
}

} // namespace kestrova
