// Do the backtest's 95 % intervals and its verdict hold when no edge can exist? Random walks with
// the volatility of a real EURUSD H1 export and of a real gold H1 export (the hourly log returns
// of tests/data/EURUSD60.csv and tests/data/XAUUSD_H1.csv), 800 rows each, are backtested with
// the defaults (the last 200 rows, hold 10, stop loss 50 and take profit 70 pips as the H1
// options give them, a fixed seed). On a walk every strategy's expected pips are zero, so:
//   - coverage: the share of horizons whose interval of the average pips holds 0 (target 95 %);
//   - false edges: the share of horizons, and of walks, the verdict calls an "edge".
// A third kind of walk has a planted mean reversion (the log price pulled back towards its start
// by a tenth of its distance every row): the share of "edge" verdicts there is the power.
//
// The signals are the slow part (about 10 s a walk on two cores), so every walk's trades are kept
// in a cache file (JSON Lines) and a second run only recomputes the statistics.
// A plain timing main:
//   backtest_coverage [--walks N] [--reverting N] [--cache FILE] [--threads K] [--data DIR]
//                     [--explore 1]
// (defaults: 100, 30, backtest_coverage.jsonl, 2, tests/data). Each share is printed with its
// 95 % Wilson interval. --explore 1 also tries other block rules on the same trades.
#include "backtest/Backtest.h"
#include "backtest/Bootstrap.h"
#include "base/NumberText.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kestrova;

constexpr int Rows = 800;
constexpr std::uint64_t SignalSeed = 1;

struct TWalkKind {
    std::string Name;
    std::string Export; // the file whose volatility the walk copies
    char Separator;
    double Start;
    int Digits;
    int Decimals;
    double Reversion; // share of the distance to the start pulled back each row
};

// The standard deviation of the hourly log returns of an export's closes (the sixth field).
double VolatilityOf(const std::string& file, char separator) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::vector<double> closes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '<') continue;
        std::stringstream fields(line);
        std::string field;
        for (int i = 0; i < 6 && std::getline(fields, field, separator); ++i)
            if (i == 5) closes.push_back(ParsePrice(field));
    }
    std::vector<double> returns;
    for (std::size_t i = 1; i < closes.size(); ++i)
        returns.push_back(std::log(closes[i] / closes[i - 1]));
    double mean = 0;
    for (double r : returns)
        mean += r;
    mean /= static_cast<double>(returns.size());
    double squares = 0;
    for (double r : returns)
        squares += (r - mean) * (r - mean);
    return std::sqrt(squares / static_cast<double>(returns.size() - 1));
}

// A standard normal draw by Box-Muller from the generator's raw bits, the same on every platform.
double Normal(std::mt19937_64& random) {
    const double u1 = (static_cast<double>(random() >> 11) + 0.5) * 0x1.0p-53;
    const double u2 = (static_cast<double>(random() >> 11) + 0.5) * 0x1.0p-53;
    return std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

TLineList WalkOf(const TWalkKind& kind, double volatility, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    TLineList prices;
    double logPrice = std::log(kind.Start);
    const double level = logPrice;
    for (int i = 0; i < Rows; ++i) {
        logPrice += -kind.Reversion * (logPrice - level) + volatility * Normal(random);
        prices.Add(FormatFixed(std::exp(logPrice), kind.Digits, 0));
    }
    return prices;
}

nlohmann::json CacheLine(const std::string& kind, int walk, const TBacktestResult& r) {
    nlohmann::json strategies = nlohmann::json::array();
    for (const auto* group : {&r.Horizons, &r.Baselines})
        for (const TStrategyResult& s : *group) {
            nlohmann::json trades = nlohmann::json::array();
            for (const TTrade& t : s.Trades)
                trades.push_back({t.Row, t.Pips});
            strategies.push_back({{"name", s.Name}, {"horizon", group == &r.Horizons}, {"trades", trades}});
        }
    return {{"kind", kind},
            {"walk", walk},
            {"rows", r.Rows},
            {"bars", r.Bars},
            {"hold", r.Hold},
            {"first_row", r.FirstRow},
            {"strategies", strategies}};
}

// The result as far as its statistics across strategies need it: the trades' rows and pips.
TBacktestResult ResultOfCache(const nlohmann::json& line) {
    TBacktestResult r;
    r.Rows = line.at("rows").get<int>();
    r.Bars = line.at("bars").get<int>();
    r.Hold = line.at("hold").get<int>();
    r.FirstRow = line.at("first_row").get<int>();
    for (const nlohmann::json& s : line.at("strategies")) {
        TStrategyResult strategy;
        strategy.Name = s.at("name").get<std::string>();
        for (const nlohmann::json& t : s.at("trades")) {
            TTrade trade;
            trade.Row = t.at(0).get<int>();
            trade.Pips = t.at(1).get<double>();
            strategy.Trades.push_back(trade);
            strategy.Statistics.TotalPips += trade.Pips;
        }
        strategy.Statistics.Trades = static_cast<int>(strategy.Trades.size());
        if (strategy.Statistics.Trades > 0)
            strategy.Statistics.AveragePips = strategy.Statistics.TotalPips / strategy.Statistics.Trades;
        (s.at("horizon").get<bool>() ? r.Horizons : r.Baselines).push_back(std::move(strategy));
    }
    return r;
}

struct TShare {
    int Hits = 0;
    int Count = 0;
    void Add(bool hit) {
        Hits += hit;
        ++Count;
    }
    std::string Text() const {
        if (Count == 0) return "-";
        const auto [low, high] = WilsonInterval(Hits, Count);
        return fmt::format("{:5.1f}% ({:3}/{:3}, 95% {:4.1f}-{:4.1f}%)", 100.0 * Hits / Count, Hits, Count,
                           100 * low, 100 * high);
    }
};

struct TTally {
    TShare Covered;          // horizons whose interval of the average pips holds 0
    TShare AboveZero;        // horizons whose interval lies above 0
    TShare Edge;             // horizons called an edge
    TShare WalkEdge;         // walks with an edge on either horizon
    TShare BaselineCover;    // baselines whose interval holds 0
    TShare BaselineAbove;    // baselines whose interval lies above 0
    TShare PValueAtOrBelow5; // horizons with a p-value of 5 % or less
    std::vector<int> Blocks;
};

void Tally(TTally& tally, TBacktestResult& r) {
    AddBootstrapStatistics(r);
    bool edge = false;
    for (const TStrategyResult& s : r.Horizons) {
        const auto& interval = s.Statistics.AveragePipsInterval;
        if (interval) {
            tally.Covered.Add(interval->first <= 0 && interval->second >= 0);
            tally.AboveZero.Add(interval->first > 0);
        }
        if (s.Statistics.PValue) tally.PValueAtOrBelow5.Add(*s.Statistics.PValue <= 0.05);
        if (s.Statistics.BootstrapBlock) tally.Blocks.push_back(*s.Statistics.BootstrapBlock);
        tally.Edge.Add(s.Statistics.Verdict && s.Statistics.Verdict->Edge);
        edge = edge || (s.Statistics.Verdict && s.Statistics.Verdict->Edge);
    }
    tally.WalkEdge.Add(edge);
    for (const TStrategyResult& s : r.Baselines) {
        const auto& interval = s.Statistics.AveragePipsInterval;
        if (!interval) continue;
        tally.BaselineCover.Add(interval->first <= 0 && interval->second >= 0);
        tally.BaselineAbove.Add(interval->first > 0);
    }
}

// Another way to choose the block, tried on the same trades beside the program's own: the
// coverage and the verdicts it would give.
struct TVariant {
    std::string Name;
    TBlockScheme Scheme;
    int HoldsAtLeast;       // the block is at least this many times the rows held
    bool Automatic;         // and at least the automatic length
    bool FewBlocks = false; // widened by Student's t over the number of blocks
};

std::vector<TVariant> Variants() {
    return {{"blocks of the hold, moving (before)", TBlockScheme::Moving, 1, false},
            {"automatic >= hold, moving", TBlockScheme::Moving, 1, true},
            {"automatic >= hold, circular", TBlockScheme::Circular, 1, true},
            {"automatic >= 2 x hold, circular", TBlockScheme::Circular, 2, true},
            {"3 x hold, circular", TBlockScheme::Circular, 3, false},
            {"automatic >= 3 x hold, circular", TBlockScheme::Circular, 3, true},
            {"automatic >= hold, circular, t", TBlockScheme::Circular, 1, true, true},
            {"automatic >= 2 x hold, circular, t", TBlockScheme::Circular, 2, true, true},
            {"automatic >= hold, moving, t", TBlockScheme::Moving, 1, true, true},
            {"automatic >= 3 x hold, circular, t", TBlockScheme::Circular, 3, true, true},
            {"automatic >= 4 x hold, circular, t (the program's)", TBlockScheme::Circular, 4, true, true}};
}

void TallyVariant(const TVariant& variant, TTally& tally, const TBacktestResult& r) {
    std::vector<const TStrategyResult*> strategies;
    for (const auto* group : {&r.Horizons, &r.Baselines})
        for (const TStrategyResult& s : *group)
            strategies.push_back(&s);
    std::vector<TRowOutcomes> outcomes;
    std::vector<int> blocks;
    for (const TStrategyResult* s : strategies) {
        TRowOutcomes o(static_cast<std::size_t>(r.Bars));
        for (const TTrade& t : s->Trades)
            o[static_cast<std::size_t>(t.Row - r.FirstRow)] = t.Pips;
        const int floor = variant.HoldsAtLeast * r.Hold;
        blocks.push_back(variant.Automatic ? BootstrapBlockOf(AverageInfluence(o), floor) : floor);
        outcomes.push_back(std::move(o));
    }
    bool edge = false;
    for (std::size_t h = 0; h < r.Horizons.size(); ++h) {
        TBacktestStatistics st = strategies[h]->Statistics;
        if (st.Trades >= 10) {
            auto factor = [&](int block) { return variant.FewBlocks ? FewBlocksFactor(r.Bars, block) : 1.0; };
            st.AveragePipsInterval = BootstrapIntervals({outcomes[h]}, {}, blocks[h], BootstrapResamples,
                                                        BootstrapSeed, variant.Scheme, factor(blocks[h]))
                                         .AveragePips[0];
            for (std::size_t b = r.Horizons.size(); b < strategies.size(); ++b)
                st.Versus.emplace_back(strategies[b]->Name,
                                       BootstrapIntervals({outcomes[h], outcomes[b]}, {{0, 1}},
                                                          std::max(blocks[h], blocks[b]), BootstrapResamples,
                                                          BootstrapSeed, variant.Scheme,
                                                          factor(std::max(blocks[h], blocks[b])))
                                           .Differences[0]);
        }
        if (st.AveragePipsInterval) {
            tally.Covered.Add(st.AveragePipsInterval->first <= 0 && st.AveragePipsInterval->second >= 0);
            tally.AboveZero.Add(st.AveragePipsInterval->first > 0);
        }
        tally.Blocks.push_back(blocks[h]);
        const bool e = VerdictOf(st, r.Bars).Edge;
        tally.Edge.Add(e);
        edge = edge || e;
    }
    tally.WalkEdge.Add(edge);
}

std::string BlockText(std::vector<int> blocks) {
    if (blocks.empty()) return "-";
    std::sort(blocks.begin(), blocks.end());
    return fmt::format("min {}, median {}, max {}", blocks.front(), blocks[blocks.size() / 2], blocks.back());
}

} // namespace

int main(int argc, char** argv) {
    int walks = 100, reverting = 30, threads = 2;
    bool explore = false;
    std::string cache = "backtest_coverage.jsonl", data = "tests/data";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--walks")
            walks = std::stoi(value);
        else if (flag == "--reverting")
            reverting = std::stoi(value);
        else if (flag == "--cache")
            cache = value;
        else if (flag == "--threads")
            threads = std::stoi(value);
        else if (flag == "--data")
            data = value;
        else if (flag == "--explore")
            explore = value == "1";
        else {
            std::fprintf(stderr, "unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    const std::vector<TWalkKind> kinds = {
        {"eurusd", data + "/EURUSD60.csv", ',', 1.10, 5, 4, 0},
        {"gold", data + "/XAUUSD_H1.csv", '\t', 1500, 2, 2, 0},
        {"reverting", data + "/EURUSD60.csv", ',', 1.10, 5, 4, 0.1},
    };
    std::map<std::string, double> volatility;
    for (const TWalkKind& k : kinds)
        volatility[k.Name] = VolatilityOf(k.Export, k.Separator);

    std::map<std::pair<std::string, int>, nlohmann::json> cached;
    {
        std::ifstream in(cache);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) {
                // A line cut short by a run that was stopped is calculated again.
                nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
                if (json.is_discarded()) continue;
                cached[{json.at("kind").get<std::string>(), json.at("walk").get<int>()}] = json;
            }
    }
    std::ofstream out(cache, std::ios::app);
    const auto start = std::chrono::steady_clock::now();
    int computed = 0;
    for (int w = 0; w < std::max(walks, reverting); ++w)
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const TWalkKind& kind = kinds[k];
            if (w >= (kind.Reversion > 0 ? reverting : walks) || cached.count({kind.Name, w})) continue;
            TBacktestSettings settings;
            settings.Seed = SignalSeed;
            settings.Threads = threads;
            settings.Decimals = kind.Decimals;
            settings.StopLossPips = 50;
            settings.TakeProfitPips = 70;
            const TLineList prices =
                WalkOf(kind, volatility[kind.Name], 1000003 * (k + 1) + static_cast<unsigned>(w));
            const nlohmann::json line = CacheLine(kind.Name, w, RunBacktest(prices, settings));
            out << line.dump() << '\n' << std::flush;
            cached[{kind.Name, w}] = line;
            ++computed;
            std::fprintf(stderr, "%s walk %d done, %.0f s\n", kind.Name.c_str(), w,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }

    fmt::print("Walks of {} rows, the last 200 evaluated, hold 10; {} newly backtested.\n", Rows, computed);
    for (const TWalkKind& kind : kinds) {
        TTally tally;
        for (auto& [key, line] : cached) {
            if (key.first != kind.Name) continue;
            TBacktestResult r = ResultOfCache(line);
            Tally(tally, r);
        }
        fmt::print("\n{} (log-return volatility {:.6f} an hour{}), {} walks:\n", kind.Name,
                   volatility[kind.Name],
                   kind.Reversion > 0 ? fmt::format(", pulled back {} a row", kind.Reversion) : "",
                   tally.WalkEdge.Count);
        fmt::print("  horizons' interval of the average pips holds 0: {}\n", tally.Covered.Text());
        fmt::print("  horizons' interval lies above 0:                {}\n", tally.AboveZero.Text());
        fmt::print("  horizons' p-value at or below 5%:               {}\n", tally.PValueAtOrBelow5.Text());
        fmt::print("  horizons with the verdict \"edge\":               {}\n", tally.Edge.Text());
        fmt::print("  walks with an \"edge\" on either horizon:         {}\n", tally.WalkEdge.Text());
        fmt::print("  baselines' interval holds 0:                    {}\n", tally.BaselineCover.Text());
        fmt::print("  baselines' interval lies above 0:               {}\n", tally.BaselineAbove.Text());
        fmt::print("  horizons' block lengths:                        {}\n", BlockText(tally.Blocks));
        if (!explore) continue;
        fmt::print(
            "  other blocks on the same trades (holds 0 / above 0 / edge / walks with an edge / block):\n");
        for (const TVariant& variant : Variants()) {
            TTally other;
            for (auto& [key, line] : cached)
                if (key.first == kind.Name) TallyVariant(variant, other, ResultOfCache(line));
            fmt::print("    {:<36} {} / {} / {} / {} / {}\n", variant.Name, other.Covered.Text(),
                       other.AboveZero.Text(), other.Edge.Text(), other.WalkEdge.Text(),
                       BlockText(other.Blocks));
        }
    }
    return 0;
}
