/*
 * These tests check the three-page money-management wizard, which turns account details and order
 * prices into trade risk, reward and lots. Page 0 takes the account, risk percentage and pip cost.
 * Page 1 takes the open, limit and stop prices, and a successful Calculate moves to page 2 with
 * the results. Each test gets a temporary options folder, a scripted prompt that records every
 * message box and answers from a queue, and a window already shown. The tests also cover
 * confirmation of risks above 5 %, conversion errors, prices taken from the active workspace, pip
 * values of named instruments, and the account read from the options file.
 */
#include "FakeWorkspace.h"

#include "app/OptionsStore.h"
#include "base/ChartColors.h"
#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "forms/MoneyManagerLogic.h"
#include "forms/ToolLinks.h"
#include "forms/WorkspaceLogic.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace kestrova;
using kestrova::test::TActiveWorkspaceGuard;
using kestrova::test::TFakeWorkspace;
using F = TMoneyField;
using L = TMoneyLabel;

namespace {

// The tests count risk confirmations by matching this text exactly against the messages the prompt
// records.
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
    // With no scripted answer left, the risk question is taken as No, as the first step of
    // RiskAboveFiveIsConfirmedEveryTime shows.
    TScriptedPrompt Prompt;
    TMoneyManagerLogic Window;

    // Show reads the decimals from the options. Without it, a window has 0 decimals and no pip
    // multiplier (see CalculationWithoutAnyShowingHasNoPipMultiplier).
    void SetUp() override { Window.Show(); }

    // The order matches the expected lists: risk pips, trade risk, reward pips, trade reward,
    // ratio, lots.
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (auto l :
             {L::RiskPips, L::TradeRisk, L::RewardPips, L::TradeReward, L::ProfitRatio, L::LotsToTrade})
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
    // NextPage moves from page 0 to page 1, and a successful Calculate then moves on to page 2 by
    // itself.
    void NextAndCalculate() {
        Window.NextPage();
        Window.Calculate();
    }
};

using Strings = std::vector<std::string>;

} // namespace

// The start values are an account of 10000, a risk of 4 % and a pip cost of 1, with open 1.2000,
// limit 1.21 and stop 1.195. At multiplier 10000 that gives 50 risk pips and 100 reward pips, a
// ratio of 2, and 400 / (50 x 1) = 8 lots.
TEST_F(MoneyManager, StartValuesWalkThroughTheThreePages) {
    EXPECT_EQ(Window.Decimals(), 4);
    EXPECT_EQ(Window.PipMultiplier(), 10000);
    EXPECT_EQ(Window.PageIndex(), 0);
    EXPECT_FALSE(Window.BackVisible());
    EXPECT_EQ(Window.LabelText(L::RiskMoney), "400$");
    ASSERT_EQ(Window.RiskChart().Items(),
              (std::vector<TChartItem>{{"Risk", 0, 400, ColorRed}, {"Account", 1, 10000, ColorGreen}}));
    EXPECT_EQ(Marks(Window.RiskChart()), (Strings{"400", "10,000"}));
    EXPECT_EQ(Window.RiskChart().LegendText(0), "400 Risk");

    Window.NextPage();
    EXPECT_EQ(Window.PageIndex(), 1);
    EXPECT_TRUE(Window.BackVisible());
    Window.Calculate();
    EXPECT_EQ(Labels(), (Strings{"50.00", "50.00$", "100.00", "100.00$", "2.00", "8.00"}));
    EXPECT_NEAR(Window.Results().LotsToTrade, 8, 1e-9);
    EXPECT_EQ(Window.PageIndex(), 2);
    // After a calculation, Back returns to page 2's predecessor, page 1, so BackPage reports 2
    // while on the results.
    EXPECT_EQ(Window.BackPage(), 2);
    EXPECT_TRUE(Window.BackVisible());
    // The chart of the prices was written with the decimals read on show: "0.####".
    EXPECT_EQ(Window.PricesChart().ValueFormat(), "0.####");
    EXPECT_EQ(Marks(Window.PricesChart()), (Strings{"1.2", "1.21", "1.195"}));
    ASSERT_EQ(Window.RiskRewardChart().Count(), 2u);
    EXPECT_EQ(Window.RiskRewardChart().Items()[0].Label, "Risk");
    // The risk of 50 out of 50 + 100 is 33 %, and the reward is 67 %.
    EXPECT_EQ(Marks(Window.RiskRewardChart()), (Strings{"33%", "67%"}));
    EXPECT_TRUE(Prompt.Shown.empty());

    Window.PreviousPage();
    EXPECT_EQ(Window.PageIndex(), 1);
    EXPECT_EQ(Window.BackPage(), 1);
    Window.PreviousPage();
    EXPECT_EQ(Window.PageIndex(), 0);
    Window.Finish();
    EXPECT_FALSE(Window.Visible());
}

// At a pip cost of 10 the money figures are ten times larger: 4000 / (50 x 10) still gives 8 lots.
TEST_F(MoneyManager, StandardAccountChangesTheMoneyButNotTheLots) {
    Window.SetAccountTypeIndex(AccountStandard);
    EXPECT_EQ(Window.Text(F::PipCost), "10.0");
    EXPECT_EQ(Window.LabelText(L::RiskMoney), "4000$");
    NextAndCalculate();
    EXPECT_EQ(Labels(), (Strings{"50.00", "500.00$", "100.00", "1000.00$", "2.00", "8.00"}));
    Window.SetAccountTypeIndex(AccountMiniForex);
    EXPECT_EQ(Window.Text(F::PipCost), "1.0");
    EXPECT_EQ(Window.LabelText(L::RiskMoney), "400$");
}

TEST_F(MoneyManager, DecimalsComeFromTheOptionsFileOnEveryRefresh) {
    WriteTimeFrameParams(TTimeFrame::H1, 50, 70, 2);
    // A changed options file has no effect until RefreshMoneyManager runs, and that refresh works
    // even while the window is hidden.
    EXPECT_EQ(Window.PipMultiplier(), 10000); // nothing cached is re-read by itself
    Window.Finish();
    RefreshMoneyManager(); // the options dialog or a workspace's decimals change
    EXPECT_EQ(Window.Decimals(), 2);
    EXPECT_EQ(Window.PipMultiplier(), 100);
    EXPECT_FALSE(Window.Visible());
    NextAndCalculate();
    // At 2 decimals the multiplier is 100, so the 0.005 stop distance is 0.5 pips, and 400 / 0.5 =
    // 800 lots.
    EXPECT_EQ(Labels(), (Strings{"0.50", "0.50$", "1.00", "1.00$", "2.00", "800.00"}));
    EXPECT_EQ(Window.PricesChart().ValueFormat(), "0.##");
}

TEST_F(MoneyManager, HalvesOfTheRiskMoneyGoToTheEvenNeighbour) {
    Window.SetText(F::Account, "50");
    Window.SetText(F::Risk, "1");
    // The label rounds half to even, so 0.5 becomes 0 and 1.5 becomes 2, while RiskMoney keeps the
    // exact value.
    EXPECT_EQ(Window.LabelText(L::RiskMoney), "0$"); // 0.5
    Window.SetText(F::Account, "150");
    EXPECT_EQ(Window.LabelText(L::RiskMoney), "2$"); // 1.5
    EXPECT_DOUBLE_EQ(Window.RiskMoney(), 1.5);
}

TEST_F(MoneyManager, RiskAboveFiveIsConfirmedEveryTime) {
    // A No answer caps the risk at 5, which gives 5 % of 10000 = 500.
    Window.SetText(F::Risk, "7"); // answered No
    EXPECT_EQ(Window.Text(F::Risk), "5");
    EXPECT_EQ(Window.LabelText(L::RiskMoney), "500$");
    ASSERT_EQ(RiskQuestions(), 1);
    EXPECT_EQ(Prompt.Shown[0].Caption, "Confirm Risk Level");
    EXPECT_EQ(Prompt.Shown[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(Prompt.Shown[0].Buttons, TMsgButtons::YesNo);

    // Each later change asks again. Here that means the risk of 7, the new account size and
    // NextPage, so together with the refused question the prompt is shown four times.
    Prompt.Answers = {TMsgResult::Yes, TMsgResult::Yes, TMsgResult::Yes};
    Window.SetText(F::Risk, "7");
    EXPECT_EQ(Window.Text(F::Risk), "7");
    EXPECT_EQ(Window.LabelText(L::RiskMoney), "700$");
    Window.SetText(F::Account, "20000");
    EXPECT_EQ(Window.LabelText(L::RiskMoney), "1400$");
    Window.NextPage();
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
        {F::Account, "12.5", "'12.5' is not a valid integer value"},
        {F::Risk, "", "'' is not a valid integer value"},
        {F::PipCost, "1,0", "'1,0' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        // Each case uses its own window, never shown, and 4 % of its 20000 account makes the 800
        // that must survive the bad text.
        TMoneyManagerLogic window;
        window.SetText(F::Account, "20000");
        const auto chart = window.RiskChart().Items();
        try {
            // SetText keeps the bad text as typed and throws before the money label or the chart
            // are touched. NextPage then throws the same error and stays on page 0.
            window.SetText(c.Field, c.Text);
            ADD_FAILURE() << c.Text;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
        EXPECT_EQ(window.Text(c.Field), c.Text);
        EXPECT_EQ(window.LabelText(L::RiskMoney), "800$");
        EXPECT_DOUBLE_EQ(window.RiskMoney(), 800);
        EXPECT_EQ(window.RiskChart().Items(), chart);
        EXPECT_THROW(window.NextPage(), EConvertError);
        EXPECT_EQ(window.PageIndex(), 0);
    }
}

TEST_F(MoneyManager, PricesThatAreNotNumbersAreRefusedAtEachChangeAndAtCalculate) {
    Window.NextPage();
    const auto bars = Window.PricesChart().Items();
    // On page 1 a bad price is not thrown. It shows an error box and leaves the price chart as it
    // was.
    Window.SetText(F::LimitPrice, "1.21a");
    EXPECT_EQ(Prompt.Messages(), (Strings{"Incorrect input value"}));
    EXPECT_EQ(Prompt.Shown[0].Caption, "Error");
    EXPECT_EQ(Window.PricesChart().Items(), bars);
    // Calculate reports the bad price once more and then its own failure, stays on page 1 and
    // writes no result labels.
    Window.Calculate();
    EXPECT_EQ(Prompt.Messages(),
              (Strings{"Incorrect input value", "Incorrect input value", "Error in calculations"}));
    EXPECT_EQ(Window.PageIndex(), 1);
    EXPECT_EQ(Window.LabelText(L::RiskPips), "");
}

TEST_F(MoneyManager, FailingStepsKeepTheLabelsWrittenBeforeThem) {
    NextAndCalculate();
    Window.PreviousPage();
    // A stop equal to the open price makes 0 risk pips. The steps before the failure write their
    // new zeros, and the later labels and the risk/reward chart keep the previous calculation's
    // values.
    Window.SetText(F::StopLossPrice, "1.2000");
    Window.Calculate();
    EXPECT_EQ(Prompt.LastMessage(), "Error in calculations");
    EXPECT_EQ(Labels(), (Strings{"0.00", "0.00$", "100.00", "100.00$", "2.00", "8.00"}));
    EXPECT_EQ(Window.PageIndex(), 1);
    EXPECT_EQ(Marks(Window.RiskRewardChart()), (Strings{"33%", "67%"}));

    Window.SetText(F::StopLossPrice, "1.1950");
    // A pip cost of 0 zeroes both money figures, and the lots step fails on it, so 8.00 remains
    // from before.
    Window.SetText(F::PipCost, "0");
    Window.Calculate();
    EXPECT_EQ(Prompt.Messages().size(), 2u);
    EXPECT_EQ(Labels(), (Strings{"50.00", "0.00$", "100.00", "0.00$", "2.00", "8.00"}));
    EXPECT_EQ(Window.PageIndex(), 1);
}

TEST_F(MoneyManager, CalculationWithoutAnyShowingHasNoPipMultiplier) {
    TMoneyManagerLogic fresh;
    EXPECT_EQ(fresh.Decimals(), 0);
    fresh.Calculate();
    EXPECT_EQ(Prompt.LastMessage(), "Error in calculations");
}

TEST_F(MoneyManager, PricesFromTheActiveWorkspace) {
    TFakeWorkspace workspace;
    // The guard makes the fake the active workspace for this test's scope.
    TActiveWorkspaceGuard active(&workspace);
    workspace.NotCalculated_ = false;
    workspace.Short.Kind = TSignalKind::Buy;
    workspace.Long.Kind = TSignalKind::NoTrade;
    workspace.CurrentPrice = "1.30500";
    workspace.Short.TakeProfit = "1.31000";
    workspace.Short.StopLoss = "1.30000";
    Window.NextPage();

    // A signal source copies the current price, take profit and stop loss into the three price
    // fields and locks them. Only the account fields stay editable.
    Window.SetPriceSourceIndex(SourceShortTerm);
    EXPECT_EQ(Window.Text(F::OpenPrice), "1.30500");
    EXPECT_EQ(Window.Text(F::LimitPrice), "1.31000");
    EXPECT_EQ(Window.Text(F::StopLossPrice), "1.30000");
    for (F f : {F::OpenPrice, F::LimitPrice, F::StopLossPrice})
        EXPECT_FALSE(Window.Enabled(f));
    EXPECT_TRUE(Window.Enabled(F::Account));
    EXPECT_EQ(Marks(Window.PricesChart()), (Strings{"1.305", "1.31", "1.3"}));

    // A No-trade signal only warns: the source stays selected and the fields keep the earlier
    // signal's prices.
    Window.SetPriceSourceIndex(SourceLongTerm); // a No-trade long-term signal
    EXPECT_EQ(Prompt.Messages(),
              (Strings{"Kestrova calculated No-Trade Signal - that means it recommends not to open "
                       "any trades now.\r\nTry again later or use price data from other currency "
                       "or timeframe!"}));
    EXPECT_EQ(Window.PriceSourceIndex(), SourceLongTerm);
    EXPECT_EQ(Window.Text(F::OpenPrice), "1.30500");
    EXPECT_FALSE(Window.Enabled(F::OpenPrice));

    Window.SetPriceSourceIndex(SourceManual);
    for (F f : {F::OpenPrice, F::LimitPrice, F::StopLossPrice})
        EXPECT_TRUE(Window.Enabled(f));
    EXPECT_EQ(Window.Text(F::LimitPrice), "1.31000");
    // The typed-in prices are kept: 1.305 to 1.300 is 50 pips and the limit is another 50, so the
    // ratio is 1 and the lots are 400 / 50 = 8.
    Window.Calculate();
    EXPECT_EQ(Labels(), (Strings{"50.00", "50.00$", "50.00", "50.00$", "1.00", "8.00"}));
}

TEST_F(MoneyManager, ASourceWithoutCalculatedResultsGoesBackToManual) {
    TFakeWorkspace notCalculated;
    for (TToolWorkspace* active :
         {static_cast<TToolWorkspace*>(nullptr), static_cast<TToolWorkspace*>(&notCalculated)}) {
        // The loop checks both cases: no active workspace at all, and one that has not calculated.
        TActiveWorkspaceGuard guard(active);
        Prompt.Shown.clear();
        Window.SetPriceSourceIndex(SourceLongTerm);
        EXPECT_EQ(Prompt.Messages(),
                  (Strings{"Before loading signal results into Money Manager please calculate them "
                           "first in main Kestrova Window"}));
        EXPECT_EQ(Window.PriceSourceIndex(), SourceManual);
        EXPECT_TRUE(Window.Enabled(F::StopLossPrice));
        // The source falls back to manual, and the price fields keep their start texts.
        EXPECT_EQ(Window.Text(F::OpenPrice), "1.2000");
    }
}

TEST_F(MoneyManager, ResetOnPageThreeStartsAgain) {
    // The risk of 6 is confirmed now, and three more Yes answers are queued for the questions
    // asked again by the account type change and by the page moves.
    Prompt.Answers = {TMsgResult::Yes};
    Window.SetText(F::Risk, "6");
    Window.SetAccountTypeIndex(AccountStandard);
    Prompt.Answers = {TMsgResult::Yes, TMsgResult::Yes, TMsgResult::Yes};
    NextAndCalculate();
    ASSERT_EQ(Window.PageIndex(), 2);
    Window.ShowPageHelp(2);
    const auto asked = Prompt.Shown.size();
    int notices = 0;
    Window.OnChange = [&] { ++notices; };

    // StartOver notifies once and puts back every start value without asking about the old risk.
    // It also hides the help balloon and clears the risk/reward chart.
    Window.StartOver();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(Prompt.Shown.size(), asked); // no question about the old risk
    EXPECT_EQ(Window.PageIndex(), 0);
    EXPECT_EQ(Window.BackPage(), 1);
    EXPECT_FALSE(Window.HelpBalloon().Visible);
    const Strings texts{"10000", "4", "1", "1", "1", "1"};
    // Field indexes 0 to 5 are checked in enum order against the start texts.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Window.Text(static_cast<F>(i)), texts[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Window.AccountTypeIndex(), AccountMiniForex);
    EXPECT_EQ(Window.PriceSourceIndex(), SourceManual);
    EXPECT_EQ(Window.LabelText(L::RiskMoney), "400$");
    EXPECT_EQ(Marks(Window.RiskChart()), (Strings{"400", "10,000"}));
    EXPECT_EQ(Marks(Window.PricesChart()), (Strings{"1", "1", "1"}));
    EXPECT_EQ(Window.RiskRewardChart().Count(), 0u);

    EXPECT_THROW(Window.SetText(F::Risk, "x"), EConvertError);
    // The reset ignores the bad text left in the risk field and overwrites it.
    EXPECT_NO_THROW(Window.StartOver()); // a bad text does not stop the reset
    EXPECT_EQ(Window.Text(F::Risk), "4");
}

TEST_F(MoneyManager, HelpBalloonsByTagAndTheirHiding) {
    const Strings anchors{"AccountHelpImage", "OrderHelpImage", "ResultsHelpImage"};
    // Tags 0 to 2 pick the three page pictures, and the balloon text ends on the one for tag 2.
    for (int tag = 0; tag < 3; ++tag) {
        Window.ShowPageHelp(tag);
        EXPECT_TRUE(Window.HelpBalloon().Visible);
        EXPECT_EQ(Window.HelpBalloon().Anchor, anchors[static_cast<std::size_t>(tag)]);
        EXPECT_EQ(Window.HelpBalloon().Title, "Help");
        EXPECT_EQ(Window.HelpBalloon().DisplayMs, 500000);
    }
    EXPECT_EQ(Window.HelpBalloon().Text,
              "Here you can see the results of money management calculation:\r\nyour trade "
              "risk and reward and the number of lots recommended to trade.");
    Window.ShowPageHelp(0);
    EXPECT_EQ(Window.HelpBalloon().Text.substr(0, 40), "Step 1: Please set your account details:");
    // Changing page hides any balloon, and a tag without a picture shows nothing.
    Window.NextPage();
    EXPECT_FALSE(Window.HelpBalloon().Visible);
    Window.ShowPageHelp(7); // no such picture
    EXPECT_FALSE(Window.HelpBalloon().Visible);
}

TEST_F(MoneyManager, RegistersItsRefreshWhileItLives) {
    EXPECT_TRUE(MoneyManagerExists());
    int notices = 0;
    Window.OnChange = [&] { ++notices; };
    Window.SetText(F::Account, "5000");
    EXPECT_EQ(notices, 1);
    {
        // Only one registration exists: creating and deleting a second window leaves none
        // registered, even while Window still lives.
        TMoneyManagerLogic* other = new TMoneyManagerLogic;
        delete other;
    }
    EXPECT_FALSE(MoneyManagerExists());
}

// ---- With an instrument named ---------------------------------------------------------------------

TEST_F(MoneyManager, AnInstrumentsPipValueGivesTheLotsOfTheHandComputation) {
    // 1 % of 10,000: 100 in the account's currency, over the stop's pips at the pip value of a lot.
    const struct {
        const char* Instrument;
        const char* Currency;
        int Decimals;
        const char *Open, *Limit, *Stop;
        const char* PipCost;
        std::vector<std::string> Labels; // risk pips, trade risk, reward pips, trade reward, ratio, lots
    } cases[] = {
        // 100,000 x 0.0001 = 10 USD; 100 / (20 x 10) = 0.5.
        {"EURUSD",
         "USD",
         4,
         "1.0850",
         "1.0880",
         "1.0830",
         "10.00",
         {"20.00", "100.00 USD", "30.00", "150.00 USD", "1.50", "0.5"}},
        // 1,000 JPY at 150.00 = 6.67 USD; 100 / (30 x 6.667) = 0.5.
        {"USDJPY",
         "USD",
         2,
         "150.00",
         "150.45",
         "149.70",
         "6.67",
         {"30.00", "100.00 USD", "45.00", "150.00 USD", "1.50", "0.5"}},
        // 100 oz x 0.01 = 1 USD; 100 / (500 x 1) = 0.2.
        {"XAUUSD",
         "USD",
         2,
         "2350.00",
         "2357.00",
         "2345.00",
         "1.00",
         {"500.00", "100.00 USD", "700.00", "140.00 USD", "1.40", "0.2"}},
        // 10 USD / 1.085 = 9.2166 EUR; 100 / (20 x 9.2166) = 0.5425, down to the lot step: 0.54.
        {"EURUSD",
         "EUR",
         4,
         "1.0850",
         "1.0880",
         "1.0830",
         "9.22",
         {"20.00", "99.54 EUR", "30.00", "149.31 EUR", "1.50", "0.54"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Instrument) + " in " + c.Currency);
        // StartOver before each case keeps the previous case's instrument and currency from
        // carrying over.
        Window.StartOver();
        Window.SetDecimals(c.Decimals);
        Window.SetText(F::Instrument, c.Instrument);
        Window.SetText(F::AccountCurrency, c.Currency);
        Window.SetText(F::Risk, "1");
        // With a known instrument the window can size the trade itself, so it locks the pip cost
        // field and writes money figures with the currency code instead of "$".
        EXPECT_TRUE(Window.Sized());
        EXPECT_FALSE(Window.Enabled(F::PipCost));
        EXPECT_EQ(Window.LabelText(L::RiskMoney), std::string("100.00 ") + c.Currency);
        Window.NextPage();
        Window.SetText(F::OpenPrice, c.Open);
        Window.SetText(F::LimitPrice, c.Limit);
        Window.SetText(F::StopLossPrice, c.Stop);
        Window.Calculate();
        EXPECT_EQ(Prompt.Messages(), Strings{});
        EXPECT_EQ(Window.PageIndex(), 2);
        EXPECT_EQ(Window.Text(F::PipCost), c.PipCost);
        EXPECT_EQ(Labels(), c.Labels);
        EXPECT_EQ(Window.LabelText(L::SizeReason), "");
    }
}

TEST_F(MoneyManager, WithoutASizeTheReasonIsShownAndAnEmptyInstrumentTypesThePipCostAgain) {
    // A cross in an account of neither of its currencies: no rate, no size.
    Window.SetText(F::Instrument, "EURGBP");
    // A cross in an account of neither of its currencies has no rate, so the pip cost stays empty
    // and the reason is written at once.
    EXPECT_EQ(Window.Text(F::PipCost), "");
    EXPECT_EQ(Window.LabelText(L::SizeReason),
              "No rate of GBP against USD is known to convert the pip value into the account's currency.");
    Window.NextPage();
    Window.Calculate();
    EXPECT_EQ(Window.PageIndex(), 2);
    // Without a size the lots label shows "-", and Calculate still reaches the results page.
    EXPECT_EQ(Window.LabelText(L::LotsToTrade), "-");
    EXPECT_NE(Window.LabelText(L::SizeReason).find("No rate of GBP"), std::string::npos);
    // An account's currency that is no code says so.
    Window.SetText(F::AccountCurrency, "US");
    EXPECT_EQ(Window.LabelText(L::SizeReason), "'US' is no currency code of three letters (USD, EUR).");
    // A lower-case code is accepted, which puts the currency back to USD for the steps below.
    Window.SetText(F::AccountCurrency, "usd");
    // Below the smallest lot: 0 and why (1 % of 100 over 50 pips of 10 USD is 0.002 lots).
    Window.PreviousPage();
    // Two steps back go from the results to page 0.
    Window.PreviousPage();
    Window.SetText(F::Instrument, "EURUSD");
    Window.SetText(F::Account, "100");
    Window.SetText(F::Risk, "1");
    Window.NextPage();
    Window.Calculate(); // 1.2000 to 1.1950: 50 pips
    // 1 % of 100 is 1, and 1 / (50 pips x 10 USD) = 0.002 lots, below 0.01, so the lots are 0 and
    // the reason says why.
    EXPECT_EQ(Window.LabelText(L::LotsToTrade), "0");
    EXPECT_EQ(Window.LabelText(L::SizeReason), "The risk allows 0.002 lots, below the smallest lot of 0.01.");
    // No instrument: the account type's typed pip cost and the wizard's own calculation.
    Window.PreviousPage();
    Window.PreviousPage();
    // Clearing the instrument unlocks the pip cost and puts back the mini account's typed 1.0.
    Window.SetText(F::Instrument, "");
    EXPECT_TRUE(Window.Enabled(F::PipCost));
    EXPECT_EQ(Window.Text(F::PipCost), "1.0");
    Window.SetText(F::Account, "10000");
    Window.SetText(F::Risk, "4");
    NextAndCalculate();
    EXPECT_EQ(Labels(), (Strings{"50.00", "50.00$", "100.00", "100.00$", "2.00", "8.00"}));
    EXPECT_EQ(Prompt.Messages(), Strings{});
}

TEST_F(MoneyManager, TheWorkspacesSignalBringsItsInstrumentAndLevels) {
    TFakeWorkspace workspace;
    workspace.InstrumentName = "USDJPY";
    workspace.Decimals_ = 2;
    workspace.NotCalculated_ = false;
    workspace.Short.Kind = TSignalKind::NoTrade;
    workspace.Long = {TSignalKind::Sell, "150.30", "149.55"};
    workspace.CurrentPrice = "150.00";
    {
        TActiveWorkspaceGuard active(&workspace);
        // The values are copied while the guard is active, so they stay after it ends. The
        // short-term signal is No-trade, so the long-term Sell is taken.
        Window.TakeWorkspaceSignal();
    }
    EXPECT_EQ(Prompt.Messages(), Strings{});
    EXPECT_EQ(Window.Text(F::Instrument), "USDJPY");
    EXPECT_EQ(Window.Decimals(), 2);
    EXPECT_EQ(Window.PriceSourceIndex(), SourceLongTerm);
    EXPECT_EQ(Window.Text(F::StopLossPrice), "150.30");
    EXPECT_EQ(Window.Text(F::PipCost), "6.67");
    Window.SetText(F::Risk, "1");
    NextAndCalculate();
    // 4 % of 10,000 would be 400; at 1 %: 100 / (30 pips x 6.667 USD) = 0.5 lots.
    EXPECT_EQ(Window.LabelText(L::LotsToTrade), "0.5");

    // Nothing to take: no workspace, no calculation, no Buy or Sell.
    workspace.Long.Kind = TSignalKind::NoTrade;
    TFakeWorkspace notCalculated;
    // Each of the three sources refuses with its own message, in this order: no workspace, not
    // calculated, then the workspace whose signals are both No-trade.
    for (TToolWorkspace* active :
         {static_cast<TToolWorkspace*>(nullptr), static_cast<TToolWorkspace*>(&notCalculated),
          static_cast<TToolWorkspace*>(&workspace)}) {
        TActiveWorkspaceGuard guard(active);
        Window.TakeWorkspaceSignal();
    }
    EXPECT_EQ(Prompt.Messages(),
              (Strings{TMoneyManagerLogic::NoWorkspaceText, TMoneyManagerLogic::NotCalculatedText,
                       TMoneyManagerLogic::NoTradeText}));
}

TEST_F(MoneyManager, TheAccountOfTheOptionsIsTakenOnShow) {
    // The [Account] section of the options file is read on Show, and its currency is shown in
    // upper case.
    Dir.Write("SYS", "[Account]\r\nSize=25000\r\nCurrency=eur\r\nRiskPercent=2\r\n");
    TMoneyManagerLogic shown;
    shown.Show();
    EXPECT_EQ(shown.Text(F::Account), "25000");
    EXPECT_EQ(shown.Text(F::Risk), "2");
    EXPECT_EQ(shown.Text(F::AccountCurrency), "EUR");
}

TEST_F(MoneyManager, TheProgramsWorkspaceTellsTheInstrumentOfTheExportItShows) {
    TWorkspaceLogic workspace;
    EXPECT_EQ(workspace.Instrument(), "");
    // The instrument comes from the name of the opened export file.
    workspace.Open(kestrova::test::DataFile("USDJPY1440.csv"));
    EXPECT_EQ(workspace.Instrument(), "USDJPY");
    workspace.SetLongTermMode(ModeManual); // typed prices: no instrument
    EXPECT_EQ(workspace.Instrument(), "");
}
