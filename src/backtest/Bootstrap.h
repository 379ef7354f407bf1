// The block bootstrap of a backtest's evaluated rows. A trade held for several rows overlaps the
// trades of the rows after it, and a signal that keeps its direction for many rows makes those
// overlapping trades win or lose together, so their outcomes are not independent and intervals
// that assume they are come out too narrow. Resampling whole blocks of consecutive rows keeps
// that dependence: each resample strings together blocks of BlockLength rows, each starting at
// a row drawn uniformly, until it is as long as the original, and the statistics are computed
// again on it. The 2.5 % and 97.5 % points of those statistics over all resamples give the
// 95 % interval. Blocks of the circular scheme wrap from the last row to the first, so that
// every row is drawn equally often; those of the moving scheme stay inside the rows.
//
// How long a block must be depends on how far the dependence reaches, which the trades
// themselves tell: AutomaticBlockLength is the rule of Politis and White (2004) with the
// correction of Patton, Politis and White (2009). With 200 rows and blocks of 20 a resample holds
// only ten independent pieces, and the spread of the resampled figures understates the tails as
// 1.96 understates Student's t with nine degrees of freedom: FewBlocksFactor widens for that.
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

enum class TBlockScheme { Moving, Circular };

struct TBootstrapIntervals {
    // Per strategy: the win rate (share of trades with pips > 0) and the average pips.
    std::vector<std::optional<std::pair<double, double>>> WinRate;
    std::vector<std::optional<std::pair<double, double>>> AveragePips;
    // Per strategy: (resamples with average pips at or below zero + 1) / (counted resamples + 1),
    // the one-sided p-value of no positive average.
    std::vector<std::optional<double>> PValues;
    // Per pair asked for (a, b): the average pips of a minus those of b, rows drawn jointly.
    std::vector<std::optional<std::pair<double, double>>> Differences;
};

// Intervals over strategies whose outcomes all cover the same rows. With a spreadFactor other
// than 1 every resampled figure is moved that many times as far from the figure of all rows
// before the percentiles and p-values are read. A resample in which a
// strategy has no trade does not count for that strategy; an interval is none when no resample
// counts. The block length is clamped to 1 .. rows.
TBootstrapIntervals BootstrapIntervals(const std::vector<TRowOutcomes>& strategies,
                                       const std::vector<std::pair<std::size_t, std::size_t>>& differences,
                                       int blockLength, int resamples = BootstrapResamples,
                                       std::uint64_t seed = BootstrapSeed,
                                       TBlockScheme scheme = TBlockScheme::Moving, double spreadFactor = 1);

// The 97.5 % point of Student's t with these degrees of freedom (at least 1).
double StudentQuantile975(double degrees);

// How much wider than the resampled spread an interval must be when the rows hold only
// rows / block independent blocks: the spread the resamples show is itself estimated from that
// many blocks, so the interval takes Student's t with blocks - 1 degrees of freedom instead of
// the normal's 1.96, as batch means do.
double FewBlocksFactor(int rows, int block);

// What each row adds to the error of a strategy's average pips: its trade's pips minus their
// average, scaled by rows / trades; 0 on a row without a trade. Empty without trades.
std::vector<double> AverageInfluence(const TRowOutcomes& outcomes);

// The block length that estimates the variance of a series' mean best (Politis and White 2004,
// corrected by Patton, Politis and White 2009), for the circular or moving scheme, unrounded: the
// flat-top lag window over the autocorrelations up to twice the first lag after which five in a
// row are insignificant, capped at min(3 sqrt(n), n / 3). 1 for a series too short or without
// spread.
double AutomaticBlockLength(const std::vector<double>& series);

// The block of a backtest's bootstrap: the automatic length of the influence series rounded up,
// never shorter than the rows a trade is held (nor than 1), never longer than the rows.
int BootstrapBlockOf(const std::vector<double>& influence, int hold);

// The p-quantile (0..1) of values sorted ascending, interpolated linearly between neighbours.
double SortedQuantile(const std::vector<double>& sorted, double p);

} // namespace kestrova
