/*
 * Implements the money manager's three-page wizard as logic: account and risk on page 0, order
 * prices on page 1, results on page 2. Setters store state and raise Changed when they alter what
 * is shown. Entry points open a TUpdateScope on Notifier_ so that the many changes one handler
 * makes reach the view as one notice. Two modes share the handlers: when Sized() holds, an
 * instrument's facts give the pip value and SizePosition gives the lots; otherwise a typed pip
 * cost and a whole-number account and risk give them. PipMultiplier_, derived from the decimals,
 * turns price distances into pips.
 */
#include "forms/MoneyManagerLogic.h"

#include "app/AccountStore.h"
#include "app/OptionsStore.h"
#include "base/ChartColors.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "base/ValueFormat.h"
#include "forms/ToolLinks.h"
#include "forms/ToolWorkspace.h"

#include <climits>
#include <cmath>
#include <fmt/format.h>
#include <iterator>

namespace kestrova {

const std::array<const char*, 8> TMoneyManagerLogic::FieldNames = {
    "AccountField",    "RiskField",          "PipCostField",    "OpenPriceField",
    "LimitPriceField", "StopLossPriceField", "InstrumentField", "AccountCurrencyField"};
const std::array<const char*, 8> TMoneyManagerLogic::LabelNames = {
    "RiskMoneyLabel",   "RiskPipsLabel",    "TradeRiskLabel",   "RewardPipsLabel",
    "TradeRewardLabel", "ProfitRatioLabel", "LotsToTradeLabel", "SizeReasonLabel"};
const std::array<const char*, 2> TMoneyManagerLogic::AccountTypes = {"MiniForex", "Standard"};
const std::array<const char*, 3> TMoneyManagerLogic::PriceSources = {"Manual", "Short Term", "Long Term"};
const std::array<const char*, 3> TMoneyManagerLogic::PageTitles = {
    "Step 1 : Set account and risk parameters", "Step 2 : Input your orders parameters",
    "Step 3 : Money management calculation results"};
const std::array<const char*, 3> TMoneyManagerLogic::HelpPictures = {"AccountHelpImage", "OrderHelpImage",
                                                                     "ResultsHelpImage"};
const std::array<const char*, 3> TMoneyManagerLogic::HelpTexts = {
    "Step 1: Please set your account details: size of deposit, Account type and Pips cost.\r\nAlso you "
    "should set the maximum risk of the trade.\r\nKestrova only recommends using 1-2% of your account on "
    "any one trade and never more than 5%.\r\nName the instrument (EURUSD, XAUUSD) and the account's "
    "currency to take its pip value, lot step and lot limits instead of a typed pip cost.",
    "Step 2: Please input your order parameters: Open order price value, Limit (take profit) price and Stop "
    "loss price.\r\nYou can set them manually or take from Kestrova signal result calculations.",
    "Here you can see the results of money management calculation:\r\nyour trade risk and reward and the "
    "number of lots recommended to trade."};

const char* const TMoneyManagerLogic::RiskQuestionCaption = "Confirm Risk Level";
const char* const TMoneyManagerLogic::RiskQuestionText =
    "Kestrova only recommend using 1-2% of you account on any one trade and never more than 5%.\r\nHowever "
    "if you wish use a higher risk setting, please initial the \"YES - I Understand & Accept The Risk\" "
    "box,\r\nsaying you understand the risk and that Kestrova is in no way responsible for any losses that "
    "may occur using such high risk.";
const char* const TMoneyManagerLogic::IncorrectInputText = "Incorrect input value";
const char* const TMoneyManagerLogic::CalculationErrorText = "Error in calculations";
const char* const TMoneyManagerLogic::NotCalculatedText =
    "Before loading signal results into Money Manager please calculate them first in main Kestrova Window";
const char* const TMoneyManagerLogic::NoWorkspaceText =
    "No workspace is open: open an export or type prices in a workspace and calculate them first.";
const char* const TMoneyManagerLogic::NoTradeText =
    "Kestrova calculated No-Trade Signal - that means it recommends not to open any trades now.\r\nTry "
    "again later or use price data from other currency or timeframe!";

namespace {

// These are the three prices that a price source fills; SetPriceFieldsEnabled switches them
// between typed and read-only together.
constexpr TMoneyField PriceFields[] = {TMoneyField::OpenPrice, TMoneyField::LimitPrice,
                                       TMoneyField::StopLossPrice};

// A step of the lot calculation that gives no usable number fails it.
double Checked(double value) {
    // NaN fails as well as infinity, so a step with no usable number stops the calculation before
    // it reaches a label.
    if (!std::isfinite(value)) throw EMathError("Floating point overflow");
    return value;
}

double Divide(double numerator, double denominator) {
    if (denominator == 0) throw EMathError("Floating point division by zero");
    return Checked(numerator / denominator);
}

// A whole amount of money, halves to the even neighbour.
std::string WholeMoney(double value) {
    // Adding 0.0 turns a rounded -0.0 into 0, so a tiny negative amount prints "0$" and not "-0$".
    // For example, 2.5 prints "2$" and 3.5 prints "4$".
    return fmt::format("{:.0f}", std::nearbyint(value) + 0.0) + "$";
}

// Negative exponents give 0. The loop stops once the value passes INT_MAX, so exponent 4 gives
// 10000 and exponent 12 gives INT_MAX without overflowing long long.
int PowerOfTen(int exponent) {
    if (exponent < 0) return 0;
    long long value = 1;
    for (int i = 0; i < exponent && value <= INT_MAX; ++i)
        value *= 10;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace

TMoneyManagerLogic::TMoneyManagerLogic() {
    // These are the defaults in FieldNames order: a 10000 account at 4 % risk, pip cost 1, and an
    // order opening at 1.2000 with limit 1.2100 and stop 1.1950. The instrument is empty and the
    // account currency is USD.
    Fields_ = {TFieldState{"10000"},  TFieldState{"4"},      TFieldState{"1"}, TFieldState{"1.2000"},
               TFieldState{"1.2100"}, TFieldState{"1.1950"}, TFieldState{""},  TFieldState{"USD"}};
    // Chart changes reach the view through the same notice as field changes.
    for (TItemChart* chart : {&RiskChart_, &PricesChart_, &RiskRewardChart_})
        chart->OnChange = [this] { Changed(); };
    // Runs both page handlers once, so the charts and the risk money match the default texts
    // before anything is shown.
    StartOnFirstPage();
    // Registers a refresh that rereads the decimals. The destructor clears it so the callback is
    // not left pointing at this object.
    SetMoneyManagerRefresh([this] { ReadDecimals(); });
}

TMoneyManagerLogic::~TMoneyManagerLogic() {
    SetMoneyManagerRefresh(nullptr);
}

// ---- Fields ----------------------------------------------------------------------------------------

void TMoneyManagerLogic::SetText(TMoneyField field, const std::string& text) {
    TFieldState& edit = Fields_[Index(field)];
    // The same text is ignored, so a handler that sets a field to its current value does not
    // trigger that field's handler again.
    if (edit.Text == text) return;
    // Notices that Notifier_ raises while the scope lives are held back. They are delivered once,
    // when the outermost scope ends, however many fields the handlers below change.
    TChangeNotifier::TUpdateScope scope(Notifier_);
    edit.Text = text;
    Changed();
    // The page handler runs after the text is stored, so it reads the new value.
    if (IsAccountField(field))
        AccountFieldsChange();
    else
        OrderFieldsChange();
}

void TMoneyManagerLogic::SetAccountTypeIndex(int index) {
    // Out-of-range and current indices are ignored, so only a real switch refills the pip cost.
    if (index < 0 || index >= static_cast<int>(AccountTypes.size()) || index == AccountType_) return;
    TChangeNotifier::TUpdateScope scope(Notifier_);
    AccountType_ = index;
    Changed();
    AccountTypeChange();
}

void TMoneyManagerLogic::SetPriceSourceIndex(int index) {
    // Out-of-range and current indices are ignored. This also ends the re-entry when
    // PriceSourceChange falls back to the manual source.
    if (index < 0 || index >= static_cast<int>(PriceSources.size()) || index == PriceSource_) return;
    TChangeNotifier::TUpdateScope scope(Notifier_);
    PriceSource_ = index;
    Changed();
    PriceSourceChange();
}

void TMoneyManagerLogic::SetPriceFieldsEnabled(bool enabled) {
    for (TMoneyField field : PriceFields) {
        // Each field whose state actually flips raises a notice; fields already in the wanted
        // state are skipped.
        if (Fields_[Index(field)].Enabled == enabled) continue;
        Fields_[Index(field)].Enabled = enabled;
        Changed();
    }
}

void TMoneyManagerLogic::SetLabel(TMoneyLabel label, std::string text) {
    Labels_[Index(label)] = std::move(text);
    Changed();
}

void TMoneyManagerLogic::SetPage(int page) {
    if (PageIndex_ == page) return;
    PageIndex_ = page;
    Changed();
}

void TMoneyManagerLogic::HideHelpBalloon() {
    if (!HelpBalloon_.Visible) return;
    HelpBalloon_.Visible = false;
    Changed();
}

void TMoneyManagerLogic::SetDecimals(int decimals) {
    Decimals_ = decimals;
    // Sets the factor that turns a price distance into pips. With 4 decimals it is 10000, so
    // 1.2000 minus 1.1950 is 50 pips.
    PipMultiplier_ = PowerOfTen(decimals);
    Changed();
}

// ---- Window events ------------------------------------------------------------------------------

void TMoneyManagerLogic::StartOnFirstPage() {
    // Puts the wizard on page 0 and recomputes both pages from the current texts.
    TChangeNotifier::TUpdateScope scope(Notifier_);
    SetPage(0);
    AccountFieldsChange();
    OrderFieldsChange();
}

void TMoneyManagerLogic::ReadDecimals() {
    // The decimals are taken from the M5 time frame's parameters.
    SetDecimals(ReadTimeFrameParams(TTimeFrame::M5).Decimals);
}

void TMoneyManagerLogic::Show() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    Visible_ = true;
    Changed();
    ReadDecimals();
    // The instrument list is reloaded on every show, while ReadAccount fills the account fields
    // only the first time.
    InstrumentNames_ = TInstrumentBook::Load().Names();
    ReadAccount();
}

void TMoneyManagerLogic::Close() {
    if (!Visible_) return;
    Visible_ = false;
    Changed();
}

// ---- Page 1 ----------------------------------------------------------------------------------------

void TMoneyManagerLogic::AccountFieldsChange() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    // Both branches ask before keeping a risk above MaxRiskPercent. An answer of No resets the
    // risk text through SetText, and the lines after it read the reset value.
    if (Sized()) {
        // With an instrument the account and the risk may have decimals (0.5 %), and the risk
        // money is the share of the account: the pip value goes into the lots, not the money.
        if (ParsePrice(Text(TMoneyField::Risk)) > MaxRiskPercent &&
            !AskYesNo(RiskQuestionCaption, RiskQuestionText, TMsgIcon::Warning))
            SetText(TMoneyField::Risk, FormatInt(MaxRiskPercent));
        const double account = ParsePrice(Text(TMoneyField::Account));
        // For example, an account of 10000 at risk 0.5 gives 50.00 in the account's currency.
        RiskMoney_ = account * ParsePrice(Text(TMoneyField::Risk)) / 100;
        // Refreshes the pip value shown in the read-only pip cost field; this can also change the
        // decimals.
        ShowPipValue();
        SetLabel(TMoneyLabel::RiskMoney, fmt::format("{:.2f} {}", RiskMoney_, AccountOf().Currency));
        RiskChart_.Clear();
        RiskChart_.Add("Risk", 0, RiskMoney_, ColorRed);
        RiskChart_.Add("Account", 1, account, ColorGreen);
        return;
    }
    // Without an instrument the pip cost field becomes typed again, and the account and risk are
    // read as whole numbers.
    SetPipCostEditable();
    if (ParseInteger(Text(TMoneyField::Risk)) > MaxRiskPercent &&
        !AskYesNo(RiskQuestionCaption, RiskQuestionText, TMsgIcon::Warning))
        SetText(TMoneyField::Risk, FormatInt(MaxRiskPercent));

    const double pipCost = ParsePrice(Text(TMoneyField::PipCost));
    const int account = ParseInteger(Text(TMoneyField::Account));
    const int risk = ParseInteger(Text(TMoneyField::Risk));
    // Dividing by 100.0 keeps the fraction: 10000 at risk 4 with pip cost 1 gives 400, shown as
    // "400$", where integer division would give 0.
    RiskMoney_ = account * (risk / 100.0) * pipCost;
    SetLabel(TMoneyLabel::RiskMoney, WholeMoney(RiskMoney_));
    RiskChart_.Clear();
    RiskChart_.Add("Risk", 0, RiskMoney_, ColorRed);
    RiskChart_.Add("Account", 1, account, ColorGreen);
}

void TMoneyManagerLogic::SetPipCostEditable() {
    TFieldState& pipCost = Fields_[Index(TMoneyField::PipCost)];
    // An already typed pip cost is left alone; only a switch back from instrument mode resets it.
    if (pipCost.Enabled) return;
    // Back to a typed pip cost: the account type's.
    pipCost.Enabled = true;
    pipCost.Text = AccountType_ == AccountStandard ? "10.0" : "1.0";
    // Drops the instrument's pip value together with the read-only state.
    PipValue_.reset();
    Changed();
}

void TMoneyManagerLogic::ShowPipValue() {
    std::string name = Text(TMoneyField::Instrument);
    // Instrument names are compared in upper case, so "eurusd" and "EURUSD" share one lookup.
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // FactsOf_ remembers which name Facts_ belongs to, so the facts are reread only when the name
    // changes.
    if (name != FactsOf_) {
        // A new instrument brings its facts, and the decimals of its pip when its section has them.
        FactsOf_ = name;
        const std::optional<TInstrumentSettings> section = ReadInstrumentSettings(name);
        Facts_ = InstrumentFactsOf(name, section);
        // A section's decimals replace the current ones only when they differ, which avoids a
        // needless notice.
        if (section && section->Decimals && *section->Decimals != Decimals_) SetDecimals(*section->Decimals);
    }
    // The pip value of one lot, as a stop of one pip sizes it.
    const TPositionRequest request =
        PositionRequestOf(Facts_, Decimals_, 1, TryParsePrice(Text(TMoneyField::OpenPrice)));
    // Sizing a one-pip stop yields the pip value of one lot; the lots from this call are not used.
    TPositionSize one = SizePosition(AccountOf(), request);
    // A malformed account currency overrides whatever the sizing returned, leaving no pip value
    // and the refusal as the reason.
    if (std::string refusal = CurrencyRefusal(); !refusal.empty()) {
        one = TPositionSize();
        one.Reason = std::move(refusal);
    }
    PipValue_ = one.PipValue;
    TFieldState& pipCost = Fields_[Index(TMoneyField::PipCost)];
    const std::string text = PipValue_ ? Format2(*PipValue_) : std::string();
    // The pip cost field then shows the pip value with two decimals, or nothing, and is read-only.
    // A notice goes out only if its text or state changes.
    if (pipCost.Text != text || pipCost.Enabled) {
        pipCost.Text = text;
        pipCost.Enabled = false;
        Changed();
    }
    // The reason label is cleared when a pip value exists; otherwise it explains why there is
    // none.
    SetLabel(TMoneyLabel::SizeReason, PipValue_ ? std::string() : one.Reason);
}

std::string TMoneyManagerLogic::CurrencyRefusal() const {
    const std::string currency = AccountOf().Currency;
    // The code is checked after AccountOf upper-cases it, so "usd" passes while "US" or "US1" is
    // refused. The message quotes the text as it was typed.
    if (currency.size() == 3 && currency.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos)
        return {};
    return "'" + Text(TMoneyField::AccountCurrency) + "' is no currency code of three letters (USD, EUR).";
}

TAccount TMoneyManagerLogic::AccountOf() const {
    std::string currency = Text(TMoneyField::AccountCurrency);
    for (char& c : currency)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Account or risk text that cannot be parsed counts as 0.
    return {TryParsePrice(Text(TMoneyField::Account)).value_or(0),
            TryParsePrice(Text(TMoneyField::Risk)).value_or(0), currency};
}

void TMoneyManagerLogic::AccountTypeChange() {
    // Going through SetText lets the field's handler recompute from the new pip cost: 10.0 for the
    // standard type, 1.0 otherwise.
    SetText(TMoneyField::PipCost, AccountType_ == AccountStandard ? "10.0" : "1.0");
}

// ---- Page 2 ----------------------------------------------------------------------------------------

void TMoneyManagerLogic::OrderFieldsChange() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    auto open = TryParsePrice(Text(TMoneyField::OpenPrice));
    auto limit = TryParsePrice(Text(TMoneyField::LimitPrice));
    auto stop = TryParsePrice(Text(TMoneyField::StopLossPrice));
    // A single unreadable price shows an error and leaves the prices chart as it was.
    if (!open || !limit || !stop) {
        ShowMessage("Error", IncorrectInputText, TMsgIcon::Error);
        return;
    }
    PricesChart_.SetValueFormat(DecimalsPicture(Decimals_, '#'));
    PricesChart_.Clear();
    PricesChart_.Add("Open", 0, *open, ColorRed);
    PricesChart_.Add("Limit", 1, *limit, ColorGreen);
    PricesChart_.Add("Close", 2, *stop, ColorBlue);
    // In instrument mode the open price feeds the pip value, so the pip value is refreshed.
    if (Sized()) ShowPipValue();
}

void TMoneyManagerLogic::PriceSourceChange() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    // The manual source makes the three prices typed; a workspace source makes them read-only
    // before they are filled.
    SetPriceFieldsEnabled(PriceSource_ == SourceManual);
    if (PriceSource_ == SourceManual) return;

    TToolWorkspace* workspace = ActiveWorkspace();
    // With no calculated workspace the source falls back to manual, which re-enters this handler
    // and makes the prices typed again.
    if (!workspace || workspace->NotCalculated()) {
        ShowMessage("Error", NotCalculatedText, TMsgIcon::Error);
        SetPriceSourceIndex(SourceManual);
        return;
    }
    const THorizon horizon = PriceSource_ == SourceShortTerm ? THorizon::Short : THorizon::Long;
    if (workspace->SignalKind(horizon) == TSignalKind::NoTrade) {
        ShowMessage("Error", NoTradeText, TMsgIcon::Error);
        // A no-trade signal keeps the chosen source and the old prices, which stay read-only.
        return;
    }
    // SetText runs the order handler for each price, all inside this scope's single notice.
    SetText(TMoneyField::OpenPrice, workspace->CurrentPriceText());
    SetText(TMoneyField::LimitPrice, workspace->TakeProfitLevelText(horizon));
    SetText(TMoneyField::StopLossPrice, workspace->StopLossLevelText(horizon));
}

void TMoneyManagerLogic::CalculateLots() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    try {
        const double open = ParsePrice(Text(TMoneyField::OpenPrice));
        const double limit = ParsePrice(Text(TMoneyField::LimitPrice));
        const double stop = ParsePrice(Text(TMoneyField::StopLossPrice));
        // Instrument mode computes its own results and shows the results page itself, so the
        // return skips the ShowResultsPage call below.
        if (Sized()) {
            CalculateSizedLots(open, limit, stop);
            return;
        }
        const double pipCost = ParsePrice(Text(TMoneyField::PipCost));

        // For example, with 4 decimals and the defaults: about 50 risk pips, 50$ risk, 100 reward
        // pips, 100$ reward, ratio 2.00, and lots 400 / 50 = 8.00.
        Results_.RiskPips = Checked(std::fabs(open - stop) * PipMultiplier_);
        SetLabel(TMoneyLabel::RiskPips, Format2(Results_.RiskPips));
        Results_.TradeRisk = Checked(Results_.RiskPips * pipCost);
        SetLabel(TMoneyLabel::TradeRisk, Format2(Results_.TradeRisk) + "$");
        Results_.RewardPips = Checked(std::fabs(limit - open) * PipMultiplier_);
        SetLabel(TMoneyLabel::RewardPips, Format2(Results_.RewardPips));
        Results_.TradeReward = Checked(Results_.RewardPips * pipCost);
        SetLabel(TMoneyLabel::TradeReward, Format2(Results_.TradeReward) + "$");
        // An open price equal to the stop gives zero risk pips, so Divide throws and the error
        // message replaces the results page. Labels that were already set keep their new texts.
        Results_.ProfitRatio = Divide(Results_.RewardPips, Results_.RiskPips);
        SetLabel(TMoneyLabel::ProfitRatio, Format2(Results_.ProfitRatio));
        Results_.LotsToTrade = Divide(RiskMoney_, Results_.TradeRisk);
        SetLabel(TMoneyLabel::LotsToTrade, Format2(Results_.LotsToTrade));
    } catch (const EKestrovaError&) {
        ShowMessage("Error", CalculationErrorText, TMsgIcon::Error);
        return;
    }
    ShowResultsPage();
}

// The risk and reward chart of the results, and their page.
void TMoneyManagerLogic::ShowResultsPage() {
    RiskRewardChart_.Clear();
    RiskRewardChart_.Add("Risk", 0, Results_.RiskPips, ColorRed);
    RiskRewardChart_.Add("Reward", 1, Results_.RewardPips, ColorGreen);
    SetPage(2);
    BackPage_ = 2;
    // BackPage_ has no setter of its own, hence the explicit notice.
    Changed();
}

void TMoneyManagerLogic::CalculateSizedLots(double open, double limit, double stop) {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    const std::string currency = AccountOf().Currency;
    try {
        Results_.RiskPips = Checked(std::fabs(open - stop) * PipMultiplier_);
        Results_.RewardPips = Checked(std::fabs(limit - open) * PipMultiplier_);
        // A failure here leaves the labels untouched and stays on the current page.
        Results_.ProfitRatio = Divide(Results_.RewardPips, Results_.RiskPips);
    } catch (const EKestrovaError&) {
        ShowMessage("Error", CalculationErrorText, TMsgIcon::Error);
        return;
    }
    // Refreshes the instrument's facts and decimals before sizing.
    ShowPipValue();
    Size_ = SizePosition(AccountOf(), PositionRequestOf(Facts_, Decimals_, Results_.RiskPips, open));
    if (std::string refusal = CurrencyRefusal(); !refusal.empty()) {
        Size_ = TPositionSize();
        Size_.Reason = std::move(refusal);
    }
    const double lots = Size_.Lots.value_or(0);
    const double pipValue = Size_.PipValue.value_or(0);
    // Without lots or a pip value both amounts come out as 0, and the labels below show "-".
    Results_.TradeRisk = lots * Results_.RiskPips * pipValue;
    Results_.TradeReward = lots * Results_.RewardPips * pipValue;
    Results_.LotsToTrade = lots;
    SetLabel(TMoneyLabel::RiskPips, Format2(Results_.RiskPips));
    SetLabel(TMoneyLabel::RewardPips, Format2(Results_.RewardPips));
    SetLabel(TMoneyLabel::ProfitRatio, Format2(Results_.ProfitRatio));
    if (Size_.Lots) {
        SetLabel(TMoneyLabel::TradeRisk, fmt::format("{} {}", Format2(Results_.TradeRisk), currency));
        SetLabel(TMoneyLabel::TradeReward, fmt::format("{} {}", Format2(Results_.TradeReward), currency));
        SetLabel(TMoneyLabel::LotsToTrade, FormatGeneral(lots));
    } else {
        for (TMoneyLabel label : {TMoneyLabel::TradeRisk, TMoneyLabel::TradeReward, TMoneyLabel::LotsToTrade})
            SetLabel(label, "-");
    }
    // A warning from the sizing takes precedence over its reason in the label.
    SetLabel(TMoneyLabel::SizeReason, !Size_.Warning.empty() ? Size_.Warning : Size_.Reason);
    ShowResultsPage();
}

void TMoneyManagerLogic::TakeWorkspaceSignal() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    TToolWorkspace* workspace = ActiveWorkspace();
    if (!workspace) {
        ShowMessage("Error", NoWorkspaceText, TMsgIcon::Error);
        return;
    }
    if (workspace->NotCalculated()) {
        ShowMessage("Error", NotCalculatedText, TMsgIcon::Error);
        return;
    }
    std::optional<int> source;
    // Short term is tried before long term; the first horizon with data and a tradable signal is
    // used.
    for (const auto& [horizon, index] :
         {std::pair{THorizon::Short, SourceShortTerm}, std::pair{THorizon::Long, SourceLongTerm}})
        if (!source && !workspace->NoData(horizon) && workspace->SignalKind(horizon) != TSignalKind::NoTrade)
            source = index;
    if (!source) {
        ShowMessage("Error", NoTradeText, TMsgIcon::Error);
        return;
    }
    if (const std::string instrument = workspace->Instrument(); !instrument.empty())
        SetText(TMoneyField::Instrument, instrument);
    // The workspace's decimals hold over the instrument's section: its levels are written with them.
    SetDecimals(workspace->Decimals());
    // The index is written directly, not through SetPriceSourceIndex, so the prices are reloaded
    // even when that source was already chosen.
    PriceSource_ = *source;
    Changed();
    PriceSourceChange();
    // With an instrument, the risk money and pip value are recomputed for it.
    if (Sized()) AccountFieldsChange();
}

void TMoneyManagerLogic::ReadAccount() {
    // The stored account is read once per object; later shows keep whatever was typed.
    if (AccountRead_) return;
    AccountRead_ = true;
    const TAccountSettings account = ReadAccountSettings();
    // When nothing is stored, the fields keep their texts.
    if (!account.Size && !account.Currency && !account.RiskPercent) return;
    TChangeNotifier::TUpdateScope scope(Notifier_);
    // A typed pip cost reads whole numbers only: an account or risk with decimals waits for an
    // instrument.
    const auto whole = [](double value) { return value == std::floor(value) && value < 2e9; };
    // The texts are written directly, so the risk question and the handlers run only once, through
    // the AccountFieldsChange call below.
    if (account.Currency) Fields_[Index(TMoneyField::AccountCurrency)].Text = *account.Currency;
    if (account.Size && (whole(*account.Size) || Sized()))
        Fields_[Index(TMoneyField::Account)].Text = FormatGeneral(*account.Size);
    if (account.RiskPercent && (whole(*account.RiskPercent) || Sized()))
        Fields_[Index(TMoneyField::Risk)].Text = FormatGeneral(*account.RiskPercent);
    Changed();
    AccountFieldsChange();
}

// ---- Picture buttons --------------------------------------------------------------------------------

void TMoneyManagerLogic::NextPage() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    HideHelpBalloon();
    // The account page, with its risk question, is recomputed before page 1 shows.
    AccountFieldsChange();
    SetPage(1);
}

void TMoneyManagerLogic::Calculate() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    HideHelpBalloon();
    // Charts the order prices first; CalculateLots then reads the same texts.
    OrderFieldsChange();
    CalculateLots();
}

void TMoneyManagerLogic::PreviousPage() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    HideHelpBalloon();
    if (PageIndex_ == 1) {
        SetPage(0);
    } else if (PageIndex_ == 2) {
        SetPage(1);
        // BackPage_ follows the page now shown when stepping back from the results.
        BackPage_ = 1;
        Changed();
    }
    // Both pages are recomputed whichever page was left; on page 0 only these calls do anything.
    AccountFieldsChange();
    OrderFieldsChange();
}

void TMoneyManagerLogic::Finish() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    HideHelpBalloon();
    Close();
}

void TMoneyManagerLogic::StartOver() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    HideHelpBalloon();
    RiskChart_.Clear();
    PricesChart_.Clear();
    RiskRewardChart_.Clear();
    // The start values go in as a whole and their handlers run once afterwards: a value typed
    // before (a risk above 5, a text that is not a number) then neither asks nor stops the reset.
    const char* const start[] = {"10000", "4", "1", "1", "1", "1"};
    // The six values fill Fields_ from index 0: the account, risk, pip cost and three price
    // entries, in the constructor's order. The instrument is cleared below, and the currency keeps
    // its text.
    for (std::size_t i = 0; i < std::size(start); ++i)
        Fields_[i].Text = start[i];
    Fields_[Index(TMoneyField::Instrument)].Text.clear();
    Fields_[Index(TMoneyField::PipCost)].Enabled = true;
    PipValue_.reset();
    Size_ = {};
    SetLabel(TMoneyLabel::SizeReason, {});
    // These are assigned directly, so AccountTypeChange does not run and the pip cost stays at the
    // reset "1".
    AccountType_ = AccountMiniForex;
    PriceSource_ = SourceManual;
    SetPriceFieldsEnabled(true);
    BackPage_ = 1;
    Changed();
    AccountFieldsChange();
    OrderFieldsChange();
    // The page changes last, after the handlers have refilled the charts from the start values.
    SetPage(0);
}

void TMoneyManagerLogic::ShowPageHelp(int page) {
    // Pages outside the help texts are ignored; a valid page replaces any balloon already on show.
    if (page < 0 || page >= static_cast<int>(HelpTexts.size())) return;
    auto i = static_cast<std::size_t>(page);
    HelpBalloon_ = THelpBalloon{true, HelpPictures[i], "Help", HelpTexts[i], HelpBalloonDisplayMs};
    Changed();
}

} // namespace kestrova
