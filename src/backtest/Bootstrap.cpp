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
    return static_cast<std::size_t>(random() % n);
}

std::optional<std::pair<double, double>> Interval95(std::vector<double>& values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    return std::pair{SortedQuantile(values, 0.025), SortedQuantile(values, 0.975)};
}

} // namespace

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
                                       int blockLength, int resamples, std::uint64_t seed) {
    const std::size_t count = strategies.size();
    const std::size_t rows = count ? strategies.front().size() : 0;
    TBootstrapIntervals result;
    result.WinRate.resize(count);
    result.AveragePips.resize(count);
    result.Differences.resize(differences.size());
    if (rows == 0 || resamples < 1) return result;
    const auto block =
        static_cast<std::size_t>(std::clamp<long long>(blockLength, 1, static_cast<long long>(rows)));
    const std::size_t starts = rows - block + 1;

    std::vector<std::vector<double>> winRates(count), averages(count), gaps(differences.size());
    std::vector<int> trades(count), wins(count);
    std::vector<double> pips(count);
    std::mt19937_64 random(seed);
    for (int r = 0; r < resamples; ++r) {
        std::fill(trades.begin(), trades.end(), 0);
        std::fill(wins.begin(), wins.end(), 0);
        std::fill(pips.begin(), pips.end(), 0.0);
        for (std::size_t taken = 0; taken < rows;) {
            const std::size_t start = Below(random, starts);
            const std::size_t length = std::min(block, rows - taken);
            for (std::size_t s = 0; s < count; ++s) {
                const TRowOutcomes& outcomes = strategies[s];
                for (std::size_t i = start; i < start + length; ++i) {
                    if (!outcomes[i]) continue;
                    ++trades[s];
                    wins[s] += *outcomes[i] > 0;
                    pips[s] += *outcomes[i];
                }
            }
            taken += length;
        }
        for (std::size_t s = 0; s < count; ++s) {
            if (trades[s] == 0) continue;
            winRates[s].push_back(static_cast<double>(wins[s]) / trades[s]);
            averages[s].push_back(pips[s] / trades[s]);
        }
        for (std::size_t d = 0; d < differences.size(); ++d) {
            const auto [a, b] = differences[d];
            if (trades[a] == 0 || trades[b] == 0) continue;
            gaps[d].push_back(pips[a] / trades[a] - pips[b] / trades[b]);
        }
    }
    for (std::size_t s = 0; s < count; ++s) {
        result.WinRate[s] = Interval95(winRates[s]);
        result.AveragePips[s] = Interval95(averages[s]);
    }
    for (std::size_t d = 0; d < differences.size(); ++d)
        result.Differences[d] = Interval95(gaps[d]);
    return result;
}

} // namespace kestrova
