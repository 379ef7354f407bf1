/*
 * Block-bootstrap intervals and p-values for strategies whose trade outcomes are lined up by row,
 * and the block length they use. AverageInfluence turns one strategy's outcomes into a series,
 * AutomaticBlockLength sizes a block from that series, and BootstrapBlockOf rounds it and keeps it
 * between the holding period and the row count. BootstrapIntervals draws blocks of rows with one
 * mt19937_64 seeded by the caller, so equal inputs give equal results, sums each strategy over the
 * same drawn rows, and reads percentiles through Interval95 and SortedQuantile. StudentQuantile975
 * and FewBlocksFactor give the widening ratio that spreadFactor takes.
 */
#include "backtest/Bootstrap.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kestrova {

namespace {

// Uniform on 0 .. n-1 from a 64-bit draw, the same on every platform (unlike the standard
// distributions, whose algorithms the libraries choose); the bias of the remainder is below
// n / 2^64, far under anything a resample could show.
std::size_t Below(std::mt19937_64& random, std::size_t n) {
    // n must be above 0; the only call passes `starts`, which is at least 1 because the block
    // never exceeds the rows.
    return static_cast<std::size_t>(random() % n);
}

// Sorts in place, so the vector passed in is reordered; an empty vector, where no resample
// counted, gives none.
std::optional<std::pair<double, double>> Interval95(std::vector<double>& values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    return std::pair{SortedQuantile(values, 0.025), SortedQuantile(values, 0.975)};
}

} // namespace

// With 5 values and p = 0.975: at = 3.9, so the result is v3 + 0.9 x (v4 - v3). At p = 1 `above`
// is clamped to the last index and share is 0. An empty vector gives 0.
double SortedQuantile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const double at = p * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double share = at - static_cast<double>(below);
    return sorted[below] + share * (sorted[above] - sorted[below]);
}

TBootstrapIntervals BootstrapIntervals(const std::vector<TRowOutcomes>& strategies,
                                       const std::vector<std::pair<std::size_t, std::size_t>>& differences,
                                       int blockLength, int resamples, std::uint64_t seed,
                                       TBlockScheme scheme, double spreadFactor) {
    // The row count comes from the first strategy, so every strategy must have that many outcomes,
    // and every index in `differences` must be below `count`.
    const std::size_t count = strategies.size();
    const std::size_t rows = count ? strategies.front().size() : 0;
    TBootstrapIntervals result;
    result.WinRate.resize(count);
    result.AveragePips.resize(count);
    result.PValues.resize(count);
    result.Differences.resize(differences.size());
    // With no rows or no resamples every interval and p-value stays none.
    if (rows == 0 || resamples < 1) return result;
    // The clamp is done in long long: a blockLength of 0 becomes 1, and 500 with 200 rows becomes
    // 200.
    const auto block =
        static_cast<std::size_t>(std::clamp<long long>(blockLength, 1, static_cast<long long>(rows)));
    // Circular blocks may start at any row and wrap; moving blocks start early enough to fit: 10
    // rows with blocks of 4 give starts 0 to 6.
    const std::size_t starts = scheme == TBlockScheme::Circular ? rows : rows - block + 1;

    std::vector<std::vector<double>> winRates(count), averages(count), gaps(differences.size());
    std::vector<int> trades(count), wins(count), atOrBelowZero(count);
    std::vector<double> pips(count);
    std::mt19937_64 random(seed);
    for (int r = 0; r < resamples; ++r) {
        std::fill(trades.begin(), trades.end(), 0);
        std::fill(wins.begin(), wins.end(), 0);
        std::fill(pips.begin(), pips.end(), 0.0);
        // Blocks are appended until exactly `rows` rows are drawn, the last one cut short: 10 rows
        // with blocks of 4 take 4, 4 and 2.
        for (std::size_t taken = 0; taken < rows;) {
            const std::size_t start = Below(random, starts);
            const std::size_t length = std::min(block, rows - taken);
            // Every strategy reads the same drawn rows, which makes the differences paired
            // comparisons.
            for (std::size_t s = 0; s < count; ++s) {
                const TRowOutcomes& outcomes = strategies[s];
                for (std::size_t k = start; k < start + length; ++k) {
                    // k stays below start + block, which is under 2 x rows, so one subtraction
                    // wraps a circular block; a moving block never reaches `rows`.
                    const std::optional<double>& outcome = outcomes[k < rows ? k : k - rows];
                    if (!outcome) continue;
                    ++trades[s];
                    wins[s] += *outcome > 0;
                    pips[s] += *outcome;
                }
            }
            taken += length;
        }
        for (std::size_t s = 0; s < count; ++s) {
            // A resample with no trade for a strategy adds nothing to it, so its vectors can hold
            // fewer than `resamples` figures.
            if (trades[s] == 0) continue;
            winRates[s].push_back(static_cast<double>(wins[s]) / trades[s]);
            averages[s].push_back(pips[s] / trades[s]);
            // Counted before any widening; it is counted again after widening when spreadFactor is
            // not 1.
            atOrBelowZero[s] += pips[s] / trades[s] <= 0;
        }
        for (std::size_t d = 0; d < differences.size(); ++d) {
            const auto [a, b] = differences[d];
            if (trades[a] == 0 || trades[b] == 0) continue;
            gaps[d].push_back(pips[a] / trades[a] - pips[b] / trades[b]);
        }
    }
    // Widened about the figure of all rows: centre + factor x (resampled - centre).
    std::vector<int> trades0(count), wins0(count);
    std::vector<double> pips0(count);
    for (std::size_t s = 0; s < count; ++s)
        for (const std::optional<double>& o : strategies[s])
            if (o) {
                // The figures of all rows, without resampling, are the centres about which the
                // resampled figures are widened.
                ++trades0[s];
                wins0[s] += *o > 0;
                pips0[s] += *o;
            }
    // Moves each value spreadFactor times as far from the centre: factor 1.2, centre 0.55 and a
    // resampled 0.60 give 0.61. A factor of exactly 1 leaves the values untouched.
    auto widen = [spreadFactor](std::vector<double>& values, double centre) {
        if (spreadFactor == 1) return;
        for (double& v : values)
            v = centre + spreadFactor * (v - centre);
    };
    for (std::size_t s = 0; s < count; ++s) {
        if (trades0[s] > 0) {
            widen(winRates[s], static_cast<double>(wins0[s]) / trades0[s]);
            // A share stays a share however far it is widened.
            for (double& rate : winRates[s])
                rate = std::clamp(rate, 0.0, 1.0);
            widen(averages[s], pips0[s] / trades0[s]);
            // Widening can carry averages across zero, so the count at or below zero is taken
            // again from the widened values.
            if (spreadFactor != 1)
                atOrBelowZero[s] = static_cast<int>(
                    std::count_if(averages[s].begin(), averages[s].end(), [](double v) { return v <= 0; }));
        }
        result.WinRate[s] = Interval95(winRates[s]);
        result.AveragePips[s] = Interval95(averages[s]);
        if (!averages[s].empty())
            result.PValues[s] = (atOrBelowZero[s] + 1.0) / (static_cast<double>(averages[s].size()) + 1.0);
    }
    for (std::size_t d = 0; d < differences.size(); ++d) {
        const auto [a, b] = differences[d];
        // A strategy with no trade in all rows has none in any resample either, so its gaps are
        // empty and the interval stays none without widening.
        if (trades0[a] > 0 && trades0[b] > 0) widen(gaps[d], pips0[a] / trades0[a] - pips0[b] / trades0[b]);
        result.Differences[d] = Interval95(gaps[d]);
    }
    return result;
}

// An expansion in powers of 1 / v about z, with degrees below 1 taken as 1. At 9 degrees the terms
// add 0.2636, 0.0348, 0.0035 and 0.0002 to 1.96, giving 2.262.
double StudentQuantile975(double degrees) {
    // The Cornish-Fisher expansion of Student's t about the normal quantile (Hill 1970), within
    // 0.005 from 3 degrees of freedom up.
    const double z = 1.959963984540054, v = std::max(degrees, 1.0);
    const double z3 = z * z * z, z5 = z3 * z * z, z7 = z5 * z * z, z9 = z7 * z * z;
    return z + (z3 + z) / (4 * v) + (5 * z5 + 16 * z3 + 3 * z) / (96 * v * v) +
           (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / (384 * v * v * v) +
           (79 * z9 + 776 * z7 + 1482 * z5 - 1920 * z3 - 945 * z) / (92160 * v * v * v * v);
}

// 200 rows in blocks of 20 make 10 blocks and 9 degrees of freedom: 2.262 / 1.96 = 1.154. A block
// below 1 counts as 1, and fewer than 2 blocks fall to the 1-degree floor.
double FewBlocksFactor(int rows, int block) {
    const double blocks = static_cast<double>(rows) / std::max(block, 1);
    return StudentQuantile975(blocks - 1) / 1.959963984540054;
}

// Outcomes {4, none, -2, none} have average 1 and scale 4 / 2 = 2, giving {6, 0, -6, 0}; the
// influences always add up to 0.
std::vector<double> AverageInfluence(const TRowOutcomes& outcomes) {
    double sum = 0;
    int trades = 0;
    for (const std::optional<double>& o : outcomes)
        if (o) {
            sum += *o;
            ++trades;
        }
    if (trades == 0) return {};
    const double average = sum / trades;
    const double scale = static_cast<double>(outcomes.size()) / trades;
    std::vector<double> influence;
    influence.reserve(outcomes.size());
    for (const std::optional<double>& o : outcomes)
        influence.push_back(o ? (*o - average) * scale : 0.0);
    return influence;
}

double AutomaticBlockLength(const std::vector<double>& series) {
    const std::size_t n = series.size();
    // Fewer than 4 values leave too few lags to judge, so the block is 1.
    if (n < 4) return 1;
    const double size = static_cast<double>(n);
    double mean = 0;
    for (double x : series)
        mean += x;
    mean /= size;
    // The autocovariances up to the largest lag looked at, divided by n as the rule has them.
    const int significantRun = std::max(5, static_cast<int>(std::ceil(std::sqrt(std::log10(size)))));
    // For 100 values: ceil(sqrt 100) = 10 plus 5 gives a largest lag of 15, never beyond n - 1.
    const int maxLag =
        std::min(static_cast<int>(n) - 1, static_cast<int>(std::ceil(std::sqrt(size))) + significantRun);
    std::vector<double> covariance(static_cast<std::size_t>(maxLag) + 1);
    for (int k = 0; k <= maxLag; ++k) {
        double sum = 0;
        for (std::size_t i = 0; i + static_cast<std::size_t>(k) < n; ++i)
            sum += (series[i] - mean) * (series[i + static_cast<std::size_t>(k)] - mean);
        covariance[static_cast<std::size_t>(k)] = sum / size;
    }
    // The negated test also catches a NaN variance and returns 1 for it.
    if (!(covariance[0] > 0)) return 1;
    // An autocorrelation counts as significant when its size reaches this: for 100 values 2 x
    // sqrt(2 / 100) = 0.283.
    const double bound = 2 * std::sqrt(std::log10(size) / size);
    auto significant = [&](int k) {
        return std::abs(covariance[static_cast<std::size_t>(k)] / covariance[0]) >= bound;
    };
    // The first lag after which significantRun autocorrelations in a row are insignificant; when
    // there is none, the last significant lag.
    std::optional<int> cutoff;
    // Tries m from 0 up; a cutoff of 0 means that lags 1 to 5 are all insignificant.
    for (int m = 0; m + significantRun <= maxLag && !cutoff; ++m) {
        bool quiet = true;
        for (int k = m + 1; k <= m + significantRun; ++k)
            quiet = quiet && !significant(k);
        if (quiet) cutoff = m;
    }
    if (!cutoff) {
        cutoff = 1;
        for (int k = 1; k <= maxLag; ++k)
            if (significant(k)) cutoff = k;
    }
    // Twice the cutoff, at least 2, but never past the largest lag computed.
    const int window = std::min(2 * std::max(*cutoff, 1), maxLag);
    // The flat-top window: 1 up to half the window, then falling linearly to 0 at its end.
    double longRun = covariance[0], slope = 0;
    for (int k = 1; k <= window; ++k) {
        const double share = static_cast<double>(k) / window;
        // With a window of 4 the weights of lags 1 to 4 are 1, 1, 0.5 and 0.
        const double weight = share <= 0.5 ? 1.0 : 2 * (1 - share);
        longRun += 2 * weight * covariance[static_cast<std::size_t>(k)];
        slope += 2 * weight * k * covariance[static_cast<std::size_t>(k)];
    }
    // For 100 values: min(30, 33.3) = 30.
    const double cap = std::ceil(std::min(3 * std::sqrt(size), size / 3));
    const double d = 4.0 / 3.0 * longRun * longRun;
    // A long-run variance of zero or NaN cannot size a block, so the cap is returned.
    if (!(d > 0)) return cap;
    // The block grows with the cube root of n and of the squared slope over the squared long-run
    // variance, then is kept within 1 and the cap.
    const double length = std::cbrt(2 * slope * slope / d) * std::cbrt(size);
    return std::clamp(length, 1.0, cap);
}

int BootstrapBlockOf(const std::vector<double>& influence, int hold) {
    // An automatic length of 3.2 rounds up to 4; with hold 5 and 200 rows the block is 5.
    const double automatic = std::ceil(AutomaticBlockLength(influence));
    // An empty influence series counts as 1 row, so the block is then 1 whatever the hold.
    const auto rows = static_cast<double>(std::max<std::size_t>(influence.size(), 1));
    return static_cast<int>(std::clamp(std::max(automatic, static_cast<double>(hold)), 1.0, rows));
}

} // namespace kestrova
