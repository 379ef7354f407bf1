// The moving-block bootstrap of a backtest's evaluated rows. A trade held for several rows
// overlaps the trades of the rows after it, so their outcomes are not independent and intervals
// that assume they are come out too narrow. Resampling whole blocks of consecutive rows keeps
// that dependence: each resample strings together blocks of BlockLength rows, each starting at
// a row drawn uniformly, until it is as long as the original, and the statistics are computed
// again on it. The 2.5 % and 97.5 % points of those statistics over all resamples give the
// 95 % interval.
//
// The draws come from a generator of their own with a fixed seed, so that a backtest repeats
// exactly and its intervals never depend on the signal's seed or the clock.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova {

inline constexpr int BootstrapResamples = 2000;
inline constexpr std::uint64_t BootstrapSeed = 20260417;

// The pips of the trade each strategy opened at each evaluated row, none where it opened none.
using TRowOutcomes = std::vector<std::optional<double>>;

struct TBootstrapIntervals {
    // Per strategy: the win rate (share of trades with pips > 0) and the average pips.
    std::vector<std::optional<std::pair<double, double>>> WinRate;
    std::vector<std::optional<std::pair<double, double>>> AveragePips;
    // Per pair asked for (a, b): the average pips of a minus those of b, rows drawn jointly.
    std::vector<std::optional<std::pair<double, double>>> Differences;
};

// Intervals over strategies whose outcomes all cover the same rows. A resample in which a
// strategy has no trade does not count for that strategy; an interval is none when no resample
// counts. The block length is clamped to 1 .. rows.
TBootstrapIntervals BootstrapIntervals(const std::vector<TRowOutcomes>& strategies,
                                       const std::vector<std::pair<std::size_t, std::size_t>>& differences,
                                       int blockLength, int resamples = BootstrapResamples,
                                       std::uint64_t seed = BootstrapSeed);

// The p-quantile (0..1) of values sorted ascending, interpolated linearly between neighbours.
double SortedQuantile(const std::vector<double>& sorted, double p);

} // namespace kestrova
