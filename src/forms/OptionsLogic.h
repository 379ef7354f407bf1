// The options dialog as logic: one time frame's stop-loss and take-profit distances and the shared
// decimals, read from and written to the options file; the trader's account (size, currency, risk
// per trade) beside them; and the instruments of the instruments file with their own settings. The
// Qt dialog shows this state and forwards the user's actions; tests drive it directly.
#pragma once

#include "base/TimeFrame.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

enum class TModalResult { None, OK, Cancel };

// The settings of an instrument the Instruments page edits, as texts; an empty text is not set
// (the instrument falls back to what its name, the export and the options tell).
enum class TInstrumentField {
    Decimals,
    Cost,
    ContractSize,
    QuoteCurrency,
    LotStep,
    MinLot,
    MaxLot,
    StopLoss,   // of the page's time frame
    TakeProfit, // of the page's time frame
};
inline constexpr std::size_t InstrumentFieldCount = 9;

struct TInstrumentRow {
    std::string Name;
    std::array<std::string, 7> Texts; // Decimals .. MaxLot
    std::array<std::string, TimeFrameCount> StopLoss, TakeProfit;
    bool operator==(const TInstrumentRow&) const = default;
};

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

    // ---- Account ---------------------------------------------------------------------------
    // The account's size, currency and risk per trade in percent as typed; empty: not set.
    const std::string& AccountSizeText() const { return AccountSizeText_; }
    const std::string& AccountCurrencyText() const { return AccountCurrencyText_; }
    const std::string& RiskPercentText() const { return RiskPercentText_; }
    void SetAccountSizeText(const std::string& text) { AccountSizeText_ = text; }
    void SetAccountCurrencyText(const std::string& text) { AccountCurrencyText_ = text; }
    void SetRiskPercentText(const std::string& text) { RiskPercentText_ = text; }

    // ---- Instruments ---------------------------------------------------------------------------
    // The instruments of the instruments file, in its order, with the edits not yet applied.
    const std::vector<TInstrumentRow>& Instruments() const { return Instruments_; }
    // The text of a field; the distances are those of InstrumentTimeFrame.
    std::string InstrumentText(std::size_t row, TInstrumentField field) const;
    void SetInstrumentText(std::size_t row, TInstrumentField field, const std::string& text);
    // The time frame whose distances the page shows; edits of the others are kept.
    TTimeFrame InstrumentTimeFrame() const { return InstrumentTimeFrame_; }
    void SetInstrumentTimeFrame(TTimeFrame timeFrame);
    // Removes the instrument from the list; Apply removes its section.
    void RemoveInstrument(std::size_t row);

    // Reads the stored values of the selected time frame; unapplied edits are lost.
    void TimeFrameChange();
    // Defaults: the built-in values of the selected time frame and decimals 4; nothing stored.
    void RestoreDefaults();
    // Apply: stores the values on show for the selected time frame, the account and the
    // instruments. A distance that is no whole number ("'%s' is not a valid integer value") or
    // out of range ("The stop loss must be from 1 to 100000 pips, not 0."), an account value or an
    // instrument's setting that cannot be used ("XAUUSD: the lot step must be a number above 0, not
    // '-1'.") is refused: nothing is stored, the texts stay as typed.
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
    void ReadAccountAndInstruments();
    void StoreInstruments() const;

    std::optional<TTimeFrame> TimeFrame_;
    std::string StopLossText_;
    std::string TakeProfitText_;
    std::optional<int> Decimals_;
    // The decimals last read or set by Defaults: what Apply keeps when the stored value lies
    // outside the list and so nothing is selected.
    int ShownDecimals_ = 4;
    TModalResult ModalResult_ = TModalResult::None;
    std::string AccountSizeText_, AccountCurrencyText_, RiskPercentText_;
    std::vector<TInstrumentRow> Instruments_;
    std::vector<std::string> Removed_; // instruments removed since Open
    TTimeFrame InstrumentTimeFrame_ = TTimeFrame::H1;
};

} // namespace kestrova
