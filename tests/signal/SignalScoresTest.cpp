/*
 * Tests how a series becomes buy and sell scores and then a decision. StepScores weighs the rises
 * and falls of the last ten steps. NarrowByDraw moves a drawn amount from the lead to the other
 * side. SignalScores yields step scores narrowed by a draw from the random source. DecideSignal
 * corrects the scores, applies a 55 % bar and sets the stop loss and take profit, and SignalTexts
 * formats the result. ScoresOfProbabilityText reads the percentages back from the formatted line.
 */
#include "signal/SignalScores.h"
#include "base/Errors.h"
#include "base/Random.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Gives n values from `from` in equal steps; a negative step makes a falling series.
TVector Rising(int n, double from = 1.0, double step = 0.001) {
    TVector v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + step * i);
    return v;
}

} // namespace

TEST(SignalScores, StepRules) {
    struct Case {
        const char* name;
        TVector series;
        float buy, sell;
    };
    TVector flat(11, 1.3357);
    TVector zigzag = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1}; // rise on even steps, fall on odd ones
    // 150.00001 and 150.00002 are the same single-precision number; 1.33570 and 1.33571 are not.
    TVector fine = {150.00001, 150.00002, 150.00001, 150.00002, 150.00001, 150.00002,
                    150.00001, 150.00002, 150.00001, 150.00002, 150.00001};
    TVector coarse(10, 1.33570);
    coarse.push_back(1.33571);
    TVector falling = Rising(11, 2.0, -0.01);
    // Read from the cases, the ten short-term steps weigh 1, 1, 2, 3, 5, 8, 10, 12, 15 and 43,
    // which total 100. A flat step splits its weight, so nine flat steps give 28.5 to each side
    // and the rising last step adds 43. The fine series counts as flat, since its values are equal
    // in single precision.
    const Case cases[] = {
        {"rising", Rising(11), 100, 0},
        {"falling", falling, 0, 100},
        {"flat", flat, 50, 50},
        {"zigzag", zigzag, 1 + 2 + 5 + 10 + 15, 1 + 3 + 8 + 12 + 43},
        {"beyond single precision", fine, 50, 50},
        {"last step a rise", coarse, 28.5f + 43, 28.5f},
    };
    for (const auto& c : cases) {
        TSignalScores s = StepScores(c.series, ShortTermStepWeights);
        EXPECT_FLOAT_EQ(s.Buy, c.buy) << c.name;
        EXPECT_FLOAT_EQ(s.Sell, c.sell) << c.name;
    }
}

TEST(SignalScores, OnlyTheLastTenStepsCountWithTheHorizonsWeights) {
    // The step from 1.61 down to the tail's 1.0 is also a fall, so exactly the last ten steps
    // rise.
    TVector v = Rising(40, 2.0, -0.01); // 39 falls ...
    TVector tail = Rising(11, 1.0);     // ... then ten rises
    v.insert(v.end(), tail.begin(), tail.end());
    TSignalScores s = StepScores(v, LongTermStepWeights);
    EXPECT_FLOAT_EQ(s.Buy, 100);
    EXPECT_FLOAT_EQ(s.Sell, 0);

    v.back() = v[v.size() - 2] - 0.5; // the predicted step falls: weight 41 to Sell
    s = StepScores(v, LongTermStepWeights);
    // Buy keeps the other nine weights: 100 − 41 = 59.
    EXPECT_FLOAT_EQ(s.Buy, 59);
    EXPECT_FLOAT_EQ(s.Sell, 41);

    // Ten values make only nine steps, and StepScores throws.
    EXPECT_THROW(StepScores(Rising(10), ShortTermStepWeights), EKestrovaError);
}

TEST(SignalScores, TheDrawNarrowsTheLeadAndTipsATieTowardsBuy) {
    // A draw of 0.75 moves from the leader to the other side, so 70/30 becomes 69.25/30.75; in a
    // tie the draw goes to Buy.
    TSignalScores lead = NarrowByDraw({70, 30}, 0.75);
    EXPECT_FLOAT_EQ(lead.Buy, 69.25f);
    EXPECT_FLOAT_EQ(lead.Sell, 30.75f);
    TSignalScores sellLead = NarrowByDraw({30, 70}, 0.75);
    EXPECT_FLOAT_EQ(sellLead.Buy, 30.75f);
    EXPECT_FLOAT_EQ(sellLead.Sell, 69.25f);
    TSignalScores tie = NarrowByDraw({50, 50}, 0.75);
    EXPECT_FLOAT_EQ(tie.Buy, 50.75f);
    EXPECT_FLOAT_EQ(tie.Sell, 49.25f);
}

TEST(SignalScores, RisingSeriesGivesBuyWithTheDrawAndCorrection) {
    TRandomSource random(7);
    TSignalScores s = SignalScores(Rising(11), ShortTermStepWeights, random);
    const double r = s.Sell; // sell = r
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
    EXPECT_NEAR(s.Buy, 100 - r, 1e-5);
    // DecideSignal takes 0.05 from the leader and gives it to the other side.
    TSignalDecision d = DecideSignal(s, 0.05, 1.2, 50, 70, 1, 10000);
    EXPECT_EQ(d.Kind, TSignalKind::Buy);
    EXPECT_NEAR(d.Scores.Buy, 100 - r - 0.05, 1e-5);
    EXPECT_NEAR(d.Scores.Sell, r + 0.05, 1e-5);
}

TEST(SignalScores, DecisionLevelsAndTexts) {
    struct Case {
        const char* name;
        TSignalScores scores;
        double factor;
        int kind;
        const char *stopLoss, *takeProfit, *probability;
    };
    const Case cases[] = {
        {"short buy", {80, 20}, ShortTermDistanceFactor, 0, "1.1950", "1.2070", "Buy 79.95% Sell 20.05%"},
        {"short sell", {20, 80}, ShortTermDistanceFactor, 1, "1.2050", "1.1930", "Buy 20.05% Sell 79.95%"},
        {"long buy", {80, 20}, LongTermDistanceFactor, 0, "1.1925", "1.2105", "Buy 79.95% Sell 20.05%"},
        {"long sell", {20, 80}, LongTermDistanceFactor, 1, "1.2075", "1.1895", "Buy 20.05% Sell 79.95%"},
        // Equal scores can only end as No trade, without levels.
        {"tie", {50, 50}, ShortTermDistanceFactor, 2, "", "", "Buy 50.00% Sell 50.00%"},
        // The leader needs 55 % after the correction.
        {"just under 55 %", {54.9f, 45.1f}, ShortTermDistanceFactor, 2, "", "", "Buy 54.85% Sell 45.15%"},
        {"just over 55 %",
         {55.1f, 44.9f},
         ShortTermDistanceFactor,
         0,
         "1.1950",
         "1.2070",
         "Buy 55.05% Sell 44.95%"},
        {"sell just under 55 %",
         {45.1f, 54.9f},
         ShortTermDistanceFactor,
         2,
         "",
         "",
         "Buy 45.15% Sell 54.85%"},
    };
    for (const auto& c : cases) {
        // At 10000 per price unit, a stop of 50 pips and a take profit of 70 put the short levels
        // at 1.1950 and 1.2070 from 1.2000. The long levels lie 75 and 105 pips away, 1.5 times as
        // far.
        TSignalDecision d = DecideSignal(c.scores, 0.05, 1.2000, 50, 70, c.factor, 10000);
        EXPECT_EQ(SignalKindCode(d.Kind), c.kind) << c.name;
        // The predicted 1.20004 at 4 decimals prints as 1.2000.
        TSignalTexts t = SignalTexts(d, 1.20004, 4);
        EXPECT_EQ(t.StopLoss, c.stopLoss) << c.name;
        EXPECT_EQ(t.TakeProfit, c.takeProfit) << c.name;
        EXPECT_EQ(t.Probability, c.probability) << c.name;
        EXPECT_EQ(t.Predicted, "1.2000") << c.name;
    }
}

TEST(SignalScores, PriceTextsFollowTheDecimals) {
    // At 100 per price unit, 30 pips is 0.30, so 113.84 gives 113.54 and 114.14.
    TSignalDecision d = DecideSignal({90, 10}, 0.05, 113.84, 30, 30, 1, 100);
    TSignalTexts t = SignalTexts(d, 113.9, 2);
    EXPECT_EQ(t.StopLoss, "113.54");
    EXPECT_EQ(t.TakeProfit, "114.14");
    EXPECT_EQ(t.Predicted, "113.90");
    EXPECT_EQ(SignalTexts(d, 5, 1).Predicted, " 5.0"); // minimum width 4
    EXPECT_STREQ(SignalKindName(TSignalKind::NoTrade), "No trade");
}

TEST(SignalScores, PercentagesComeBackFromTheProbabilityLine) {
    struct Case {
        const char* Text;
        float Buy, Sell;
    } cases[] = {{"Buy 57.12% Sell 42.88%", 57.12f, 42.88f},
                 {"Buy 50.00% Sell 50.00%", 50, 50},
                 {"", 0, 0},
                 {"Buy x% Sell 1%", 0, 0},
                 {"Sell 1% Buy 2%", 0, 0},
                 {"Buy 1% Sell 2", 0, 0}};
    for (const auto& c : cases) {
        // Any text not in the exact form "Buy n% Sell n%", such as one in the wrong order or
        // missing a percent sign, gives 0 and 0.
        const TSignalScores s = ScoresOfProbabilityText(c.Text);
        EXPECT_EQ(s.Buy, c.Buy) << c.Text;
        EXPECT_EQ(s.Sell, c.Sell) << c.Text;
    }
}
