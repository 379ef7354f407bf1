// The verdicts across a watchlist: Benjamini-Hochberg over the p-values of every horizon in the
// list, against cutoffs worked out by hand.
#include "backtest/ListVerdicts.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

TStrategyResult Horizon(const std::string& name, std::optional<double> pValue, bool edge) {
    TStrategyResult h;
    h.Name = name;
    h.Statistics.PValue = pValue;
    h.Statistics.Verdict =
        TVerdict{edge, edge ? "edge" : "no evidence of an edge", edge ? "alone" : "holds zero"};
    return h;
}

TBacktestResult Record(std::optional<double> shortP, bool shortEdge, std::optional<double> longP,
                       bool longEdge) {
    TBacktestResult r;
    r.Horizons = {Horizon("short", shortP, shortEdge), Horizon("long", longP, longEdge)};
    return r;
}

} // namespace

TEST(ListVerdictsTest, TheCutoffIsTheLargestPValueUnderItsRankedBar) {
    // Sorted p-value k passes when p x m <= 0.05 x k; every p-value up to the last one that passes
    // survives, even those above their own bar.
    const struct {
        std::vector<double> PValues;
        std::optional<double> Cutoff;
    } cases[] = {
        {{0.001, 0.008, 0.039, 0.041, 0.042, 0.06, 0.074, 0.205, 0.212, 0.216}, 0.008}, // bars 0.005 k
        {{0.05, 0.04, 0.03, 0.02, 0.01}, 0.05},                                         // all on their bars
        {{0.03, 0.02}, 0.03},         // 0.02 passes 0.025 and 0.03 passes 0.05
        {{0.026, 0.9}, std::nullopt}, // 0.026 misses 0.025
        {{0.0125, 0.5, 0.5, 0.5}, 0.0125},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.PValues));
        EXPECT_EQ(BenjaminiHochbergCutoff(c.PValues), c.Cutoff);
    }
}

TEST(ListVerdictsTest, OnlyEdgesThatSurviveTheListStayEdges) {
    // Three tests (the long term of the second record has too few trades for a p-value, the third
    // export no record yet): bars 0.0167, 0.0333, 0.05, so 0.001 and 0.02 both survive.
    const TBacktestResult a = Record(0.001, true, 0.02, true);
    const TBacktestResult b = Record(0.3, false, std::nullopt, false);
    const std::vector<const TBacktestResult*> few = {&a, &b, nullptr};
    const TListVerdicts kept = VerdictsAcrossList(few);
    EXPECT_EQ(kept.Tests, 3);
    EXPECT_EQ(kept.Edges, 2);
    EXPECT_DOUBLE_EQ(kept.ExpectedByChance, 0.15);
    ASSERT_EQ(kept.Verdicts.size(), 3u);
    EXPECT_TRUE(kept.Verdicts[0][0].Edge && kept.Verdicts[0][1].Edge);
    EXPECT_EQ(kept.Verdicts[0][1].Reason, "alone");
    EXPECT_FALSE(kept.Verdicts[1][0].Edge);
    EXPECT_EQ(kept.Verdicts[1][1].Reason, "holds zero");
    EXPECT_TRUE(kept.Verdicts[2].empty());

    // 28 exports of two horizons: the same 0.02 now has to pass 0.05 / 56 and does not; 0.0005
    // passes its bar of 0.00089.
    std::vector<TBacktestResult> list(28, Record(0.6, false, 0.7, false));
    list[3] = Record(0.02, true, 0.7, false);
    list[9] = Record(0.5, false, 0.0005, true);
    std::vector<TBacktestResult*> records;
    for (TBacktestResult& r : list)
        records.push_back(&r);
    const TListVerdicts many = ApplyVerdictsAcrossList(records);
    EXPECT_EQ(many.Tests, 56);
    EXPECT_EQ(many.Edges, 1);
    EXPECT_EQ(many.ExpectedByChance, 2.8);
    const TVerdict& dropped = *list[3].Horizons[0].Statistics.Verdict;
    EXPECT_FALSE(dropped.Edge);
    EXPECT_EQ(dropped.Text, "no evidence of an edge");
    EXPECT_EQ(dropped.Reason, "an edge on its own, but not across the list: its p-value 0.0200 is above the "
                              "0.0005 that 56 tests allow at a 5% rate of false edges");
    EXPECT_TRUE(list[9].Horizons[1].Statistics.Verdict->Edge);
}
