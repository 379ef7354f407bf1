// The money manager as logic: a three-page wizard that turns an account size, a maximum risk and a
// pip cost, with an order's open, limit and stop-loss prices, into the lots to trade and the risk
// and reward of the trade. With an instrument named, the pip cost is the instrument's pip value
// in the account's currency (its contract size, quote currency and pip decimals), and the lots are
// rounded down to its lot step within its smallest and largest lot, the reason shown when there
// is no size; without one, the pip cost is typed as before (an instrument the program does not
// know). The view shows the fields, labels, charts, page and help balloon given
// here and forwards typing, selections and picture clicks to the setters and handlers.
//
// Setting a field's text or a selector's index runs that control's change handler when the value
// really changes, whoever sets it.
#pragma once

#include "app/InstrumentStore.h"
#include "base/ItemChart.h"
#include "forms/ChangeNotifier.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

enum class TMoneyField {
    Account,
    Risk,
    PipCost,
    OpenPrice,
    LimitPrice,
    StopLossPrice,
    Instrument,
    AccountCurrency
};
enum class TMoneyLabel {
    RiskMoney,
    RiskPips,
    TradeRisk,
    RewardPips,
    TradeReward,
    ProfitRatio,
    LotsToTrade,
    SizeReason // why there is no size, the lots are 0 or were capped; empty otherwise
};

// The price sources of page 2 and the account types of page 1.
constexpr int SourceManual = 0, SourceShortTerm = 1, SourceLongTerm = 2;
constexpr int AccountMiniForex = 0, AccountStandard = 1;

// The numbers of the last lot calculation, each set when its step succeeded.
struct TMoneyResults {
    double RiskPips = 0;
    double TradeRisk = 0;
    double RewardPips = 0;
    double TradeReward = 0;
    double ProfitRatio = 0;
    double LotsToTrade = 0;
};

class TMoneyManagerLogic {
public:
    static constexpr int PageCount = 3;
    static constexpr int MaxRiskPercent = 5;

    static const std::array<const char*, 8> FieldNames;   // "AccountField" .. "AccountCurrencyField"
    static const std::array<const char*, 8> LabelNames;   // "RiskMoneyLabel" .. "SizeReasonLabel"
    static const std::array<const char*, 2> AccountTypes; // the account type selector's items
    static const std::array<const char*, 3> PriceSources; // the price source selector's items
    static const std::array<const char*, 3> PageTitles;   // "Step 1 : ..." .. "Step 3 : ..."
    static const std::array<const char*, 3> HelpPictures; // the help picture of each page
    static const std::array<const char*, 3> HelpTexts;
    static const char* const RiskQuestionCaption;
    static const char* const RiskQuestionText;
    static const char* const IncorrectInputText;
    static const char* const CalculationErrorText;
    static const char* const NotCalculatedText;
    static const char* const NoTradeText;
    static const char* const NoWorkspaceText;

    // Creates the window on page 1 and registers ReadDecimals as the money manager refresh that
    // workspaces and the main window run.
    TMoneyManagerLogic();
    ~TMoneyManagerLogic();
    TMoneyManagerLogic(const TMoneyManagerLogic&) = delete;
    TMoneyManagerLogic& operator=(const TMoneyManagerLogic&) = delete;

    // ---- Fields ---------------------------------------------------------------------------------
    const std::string& Text(TMoneyField field) const { return Fields_[Index(field)].Text; }
    void SetText(TMoneyField field, const std::string& text);
    // The three price fields can be edited only while the price source is "Manual".
    bool Enabled(TMoneyField field) const { return Fields_[Index(field)].Enabled; }
    static const char* FieldName(TMoneyField field) { return FieldNames[Index(field)]; }
    // Page (0..2) a field sits on.
    static int FieldPage(TMoneyField field) { return IsAccountField(field) ? 0 : 1; }
    static bool IsAccountField(TMoneyField field) {
        return field <= TMoneyField::PipCost || field >= TMoneyField::Instrument;
    }

    // ---- The instrument ----------------------------------------------------------------------------
    // Whether an instrument is named: its pip value stands in the pip cost field, which cannot be
    // edited then.
    bool Sized() const { return !Text(TMoneyField::Instrument).empty(); }
    const TInstrumentFacts& Facts() const { return Facts_; }
    // The pip value of one lot in the account's currency at the open price; none when it cannot
    // be known (Size().Reason says why).
    std::optional<double> PipValue() const { return PipValue_; }
    // The size of the last lot calculation with an instrument named.
    const TPositionSize& Size() const { return Size_; }
    // The instruments of the instruments file, for the instrument field's list (read on each Show).
    const std::vector<std::string>& InstrumentNames() const { return InstrumentNames_; }
    // The account's size, risk and currency from the options file, once, when it names an account.
    void ReadAccount();

    int AccountTypeIndex() const { return AccountType_; } // account type
    void SetAccountTypeIndex(int index);                  // runs AccountTypeChange
    int PriceSourceIndex() const { return PriceSource_; } // price source
    void SetPriceSourceIndex(int index);                  // runs PriceSourceChange

    // ---- What the view shows ---------------------------------------------------------------------
    const std::string& LabelText(TMoneyLabel label) const { return Labels_[Index(label)]; }
    static const char* LabelName(TMoneyLabel label) { return LabelNames[Index(label)]; }

    const TItemChart& RiskChart() const { return RiskChart_; }             // "Risk" and "Account" bars
    const TItemChart& PricesChart() const { return PricesChart_; }         // "Open", "Limit" and "Close" bars
    const TItemChart& RiskRewardChart() const { return RiskRewardChart_; } // "Risk" and "Reward" pie

    int PageIndex() const { return PageIndex_; }
    // The page the "<< Back" picture sits on (1 or 2), and whether it is on show.
    int BackPage() const { return BackPage_; }
    bool BackVisible() const { return PageIndex_ == BackPage_; }

    const THelpBalloon& HelpBalloon() const { return HelpBalloon_; }
    void HideHelpBalloon();

    bool Visible() const { return Visible_; }

    // ---- Kept values -------------------------------------------------------------------------------
    double RiskMoney() const { return RiskMoney_; }
    int Decimals() const { return Decimals_; }
    int PipMultiplier() const { return PipMultiplier_; }
    // Decimals and the pip multiplier from them, as ReadDecimals takes them from the options file.
    void SetDecimals(int decimals);
    const TMoneyResults& Results() const { return Results_; }

    // ---- Handlers -------------------------------------------------------------------------------------
    // Reads the decimals of the options file (time frame "5 Min").
    void ReadDecimals();
    // Shows the window: Visible, then ReadDecimals, the instruments' names and, the first time, the
    // account of the options. The fields, page and charts stay as they were.
    void Show();
    // The window's close box: hides it.
    void Close();

    void AccountFieldsChange();
    void AccountTypeChange();
    void OrderFieldsChange();
    void PriceSourceChange();
    // The lot calculation; a failing step shows "Error in calculations".
    void CalculateLots();
    // "From the workspace's signal": the active workspace's instrument (when it shows an export
    // of one), its decimals, and the open, limit and stop-loss prices of its first horizon with
    // a Buy or Sell. Says why when there is no workspace, no calculation or no trade.
    void TakeWorkspaceSignal();

    void NextPage();
    void Calculate();
    void PreviousPage();
    void Finish();
    void StartOver();
    // The help picture of page 0..2.
    void ShowPageHelp(int page);

private:
    struct TFieldState {
        std::string Text;
        bool Enabled = true;
    };
    template <typename E> static std::size_t Index(E e) { return static_cast<std::size_t>(e); }
    void SetPriceFieldsEnabled(bool enabled);
    // The instrument's facts and pip value, shown in the pip cost field.
    void ShowPipValue();
    void SetPipCostEditable();
    TAccount AccountOf() const;
    // Why the account's currency cannot be used; empty when it can.
    std::string CurrencyRefusal() const;
    void CalculateSizedLots(double open, double limit, double stop);
    void ShowResultsPage();
    void SetLabel(TMoneyLabel label, std::string text);
    void SetPage(int page);
    // Page 1 with the charts of the start values.
    void StartOnFirstPage();
    void Changed() { Notifier_.Changed(); }

    TChangeNotifier Notifier_;

public:
    // Runs once after each handler or setter that changed what is on show.
    std::function<void()>& OnChange{Notifier_.OnChange};

private:
    std::array<TFieldState, 8> Fields_;
    int AccountType_ = AccountMiniForex;
    int PriceSource_ = SourceManual;
    std::array<std::string, 8> Labels_;
    TItemChart RiskChart_{TItemChartKind::Bars, true};
    TItemChart PricesChart_{TItemChartKind::Bars, false};
    TItemChart RiskRewardChart_{TItemChartKind::Pie, true};
    int PageIndex_ = 0;
    int BackPage_ = 1;
    THelpBalloon HelpBalloon_;
    bool Visible_ = false;
    double RiskMoney_ = 0;
    int Decimals_ = 0;
    int PipMultiplier_ = 0;
    TMoneyResults Results_;
    TInstrumentFacts Facts_;
    std::string FactsOf_; // the instrument whose facts Facts_ holds
    std::optional<double> PipValue_;
    TPositionSize Size_;
    std::vector<std::string> InstrumentNames_;
    bool AccountRead_ = false;
};

} // namespace kestrova
