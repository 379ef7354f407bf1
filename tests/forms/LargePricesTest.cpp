// Instruments priced in thousands or millions (gold, indices, crypto currencies) are learnt at a
// scale the network can tell apart, and their predictions stay among their own prices.
#include "forms/WorkspaceLogic.h"

#include "base/NumberText.h"
#include "base/Random.h"
#include "base/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kestrova;

// The expected scale is the smallest power of ten that brings the largest absolute price below
// 500. For example, 40000.5 / 100 = 400 gives 100, while 500 / 1 is not below 500 and so gives 10.
// Negative prices count by their size, as with -7000 giving 100, and an empty list gives 1.
TEST(LargePricesTest, TeachingScaleIsTheSmallestPowerOfTenBelowFiveHundred) {
    const struct {
        TVector Prices;
        double Scale;
    } cases[] = {
        {{1.3358, 1.3355}, 1},   {{499.99, 12}, 1}, {{-499.9, 3}, 1}, {{500, 1}, 10},
        {{1570.25, 1581.2}, 10}, {{4999.9}, 10},    {{5200}, 100},    {{40000.5, 39000}, 100},
        {{102345.5}, 1000},      {{1e6, 2}, 10000}, {{-7000}, 100},   {{}, 1},
    };
    // Streaming the price count helps tell which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(TeachingScale(c.Prices), c.Scale) << c.Prices.size();
}

// Ten short-term closes around `level` and ten long-term peaks and valleys a few per cent apart.
TEST(LargePricesTest, PredictionsOfLargePricesStayAmongTheirPrices) {
    test::TTempDir dir;
    TScriptedPrompt prompt;
    const struct {
        double Level;
        int Decimals;
    } instruments[] = {{1570.4, 2}, {5234.7, 2}, {40125.5, 1}, {98765.4, 1}, {1234567.8, 1}};
    for (const auto& instrument : instruments) {
        for (std::uint64_t seed : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << instrument.Level << " seed " << seed);
            TWorkspaceLogic ws;
            // A fixed seed makes the network's learning repeatable, and the two seeds check that
            // the result does not hang on one lucky start.
            ws.Random().SetFixedSeed(seed);
            ws.SetDecimals(instrument.Decimals);
            TVector shortPrices, longPrices;
            for (int i = 0; i < 10; ++i) {
                // (i * 7) % 5 - 2 runs -2, 0, 2, -1, 1 for i = 0..4, so each close moves at most
                // 0.16 % around a rising line of 0.04 % per step.
                const double wiggle = ((i * 7) % 5 - 2) * 0.0008;
                shortPrices.push_back(instrument.Level * (1 + wiggle + 0.0004 * i));
                // Odd steps are peaks 2 % above the level and even steps are valleys 2 % below it,
                // drifting up by 0.1 % a step.
                longPrices.push_back(instrument.Level * (1 + (i % 2 ? 0.02 : -0.02) + 0.001 * i));
            }
            // Both horizons end on the same close, the latest price.
            longPrices.back() = shortPrices.back();
            for (int i = 0; i < 10; ++i) {
                ws.SetPriceText(THorizon::Short, i,
                                FormatFixed(shortPrices[static_cast<std::size_t>(i)], instrument.Decimals));
                ws.SetPriceText(THorizon::Long, i,
                                FormatFixed(longPrices[static_cast<std::size_t>(i)], instrument.Decimals));
            }
            ws.Calculate();
            ASSERT_FALSE(ws.NotCalculated());
            for (const TVector* chart :
                 {&ws.Horizon(THorizon::Short).Chart, &ws.Horizon(THorizon::Long).Chart}) {
                // All but the last chart value are the learnt prices, and the last is the
                // prediction, which must fall between their lowest and highest.
                const auto [low, high] = std::minmax_element(chart->begin(), chart->end() - 1);
                EXPECT_GE(chart->back(), *low);
                EXPECT_LE(chart->back(), *high);
            }
        }
    }
}
