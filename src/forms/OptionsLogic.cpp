/*
 * Keeps the options dialog's state and moves it between the options, account and instruments
 * files. Open reads the account and the instruments and selects "5 Min", whose stored distances
 * and decimals Show puts on view. Edits change only the texts held here until Apply. Apply checks
 * every text first and throws the first refusal before anything is written; only then does it
 * write the time frame's values, the account and the instruments. Each instrument row holds
 * distance texts for all time frames, and InstrumentTimeFrame_ picks which of them the page reads
 * and writes.
 */
#include "forms/OptionsLogic.h"

#include "app/AccountStore.h"
#include "app/InstrumentStore.h"
#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Text.h"
#include "prices/InputLimits.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <optional>
#include <string_view>

namespace kestrova {

namespace {

// A distance as typed, refused with the reason when it is no whole number or out of range, so
// that the options file never holds a distance Calculate cannot use.
int PipDistanceOf(const std::string& text, std::string_view name) {
    // The whole-number check comes before the range check, so "12.5" gets the not-an-integer
    // error, while "0" parses and is then refused with PipDistanceRefusal's reason.
    const std::optional<int> pips = TryParseInteger(text);
    if (!pips) throw EConvertError::NotInteger(text);
    if (std::string refusal = PipDistanceRefusal(name, *pips); !refusal.empty())
        throw EKestrovaError(refusal);
    return *pips;
}

// The enum value indexes row.Texts, which has 7 entries, so only Decimals..MaxLot fit; StopLoss
// and TakeProfit must go through their own per-frame arrays instead.
std::size_t FieldAt(TInstrumentField field) {
    return static_cast<std::size_t>(field);
}

// Indexes a row's StopLoss and TakeProfit arrays, which hold one text per time frame.
std::size_t FrameAt(TTimeFrame timeFrame) {
    return static_cast<std::size_t>(TimeFrameIndex(timeFrame));
}

// An unset value becomes empty text, the Instruments page's mark for "not set". SettingsOf turns
// empty back into none, so unset fields stay unset after RowOf and SettingsOf.
std::string NumberText(const std::optional<double>& value) {
    return value ? FormatGeneral(*value) : std::string();
}

std::string IntegerText(const std::optional<int>& value) {
    return value ? FormatInt(*value) : std::string();
}

// Turns stored settings into editable texts, including the distances of every time frame, not only
// the one on show.
TInstrumentRow RowOf(const TInstrumentSettings& s) {
    TInstrumentRow row;
    row.Name = s.Name;
    row.Texts[FieldAt(TInstrumentField::Decimals)] = IntegerText(s.Decimals);
    row.Texts[FieldAt(TInstrumentField::Cost)] = NumberText(s.Cost);
    row.Texts[FieldAt(TInstrumentField::ContractSize)] = NumberText(s.ContractSize);
    row.Texts[FieldAt(TInstrumentField::QuoteCurrency)] = s.QuoteCurrency.value_or("");
    row.Texts[FieldAt(TInstrumentField::LotStep)] = NumberText(s.LotStep);
    row.Texts[FieldAt(TInstrumentField::MinLot)] = NumberText(s.MinLot);
    row.Texts[FieldAt(TInstrumentField::MaxLot)] = NumberText(s.MaxLot);
    for (std::size_t i = 0; i < AllTimeFrames.size(); ++i) {
        row.StopLoss[i] = IntegerText(s.StopLoss[i]);
        row.TakeProfit[i] = IntegerText(s.TakeProfit[i]);
    }
    return row;
}

// The instrument's settings from the texts typed, or the reason one of them cannot be used,
// naming the instrument.
TInstrumentSettings SettingsOf(const TInstrumentRow& row) {
    TInstrumentSettings s;
    s.Name = row.Name;
    // Always throws, so the checks that call it never go on past a refusal. For "-1" as lot step
    // it gives "<name>: the lot step must be a number above 0, not '-1'."
    const auto refuse = [&row](const std::string& what, const std::string& text) {
        throw EKestrovaError(fmt::format("{}: the {}, not '{}'.", row.Name, what, text));
    };
    const auto text = [&row](TInstrumentField field) {
        return std::string(TrimBlanks(row.Texts[FieldAt(field)]));
    };
    // A number of the field, none when empty; zeroAllowed for the cost.
    const auto number = [&](TInstrumentField field, const char* what,
                            bool zeroAllowed) -> std::optional<double> {
        const std::string typed = text(field);
        if (typed.empty()) return std::nullopt;
        const std::optional<double> value = TryParsePrice(typed);
        // Only the cost may be 0. For example, a contract size of "0" is refused as "contract size
        // must be a number above 0", and anything from 1e12 up is refused for every field.
        if (!value || !std::isfinite(*value) || *value < 0 || (*value == 0 && !zeroAllowed) || *value >= 1e12)
            refuse(fmt::format("{} must be a number {}", what, zeroAllowed ? "from 0" : "above 0"), typed);
        return value;
    };
    // The message names 1 to 5, which matches MaxDecimals.
    if (const std::string decimals = text(TInstrumentField::Decimals); !decimals.empty()) {
        const std::optional<int> value = TryParseInteger(decimals);
        if (!value || *value < 1 || *value > TOptionsLogic::MaxDecimals)
            refuse("decimals must be a whole number from 1 to 5", decimals);
        s.Decimals = value;
    }
    s.Cost = number(TInstrumentField::Cost, "cost in pips", true);
    s.ContractSize = number(TInstrumentField::ContractSize, "contract size", false);
    // The code is upper-cased before the check, so "usd" is accepted and stored as "USD".
    if (const std::string quote = UpperCaseAscii(text(TInstrumentField::QuoteCurrency)); !quote.empty()) {
        if (quote.size() != 3 ||
            !std::all_of(quote.begin(), quote.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            refuse("quote currency must be a code of three letters such as USD", quote);
        s.QuoteCurrency = quote;
    }
    s.LotStep = number(TInstrumentField::LotStep, "lot step", false);
    s.MinLot = number(TInstrumentField::MinLot, "smallest lot", false);
    s.MaxLot = number(TInstrumentField::MaxLot, "largest lot", false);
    // The two are compared only when both are set; one alone is never refused here.
    if (s.MinLot && s.MaxLot && *s.MinLot > *s.MaxLot)
        throw EKestrovaError(fmt::format("{}: the smallest lot ({}) is above the largest ({}).", row.Name,
                                         FormatGeneral(*s.MinLot), FormatGeneral(*s.MaxLot)));
    // Each time frame's distances are checked, including those not on show. A refusal names the
    // instrument and the time frame.
    for (const TTimeFrame frame : AllTimeFrames) {
        const std::size_t i = FrameAt(frame);
        const auto distance = [&](const std::string& typed, std::string_view name) -> std::optional<int> {
            const std::string trimmed(TrimBlanks(typed));
            if (trimmed.empty()) return std::nullopt;
            const std::optional<int> pips = TryParseInteger(trimmed);
            if (!pips)
                refuse(fmt::format("{} of {} must be a whole number of pips", name, TimeFrameName(frame)),
                       trimmed);
            if (std::string refusal = PipDistanceRefusal(name, *pips); !refusal.empty())
                throw EKestrovaError(fmt::format("{}, {}: {}", row.Name, TimeFrameName(frame), refusal));
            return pips;
        };
        s.StopLoss[i] = distance(row.StopLoss[i], "stop loss");
        s.TakeProfit[i] = distance(row.TakeProfit[i], "take profit");
    }
    return s;
}

} // namespace

// Rereads the files, which drops unapplied edits and removals. When "5 Min" is already selected,
// SetTimeFrame would return early, so TimeFrameChange is called directly to reread its stored
// values.
void TOptionsLogic::Open() {
    ModalResult_ = TModalResult::None;
    ReadAccountAndInstruments();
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

// A value outside 1..5 clears the selection but leaves ShownDecimals_ as it was. Setting 7 after
// showing 4 makes Apply write 4.
void TOptionsLogic::SetDecimals(int decimals) {
    Decimals_.reset();
    if (decimals < 1 || decimals > MaxDecimals) return;
    Decimals_ = decimals;
    ShownDecimals_ = decimals;
}

void TOptionsLogic::TimeFrameChange() {
    // Before the first Open no time frame is selected, so there is nothing to read.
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
    // All checks run before any write: the distances, the account texts, and every instrument row
    // through SettingsOf. A refusal therefore leaves every file untouched.
    const int stopLoss = PipDistanceOf(StopLossText_, "stop loss");
    const int takeProfit = PipDistanceOf(TakeProfitText_, "take profit");
    for (const std::string& refusal :
         {AccountSizeRefusal(AccountSizeText_), AccountCurrencyRefusal(AccountCurrencyText_),
          RiskPercentRefusal(RiskPercentText_)})
        if (!refusal.empty()) throw EKestrovaError(refusal);
    for (const TInstrumentRow& row : Instruments_)
        (void)SettingsOf(row);

    // Falls back to ShownDecimals_ when no decimals are selected, so an out-of-list stored value
    // is written back unchanged.
    WriteTimeFrameParams(*TimeFrame_, stopLoss, takeProfit, Decimals_.value_or(ShownDecimals_));
    TAccountSettings account;
    // Texts that are blank after trimming stay unset in the account settings rather than being
    // stored as empty.
    if (!TrimBlanks(AccountSizeText_).empty()) account.Size = TryParsePrice(TrimBlanks(AccountSizeText_));
    if (!TrimBlanks(AccountCurrencyText_).empty())
        account.Currency = UpperCaseAscii(std::string(TrimBlanks(AccountCurrencyText_)));
    if (!TrimBlanks(RiskPercentText_).empty())
        account.RiskPercent = TryParsePrice(TrimBlanks(RiskPercentText_));
    WriteAccountSettings(account);
    StoreInstruments();
}

// Applies the removals first, then puts only the rows that differ from the stored settings. The
// file is saved only when its text changed, so an Apply with no instrument edits does not rewrite
// it.
void TOptionsLogic::StoreInstruments() const {
    TInstrumentBook book = TInstrumentBook::Load();
    const std::string before = book.ToText();
    for (const std::string& name : Removed_)
        book.Remove(name);
    for (const TInstrumentRow& row : Instruments_) {
        const TInstrumentSettings settings = SettingsOf(row);
        if (book.Find(row.Name) != settings) book.Put(settings);
    }
    if (book.ToText() != before) book.Save();
}

// Replaces all account and instrument texts and forgets earlier removals.
void TOptionsLogic::ReadAccountAndInstruments() {
    const TAccountSettings account = ReadAccountSettings();
    AccountSizeText_ = NumberText(account.Size);
    AccountCurrencyText_ = account.Currency.value_or("");
    RiskPercentText_ = NumberText(account.RiskPercent);
    Instruments_.clear();
    Removed_.clear();
    const TInstrumentBook book = TInstrumentBook::Load();
    // A name the book lists but cannot find settings for gets no row.
    for (const std::string& name : book.Names())
        if (const std::optional<TInstrumentSettings> settings = book.Find(name))
            Instruments_.push_back(RowOf(*settings));
}

std::string TOptionsLogic::InstrumentText(std::size_t row, TInstrumentField field) const {
    // at() throws for a row past the end rather than reading outside the list.
    const TInstrumentRow& r = Instruments_.at(row);
    if (field == TInstrumentField::StopLoss) return r.StopLoss[FrameAt(InstrumentTimeFrame_)];
    if (field == TInstrumentField::TakeProfit) return r.TakeProfit[FrameAt(InstrumentTimeFrame_)];
    return r.Texts[FieldAt(field)];
}

void TOptionsLogic::SetInstrumentText(std::size_t row, TInstrumentField field, const std::string& text) {
    TInstrumentRow& r = Instruments_.at(row);
    if (field == TInstrumentField::StopLoss)
        r.StopLoss[FrameAt(InstrumentTimeFrame_)] = text;
    else if (field == TInstrumentField::TakeProfit)
        r.TakeProfit[FrameAt(InstrumentTimeFrame_)] = text;
    else
        r.Texts[FieldAt(field)] = text;
}

void TOptionsLogic::SetInstrumentTimeFrame(TTimeFrame timeFrame) {
    if (timeFrame == InstrumentTimeFrame_) return;
    InstrumentTimeFrame_ = timeFrame;
    Changed();
}

void TOptionsLogic::RemoveInstrument(std::size_t row) {
    // A row past the end is ignored. A removed row's name is kept so that StoreInstruments deletes
    // its section.
    if (row >= Instruments_.size()) return;
    Removed_.push_back(Instruments_[row].Name);
    Instruments_.erase(Instruments_.begin() + static_cast<std::ptrdiff_t>(row));
    Changed();
}

void TOptionsLogic::ApplyAndClose() {
    // When Apply throws, the modal result and OnClose are never reached, so the dialog stays open
    // with the texts as typed.
    Apply();
    ModalResult_ = TModalResult::OK;
    if (OnClose) OnClose();
}

void TOptionsLogic::Cancel() {
    ModalResult_ = TModalResult::Cancel;
    if (OnClose) OnClose();
}

// Decimals outside 1..5 leave nothing selected, but ShownDecimals_ keeps them for Apply.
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
