#include "forms/MoneyManagerLogic.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "base/ChartColors.h"
#include "forms/ToolLinks.h"
#include "forms/ToolWorkspace.h"
#include "base/ValueFormat.h"

#include <climits>
#include <cmath>
#include <fmt/format.h>

namespace kestrova {

TFrmMoneyManager* FrmMoneyManager = nullptr;

const std::array<const char*, 6> TFrmMoneyManager::FieldNames = {"AccountEdit", "RiskEdit",  "PipsCostEdit",
                                                                 "OpenEdit",    "LimitEdit", "StopLossEdit"};
const std::array<const char*, 7> TFrmMoneyManager::LabelNames = {
    "Label5",           "RiskPipsLabel",    "TradeRiskLabel",  "RewardPipsLabel",
    "TradeRewardLabel", "ProfitRatioLabel", "LotsToTradeLabel"};
const std::array<const char*, 2> TFrmMoneyManager::AccountTypes = {"MiniForex", "Standard"};
const std::array<const char*, 3> TFrmMoneyManager::PriceSources = {"Manual", "Short Term", "Long Term"};
const std::array<const char*, 3> TFrmMoneyManager::PageTitles = {
    "Step 1 : Set account and risk parameters", "Step 2 : Input your orders parameters",
    "Step 3 : Money management calculation results"};
const std::array<const char*, 3> TFrmMoneyManager::HelpPictures = {"Image28", "Image4", "Image5"};
const std::array<const char*, 3> TFrmMoneyManager::MoneyManagerHelpTexts = {
    "Step 1: Please set your account details: size of deposit, Account type and Pips cost.\r\nAlso you "
    "should set the maximum risk of the trade.\r\nKestrova only recommends using 1-2% of your account on "
    "any one trade and never more than 5%.",
    "Step 2: Please input your order parameters: Open order price value, Limit (take profit) price and Stop "
    "loss price.\r\nYou can set them manually or take from Kestrova signal result calculations.",
    "Here you can see the results of money management calculation:\r\nyour trade risk and reward and the "
    "number of lots recommended to trade."};

const char* const TFrmMoneyManager::RiskQuestionCaption = "Confirm Risk Level";
const char* const TFrmMoneyManager::RiskQuestionText =
    "Kestrova only recommend using 1-2% of you account on any one trade and never more than 5%.\r\nHowever "
    "if you wish use a higher risk setting, please initial the \"YES - I Understand & Accept The Risk\" "
    "box,\r\nsaying you understand the risk and that Kestrova is in no way responsible for any losses that "
    "may occur using such high risk.";
const char* const TFrmMoneyManager::IncorrectInputText = "Incorrect input value";
const char* const TFrmMoneyManager::CalculationErrorText = "Error in calculations";
const char* const TFrmMoneyManager::NotCalculatedText =
    "Before loading signal results into Money Manager please calculate them first in main Kestrova Window";
const char* const TFrmMoneyManager::NoTradeText =
    "Kestrova calculated No-Trade Signal - that means it recommends not to open any trades now.\r\nTry "
    "again later or use price data from other currency or timeframe!";

namespace {

constexpr TMoneyField PriceFields[] = {TMoneyField::OpenEdit, TMoneyField::LimitEdit,
                                       TMoneyField::StopLossEdit};

bool IsAccountField(TMoneyField field) {
    return field <= TMoneyField::PipsCostEdit;
}

// A step of the lot calculation that gives no usable number fails it.
double Checked(double value) {
    if (!std::isfinite(value)) throw EMathError("Floating point overflow");
    return value;
}

double Divide(double numerator, double denominator) {
    if (denominator == 0) throw EMathError("Floating point division by zero");
    return Checked(numerator / denominator);
}

// A whole amount of money, halves to the even neighbour.
std::string WholeMoney(double value) {
    return fmt::format("{:.0f}", std::nearbyint(value) + 0.0) + "$";
}

int PowerOfTen(int exponent) {
    if (exponent < 0) return 0;
    long long value = 1;
    for (int i = 0; i < exponent && value <= INT_MAX; ++i)
        value *= 10;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace

TFrmMoneyManager::TFrmMoneyManager() {
    Fields_ = {TEdit{"10000"}, TEdit{"4"}, TEdit{"1"}, TEdit{"1.2000"}, TEdit{"1.2100"}, TEdit{"1.1950"}};
    for (TItemChart* chart : {&Chart1_, &Chart2_, &Chart3_})
        chart->OnChange = [this] { Changed(); };
    FormCreate();
    SetMoneyManagerRefresh([this] { FormShow(); });
}

TFrmMoneyManager::~TFrmMoneyManager() {
    SetMoneyManagerRefresh(nullptr);
    if (FrmMoneyManager == this) FrmMoneyManager = nullptr;
}

// ---- Fields ----------------------------------------------------------------------------------------

void TFrmMoneyManager::SetText(TMoneyField field, const std::string& text) {
    TEdit& edit = Fields_[Index(field)];
    if (edit.Text == text) return;
    TChangeNotifier::TUpdateScope scope(Notifier_);
    edit.Text = text;
    Changed();
    if (IsAccountField(field))
        AccountEditChange();
    else
        OpenEditChange();
}

void TFrmMoneyManager::SetComboBox2ItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(AccountTypes.size()) || index == ComboBox2_) return;
    TChangeNotifier::TUpdateScope scope(Notifier_);
    ComboBox2_ = index;
    Changed();
    ComboBox2Change();
}

void TFrmMoneyManager::SetComboBox1ItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(PriceSources.size()) || index == ComboBox1_) return;
    TChangeNotifier::TUpdateScope scope(Notifier_);
    ComboBox1_ = index;
    Changed();
    ComboBox1Change();
}

void TFrmMoneyManager::SetPriceFieldsEnabled(bool enabled) {
    for (TMoneyField field : PriceFields) {
        if (Fields_[Index(field)].Enabled == enabled) continue;
        Fields_[Index(field)].Enabled = enabled;
        Changed();
    }
}

void TFrmMoneyManager::SetLabel(TMoneyLabel label, std::string text) {
    Labels_[Index(label)] = std::move(text);
    Changed();
}

void TFrmMoneyManager::SetPage(int page) {
    if (PageIndex_ == page) return;
    PageIndex_ = page;
    Changed();
}

void TFrmMoneyManager::HideHelpBalloon() {
    if (!HelpBalloon_.Visible) return;
    HelpBalloon_.Visible = false;
    Changed();
}

void TFrmMoneyManager::SetDecimals(int decimals) {
    Decimals_ = decimals;
    PipMultiplier_ = PowerOfTen(decimals);
    Changed();
}

// ---- Window events ------------------------------------------------------------------------------

void TFrmMoneyManager::FormCreate() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    SetPage(0);
    AccountEditChange();
    OpenEditChange();
}

void TFrmMoneyManager::FormShow() {
    SetDecimals(ReadTimeFrameParams(0).Decimals);
}

void TFrmMoneyManager::Show() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    Visible_ = true;
    Changed();
    FormShow();
}

void TFrmMoneyManager::Close() {
    if (!Visible_) return;
    Visible_ = false;
    Changed();
}

// ---- Page 1 ----------------------------------------------------------------------------------------

void TFrmMoneyManager::AccountEditChange() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    if (ParseInteger(Text(TMoneyField::RiskEdit)) > MaxRiskPercent &&
        !AskYesNo(RiskQuestionCaption, RiskQuestionText, TMsgIcon::Warning))
        SetText(TMoneyField::RiskEdit, FormatInt(MaxRiskPercent));

    const double pipCost = ParsePrice(Text(TMoneyField::PipsCostEdit));
    const int account = ParseInteger(Text(TMoneyField::AccountEdit));
    const int risk = ParseInteger(Text(TMoneyField::RiskEdit));
    RiskMoney_ = account * (risk / 100.0) * pipCost;
    SetLabel(TMoneyLabel::Label5, WholeMoney(RiskMoney_));
    Chart1_.Clear();
    Chart1_.Add("Risk", 0, RiskMoney_, ColorRed);
    Chart1_.Add("Account", 1, account, ColorGreen);
}

void TFrmMoneyManager::ComboBox2Change() {
    SetText(TMoneyField::PipsCostEdit, ComboBox2_ == AccountStandard ? "10.0" : "1.0");
}

// ---- Page 2 ----------------------------------------------------------------------------------------

void TFrmMoneyManager::OpenEditChange() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    auto open = TryParsePrice(Text(TMoneyField::OpenEdit));
    auto limit = TryParsePrice(Text(TMoneyField::LimitEdit));
    auto stop = TryParsePrice(Text(TMoneyField::StopLossEdit));
    if (!open || !limit || !stop) {
        ShowMessage("Error", IncorrectInputText, TMsgIcon::Error);
        return;
    }
    Chart2_.SetValueFormat(DecimalsPicture(Decimals_, '#'));
    Chart2_.Clear();
    Chart2_.Add("Open", 0, *open, ColorRed);
    Chart2_.Add("Limit", 1, *limit, ColorGreen);
    Chart2_.Add("Close", 2, *stop, ColorBlue);
}

void TFrmMoneyManager::ComboBox1Change() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    SetPriceFieldsEnabled(ComboBox1_ == SourceManual);
    if (ComboBox1_ == SourceManual) return;

    TToolWorkspace* workspace = ActiveWorkspace();
    if (!workspace || workspace->NotCalculated()) {
        ShowMessage("Error", NotCalculatedText, TMsgIcon::Error);
        SetComboBox1ItemIndex(SourceManual);
        return;
    }
    const bool shortTerm = ComboBox1_ == SourceShortTerm;
    if ((shortTerm ? workspace->ShortSignalKind() : workspace->LongSignalKind()) == TSignalKind::NoTrade) {
        ShowMessage("Error", NoTradeText, TMsgIcon::Error);
        return;
    }
    SetText(TMoneyField::OpenEdit, workspace->CurrentPriceText());
    SetText(TMoneyField::LimitEdit,
            shortTerm ? workspace->TakeProfitShortText() : workspace->TakeProfitLongText());
    SetText(TMoneyField::StopLossEdit,
            shortTerm ? workspace->StopLossShortText() : workspace->StopLossLongText());
}

void TFrmMoneyManager::SpeedButton1Click() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    try {
        const double open = ParsePrice(Text(TMoneyField::OpenEdit));
        const double limit = ParsePrice(Text(TMoneyField::LimitEdit));
        const double stop = ParsePrice(Text(TMoneyField::StopLossEdit));
        const double pipCost = ParsePrice(Text(TMoneyField::PipsCostEdit));

        Results_.RiskPips = Checked(std::fabs(open - stop) * PipMultiplier_);
        SetLabel(TMoneyLabel::RiskPipsLabel, Format2(Results_.RiskPips));
        Results_.TradeRisk = Checked(Results_.RiskPips * pipCost);
        SetLabel(TMoneyLabel::TradeRiskLabel, Format2(Results_.TradeRisk) + "$");
        Results_.RewardPips = Checked(std::fabs(limit - open) * PipMultiplier_);
        SetLabel(TMoneyLabel::RewardPipsLabel, Format2(Results_.RewardPips));
        Results_.TradeReward = Checked(Results_.RewardPips * pipCost);
        SetLabel(TMoneyLabel::TradeRewardLabel, Format2(Results_.TradeReward) + "$");
        Results_.ProfitRatio = Divide(Results_.RewardPips, Results_.RiskPips);
        SetLabel(TMoneyLabel::ProfitRatioLabel, Format2(Results_.ProfitRatio));
        Results_.LotsToTrade = Divide(RiskMoney_, Results_.TradeRisk);
        SetLabel(TMoneyLabel::LotsToTradeLabel, Format2(Results_.LotsToTrade));
    } catch (const EKestrovaError&) {
        ShowMessage("Error", CalculationErrorText, TMsgIcon::Error);
        return;
    }
    Chart3_.Clear();
    Chart3_.Add("Risk", 0, Results_.RiskPips, ColorRed);
    Chart3_.Add("Reward", 1, Results_.RewardPips, ColorGreen);
    SetPage(2);
    BackImagePage_ = 2;
    Changed();
}

// ---- Picture buttons --------------------------------------------------------------------------------

void TFrmMoneyManager::NextImageClick() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    HideHelpBalloon();
    AccountEditChange();
    SetPage(1);
}

void TFrmMoneyManager::CalculateImageClick() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    HideHelpBalloon();
    OpenEditChange();
    SpeedButton1Click();
}

void TFrmMoneyManager::BackImageClick() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    HideHelpBalloon();
    if (PageIndex_ == 1) {
        SetPage(0);
    } else if (PageIndex_ == 2) {
        SetPage(1);
        BackImagePage_ = 1;
        Changed();
    }
    AccountEditChange();
    OpenEditChange();
}

void TFrmMoneyManager::FinishImageClick() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    HideHelpBalloon();
    Close();
}

void TFrmMoneyManager::ResetImageClick() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    HideHelpBalloon();
    Chart1_.Clear();
    Chart2_.Clear();
    Chart3_.Clear();
    // The start values go in as a whole and their handlers run once afterwards: a value typed
    // before (a risk above 5, a text that is not a number) then neither asks nor stops the reset.
    const char* const start[] = {"10000", "4", "1", "1", "1", "1"};
    for (std::size_t i = 0; i < Fields_.size(); ++i)
        Fields_[i].Text = start[i];
    ComboBox2_ = AccountMiniForex;
    ComboBox1_ = SourceManual;
    SetPriceFieldsEnabled(true);
    BackImagePage_ = 1;
    Changed();
    AccountEditChange();
    OpenEditChange();
    SetPage(0);
}

void TFrmMoneyManager::Image28Click(int tag) {
    if (tag < 0 || tag >= static_cast<int>(MoneyManagerHelpTexts.size())) return;
    auto i = static_cast<std::size_t>(tag);
    HelpBalloon_ =
        THelpBalloon{true, HelpPictures[i], "Help", MoneyManagerHelpTexts[i], HelpBalloonDisplayMs};
    Changed();
}

} // namespace kestrova
