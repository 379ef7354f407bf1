// The whole Calculate of a workspace with both rows complete, against its floor: the same two
// teaching runs written with fixed arrays for this one shape (4-4-4-1, on-line back-propagation
// with momentum, 10000 epochs), with no files, fields, events or signal rules around them.
//
//   ten   - typed rows: 6 short-term and 6 long-term patterns;
//   fifty - loaded from a 60-row export: 6 short-term and 46 long-term patterns.
//
// Before measuring, the baseline is checked to compute exactly what Calculate teaches: fed with
// the same seed it must end with the very weights of both networks.
//
// Google Benchmark by default (use --benchmark_repetitions=N for medians), or one run for
// timing a whole process from outside:  bench_calculate --once calculate|baseline ten|fifty [times]
// The 60-row export itself, for timing kestrova-cli signal on it:  bench_calculate --export FILE

#include "FixedArrayNet.h"
#include "base/AppPaths.h"
#include "base/NumberText.h"
#include "base/Random.h"
#include "base/ScriptedPrompt.h"
#include "forms/WorkspaceLogic.h"
#include "signal/TeachingSample.h"
#include "signal/Wavelets.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace kestrova;

namespace {

constexpr std::uint64_t Seed = 20240611;
constexpr int Epochs = 10000;
constexpr int ExportRows = 60;

const char* const ShortPrices[10] = {"1.33580", "1.33550", "1.33580", "1.33570", "1.33575",
                                     "1.33565", "1.33570", "1.33570", "1.33569", "1.33568"};
const char* const PeakPrices[10] = {"1.3100", "1.3350", "1.3200", "1.3450", "1.3300",
                                    "1.3550", "1.3400", "1.3650", "1.3500", "1.3700"};

std::string ExportClose(int i) {
    return FormatFixed(1.33 + 0.01 * std::sin(i / 6.0) + 0.002 * std::cos(i / 1.7), 4);
}

// The 60-row export, closes of a wave around 1.33.
void WriteExport(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < ExportRows; ++i)
        out << "2024.03.01,10:00,1,1,1," << ExportClose(i) << ",5\r\n";
}

// A folder that stands in for the folder of the executable (options file, sample files) and
// holds the export.
class TBenchFolder {
public:
    TBenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        Path_ = pattern;
        SetExecutableDir(Path_);
        WriteExport(ExportPath());
    }
    ~TBenchFolder() {
        SetExecutableDir("");
        std::error_code ignored;
        std::filesystem::remove_all(Path_, ignored);
    }
    std::string ExportPath() const { return Path_ + "/prices.csv"; }

private:
    std::string Path_;
};

// --- the workspace ---------------------------------------------------------------------------

std::unique_ptr<TWorkspaceLogic> MakeWorkspace(bool fifty, TScriptedPrompt& prompt,
                                               const TBenchFolder& folder) {
    auto ws = std::make_unique<TWorkspaceLogic>();
    if (fifty) {
        prompt.FileNames.push_back(folder.ExportPath());
        ws->Load();
    } else {
        for (int i = 0; i < 10; ++i) {
            ws->SetPriceText(THorizon::Short, i, ShortPrices[i]);
            ws->SetPriceText(THorizon::Long, i, PeakPrices[i]);
        }
    }
    return ws;
}

// --- the baseline ----------------------------------------------------------------------------

using TPatterns = bench::TFixedPatterns;

// The windows of a series as the network learns them: five decimals, as in the sample file,
// then the logistic with slope 0.01.
TPatterns PatternsOf(const TVector& series) {
    auto norm = [](double v) { return 1.0 / (1.0 + std::exp(-(0.01 * v))); };
    TPatterns p;
    p.Count = static_cast<int>(series.size()) - 4;
    for (int r = 0; r < p.Count; ++r) {
        for (int k = 0; k < 5; ++k) {
            const double v = ParsePrice(FormatFixed(series[static_cast<std::size_t>(r + k)], 5));
            (k < 4 ? p.Inputs[r][k] : p.Targets[r]) = norm(v);
        }
    }
    return p;
}

struct TBaselineCase {
    TPatterns Short, Long;
};

TBaselineCase BaselineCase(bool fifty) {
    TBaselineCase c;
    // A loaded export fills both rows with its last ten closes.
    TVector prices;
    if (fifty) {
        for (int i = ExportRows - 10; i < ExportRows; ++i)
            prices.push_back(ParsePrice(ExportClose(i)));
    } else {
        for (const char* text : ShortPrices)
            prices.push_back(ParsePrice(text));
    }
    TDecomposition d = Decompose(prices, 2, 2);
    c.Short = PatternsOf(Denoise(d));
    TVector longPrices;
    if (fifty) {
        for (int i = ExportRows - 50; i < ExportRows; ++i)
            longPrices.push_back(ParsePrice(ExportClose(i)));
    } else {
        for (const char* text : PeakPrices)
            longPrices.push_back(ParsePrice(text));
    }
    c.Long = PatternsOf(longPrices);
    return c;
}

using TBaseline = bench::TFixedArrayNet;

// Both teaching runs of a Calculate; between them the short-term signal draws its score.
void TeachBoth(const TBaselineCase& c, TBaseline& shortNet, TBaseline& longNet, TRandomSource& random) {
    shortNet.Teach(c.Short, Epochs, random);
    random.Unit();
    longNet.Teach(c.Long, Epochs, random);
}

bool BaselineMatchesCalculate(bool fifty) {
    TBenchFolder folder;
    TScriptedPrompt prompt;
    auto ws = MakeWorkspace(fifty, prompt, folder);
    ws->Random().SetFixedSeed(Seed);
    ws->Calculate();
    TBaseline shortNet, longNet;
    TRandomSource random(Seed);
    TeachBoth(BaselineCase(fifty), shortNet, longNet, random);
    return shortNet.SameWeights(ws->Network(THorizon::Short)) &&
           longNet.SameWeights(ws->Network(THorizon::Long));
}

// --- measurements ----------------------------------------------------------------------------

// Whole Calculates of one workspace: `times` of them without a benchmark state, else one per
// iteration.
void RunCalculate(bool fifty, benchmark::State* state, int times = 1) {
    TBenchFolder folder;
    TScriptedPrompt prompt;
    auto ws = MakeWorkspace(fifty, prompt, folder);
    ws->Random().SetFixedSeed(Seed);
    const std::string first = ws->PriceText(THorizon::Short, 0);
    auto calculate = [&ws, &first] {
        // A price typed again makes the workspace calculate again.
        ws->SetPriceText(THorizon::Short, 0, "");
        ws->SetPriceText(THorizon::Short, 0, first);
        ws->Calculate();
        benchmark::DoNotOptimize(ws->Horizon(THorizon::Long).Chart.back());
    };
    if (!state) {
        for (int i = 0; i < times; ++i)
            calculate();
        return;
    }
    for (auto _ : *state)
        calculate();
}

void RunBaseline(bool fifty, benchmark::State* state, int times = 1) {
    const TBaselineCase c = BaselineCase(fifty);
    TBaseline shortNet, longNet;
    TRandomSource random(Seed);
    auto teach = [&] {
        TeachBoth(c, shortNet, longNet, random);
        benchmark::DoNotOptimize(longNet.W3[4]);
    };
    if (!state) {
        for (int i = 0; i < times; ++i)
            teach();
        return;
    }
    for (auto _ : *state)
        teach();
}

void BM_Calculate(benchmark::State& state) {
    RunCalculate(state.range(0) != 0, &state);
}
BENCHMARK(BM_Calculate)->ArgName("fifty")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Baseline(benchmark::State& state) {
    RunBaseline(state.range(0) != 0, &state);
}
BENCHMARK(BM_Baseline)->ArgName("fifty")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--export") == 0) {
        WriteExport(argv[2]);
        return 0;
    }
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--once") == 0) {
        const bool fifty = std::strcmp(argv[3], "fifty") == 0;
        const int times = argc == 5 ? std::max(1, std::atoi(argv[4])) : 1;
        if (std::strcmp(argv[2], "calculate") == 0) {
            RunCalculate(fifty, nullptr, times);
        } else {
            RunBaseline(fifty, nullptr, times);
        }
        return 0;
    }
    for (bool fifty : {false, true}) {
        if (!BaselineMatchesCalculate(fifty)) {
            std::fprintf(stderr, "the baseline no longer teaches what Calculate teaches (%s)\n",
                         fifty ? "fifty" : "ten");
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
