// One teaching run of the long-term horizon's shape: a 4-4-4-1 network, 46 windows of a price
// series, 10000 epochs of on-line back-propagation with momentum 0.9 and rate 0.1. Three
// contestants on the same patterns:
//   Engine   - TNeuralNetExtended::TeachFromFields, the program's own path;
//   Baseline - the same algorithm with fixed arrays (FixedArrayNet.h; its weights must equal
//              the engine's, checked at start);
//   Fann     - FANN's incremental training, sigmoid with steepness 0.5 (the logistic).
// Each benchmark runs once per iteration; use --benchmark_repetitions for medians.
//
// BM_TeachAlone / BM_TeachTogether teach 1 .. 16 networks of that shape with seeds of their own,
// one after another or side by side in lanes (TNeuralNetBP::TeachTogether); items per second is
// networks per second.

#include "FixedArrayNet.h"
#include "base/Random.h"
#include "neural/NeuralNetExtended.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#ifdef KESTROVA_HAVE_FANN
#include <fann.h>
#endif

using namespace kestrova;

// Every allocation of the process is counted, to show that a teaching run allocates the same
// few blocks whatever its number of epochs (nothing per pattern or per epoch).
static std::atomic<long> AllocationCount{0};

__attribute__((noinline)) void* operator new(std::size_t size) {
    ++AllocationCount;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// All kept out of line: inlined next to the library's own allocations, the compiler would take
// free for a mismatched release.
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int Patterns = 46;
constexpr int Epochs = 10000;
constexpr std::uint64_t Seed = 20240611;

using TSample = bench::TFixedPatterns;

// Windows over 50 closes of a wave around 1.33, normalised as the program does (logistic,
// slope 0.01).
const TSample& Sample() {
    static const TSample sample = [] {
        TSample s{};
        s.Count = Patterns;
        auto price = [](int i) { return 1.33 + 0.01 * std::sin(i / 6.0) + 0.002 * std::cos(i / 1.7); };
        auto norm = [](double x) { return 1 / (1 + std::exp(-0.01 * x)); };
        for (int p = 0; p < Patterns; ++p) {
            for (int k = 0; k < 4; ++k)
                s.Inputs[p][k] = norm(price(p + k));
            s.Targets[p] = norm(price(p + 4));
        }
        return s;
    }();
    return sample;
}

// --- the engine ------------------------------------------------------------------------------

// Five fields (four inputs, the output) holding the patterns as they are, so that TeachFromFields
// copies them without changing them; then the program's 4-4-4-1 network.
void PrepareEngine(TNeuralNetExtended& net, int epochs) {
    net.SetFieldCount(5);
    for (int f = 0; f < 5; ++f) {
        TNeuroField& field = net.Fields(f);
        field.SetNormType(ntNone);
        field.SetFieldType(f == 4 ? ftOutput : ftInput);
        field.SetValueCount(Patterns);
        for (int p = 0; p < Patterns; ++p)
            field.SetValue(p, f == 4 ? Sample().Targets[p] : Sample().Inputs[p][f]);
    }
    net.ClearNetwork();
    for (int n : {4, 4, 4, 1})
        net.AddLayer(n);
    net.SetEpoch(true);
    net.SetEpochCount(epochs);
}

// The baseline must be the engine's algorithm: same seed, same weights to the last bit.
bool BaselineMatchesEngine() {
    const int epochs = 300;
    TNeuralNetExtended net;
    PrepareEngine(net, epochs);
    net.Random().SetFixedSeed(Seed);
    net.TeachFromFields();
    bench::TFixedArrayNet baseline;
    TRandomSource random(Seed);
    baseline.Teach(Sample(), epochs, random);
    return net.TeachErrorMax() == baseline.TeachErrorMax && net.TeachErrorMid() == baseline.TeachErrorMid &&
           baseline.SameWeights(net);
}

void BM_TeachEngine(benchmark::State& state) {
    TNeuralNetExtended net;
    PrepareEngine(net, Epochs);
    net.Random().SetFixedSeed(Seed);
    long allocations = 0;
    for (auto _ : state) {
        const long before = AllocationCount;
        net.TeachFromFields();
        benchmark::ClobberMemory();
        allocations = AllocationCount - before;
    }
    state.counters["err_mid"] = net.TeachErrorMid();
    state.counters["allocs"] = static_cast<double>(allocations);
}
BENCHMARK(BM_TeachEngine)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TeachBaseline(benchmark::State& state) {
    bench::TFixedArrayNet baseline;
    TRandomSource random(Seed);
    for (auto _ : state) {
        baseline.Teach(Sample(), Epochs, random);
        benchmark::ClobberMemory();
    }
    state.counters["err_mid"] = baseline.TeachErrorMid;
}
BENCHMARK(BM_TeachBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- several networks: alone one after another, or together in lanes ---------------------------

// n networks of the program's shape over the sample's first `patterns` windows, each with a seed
// of its own.
std::vector<std::unique_ptr<TNeuralNetBP>> SeveralNetworks(int n, int patterns) {
    std::vector<std::unique_ptr<TNeuralNetBP>> nets;
    for (int i = 0; i < n; ++i) {
        auto net = std::make_unique<TNeuralNetBP>();
        net->Random().SetFixedSeed(Seed + static_cast<std::uint64_t>(i));
        net->CreateLayers({4, 4, 4, 1});
        for (int p = 0; p < patterns; ++p)
            net->AddPattern(
                {Sample().Inputs[p][0], Sample().Inputs[p][1], Sample().Inputs[p][2], Sample().Inputs[p][3]},
                {Sample().Targets[p]});
        net->SetEpochCount(Epochs);
        nets.push_back(std::move(net));
    }
    return nets;
}

// range(0): networks, range(1): patterns each. Reports the time per network.
void BM_TeachAlone(benchmark::State& state) {
    auto nets = SeveralNetworks(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        for (auto& net : nets)
            net->Teach();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TeachTogether(benchmark::State& state) {
    auto nets = SeveralNetworks(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<TNeuralNetBP*> pointers;
    for (auto& net : nets)
        pointers.push_back(net.get());
    for (auto _ : state)
        TNeuralNetBP::TeachTogether(pointers);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SeveralArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"nets", "patterns"});
    for (int patterns : {6, 46})
        for (int n : {1, 2, 4, 8, 16})
            b->Args({n, patterns});
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK(BM_TeachAlone)->Apply(SeveralArgs);
BENCHMARK(BM_TeachTogether)->Apply(SeveralArgs);

#ifdef KESTROVA_HAVE_FANN
void BM_TeachFann(benchmark::State& state) {
    fann_train_data* data = fann_create_train(Patterns, 4, 1);
    for (int p = 0; p < Patterns; ++p) {
        for (int k = 0; k < 4; ++k)
            data->input[p][k] = static_cast<fann_type>(Sample().Inputs[p][k]);
        data->output[p][0] = static_cast<fann_type>(Sample().Targets[p]);
    }
    std::srand(static_cast<unsigned>(Seed));
    float mse = 0;
    for (auto _ : state) {
        fann* ann = fann_create_standard(4, 4, 4, 4, 1);
        fann_set_activation_function_hidden(ann, FANN_SIGMOID);
        fann_set_activation_function_output(ann, FANN_SIGMOID);
        fann_set_activation_steepness_hidden(ann, 0.5f);
        fann_set_activation_steepness_output(ann, 0.5f);
        fann_set_training_algorithm(ann, FANN_TRAIN_INCREMENTAL);
        fann_set_learning_rate(ann, 0.1f);
        fann_set_learning_momentum(ann, 0.9f);
        fann_randomize_weights(ann, 0.0f, 1.0f);
        for (int epoch = 0; epoch < Epochs; ++epoch)
            mse = fann_train_epoch(ann, data);
        benchmark::ClobberMemory();
        fann_destroy(ann);
    }
    state.counters["mse"] = mse;
    fann_destroy_train(data);
}
BENCHMARK(BM_TeachFann)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

} // namespace

int main(int argc, char** argv) {
    if (!BaselineMatchesEngine()) {
        std::fprintf(stderr, "the baseline no longer computes what the engine computes\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
