// The statistics of a backtest that look at several strategies at once: the block bootstrap of
// every horizon and baseline over the same evaluated rows, and the verdict of each horizon.
#include "backtest/Backtest.h"
#include "backtest/Bootstrap.h"

#include <fmt/format.h>

namespace kestrova {

namespace {

constexpr int TradesForAVerdict = 30;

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

TVerdict VerdictOf(const TBacktestStatistics& st) {
    TVerdict v;
    v.Text = "no evidence of an edge";
    if (st.Trades < TradesForAVerdict) {
        v.Reason = fmt::format("too few trades: {}, below {}", st.Trades, TradesForAVerdict);
        return v;
    }
    if (!st.AveragePipsInterval || !(st.AveragePipsInterval->first > 0)) {
        v.Reason = "the 95% interval of the average pips after costs holds zero";
        if (st.AveragePipsInterval && st.AveragePipsInterval->second <= 0)
            v.Reason = "the 95% interval of the average pips after costs lies at or below zero";
        return v;
    }
    for (const auto& [baseline, interval] : st.Versus) {
        if (!interval || !(interval->first > 0)) {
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
    for (const TStrategyResult* s : strategies)
        outcomes.push_back(OutcomesOf(*s, result.FirstRow, result.Bars));
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    const std::size_t horizons = result.Horizons.size();
    for (std::size_t h = 0; h < horizons; ++h)
        for (std::size_t b = horizons; b < strategies.size(); ++b)
            pairs.emplace_back(h, b);

    const TBootstrapIntervals intervals = BootstrapIntervals(outcomes, pairs, result.Hold);
    for (std::size_t s = 0; s < strategies.size(); ++s) {
        TBacktestStatistics& st = strategies[s]->Statistics;
        st.WinRateInterval = intervals.WinRate[s];
        st.AveragePipsInterval = intervals.AveragePips[s];
        st.Versus.clear();
    }
    for (std::size_t p = 0; p < pairs.size(); ++p)
        strategies[pairs[p].first]->Statistics.Versus.emplace_back(strategies[pairs[p].second]->Name,
                                                                   intervals.Differences[p]);
    for (TStrategyResult& h : result.Horizons)
        h.Statistics.Verdict = VerdictOf(h.Statistics);
}

} // namespace kestrova
