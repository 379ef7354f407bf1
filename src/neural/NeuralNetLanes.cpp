// The epoch loop of the back-propagation network, for one network or several side by side.
//
// One network's on-line teaching is a chain of dependent steps: each pattern's forward pass
// waits on the weights the pattern before changed, and each unit's logistic waits on an exp
// and a division. Networks taught together have no such dependence on each other, so their
// epochs run in lanes: the weights, outputs and error terms of up to MaxLanes networks of one
// shape lie side by side (structure of arrays, lane index innermost), every step runs over the
// lanes in one loop that the compiler turns into vector instructions, and the exp calls of
// different lanes overlap in the processor. A lone network runs the same loop with one lane.
//
// Each lane computes exactly what the network computes alone: the same operations in the same
// order on its own values, with no sum taken across lanes. The engine is built without
// contraction into fused multiply-adds and without reassociation (see src/CMakeLists.txt), and
// exp is the C library's own for every lane, so lanes and lone teaching agree to the bit.
#include "neural/NeuralNetBP.h"

#include "neural/NeuralErrors.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

// Where the processor has AVX2, the lane loops run on its four-wide vectors, chosen when the
// program starts; elsewhere on the two-wide vectors every x86-64 has. Only the width changes:
// each lane's operations and their order are the same, and neither version contracts into fused
// multiply-adds, so both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define KESTROVA_WIDER_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define KESTROVA_WIDER_VECTORS
#endif

namespace kestrova {

namespace {

// Networks per lane group. Eight lanes keep the exp calls of a layer overlapping without
// spilling the per-lane values out of the registers (bench_teach, BM_TeachLanes).
constexpr std::size_t MaxLanes = 8;

// The layer sizes and pattern count that a lane group shares, with where each layer's units and
// weights start in the group's arrays.
struct TLaneShape {
    std::vector<std::size_t> Sizes;
    std::vector<std::size_t> UnitStart;   // per layer, and the end
    std::vector<std::size_t> WeightStart; // per layer (layer 0 has none), and the end
    std::size_t Patterns = 0;
    bool operator==(const TLaneShape&) const = default;
};

// The group's values, lane index innermost: weight j of unit i of layer a of lane L is
// W[(WeightStart[a] + i * (Sizes[a-1] + 1) + j) * K + L], the bias weight last.
// The epoch's inputs and targets are laid out the same way, pattern after pattern in the order
// each lane takes them, before the epoch starts: gathered pattern by pattern, the scattered
// stores would stall the vector loads that follow them at once.
struct TLaneWork {
    std::vector<double> W, DW, Out, Delta, Input, Target;
    std::vector<const double*> LayerOut; // per layer, for the pattern being taught
};

} // namespace

struct TLaneTeacher {
    static void ShapeOf(const TNeuralNetBP& net, TLaneShape& shape) {
        const std::size_t layers = net.Layers_.size();
        shape.Sizes.resize(layers);
        shape.UnitStart.resize(layers + 1);
        shape.WeightStart.resize(layers + 1);
        std::size_t units = 0, weights = 0;
        for (std::size_t a = 0; a < layers; ++a) {
            const auto n = static_cast<std::size_t>(net.Layers_[a]->NeuronCount());
            shape.Sizes[a] = n;
            shape.UnitStart[a] = units;
            shape.WeightStart[a] = weights;
            units += n;
            if (a > 0) weights += n * (shape.Sizes[a - 1] + 1);
        }
        shape.UnitStart[layers] = units;
        shape.WeightStart[layers] = weights;
        shape.Patterns = static_cast<std::size_t>(net.PatternCount_);
    }

    // One epoch of K lanes; lanes from `real` on repeat lane 0 and are not written back.
    template <std::size_t K>
    KESTROVA_WIDER_VECTORS static void Epoch(TLaneWork& work, const TLaneShape& shape, TNeuralNetBP* const* lanes, std::size_t real) {
        const std::size_t layers = shape.Sizes.size();
        const std::size_t* size = shape.Sizes.data();
        const std::size_t* unitStart = shape.UnitStart.data();
        const std::size_t* weightStart = shape.WeightStart.data();
        const std::size_t outStart = unitStart[layers - 1];
        const std::size_t outputs = size[layers - 1];
        work.W.resize(weightStart[layers] * K);
        work.DW.resize(weightStart[layers] * K);
        work.Out.resize(unitStart[layers] * K);
        work.Delta.resize(unitStart[layers] * K);
        const std::size_t inputs = size[0];
        work.Input.resize(shape.Patterns * inputs * K);
        work.Target.resize(shape.Patterns * outputs * K);
        double* const W = work.W.data();
        double* const DW = work.DW.data();
        double* const Out = work.Out.data();
        double* const Delta = work.Delta.data();

        double alpha[K], rate[K], momentum[K], identError[K];
        for (std::size_t L = 0; L < K; ++L) {
            const TNeuralNetBP& net = *lanes[L];
            alpha[L] = net.Alpha_;
            rate[L] = net.TeachRate_;
            momentum[L] = net.Momentum_;
            identError[L] = net.IdentError_;
            for (std::size_t a = 1; a < layers; ++a) {
                const std::size_t n = size[a - 1];
                for (std::size_t i = 0; i < size[a]; ++i) {
                    const auto& unit = net.FusedUnits_[unitStart[a] + i];
                    const std::size_t base = (weightStart[a] + i * (n + 1)) * K + L;
                    for (std::size_t j = 0; j <= n; ++j) {
                        W[base + j * K] = unit.Weights[j];
                        DW[base + j * K] = unit.DeltaWeights[j];
                    }
                }
            }
            for (std::size_t k = 0; k < shape.Patterns; ++k) {
                const auto p = static_cast<std::size_t>(net.PatternOrder_[k]);
                const double* in = net.InputRows_[p];
                for (std::size_t j = 0; j < inputs; ++j)
                    work.Input[(k * inputs + j) * K + L] = in[j];
                const double* target = net.OutputRows_[p];
                for (std::size_t i = 0; i < outputs; ++i)
                    work.Target[(k * outputs + i) * K + L] = target[i];
            }
        }

        double errorSum[K] = {}, errorMax[K] = {};
        int identified[K] = {};
        work.LayerOut.resize(layers);
        const double** const layerOut = work.LayerOut.data();
        const double* Target = work.Target.data();
        for (std::size_t a = 1; a < layers; ++a)
            layerOut[a] = Out + unitStart[a] * K;
        for (std::size_t k = 0; k < shape.Patterns; ++k, Target += outputs * K) {
            layerOut[0] = work.Input.data() + k * inputs * K;
            const double* const outLayer = layers == 1 ? layerOut[0] : Out + outStart * K;

            // Forward: every unit of layer a from the outputs of layer a-1.
            for (std::size_t a = 1; a < layers; ++a) {
                const std::size_t n = size[a - 1];
                const double* x = layerOut[a - 1];
                for (std::size_t i = 0; i < size[a]; ++i) {
                    const double* w = W + (weightStart[a] + i * (n + 1)) * K;
                    double s[K];
                    for (std::size_t L = 0; L < K; ++L)
                        s[L] = 0;
                    for (std::size_t j = 0; j < n; ++j)
                        for (std::size_t L = 0; L < K; ++L)
                            s[L] += w[j * K + L] * x[j * K + L];
                    double e[K];
                    for (std::size_t L = 0; L < K; ++L)
                        e[L] = -alpha[L] * (s[L] + w[n * K + L]);
                    for (std::size_t L = 0; L < K; ++L)
                        e[L] = std::exp(e[L]);
                    double* o = Out + (unitStart[a] + i) * K;
                    for (std::size_t L = 0; L < K; ++L)
                        o[L] = 1.0 / (1.0 + e[L]);
                }
            }

            double error[K] = {};
            for (std::size_t i = 0; i < outputs; ++i) {
                const double* o = outLayer + i * K;
                const double* t = Target + i * K;
                for (std::size_t L = 0; L < K; ++L) {
                    const double d = o[L] - t[L];
                    error[L] += d * d;
                }
            }
            for (std::size_t L = 0; L < K; ++L) {
                error[L] /= 2;
                if (error[L] < identError[L]) ++identified[L];
                errorSum[L] += error[L];
                errorMax[L] = k == 0 ? error[L] : std::max(errorMax[L], error[L]);
            }
            if (layers < 2) continue;

            // Error terms, last layer first; hidden layers use the weights above before they change.
            for (std::size_t i = 0; i < outputs; ++i) {
                const double* o = Out + (outStart + i) * K;
                const double* t = Target + i * K;
                double* d = Delta + (outStart + i) * K;
                for (std::size_t L = 0; L < K; ++L)
                    d[L] = (o[L] - t[L]) * (alpha[L] * o[L] * (1.0 - o[L]));
            }
            for (std::size_t a = layers - 2; a >= 1; --a) {
                const std::size_t n = size[a];
                const std::size_t above = size[a + 1];
                for (std::size_t i = 0; i < n; ++i) {
                    double sum[K];
                    for (std::size_t L = 0; L < K; ++L)
                        sum[L] = 0;
                    for (std::size_t k2 = 0; k2 < above; ++k2) {
                        const double* w = W + (weightStart[a + 1] + k2 * (n + 1) + i) * K;
                        const double* d = Delta + (unitStart[a + 1] + k2) * K;
                        for (std::size_t L = 0; L < K; ++L)
                            sum[L] += w[L] * d[L];
                    }
                    const double* o = Out + (unitStart[a] + i) * K;
                    double* d = Delta + (unitStart[a] + i) * K;
                    for (std::size_t L = 0; L < K; ++L)
                        d[L] = (alpha[L] * o[L] * (1.0 - o[L])) * sum[L];
                }
            }

            // On-line weight changes with momentum.
            for (std::size_t a = 1; a < layers; ++a) {
                const std::size_t n = size[a - 1];
                const double* y = layerOut[a - 1];
                for (std::size_t i = 0; i < size[a]; ++i) {
                    double* w = W + (weightStart[a] + i * (n + 1)) * K;
                    double* dw = DW + (weightStart[a] + i * (n + 1)) * K;
                    const double* delta = Delta + (unitStart[a] + i) * K;
                    double step[K];
                    for (std::size_t L = 0; L < K; ++L)
                        step[L] = -rate[L] * delta[L];
                    for (std::size_t j = 0; j < n; ++j)
                        for (std::size_t L = 0; L < K; ++L) {
                            const double d = step[L] * y[j * K + L] + momentum[L] * dw[j * K + L];
                            w[j * K + L] += d;
                            dw[j * K + L] = d;
                        }
                    for (std::size_t L = 0; L < K; ++L) {
                        const double d = step[L] + momentum[L] * dw[n * K + L];
                        w[n * K + L] += d;
                        dw[n * K + L] = d;
                    }
                }
            }
        }

        const double* lastInput = work.Input.data() + (shape.Patterns - 1) * inputs * K;
        const double* lastTarget = work.Target.data() + (shape.Patterns - 1) * outputs * K;
        for (std::size_t L = 0; L < real; ++L) {
            TNeuralNetBP& net = *lanes[L];
            net.TeachErrorSum_ = errorSum[L];
            net.TeachErrorMax_ = errorMax[L];
            net.TeachIdentified_ += identified[L];
            for (std::size_t a = 0; a < layers; ++a) {
                const std::size_t n = a == 0 ? 0 : size[a - 1];
                for (std::size_t i = 0; i < size[a]; ++i) {
                    const auto& unit = net.FusedUnits_[unitStart[a] + i];
                    if (a == 0) {
                        unit.Unit->Output = lastInput[i * K + L];
                        continue;
                    }
                    unit.Unit->Output = Out[(unitStart[a] + i) * K + L];
                    if (layers >= 2) unit.Unit->Delta = Delta[(unitStart[a] + i) * K + L];
                    const std::size_t base = (weightStart[a] + i * (n + 1)) * K + L;
                    for (std::size_t j = 0; j <= n; ++j) {
                        unit.Weights[j] = W[base + j * K];
                        unit.DeltaWeights[j] = DW[base + j * K];
                    }
                }
            }
            for (std::size_t i = 0; i < outputs; ++i)
                net.TargetOutputs_[i] = lastTarget[i * K + L];
        }
    }

    static void Group(TLaneWork& work, const TLaneShape& shape, std::vector<TNeuralNetBP*>& lanes) {
        const std::size_t real = lanes.size();
        std::size_t k = 1;
        while (k < real)
            k *= 2;
        lanes.resize(k, lanes.front());
        switch (k) {
        case 1:
            Epoch<1>(work, shape, lanes.data(), real);
            break;
        case 2:
            Epoch<2>(work, shape, lanes.data(), real);
            break;
        case 4:
            Epoch<4>(work, shape, lanes.data(), real);
            break;
        default:
            Epoch<8>(work, shape, lanes.data(), real);
            break;
        }
    }
};

static_assert(MaxLanes == 8, "TLaneTeacher::Group dispatches up to eight lanes");

bool TNeuralNetBP::PrepareFusedEpoch() {
    const std::size_t layers = Layers_.size();
    if (layers == 0) return false;
    for (const auto& layer : Layers_) {
        const TLayer& built = *layer;
        if (typeid(built) != typeid(TLayerBP)) return false;
    }
    const auto inputs = Layers_.front()->Neurons_.size();
    const auto outputs = Layers_.back()->Neurons_.size();
    const auto patterns = static_cast<std::size_t>(PatternCount_);
    if (InputPatterns_.size() != patterns || OutputPatterns_.size() != patterns) return false;
    InputRows_.resize(patterns);
    OutputRows_.resize(patterns);
    for (std::size_t p = 0; p < patterns; ++p) {
        if (InputPatterns_[p].size() < inputs || OutputPatterns_[p].size() < outputs) return false;
        InputRows_[p] = InputPatterns_[p].data();
        OutputRows_[p] = OutputPatterns_[p].data();
    }
    if (TargetOutputs_.size() != outputs) TargetOutputs_.resize(outputs, 0.0);

    std::size_t units = 0;
    for (const auto& layer : Layers_)
        units += layer->Neurons_.size();
    FusedUnits_.resize(units);
    FusedLayerStart_.resize(layers + 1);
    std::size_t at = 0;
    for (std::size_t a = 0; a < layers; ++a) {
        FusedLayerStart_[a] = at;
        const std::size_t n = a == 0 ? 0 : Layers_[a - 1]->Neurons_.size();
        for (const auto& unit : Layers_[a]->Neurons_) {
            TNeuronBP& u = static_cast<TNeuronBP&>(*unit);
            if (a > 0 && (u.Weights_.size() <= n || u.DeltaWeights_.size() <= n)) return false;
            // A unit given an activation of its own is computed by it, step by step.
            if (a > 0 && !(u.OnActivation == TNeuronFunction(this, &CallActivation))) return false;
            FusedUnits_[at++] = TUnitRef{&u, u.Weights_.data(), u.DeltaWeights_.data()};
        }
    }
    FusedLayerStart_[layers] = at;
    return true;
}

bool TNeuralNetBP::BeginTeach() {
    DoBeforeTeach();
    if (PatternCount_ == 0) throw ENeuralError(neural_msg::NoPatterns);
    CheckPatternShapes();
    if (!ContinueTeach_) {
        InitWeights();
        CurrentEpoch_ = 1;
    }
    // A network that never taught continues from its first epoch, not from epoch 0.
    if (CurrentEpoch_ < 1) CurrentEpoch_ = 1;
    Random().Randomize();
    PatternOrder_.assign(static_cast<std::size_t>(PatternCount_), 0);
    TeachStopped_ = false;
    if (CurrentEpoch_ <= EpochCount_) return true;
    DoAfterTeach();
    return false;
}

void TNeuralNetBP::BeginEpoch() {
    TeachErrorSum_ = 0;
    TeachErrorMax_ = 0;
    TeachIdentified_ = 0;
    ShufflePatterns();
    if (PatternCount_ == 0) throw ENeuralError(neural_msg::NoPatterns);
}

void TNeuralNetBP::TeachEpochByStep() {
    bool first = true;
    for (std::size_t k = 0; k < PatternOrder_.size(); ++k) {
        const int p = PatternOrder_[k];
        LoadInputPattern(p);
        LoadOutputPattern(p);
        Propagate();
        const double e = PatternError();
        if (e < IdentError_) ++TeachIdentified_;
        TeachErrorSum_ += e;
        TeachErrorMax_ = first ? e : std::max(TeachErrorMax_, e);
        first = false;
        CalcDeltas();
        AdjustWeights();
    }
}

bool TNeuralNetBP::EndEpoch() {
    TeachErrorMid_ = TeachErrorSum_ / PatternCount_;
    if (TestPatternCount_ > 0) Test();
    DoEpochPassed();
    if (StopTeach_) {
        TeachStopped_ = true;
        return false;
    }
    ++CurrentEpoch_;
    if (CurrentEpoch_ <= EpochCount_) return true;
    DoAfterTeach();
    return false;
}

void TNeuralNetBP::Teach() {
    TNeuralNetBP* self = this;
    TeachTogether(std::span<TNeuralNetBP* const>(&self, 1));
}

void TNeuralNetBP::TeachTogether(std::span<TNeuralNetBP* const> nets) {
    std::vector<TNeuralNetBP*> active;
    active.reserve(nets.size());
    for (TNeuralNetBP* net : nets)
        if (net->BeginTeach()) active.push_back(net);

    // Kept across epochs, so that an epoch allocates nothing once the first has run.
    TLaneWork work;
    std::vector<TLaneShape> shapes(active.size());
    std::vector<char> state(active.size()); // 0 step by step, 1 fused, 2 taught this epoch
    std::vector<TNeuralNetBP*> group;
    group.reserve(MaxLanes);
    while (!active.empty()) {
        for (TNeuralNetBP* net : active)
            net->BeginEpoch();
        // Everything a lane reads is gathered afresh each epoch: an event between epochs may
        // have changed the network, its settings or its patterns.
        for (std::size_t i = 0; i < active.size(); ++i) {
            TNeuralNetBP& net = *active[i];
            state[i] = net.OwnTeachingSteps() && net.PrepareFusedEpoch();
            if (state[i]) TLaneTeacher::ShapeOf(net, shapes[i]);
        }
        for (std::size_t i = 0; i < active.size(); ++i) {
            if (state[i] == 0) {
                active[i]->TeachEpochByStep();
                continue;
            }
            if (state[i] == 2) continue;
            group.clear();
            for (std::size_t j = i; j < active.size() && group.size() < MaxLanes; ++j) {
                if (state[j] != 1 || !(shapes[j] == shapes[i])) continue;
                group.push_back(active[j]);
                state[j] = 2;
            }
            TLaneTeacher::Group(work, shapes[i], group);
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < active.size(); ++i)
            if (active[i]->EndEpoch()) active[kept++] = active[i];
        active.resize(kept);
    }
}

} // namespace kestrova
