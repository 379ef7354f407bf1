// The statistics of a backtest that look at several strategies at once: the block bootstrap of
// every horizon and baseline over the same evaluated rows, its block length chosen from each
// strategy's own trades, the differences of the horizons to the baselines, and the verdict of
// each horizon.
#include "backtest/Backtest.h"
#include "backtest/Bootstrap.h"
#include "backtest/ResultTexts.h"

#include <fmt/format.h>

namespace kestrova {

namespace {

constexpr int TradesForAVerdict = 30;
constexpr int TradesForAnInterval = 10;
constexpr TBlockScheme BootstrapScheme = TBlockScheme::Circular;
// A block of a bootstrap weighs the dependence between trades k rows apart by 1 - k / block, so
// blocks of just the rows held give the overlap of neighbouring trades little weight, and a signal
// that keeps its direction carries the dependence further than the hold. On random walks
// (bench/backtest_coverage.cpp) blocks of twice the hold still left the 95 % interval of the
// average pips holding zero in only 92 % of EURUSD-like runs even when widened for few blocks;
// four times the hold, widened by Student's t for the five blocks of 200 rows, holds it in 95 %.
constexpr int BlockHolds = 4;

// The pips of the trade opened at each evaluated row.
TRowOutcomes OutcomesOf(const TStrategyResult& strategy, int firstRow, int bars) {
    TRowOutcomes outcomes(static_cast<std::size_t>(bars));
    for (const TTrade& t : strategy.Trades)
        if (t.Row >= firstRow && t.Row < firstRow + bars)
            outcomes[static_cast<std::size_t>(t.Row - firstRow)] = t.Pips;
    return outcomes;
}

} // namespace

std::string StrategyTitle(const std::string& name) {
    if (name == "short") return "Short term";
    if (name == "long") return "Long term";
    if (name == "last_move") return "Last move";
    if (name == "opposite_move") return "Opposite move";
    return name;
}

TVerdict VerdictOf(const TBacktestStatistics& st, int bars, bool onePosition) {
    TVerdict v;
    v.Text = "no evidence of an edge";
    const auto& interval = st.AveragePipsInterval;
    const bool lost = interval && interval->second <= 0;
    if (st.Trades < TradesForAVerdict) {
        if (lost)
            v.Reason =
                fmt::format("lost {} pips: the 95% interval of the average pips after costs lies at or "
                            "below zero; ",
                            FixedText(-st.TotalPips, 1));
        if (st.Trades < TradesForAnInterval)
            v.Reason += fmt::format("too few trades: {}, below the {} an interval needs", st.Trades,
                                    TradesForAnInterval);
        else
            v.Reason += fmt::format("too few trades: {}, below {}", st.Trades, TradesForAVerdict);
        if (!lost && st.Trades > 0 && st.TotalPips < 0)
            v.Reason += fmt::format("; they lost {} pips", FixedText(-st.TotalPips, 1));
        if (onePosition && bars > 0) {
            if (st.Trades == 0)
                v.Reason += fmt::format("; no trade in {} rows", bars);
            else
                v.Reason += fmt::format("; at this pace about {} rows would give {} trades",
                                        (static_cast<long long>(bars) * TradesForAVerdict + st.Trades - 1) /
                                            st.Trades,
                                        TradesForAVerdict);
        }
        return v;
    }
    if (!interval || !(interval->first > 0)) {
        v.Reason = lost ? "the 95% interval of the average pips after costs lies at or below zero"
                        : "the 95% interval of the average pips after costs holds zero";
        return v;
    }
    for (const auto& [baseline, difference] : st.Versus) {
        if (!difference || !(difference->first > 0)) {
            v.Reason = "does not beat the " + StrategyTitle(baseline) +
                       " baseline: the 95% interval of the difference "
                       "holds zero or less";
            return v;
        }
    }
    v.Edge = true;
    v.Text = "edge";
    v.Reason = fmt::format("over {} trades the 95% intervals of the average pips after costs and of its "
                           "differences to both baselines lie above zero",
                           st.Trades);
    return v;
}

void AddBootstrapStatistics(TBacktestResult& result) {
    std::vector<TStrategyResult*> strategies;
    for (auto* group : {&result.Horizons, &result.Baselines})
        for (TStrategyResult& s : *group)
            strategies.push_back(&s);
    std::vector<TRowOutcomes> outcomes;
    std::vector<int> blocks;
    for (TStrategyResult* s : strategies) {
        outcomes.push_back(OutcomesOf(*s, result.FirstRow, result.Bars));
        blocks.push_back(BootstrapBlockOf(AverageInfluence(outcomes.back()), BlockHolds * result.Hold));
        TBacktestStatistics& st = s->Statistics;
        st.WinRateInterval.reset();
        st.AveragePipsInterval.reset();
        st.BootstrapBlock.reset();
        st.PValue.reset();
        st.DetectablePips.reset();
        st.Versus.clear();
    }
    // Each strategy is resampled alone with its own block, each difference with the longer
    // block of the two, widened for the few blocks the rows hold. Every resampling starts from the
    // same seed, so a run repeats exactly.
    auto enough = [&](std::size_t s) { return strategies[s]->Statistics.Trades >= TradesForAnInterval; };
    for (std::size_t s = 0; s < strategies.size(); ++s) {
        if (!enough(s)) continue;
        const TBootstrapIntervals alone =
            BootstrapIntervals({outcomes[s]}, {}, blocks[s], BootstrapResamples, BootstrapSeed,
                               BootstrapScheme, FewBlocksFactor(result.Bars, blocks[s]));
        TBacktestStatistics& st = strategies[s]->Statistics;
        st.BootstrapBlock = blocks[s];
        st.WinRateInterval = alone.WinRate[0];
        st.AveragePipsInterval = alone.AveragePips[0];
        st.PValue = alone.PValues[0];
        if (st.AveragePipsInterval)
            st.DetectablePips = (st.AveragePipsInterval->second - st.AveragePipsInterval->first) / 2;
    }
    const std::size_t horizons = result.Horizons.size();
    for (std::size_t h = 0; h < horizons; ++h)
        for (std::size_t b = horizons; b < strategies.size(); ++b) {
            std::optional<TInterval> difference;
            if (enough(h) && enough(b))
                difference =
                    BootstrapIntervals({outcomes[h], outcomes[b]}, {{0, 1}}, std::max(blocks[h], blocks[b]),
                                       BootstrapResamples, BootstrapSeed, BootstrapScheme,
                                       FewBlocksFactor(result.Bars, std::max(blocks[h], blocks[b])))
                        .Differences[0];
            strategies[h]->Statistics.Versus.emplace_back(strategies[b]->Name, difference);
        }
    for (TStrategyResult& h : result.Horizons)
        h.Statistics.Verdict = VerdictOf(h.Statistics, result.Bars, result.OnePosition);
}

} // namespace kestrova
