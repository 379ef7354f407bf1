// The workspace's inputs and their change handling, creation and closing, and the commands that
// edit the two price rows. Calculate lives in Calculate.cpp, the result area in ResultArea.cpp.
#include "forms/WorkspaceLogic.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "forms/ToolLinks.h"
#include "prices/ExportSettings.h"

#include <algorithm>

namespace kestrova {

// Each network's hooks capture this, which is why the class cannot be copied; Initialize runs
// last, once the hooks are in place.
TWorkspaceLogic::TWorkspaceLogic(TWorkspaceOptions& options) : Options_(options) {
    for (TNeuralNetExtended& net : Networks_) {
        SetUpSignalNetwork(net);
        net.OnEpochPassed = [this](TNeuralNetBP& sender) { EpochPassed(sender); };
        net.OnAfterTeach = [this](TNeuralNetBP& sender) { AfterTeach(sender); };
    }
    Initialize();
}

TWorkspaceLogic::~TWorkspaceLogic() = default;

// Every state change ends here: the warnings are recomputed first, so the view's refresh already
// sees them current.
void TWorkspaceLogic::Changed() {
    UpdateWarnings();
    if (OnChanged) OnChanged();
}

// ---- Inputs -----------------------------------------------------------------------------------

const std::string& TWorkspaceLogic::PriceText(THorizon row, int position) const {
    // The position is checked before it is cast to an index, so a negative or too large one throws
    // rather than reading outside the row.
    if (position < 0 || position >= PricesPerRow) throw EListError(position);
    return Horizon(row).PriceTexts[static_cast<std::size_t>(position)];
}

void TWorkspaceLogic::SetPriceText(THorizon row, int position, const std::string& text) {
    if (position < 0 || position >= PricesPerRow) throw EListError(position);
    std::string& field = Row(row).PriceTexts[static_cast<std::size_t>(position)];
    // An unchanged text returns before the refusal check, so setting the same text during a
    // calculation refreshes nothing.
    if (field == text || RefuseWhileCalculating()) return;
    field = text;
    PriceChanged();
    Changed();
}

// The add field does not count as a price: no refusal while calculating and no PriceChanged.
void TWorkspaceLogic::SetAddText(THorizon row, const std::string& text) {
    std::string& field = Row(row).AddText;
    if (field == text) return;
    field = text;
    Changed();
}

void TWorkspaceLogic::SetTimeFrame(TTimeFrame timeFrame) {
    // A time frame set by any caller counts as typed until ApplyImportSettings or
    // NoteStoredSources sets its source again.
    if (timeFrame == TimeFrame_ || RefuseWhileCalculating()) return;
    TimeFrame_ = timeFrame;
    Sources_.TimeFrame.reset();
    DropStaleResults();
    ApplyTimeFrame();
}

void TWorkspaceLogic::SetCurrency(int index) {
    // An index outside the range or equal to the current one is ignored; a currency change keeps
    // the results on show.
    if (index < 0 || index >= CurrencyCount || index == Currency_) return;
    Currency_ = index;
    Changed();
}

void TWorkspaceLogic::SetMarket(int index) {
    if (index < 0 || index >= MarketCount || index == Market_) return;
    Market_ = index;
    ApplyMarket();
}

void TWorkspaceLogic::SetDecimals(int decimals) {
    // Decimals_ starts at 0, outside the range, so the first valid value always goes through.
    if (decimals < MinDecimals || decimals > MaxDecimals || decimals == Decimals_ || RefuseWhileCalculating())
        return;
    Decimals_ = decimals;
    Sources_.Decimals.reset();
    DropStaleResults();
    ApplyDecimals();
}

void TWorkspaceLogic::SetStopLossText(const std::string& text) {
    if (StopLossText_ == text || RefuseWhileCalculating()) return;
    StopLossText_ = text;
    Sources_.StopLoss.reset();
    DropStaleResults();
    Changed();
}

void TWorkspaceLogic::SetTakeProfitText(const std::string& text) {
    if (TakeProfitText_ == text || RefuseWhileCalculating()) return;
    TakeProfitText_ = text;
    Sources_.TakeProfit.reset();
    DropStaleResults();
    Changed();
}

void TWorkspaceLogic::SetLongTermMode(int index) {
    // Only the two known modes are accepted.
    if ((index != ModeManual && index != ModeFromFile) || index == Mode_ || RefuseWhileCalculating()) return;
    Mode_ = index;
    ApplyLongTermMode();
}

// ---- Creation and closing -------------------------------------------------------------------------

void TWorkspaceLogic::Initialize() {
    // Both rows start without data, with zeroed charts of 11 values for the short row and one more
    // than MaxLongTermPrices for the long row.
    for (TWorkspaceHorizon& horizon : Horizons_)
        horizon.NoData = true;
    NotCalculated_ = true;
    Row(THorizon::Short).Chart.assign(PricesPerRow + 1, 0.0);
    Row(THorizon::Long).Chart.assign(MaxLongTermPrices + 1, 0.0);
    ResetResults();
    ClearAll();
    // When TimeFrame_ already holds M15, SetTimeFrame would return at once, so ApplyTimeFrame is
    // called directly to reload the options; on first construction it is empty and SetTimeFrame
    // runs it.
    if (TimeFrame_ == TTimeFrame::M15) {
        ApplyTimeFrame();
    } else {
        SetTimeFrame(TTimeFrame::M15);
    }
}

bool TWorkspaceLogic::Close() {
    if (Calculating_) return false;
    // Without unsaved results the window closes without asking.
    if (!UnsavedResults_) return true;
    switch (AskSaveDiscardCancel("Information", "Do you want to save data?")) {
    case TMsgResult::Save:
        // False when the save dialog was cancelled and nothing was written.
        return Save();
    case TMsgResult::Discard:
        return true;
    default:
        return false;
    }
}

void TWorkspaceLogic::DropStaleResults() {
    // What was on show is read before NotCalculated_ is overwritten; the result area is reset only
    // when it showed something and no calculation runs.
    const bool shown = Horizon(THorizon::Short).Column.SignalVisible ||
                       Horizon(THorizon::Long).Column.SignalVisible || !NotCalculated_;
    NotCalculated_ = true;
    UnsavedResults_ = false;
    if (shown && !Calculating_) ResetResults();
}

void TWorkspaceLogic::NoteIncompleteRow() {
    // Only the first incomplete row is reported, the short row before the long one, hence the
    // return after it.
    IncompleteRowNotice = {};
    for (const THorizon horizon : WorkspaceHorizons) {
        const bool shortRow = horizon == THorizon::Short;
        int empty = 0;
        std::optional<int> firstEmpty;
        for (int i = 0; i < PricesPerRow; ++i)
            if (PriceText(horizon, i).empty()) {
                ++empty;
                if (!firstEmpty) firstEmpty = i;
            }
        if (empty == 0) continue;
        // In "From File" mode the long row is hidden and filled from the file.
        if (!shortRow && Mode_ == ModeFromFile) continue;
        const std::string row = shortRow ? "short-term" : "long-term";
        IncompleteRowNotice.Row = horizon;
        IncompleteRowNotice.Position = *firstEmpty;
        IncompleteRowNotice.Title = shortRow ? "Short-term row incomplete" : "Long-term row incomplete";
        // Example: positions 3 and 7 of the short row empty give empty 2 and firstEmpty 3, so
        // "Price 4 of the short-term row is empty (2 of 10)"; all ten empty get the other wording.
        IncompleteRowNotice.Text = empty == PricesPerRow
                                       ? "The " + row + " row is empty, so its signal was not calculated."
                                       : "Price " + FormatInt(*firstEmpty + 1) + " of the " + row +
                                             " row is empty (" + FormatInt(empty) +
                                             " of 10), so its signal was not calculated.";
        return;
    }
}

bool TWorkspaceLogic::RowComplete(THorizon row) const {
    for (const std::string& price : Horizon(row).PriceTexts)
        if (price.empty()) return false;
    return true;
}

// ---- Price rows ---------------------------------------------------------------------------------

void TWorkspaceLogic::PriceChanged() {
    // Only marks the results out of date; the caller runs Changed.
    NotCalculated_ = true;
    UnsavedResults_ = false;
    IncompleteRowNotice = {};
}

void TWorkspaceLogic::AddPrice(THorizon row) {
    // In "From File" mode the long-term add field is hidden and Add is not offered.
    if ((row == THorizon::Long && Mode_ != ModeManual) || RefuseWhileCalculating()) return;
    const std::string added = Horizon(row).AddText;
    if (added.empty()) {
        ShowMessage("Input error", "No data entered!", TMsgIcon::Error);
        return;
    }
    // Shifts the row one place toward the oldest, dropping position 0: prices 1 to 10 plus 11
    // become 2 to 11. Each move goes through SetPriceText, so its change handling runs.
    for (int i = 0; i + 1 < PricesPerRow; ++i)
        SetPriceText(row, i, PriceText(row, i + 1));
    SetPriceText(row, PricesPerRow - 1, added);
    SetAddText(row, "");
}

void TWorkspaceLogic::ClearRow(THorizon row) {
    if (RefuseWhileCalculating()) return;
    for (int i = 0; i < PricesPerRow; ++i)
        SetPriceText(row, i, "");
    SetAddText(row, "");
}

void TWorkspaceLogic::ClearAll() {
    if (RefuseWhileCalculating()) return;
    // Results are reset once more after both rows, whatever the rows' own change handling left.
    for (const THorizon row : WorkspaceHorizons)
        ClearRow(row);
    ResetResults();
}

// ---- Parameters -----------------------------------------------------------------------------------

void TWorkspaceLogic::ApplyTimeFrame() {
    // Nothing happens before a time frame was chosen.
    if (!TimeFrame_ || RefuseWhileCalculating()) return;
    const std::string instrument = InstrumentShown();
    TTimeFrameParams stored =
        instrument.empty() ? Options_.Read(*TimeFrame_) : Options_.ReadForInstrument(instrument, *TimeFrame_);
    // An instrument that keeps no decimals of its own keeps those its export's prices tell.
    const bool exportDecimals =
        !instrument.empty() && ExportDetection_ && ExportDetection_->Decimals &&
        !Options_.InstrumentSection(instrument).value_or(TInstrumentSettings{}).Decimals;
    if (exportDecimals) stored.Decimals = *ExportDetection_->Decimals;
    StopLossPips_ = stored.StopLoss;
    TakeProfitPips_ = stored.TakeProfit;
    // The distances are set before the decimals, so StoreSettings, called through ApplyDecimals,
    // stores these distances.
    SetStopLossText(FormatInt(StopLossPips_));
    SetTakeProfitText(FormatInt(TakeProfitPips_));
    // The workspace offers 1 .. 5 decimals; a stored value outside them is brought into range.
    SetDecimals(std::clamp(stored.Decimals, MinDecimals, MaxDecimals));
    // Set here too, because SetDecimals returns early for an unchanged value and ApplyDecimals
    // then does not run.
    PipDivisor_ = PipDivisorOf(Decimals_);
    // Noted after the setters, which reset the sources of their fields.
    NoteStoredSources(instrument);
    if (exportDecimals) Sources_.Decimals = TSettingSource::Export;
    Changed();
}

void TWorkspaceLogic::NoteStoredSources(const std::string& instrument) {
    const std::optional<TInstrumentSettings> section =
        instrument.empty() ? std::nullopt : Options_.InstrumentSection(instrument);
    const auto i = static_cast<std::size_t>(TimeFrameIndex(TimeFrame()));
    const TSettingSource options = OptionsOrDefaults();
    Sources_.StopLoss = section && section->StopLoss[i] ? TSettingSource::Instrument : options;
    Sources_.TakeProfit = section && section->TakeProfit[i] ? TSettingSource::Instrument : options;
    Sources_.Decimals = section && section->Decimals ? TSettingSource::Instrument : options;
}

std::string TWorkspaceLogic::InstrumentShown() const {
    // In Manual mode no instrument is shown, even when one was imported before.
    if (Mode_ != ModeFromFile) return {};
    return Instrument_;
}

void TWorkspaceLogic::StoreSettings(int stopLoss, int takeProfit) {
    // While an export's settings are applied nothing is written.
    if (Importing_) return;
    const std::string instrument = InstrumentShown();
    if (instrument.empty())
        Options_.Store(TimeFrame(), stopLoss, takeProfit, Decimals_);
    else
        Options_.StoreForInstrument(instrument, TimeFrame(), stopLoss, takeProfit, Decimals_);
}

void TWorkspaceLogic::ApplyDecimals() {
    // Decimals_ is below 1 only before the first time frame brought decimals.
    if (Decimals_ < MinDecimals || RefuseWhileCalculating()) return;
    PipDivisor_ = PipDivisorOf(Decimals_);
    Changed();
    const int takeProfit = ParseInteger(TakeProfitText_);
    const int stopLoss = ParseInteger(StopLossText_);
    StoreSettings(stopLoss, takeProfit);
    if (MoneyManagerExists()) RefreshMoneyManager();
}

void TWorkspaceLogic::ApplyMarket() {
    // Market indices 2, 3 and 4 hide the currency selector; the others show it.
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
        // In Manual mode the selector leaves the band.
        ModeSelectorOnBand = false;
        Changed();
    }
}

void TWorkspaceLogic::Load() {
    if (RefuseWhileCalculating()) return;
    // From Manual the mode switch runs ApplyLongTermMode; when already in From File,
    // SetLongTermMode would change nothing, so ApplyLongTermMode is called directly to open a file
    // again.
    if (Mode_ == ModeManual) {
        SetLongTermMode(ModeFromFile);
    } else {
        ApplyLongTermMode();
    }
}

// ---- Pictures ---------------------------------------------------------------------------------------

void TWorkspaceLogic::ShowOptions() {
    // Options is refused during a calculation, while Help stays available.
    if (RefuseWhileCalculating()) return;
    if (OnOptionsRequest) OnOptionsRequest();
}

void TWorkspaceLogic::ShowHelp() {
    if (OnHelpRequest) OnHelpRequest();
}

void TWorkspaceLogic::ShowHelpBalloon(TWorkspaceBalloon balloon) {
    // Only records which balloon to show; the view shows it after Changed.
    BalloonOnShow = balloon;
    Changed();
}

} // namespace kestrova
