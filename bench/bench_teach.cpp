// One teaching run of the long-term horizon's shape: a 4-4-4-1 network, 46 windows of a price
// series, 10000 epochs of on-line back-propagation with momentum 0.9 and rate 0.1. Three
// contestants on the same patterns:
//   Engine   - TNeuralNetExtended::TeachFromFields, the program's own path;
//   Baseline - the same algorithm written with fixed arrays for this one shape (same random
//              draws, same arithmetic: its weights must equal the engine's, checked at start);
//   Fann     - FANN's incremental training, sigmoid with steepness 0.5 (the logistic).
// Each benchmark runs once per iteration; use --benchmark_repetitions for medians.

#include "base/Random.h"
#include "neural/NeuralNetExtended.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

struct TSample {
    double Inputs[Patterns][4];
    double Targets[Patterns];
};

// Windows over 50 closes of a wave around 1.33, normalised as the program does (logistic,
// slope 0.01).
const TSample& Sample() {
    static const TSample sample = [] {
        TSample s{};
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

// --- the baseline ----------------------------------------------------------------------------

class TBaseline {
public:
    double W1[4][5], W2[4][5], W3[5];
    double TeachErrorMax = 0, TeachErrorMid = 0;
    int TeachIdentified = 0;

    void Teach(int epochs) {
        const double alpha = 1, rate = 0.1, momentum = 0.9, identError = 0.05;
        Randomize();
        for (auto& unit : W1)
            for (double& w : unit)
                w = RandomUnit();
        for (auto& unit : W2)
            for (double& w : unit)
                w = RandomUnit();
        for (double& w : W3)
            w = RandomUnit();
        double D1[4][5] = {}, D2[4][5] = {}, D3[5] = {};
        Randomize();
        int order[Patterns];
        bool marks[Patterns];
        auto act = [alpha](double x) { return 1.0 / (1.0 + std::exp(-alpha * x)); };
        auto der = [alpha](double y) { return alpha * y * (1.0 - y); };
        const TSample& s = Sample();
        for (int epoch = 1; epoch <= epochs; ++epoch) {
            double sum = 0;
            TeachErrorMax = 0;
            TeachIdentified = 0;
            for (bool& m : marks)
                m = false;
            for (int i = 0; i < Patterns; ++i) {
                int r = RandomInt(Patterns);
                while (marks[r])
                    r = RandomInt(Patterns);
                marks[r] = true;
                order[i] = r;
            }
            for (int k = 0; k < Patterns; ++k) {
                const int p = order[k];
                const double* x = s.Inputs[p];
                double h1[4], h2[4];
                for (int i = 0; i < 4; ++i) {
                    double a = 0;
                    for (int j = 0; j < 4; ++j)
                        a += W1[i][j] * x[j];
                    h1[i] = act(a + W1[i][4]);
                }
                for (int i = 0; i < 4; ++i) {
                    double a = 0;
                    for (int j = 0; j < 4; ++j)
                        a += W2[i][j] * h1[j];
                    h2[i] = act(a + W2[i][4]);
                }
                double a = 0;
                for (int j = 0; j < 4; ++j)
                    a += W3[j] * h2[j];
                const double out = act(a + W3[4]);
                const double diff = out - s.Targets[p];
                const double e = diff * diff / 2;
                if (e < identError) ++TeachIdentified;
                sum += e;
                TeachErrorMax = k == 0 ? e : std::max(TeachErrorMax, e);

                const double d3 = diff * der(out);
                double d2[4], d1[4];
                for (int i = 0; i < 4; ++i)
                    d2[i] = der(h2[i]) * (W3[i] * d3);
                for (int i = 0; i < 4; ++i) {
                    double back = 0;
                    for (int k2 = 0; k2 < 4; ++k2)
                        back += W2[k2][i] * d2[k2];
                    d1[i] = der(h1[i]) * back;
                }
                Adjust(W1, D1, d1, x, rate, momentum);
                Adjust(W2, D2, d2, h1, rate, momentum);
                const double step = -rate * d3;
                for (int j = 0; j < 4; ++j) {
                    const double d = step * h2[j] + momentum * D3[j];
                    W3[j] += d;
                    D3[j] = d;
                }
                const double d = step + momentum * D3[4];
                W3[4] += d;
                D3[4] = d;
            }
            TeachErrorMid = sum / Patterns;
        }
    }

private:
    static void Adjust(double (&w)[4][5], double (&dw)[4][5], const double (&delta)[4], const double* y,
                       double rate, double momentum) {
        for (int i = 0; i < 4; ++i) {
            const double step = -rate * delta[i];
            for (int j = 0; j < 4; ++j) {
                const double d = step * y[j] + momentum * dw[i][j];
                w[i][j] += d;
                dw[i][j] = d;
            }
            const double d = step + momentum * dw[i][4];
            w[i][4] += d;
            dw[i][4] = d;
        }
    }
};

// The baseline must be the engine's algorithm: same seed, same weights to the last bit.
bool BaselineMatchesEngine() {
    const int epochs = 300;
    TNeuralNetExtended net;
    PrepareEngine(net, epochs);
    {
        TFixedSeed seed(Seed);
        net.TeachFromFields();
    }
    TBaseline baseline;
    {
        TFixedSeed seed(Seed);
        baseline.Teach(epochs);
    }
    bool same =
        net.TeachErrorMax() == baseline.TeachErrorMax && net.TeachErrorMid() == baseline.TeachErrorMid;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) {
            same = same && net.LayersBP(1).NeuronsBP(i).GetWeight(j) == baseline.W1[i][j];
            same = same && net.LayersBP(2).NeuronsBP(i).GetWeight(j) == baseline.W2[i][j];
        }
    for (int j = 0; j < 5; ++j)
        same = same && net.LayersBP(3).NeuronsBP(0).GetWeight(j) == baseline.W3[j];
    return same;
}

void BM_TeachEngine(benchmark::State& state) {
    TNeuralNetExtended net;
    PrepareEngine(net, Epochs);
    TFixedSeed seed(Seed);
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
    TBaseline baseline;
    TFixedSeed seed(Seed);
    for (auto _ : state) {
        baseline.Teach(Epochs);
        benchmark::ClobberMemory();
    }
    state.counters["err_mid"] = baseline.TeachErrorMid;
}
BENCHMARK(BM_TeachBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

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
