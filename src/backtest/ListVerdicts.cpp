/*
 * Holds horizon verdicts to a false-edge rate over a whole list of backtest records.
 * VerdictsAcrossList gathers the p-value of every horizon in every present record, asks
 * BenjaminiHochbergCutoff for the largest p-value that survives, and takes back the "edge" of any
 * horizon whose p-value lies above it. ApplyVerdictsAcrossList runs the same on read-only views
 * and writes the results back by index, relying on Verdicts holding one entry per record and per
 * horizon, in order.
 */
#include "backtest/ListVerdicts.h"

#include <algorithm>
#include <fmt/format.h>

namespace kestrova {

// Taken by value because it is sorted here. With p-values 0.001, 0.02, 0.04, 0.3 at a rate of
// 0.05: k = 4 needs 1.2 <= 0.2 and k = 3 needs 0.16 <= 0.15, both fail; k = 2 needs 0.08 <= 0.1,
// so the cutoff is 0.02. An empty list gives none.
std::optional<double> BenjaminiHochbergCutoff(std::vector<double> pValues, double rate) {
    std::sort(pValues.begin(), pValues.end());
    const auto m = static_cast<double>(pValues.size());
    for (std::size_t k = pValues.size(); k > 0; --k)
        if (pValues[k - 1] * m <= rate * static_cast<double>(k)) return pValues[k - 1];
    return std::nullopt;
}

TListVerdicts VerdictsAcrossList(std::span<const TBacktestResult* const> records) {
    TListVerdicts list;
    std::vector<double> pValues;
    for (const TBacktestResult* r : records)
        if (r)
            for (const TStrategyResult& h : r->Horizons)
                if (h.Statistics.PValue) pValues.push_back(*h.Statistics.PValue);
    list.Tests = static_cast<int>(pValues.size());
    // Divided rather than multiplied, so that 28 tests expect 1.4 and not 1.4000000000000001.
    list.ExpectedByChance = list.Tests / (1 / ListFalseEdgeRate);
    const std::optional<double> cutoff = BenjaminiHochbergCutoff(pValues);
    // The bar the smallest p-value would have had to pass, said when nothing survives.
    const double firstBar = ListFalseEdgeRate / std::max(list.Tests, 1);
    for (const TBacktestResult* r : records) {
        // An entry is added even for a null record, so Verdicts lines up with records by index.
        std::vector<TVerdict>& verdicts = list.Verdicts.emplace_back();
        if (!r) continue;
        for (const TStrategyResult& h : r->Horizons) {
            TVerdict v = h.Statistics.Verdict.value_or(TVerdict{});
            const std::optional<double>& p = h.Statistics.PValue;
            // Only an edge with a p-value can be taken back; it is taken back when its p-value
            // lies above the cutoff, or when there is no cutoff at all.
            if (v.Edge && p && !(cutoff && *p <= *cutoff)) {
                v.Edge = false;
                v.Text = "no evidence of an edge";
                v.Reason = fmt::format(
                    "an edge on its own, but not across the list: its p-value {:.4f} is above the "
                    "{:.4f} that {} tests allow at a 5% rate of false edges",
                    *p, cutoff.value_or(firstBar), list.Tests);
            }
            list.Edges += v.Edge;
            verdicts.push_back(std::move(v));
        }
    }
    return list;
}

TListVerdicts ApplyVerdictsAcrossList(std::span<TBacktestResult* const> records) {
    const std::vector<const TBacktestResult*> read(records.begin(), records.end());
    TListVerdicts list = VerdictsAcrossList(read);
    // Null records are skipped; the horizons of the others are overwritten in the order they were
    // read.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i])
            for (std::size_t h = 0; h < list.Verdicts[i].size(); ++h)
                records[i]->Horizons[h].Statistics.Verdict = list.Verdicts[i][h];
    return list;
}

} // namespace kestrova
