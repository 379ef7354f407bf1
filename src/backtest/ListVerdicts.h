// The verdicts of many backtests at once, as a watchlist shows them. Each horizon's verdict
// answers for that horizon alone, at a 5 % chance of calling an edge where there is none; over a
// list of 28 exports with two horizons each, about three such edges turn up by chance alone.
// Across the list a horizon keeps its "edge" only when its p-value also survives the
// Benjamini-Hochberg procedure over the p-values of every horizon in the list, which holds the
// expected share of false edges among those shown to 5 %.
#pragma once

#include "backtest/Backtest.h"

#include <span>
#include <vector>

namespace kestrova {

inline constexpr double ListFalseEdgeRate = 0.05;

struct TListVerdicts {
    int Tests = 0;               // horizons with a p-value, over the whole list
    int Edges = 0;               // horizons whose edge holds across the list
    double ExpectedByChance = 0; // ListFalseEdgeRate x Tests: edges to expect with none anywhere
    // Per record (none for a missing one), per horizon in the record's order: the verdict across
    // the list.
    std::vector<std::vector<TVerdict>> Verdicts;
};

// The verdicts across the list of records (null where an export has no record yet). A horizon
// without a p-value (too few trades) is no test and keeps its verdict; an "edge" whose p-value
// does not survive becomes "no evidence of an edge", its reason saying why.
TListVerdicts VerdictsAcrossList(std::span<const TBacktestResult* const> records);

// The same, written into the records' horizons themselves.
TListVerdicts ApplyVerdictsAcrossList(std::span<TBacktestResult* const> records);

// The largest p-value that survives Benjamini-Hochberg at `rate` among these, none when none does.
std::optional<double> BenjaminiHochbergCutoff(std::vector<double> pValues, double rate = ListFalseEdgeRate);

} // namespace kestrova
