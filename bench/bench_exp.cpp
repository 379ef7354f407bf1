// The teaching exponential alone, in values per second: the C library's exp, the program's scalar
// form (and its plain C++ reference), and each vector width over arrays of the arguments a layer
// of networks gives it. All side by side in one run, over the same arguments.
//
// Google Benchmark: bench_exp [--benchmark_repetitions=N]

#include "neural/TeachingExp.h"
#include "neural/VectorWidth.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

using namespace kestrova;

namespace {

// The exponents of a layer: -alpha times a weighted sum, mostly a few units either side of 0.
std::vector<double> Arguments() {
    std::mt19937_64 random(20261214);
    std::normal_distribution<double> sum(0.0, 4.0);
    std::vector<double> args(4096);
    for (double& x : args)
        x = sum(random);
    return args;
}

template <typename TExp> void RunScalar(benchmark::State& state, TExp exp) {
    const std::vector<double> args = Arguments();
    std::vector<double> out(args.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < args.size(); ++i)
            out[i] = exp(args[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(args.size()));
}

void BM_LibraryExp(benchmark::State& state) {
    RunScalar(state, [](double x) { return std::exp(x); });
}
BENCHMARK(BM_LibraryExp);

void BM_TeachingExpScalar(benchmark::State& state) {
    RunScalar(state, [](double x) { return TeachingExp(x); });
}
BENCHMARK(BM_TeachingExpScalar);

void BM_TeachingExpReference(benchmark::State& state) {
    RunScalar(state, [](double x) { return TeachingExpReference(x); });
}
BENCHMARK(BM_TeachingExpReference);

// Arrays of state.range(1) values (a layer's units of all lanes is 32) through the width's form.
void BM_TeachingExpVector(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    if (width > ProcessorVectorWidth()) {
        state.SkipWithError("the processor does not run this width");
        return;
    }
    const std::vector<double> args = Arguments();
    const auto block = static_cast<std::size_t>(state.range(1));
    const TExpOfValues form = TeachingExpOfValues(width);
    std::vector<double> values(args.size());
    for (auto _ : state) {
        values = args;
        for (std::size_t i = 0; i + block <= values.size(); i += block)
            form(values.data() + i, block);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(args.size()));
}
BENCHMARK(BM_TeachingExpVector)
    ->ArgNames({"width", "block"})
    ->Args({2, 4})
    ->Args({4, 4})
    ->Args({2, 32})
    ->Args({4, 32})
    ->Args({8, 32})
    ->Args({2, 4096})
    ->Args({4, 4096})
    ->Args({8, 4096});

} // namespace

BENCHMARK_MAIN();
