#include "FakeWorkspace.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "support/TempDir.h"
#include "forms/MoneyManagerLogic.h"
#include "base/ChartColors.h"
#include "forms/ToolLinks.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::TActiveWorkspaceGuard;
using kestrova::test::TFakeWorkspace;
using F = TMoneyField;
using L = TMoneyLabel;

namespace {

const char* const RiskQuestion = "Kestrova only recommend using 1-2% of you account on any one trade and "
                                 "never more than 5%.\r\nHowever if you "
                                 "wish use a higher risk setting, please initial the \"YES - I Understand & "
                                 "Accept The Risk\" box,\r\nsaying you "
                                 "understand the risk and that Kestrova is in no way responsible for any "
                                 "losses that may occur using such high "
                                 "risk.";

class MoneyManager : public ::testing::Test {
protected:
    kestrova::test::TTempDir Dir; // the options file lives here; none means decimals 4
    TScriptedPrompt Prompt;
    TFrmMoneyManager Window;

    void SetUp() override { Window.Show(); }

    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (auto l : {L::RiskPipsLabel, L::TradeRiskLabel, L::RewardPipsLabel, L::TradeRewardLabel,
                       L::ProfitRatioLabel, L::LotsToTradeLabel})
            out.push_back(Window.LabelText(l));
        return out;
    }
    std::vector<std::string> Marks(const TItemChart& chart) const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < chart.Count(); ++i)
            out.push_back(chart.MarkText(i));
        return out;
    }
    int RiskQuestions() const {
        int n = 0;
        for (const auto& s : Prompt.Shown)
            n += s.Text == RiskQuestion;
        return n;
    }
    void NextAndCalculate() {
        Window.NextImageClick();
        Window.CalculateImageClick();
    }
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(MoneyManager, StartValuesWalkThroughTheThreePages) {
    EXPECT_EQ(Window.Decimals(), 4);
    EXPECT_EQ(Window.PipMultiplier(), 10000);
    EXPECT_EQ(Window.PageIndex(), 0);
    EXPECT_FALSE(Window.BackImageVisible());
    EXPECT_EQ(Window.LabelText(L::Label5), "400$");
    ASSERT_EQ(Window.Chart1().Items(),
              (std::vector<TChartItem>{{"Risk", 0, 400, ColorRed}, {"Account", 1, 10000, ColorGreen}}));
    EXPECT_EQ(Marks(Window.Chart1()), (Strings{"400", "10,000"}));
    EXPECT_EQ(Window.Chart1().LegendText(0), "400 Risk");

    Window.NextImageClick();
    EXPECT_EQ(Window.PageIndex(), 1);
    EXPECT_TRUE(Window.BackImageVisible());
    Window.CalculateImageClick();
    EXPECT_EQ(Labels(), (Strings{"50.00", "50.00$", "100.00", "100.00$", "2.00", "8.00"}));
    EXPECT_NEAR(Window.Results().LotsToTrade, 8, 1e-9);
    EXPECT_EQ(Window.PageIndex(), 2);
    EXPECT_EQ(Window.BackImagePage(), 2);
    EXPECT_TRUE(Window.BackImageVisible());
    // The chart of the prices was written with the decimals read on show: "0.####".
    EXPECT_EQ(Window.Chart2().ValueFormat(), "0.####");
    EXPECT_EQ(Marks(Window.Chart2()), (Strings{"1.2", "1.21", "1.195"}));
    ASSERT_EQ(Window.Chart3().Count(), 2u);
    EXPECT_EQ(Window.Chart3().Items()[0].Label, "Risk");
    EXPECT_EQ(Marks(Window.Chart3()), (Strings{"33%", "67%"}));
    EXPECT_TRUE(Prompt.Shown.empty());

    Window.BackImageClick();
    EXPECT_EQ(Window.PageIndex(), 1);
    EXPECT_EQ(Window.BackImagePage(), 1);
    Window.BackImageClick();
    EXPECT_EQ(Window.PageIndex(), 0);
    Window.FinishImageClick();
    EXPECT_FALSE(Window.Visible());
}

TEST_F(MoneyManager, StandardAccountChangesTheMoneyButNotTheLots) {
    Window.SetComboBox2ItemIndex(AccountStandard);
    EXPECT_EQ(Window.Text(F::PipsCostEdit), "10.0");
    EXPECT_EQ(Window.LabelText(L::Label5), "4000$");
    NextAndCalculate();
    EXPECT_EQ(Labels(), (Strings{"50.00", "500.00$", "100.00", "1000.00$", "2.00", "8.00"}));
    Window.SetComboBox2ItemIndex(AccountMiniForex);
    EXPECT_EQ(Window.Text(F::PipsCostEdit), "1.0");
    EXPECT_EQ(Window.LabelText(L::Label5), "400$");
}

TEST_F(MoneyManager, DecimalsComeFromTheOptionsFileOnEveryRefresh) {
    WriteTimeFrameParams(3, 50, 70, 2);
    EXPECT_EQ(Window.PipMultiplier(), 10000); // nothing cached is re-read by itself
    Window.FinishImageClick();
    RefreshMoneyManager(); // the options dialog or a workspace's decimals change
    EXPECT_EQ(Window.Decimals(), 2);
    EXPECT_EQ(Window.PipMultiplier(), 100);
    EXPECT_FALSE(Window.Visible());
    NextAndCalculate();
    EXPECT_EQ(Labels(), (Strings{"0.50", "0.50$", "1.00", "1.00$", "2.00", "800.00"}));
    EXPECT_EQ(Window.Chart2().ValueFormat(), "0.##");
}

TEST_F(MoneyManager, HalvesOfTheRiskMoneyGoToTheEvenNeighbour) {
    Window.SetText(F::AccountEdit, "50");
    Window.SetText(F::RiskEdit, "1");
    EXPECT_EQ(Window.LabelText(L::Label5), "0$"); // 0.5
    Window.SetText(F::AccountEdit, "150");
    EXPECT_EQ(Window.LabelText(L::Label5), "2$"); // 1.5
    EXPECT_DOUBLE_EQ(Window.RiskMoney(), 1.5);
}

TEST_F(MoneyManager, RiskAboveFiveIsConfirmedEveryTime) {
    Window.SetText(F::RiskEdit, "7"); // answered No
    EXPECT_EQ(Window.Text(F::RiskEdit), "5");
    EXPECT_EQ(Window.LabelText(L::Label5), "500$");
    ASSERT_EQ(RiskQuestions(), 1);
    EXPECT_EQ(Prompt.Shown[0].Caption, "Confirm Risk Level");
    EXPECT_EQ(Prompt.Shown[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(Prompt.Shown[0].Buttons, TMsgButtons::YesNo);

    Prompt.Answers = {TMsgResult::Yes, TMsgResult::Yes, TMsgResult::Yes};
    Window.SetText(F::RiskEdit, "7");
    EXPECT_EQ(Window.Text(F::RiskEdit), "7");
    EXPECT_EQ(Window.LabelText(L::Label5), "700$");
    Window.SetText(F::AccountEdit, "20000");
    EXPECT_EQ(Window.LabelText(L::Label5), "1400$");
    Window.NextImageClick();
    EXPECT_EQ(RiskQuestions(), 4);
    EXPECT_EQ(Window.PageIndex(), 1);
}

TEST_F(MoneyManager, PageOneTextsThatAreNotNumbersStopWithTheConversionError) {
    struct TCase {
        F Field;
        const char* Text;
        const char* Message;
    };
    const TCase cases[] = {
        {F::AccountEdit, "12.5", "'12.5' is not a valid integer value"},
        {F::RiskEdit, "", "'' is not a valid integer value"},
        {F::PipsCostEdit, "1,0", "'1,0' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        TFrmMoneyManager window;
        window.SetText(F::AccountEdit, "20000");
        const auto chart = window.Chart1().Items();
        try {
            window.SetText(c.Field, c.Text);
            ADD_FAILURE() << c.Text;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        EXPECT_EQ(window.Text(c.Field), c.Text);
        EXPECT_EQ(window.LabelText(L::Label5), "800$");
        EXPECT_DOUBLE_EQ(window.RiskMoney(), 800);
        EXPECT_EQ(window.Chart1().Items(), chart);
        EXPECT_THROW(window.NextImageClick(), EConvertError);
        EXPECT_EQ(window.PageIndex(), 0);
    }
}

TEST_F(MoneyManager, PricesThatAreNotNumbersAreRefusedAtEachChangeAndAtCalculate) {
    Window.NextImageClick();
    const auto bars = Window.Chart2().Items();
    Window.SetText(F::LimitEdit, "1.21a");
    EXPECT_EQ(Prompt.Messages(), (Strings{"Incorrect input value"}));
    EXPECT_EQ(Prompt.Shown[0].Caption, "Error");
    EXPECT_EQ(Window.Chart2().Items(), bars);
    Window.CalculateImageClick();
    EXPECT_EQ(Prompt.Messages(),
              (Strings{"Incorrect input value", "Incorrect input value", "Error in calculations"}));
    EXPECT_EQ(Window.PageIndex(), 1);
    EXPECT_EQ(Window.LabelText(L::RiskPipsLabel), "");
}

TEST_F(MoneyManager, FailingStepsKeepTheLabelsWrittenBeforeThem) {
    NextAndCalculate();
    Window.BackImageClick();
    Window.SetText(F::StopLossEdit, "1.2000");
    Window.CalculateImageClick();
    EXPECT_EQ(Prompt.LastMessage(), "Error in calculations");
    EXPECT_EQ(Labels(), (Strings{"0.00", "0.00$", "100.00", "100.00$", "2.00", "8.00"}));
    EXPECT_EQ(Window.PageIndex(), 1);
    EXPECT_EQ(Marks(Window.Chart3()), (Strings{"33%", "67%"}));

    Window.SetText(F::StopLossEdit, "1.1950");
    Window.SetText(F::PipsCostEdit, "0");
    Window.CalculateImageClick();
    EXPECT_EQ(Prompt.Messages().size(), 2u);
    EXPECT_EQ(Labels(), (Strings{"50.00", "0.00$", "100.00", "0.00$", "2.00", "8.00"}));
    EXPECT_EQ(Window.PageIndex(), 1);
}

TEST_F(MoneyManager, CalculationWithoutAnyShowingHasNoPipMultiplier) {
    TFrmMoneyManager fresh;
    EXPECT_EQ(fresh.Decimals(), 0);
    fresh.CalculateImageClick();
    EXPECT_EQ(Prompt.LastMessage(), "Error in calculations");
}

TEST_F(MoneyManager, PricesFromTheActiveWorkspace) {
    TFakeWorkspace workspace;
    TActiveWorkspaceGuard active(&workspace);
    workspace.NotCalculated_ = false;
    workspace.Kind = TSignalKind::Buy;
    workspace.Kind2 = TSignalKind::NoTrade;
    workspace.CurrentPrice = "1.30500";
    workspace.TakeProfitShort = "1.31000";
    workspace.StopLossShort = "1.30000";
    Window.NextImageClick();

    Window.SetComboBox1ItemIndex(SourceShortTerm);
    EXPECT_EQ(Window.Text(F::OpenEdit), "1.30500");
    EXPECT_EQ(Window.Text(F::LimitEdit), "1.31000");
    EXPECT_EQ(Window.Text(F::StopLossEdit), "1.30000");
    for (F f : {F::OpenEdit, F::LimitEdit, F::StopLossEdit})
        EXPECT_FALSE(Window.Enabled(f));
    EXPECT_TRUE(Window.Enabled(F::AccountEdit));
    EXPECT_EQ(Marks(Window.Chart2()), (Strings{"1.305", "1.31", "1.3"}));

    Window.SetComboBox1ItemIndex(SourceLongTerm); // a No-trade long-term signal
    EXPECT_EQ(Prompt.Messages(),
              (Strings{"Kestrova calculated No-Trade Signal - that means it recommends not to open "
                       "any trades now.\r\nTry again later or use price data from other currency "
                       "or timeframe!"}));
    EXPECT_EQ(Window.ComboBox1ItemIndex(), SourceLongTerm);
    EXPECT_EQ(Window.Text(F::OpenEdit), "1.30500");
    EXPECT_FALSE(Window.Enabled(F::OpenEdit));

    Window.SetComboBox1ItemIndex(SourceManual);
    for (F f : {F::OpenEdit, F::LimitEdit, F::StopLossEdit})
        EXPECT_TRUE(Window.Enabled(f));
    EXPECT_EQ(Window.Text(F::LimitEdit), "1.31000");
    Window.CalculateImageClick();
    EXPECT_EQ(Labels(), (Strings{"50.00", "50.00$", "50.00", "50.00$", "1.00", "8.00"}));
}

TEST_F(MoneyManager, ASourceWithoutCalculatedResultsGoesBackToManual) {
    TFakeWorkspace notCalculated;
    for (TToolWorkspace* active :
         {static_cast<TToolWorkspace*>(nullptr), static_cast<TToolWorkspace*>(&notCalculated)}) {
        TActiveWorkspaceGuard guard(active);
        Prompt.Shown.clear();
        Window.SetComboBox1ItemIndex(SourceLongTerm);
        EXPECT_EQ(Prompt.Messages(),
                  (Strings{"Before loading signal results into Money Manager please calculate them "
                           "first in main Kestrova Window"}));
        EXPECT_EQ(Window.ComboBox1ItemIndex(), SourceManual);
        EXPECT_TRUE(Window.Enabled(F::StopLossEdit));
        EXPECT_EQ(Window.Text(F::OpenEdit), "1.2000");
    }
}

TEST_F(MoneyManager, ResetOnPageThreeStartsAgain) {
    Prompt.Answers = {TMsgResult::Yes};
    Window.SetText(F::RiskEdit, "6");
    Window.SetComboBox2ItemIndex(AccountStandard);
    Prompt.Answers = {TMsgResult::Yes, TMsgResult::Yes, TMsgResult::Yes};
    NextAndCalculate();
    ASSERT_EQ(Window.PageIndex(), 2);
    Window.Image28Click(2);
    const auto asked = Prompt.Shown.size();
    int notices = 0;
    Window.OnChange = [&] { ++notices; };

    Window.ResetImageClick();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(Prompt.Shown.size(), asked); // no question about the old risk
    EXPECT_EQ(Window.PageIndex(), 0);
    EXPECT_EQ(Window.BackImagePage(), 1);
    EXPECT_FALSE(Window.HelpBalloon().Visible);
    const Strings texts{"10000", "4", "1", "1", "1", "1"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Window.Text(static_cast<F>(i)), texts[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Window.ComboBox2ItemIndex(), AccountMiniForex);
    EXPECT_EQ(Window.ComboBox1ItemIndex(), SourceManual);
    EXPECT_EQ(Window.LabelText(L::Label5), "400$");
    EXPECT_EQ(Marks(Window.Chart1()), (Strings{"400", "10,000"}));
    EXPECT_EQ(Marks(Window.Chart2()), (Strings{"1", "1", "1"}));
    EXPECT_EQ(Window.Chart3().Count(), 0u);

    EXPECT_THROW(Window.SetText(F::RiskEdit, "x"), EConvertError);
    EXPECT_NO_THROW(Window.ResetImageClick()); // a bad text does not stop the reset
    EXPECT_EQ(Window.Text(F::RiskEdit), "4");
}

TEST_F(MoneyManager, HelpBalloonsByTagAndTheirHiding) {
    const Strings anchors{"Image28", "Image4", "Image5"};
    for (int tag = 0; tag < 3; ++tag) {
        Window.Image28Click(tag);
        EXPECT_TRUE(Window.HelpBalloon().Visible);
        EXPECT_EQ(Window.HelpBalloon().Anchor, anchors[static_cast<std::size_t>(tag)]);
        EXPECT_EQ(Window.HelpBalloon().Title, "Help");
        EXPECT_EQ(Window.HelpBalloon().DisplayMs, 500000);
    }
    EXPECT_EQ(Window.HelpBalloon().Text,
              "Here you can see the results of money management calculation:\r\nyour trade "
              "risk and reward and the number of lots recommended to trade.");
    Window.Image28Click(0);
    EXPECT_EQ(Window.HelpBalloon().Text.substr(0, 40), "Step 1: Please set your account details:");
    Window.NextImageClick();
    EXPECT_FALSE(Window.HelpBalloon().Visible);
    Window.Image28Click(7); // no such picture
    EXPECT_FALSE(Window.HelpBalloon().Visible);
}

TEST_F(MoneyManager, RegistersItsRefreshWhileItLives) {
    EXPECT_TRUE(MoneyManagerExists());
    int notices = 0;
    Window.OnChange = [&] { ++notices; };
    Window.SetText(F::AccountEdit, "5000");
    EXPECT_EQ(notices, 1);
    {
        TFrmMoneyManager* other = new TFrmMoneyManager;
        delete other;
    }
    EXPECT_FALSE(MoneyManagerExists());
}
