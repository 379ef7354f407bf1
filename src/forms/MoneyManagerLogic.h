// The money manager as logic: a three-page wizard that turns an account size, a maximum risk and a
// pip cost, with an order's open, limit and stop-loss prices, into the lots to trade and the risk
// and reward of the trade. The view shows the fields, labels, charts, page and help balloon given
// here and forwards typing, selections and picture clicks to the setters and handlers.
//
// Setting a field's text or a selector's index runs that control's change handler when the value
// really changes, whoever sets it.
#pragma once

#include "base/ItemChart.h"
#include "forms/ChangeNotifier.h"

#include <array>
#include <functional>
#include <string>

namespace kestrova {

enum class TMoneyField { AccountEdit, RiskEdit, PipsCostEdit, OpenEdit, LimitEdit, StopLossEdit };
enum class TMoneyLabel {
    Label5,
    RiskPipsLabel,
    TradeRiskLabel,
    RewardPipsLabel,
    TradeRewardLabel,
    ProfitRatioLabel,
    LotsToTradeLabel
};

// Price sources of ComboBox1 and account types of ComboBox2.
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

class TFrmMoneyManager {
public:
    static constexpr int ClientWidth = 521;
    static constexpr int ClientHeight = 266;
    static constexpr int PageCount = 3;
    static constexpr int MaxRiskPercent = 5;

    static const std::array<const char*, 6> FieldNames;   // "AccountEdit" .. "StopLossEdit"
    static const std::array<const char*, 7> LabelNames;   // "Label5" .. "LotsToTradeLabel"
    static const std::array<const char*, 2> AccountTypes; // ComboBox2 items
    static const std::array<const char*, 3> PriceSources; // ComboBox1 items
    static const std::array<const char*, 3> PageTitles;   // "Step 1 : ..." .. "Step 3 : ..."
    static const std::array<const char*, 3> HelpPictures; // help pictures by Tag
    static const std::array<const char*, 3> MoneyManagerHelpTexts;
    static const char* const RiskQuestionCaption;
    static const char* const RiskQuestionText;
    static const char* const IncorrectInputText;
    static const char* const CalculationErrorText;
    static const char* const NotCalculatedText;
    static const char* const NoTradeText;

    // Creates the window on page 1 (FormCreate) and registers FormShow as the money manager
    // refresh that workspaces and the main window run.
    TFrmMoneyManager();
    ~TFrmMoneyManager();
    TFrmMoneyManager(const TFrmMoneyManager&) = delete;
    TFrmMoneyManager& operator=(const TFrmMoneyManager&) = delete;

    // ---- Fields ---------------------------------------------------------------------------------
    const std::string& Text(TMoneyField field) const { return Fields_[Index(field)].Text; }
    void SetText(TMoneyField field, const std::string& text);
    // The three price fields can be edited only while the price source is "Manual".
    bool Enabled(TMoneyField field) const { return Fields_[Index(field)].Enabled; }
    static const char* FieldName(TMoneyField field) { return FieldNames[Index(field)]; }
    // Page (0..2) a field sits on.
    static int FieldPage(TMoneyField field) { return field <= TMoneyField::PipsCostEdit ? 0 : 1; }

    int ComboBox2ItemIndex() const { return ComboBox2_; } // account type
    void SetComboBox2ItemIndex(int index);                // runs ComboBox2Change
    int ComboBox1ItemIndex() const { return ComboBox1_; } // price source
    void SetComboBox1ItemIndex(int index);                // runs ComboBox1Change

    // ---- What the view shows ---------------------------------------------------------------------
    const std::string& LabelText(TMoneyLabel label) const { return Labels_[Index(label)]; }
    static const char* LabelName(TMoneyLabel label) { return LabelNames[Index(label)]; }

    const TItemChart& Chart1() const { return Chart1_; } // "Risk" and "Account" bars
    const TItemChart& Chart2() const { return Chart2_; } // "Open", "Limit" and "Close" bars
    const TItemChart& Chart3() const { return Chart3_; } // "Risk" and "Reward" pie

    int PageIndex() const { return PageIndex_; }
    // The page the "<< Back" picture sits on (1 or 2), and whether it is on show.
    int BackImagePage() const { return BackImagePage_; }
    bool BackImageVisible() const { return PageIndex_ == BackImagePage_; }

    const THelpBalloon& HelpBalloon() const { return HelpBalloon_; }
    void HideHelpBalloon();

    bool Visible() const { return Visible_; }

    // ---- Kept values -------------------------------------------------------------------------------
    double RiskMoney() const { return RiskMoney_; }
    int Decimals() const { return Decimals_; }
    int PipMultiplier() const { return PipMultiplier_; }
    // Decimals and the pip multiplier from them, as FormShow takes them from the options file.
    void SetDecimals(int decimals);
    const TMoneyResults& Results() const { return Results_; }

    // ---- Handlers -------------------------------------------------------------------------------------
    void FormCreate();
    // Reads the decimals of the options file (time frame "5 Min").
    void FormShow();
    // Shows the window: Visible, then FormShow. The fields, page and charts stay as they were.
    void Show();
    // The window's close box: hides it.
    void Close();

    void AccountEditChange();
    void ComboBox2Change();
    void OpenEditChange();
    void ComboBox1Change();
    // The lot calculation; a failing step shows "Error in calculations".
    void SpeedButton1Click();

    void NextImageClick();
    void CalculateImageClick();
    void BackImageClick();
    void FinishImageClick();
    void ResetImageClick();
    // The help pictures, by their Tag 0..2.
    void Image28Click(int tag);

private:
    struct TEdit {
        std::string Text;
        bool Enabled = true;
    };
    template <typename E> static std::size_t Index(E e) { return static_cast<std::size_t>(e); }
    void SetPriceFieldsEnabled(bool enabled);
    void SetLabel(TMoneyLabel label, std::string text);
    void SetPage(int page);
    void Changed() { Notifier_.Changed(); }

    TChangeNotifier Notifier_;

public:
    // Runs once after each handler or setter that changed what is on show.
    std::function<void()>& OnChange{Notifier_.OnChange};

private:
    std::array<TEdit, 6> Fields_;
    int ComboBox2_ = AccountMiniForex;
    int ComboBox1_ = SourceManual;
    std::array<std::string, 7> Labels_;
    TItemChart Chart1_{TItemChartKind::Bars, true};
    TItemChart Chart2_{TItemChartKind::Bars, false};
    TItemChart Chart3_{TItemChartKind::Pie, true};
    int PageIndex_ = 0;
    int BackImagePage_ = 1;
    THelpBalloon HelpBalloon_;
    bool Visible_ = false;
    double RiskMoney_ = 0;
    int Decimals_ = 0;
    int PipMultiplier_ = 0;
    TMoneyResults Results_;
};

// The money manager of the run, set by whoever creates the windows.
extern TFrmMoneyManager* FrmMoneyManager;

} // namespace kestrova
