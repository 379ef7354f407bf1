// The epoch loop of the back-propagation network, for one network or several side by side.
//
// One network's on-line teaching is a chain of dependent steps: each pattern's forward pass
// waits on the weights the pattern before changed, and each unit's logistic waits on an exp
// and a division. Networks taught together have no such dependence on each other, so their
// epochs run in lanes: the weights, outputs and error terms of up to MaxLanes networks of one
// shape lie side by side (structure of arrays, lane index innermost), every step works on
// vectors of the lanes' values, and the exp of a whole layer's units and lanes runs on vectors of
// them at once. A lone network runs the same loop with one lane, except one of the program's own
// shape, which has a loop of its own (LoneSignalEpoch) where its units, not networks, lie side by
// side.
//
// Each lane computes exactly what the network computes alone: the same operations in the same
// order on its own values, with no sum taken across lanes. The engine is built without
// contraction into fused multiply-adds and without reassociation (see src/CMakeLists.txt), and
// exp is the program's own (TeachingExp), whose every form gives the same bits, so lanes and lone
// teaching agree to the bit.
#include "neural/NeuralNetBP.h"

#include "neural/NeuralErrors.h"
#include "neural/TeachingExp.h"
#include "neural/TeachingExpMethod.h"
#include "neural/VectorWidth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif
#include <type_traits>
#include <typeinfo>
#include <vector>

// The lane loops run on vectors of the width chosen when the program starts (VectorWidth): eight
// doubles where the processor has AVX-512, four where it has AVX2, two on every x86-64. Only the
// width changes: each lane's operations and their order are the same, and no version contracts
// into fused multiply-adds, so all give the same bits. The instructions are chosen by the
// processor (a clone for each), the width by VectorWidth, so that a test can run the narrower
// widths on a wide processor. Sanitizer builds keep to the code for any x86-64: the clone is
// chosen by a resolver that runs before the sanitizer's own start, and the thread sanitizer's
// resolver crashes there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) &&     \
    !defined(__SANITIZE_THREAD__)
#define KESTROVA_WIDER_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define KESTROVA_WIDER_VECTORS
#endif

namespace kestrova {

namespace {

// Networks per lane group. Eight lanes fill one AVX-512 vector, but each pattern's steps are still
// one chain of dependent steps; sixteen lanes are two vectors whose chains the processor overlaps.
// Measured with bench_teach (BM_TeachTogether, 46 patterns, per network): sixteen took 0.79 of the
// time of eight with eight-wide vectors and 0.93 with four-wide ones; thirty-two gained another
// tenth eight-wide, but a backtest's last groups came out smaller and its whole run slower.
constexpr std::size_t MaxLanes = 16;

// K lanes are stepped through in chunks of up to VW (the vector width): one GCC generic vector a
// chunk, held in one register of the width's processor, and for one lane a plain number.
// Arithmetic on them is the same IEEE operation lane by lane as on single doubles. (The vector
// types are spelled out here: GCC drops vector_size from a type that depends on a template
// parameter.)
using TLanes2 = double __attribute__((vector_size(2 * sizeof(double))));
using TLanes4 = double __attribute__((vector_size(4 * sizeof(double))));
using TLanes8 = double __attribute__((vector_size(8 * sizeof(double))));

template <std::size_t K, std::size_t VW> struct TLaneChunk {
    static constexpr std::size_t Lanes = K < VW ? K : VW;
    using Type = std::conditional_t<
        (Lanes >= 8), TLanes8,
        std::conditional_t<(Lanes >= 4), TLanes4, std::conditional_t<(Lanes >= 2), TLanes2, double>>>;
    static constexpr std::size_t Width = sizeof(Type) / sizeof(double);
    using Count = std::conditional_t<(K >= 2), decltype(Type{} < Type{}), long long>;
    static_assert(K % Width == 0 && sizeof(Count) == sizeof(Type));
};

template <typename T> [[gnu::always_inline]] inline void LoadLanes(T& lanes, const double* from) {
    std::memcpy(&lanes, from, sizeof lanes);
}
template <typename P, typename T> [[gnu::always_inline]] inline void StoreLanes(P* to, const T& lanes) {
    static_assert(sizeof(P) == sizeof(double));
    std::memcpy(to, &lanes, sizeof lanes);
}

// A chunk of C lanes' values, valueOf(c + l) in lane l; for one lane, the value itself.
template <std::size_t C, typename V, typename F>
[[gnu::always_inline]] inline void LanesOf(V& lanes, std::size_t c, const F& valueOf) {
    if constexpr (C == 1) {
        lanes = valueOf(c);
    } else {
        for (std::size_t l = 0; l < C; ++l)
            lanes[l] = valueOf(c + l);
    }
}

// The four vectors of four as the four vectors of their columns: to[i][j] = from[j][i].
[[gnu::always_inline]] inline void TransposeLanes(const TLanes4 (&from)[5], TLanes4 (&to)[4]) {
    const TLanes4 low01 = __builtin_shufflevector(from[0], from[1], 0, 4, 2, 6);
    const TLanes4 high01 = __builtin_shufflevector(from[0], from[1], 1, 5, 3, 7);
    const TLanes4 low23 = __builtin_shufflevector(from[2], from[3], 0, 4, 2, 6);
    const TLanes4 high23 = __builtin_shufflevector(from[2], from[3], 1, 5, 3, 7);
    to[0] = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    to[1] = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
    to[2] = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    to[3] = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
}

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
    // A resident group's patterns and targets, in pattern number order, gathered once.
    std::vector<double> Patterns, PatternTargets;
    std::vector<const double*> LayerOut; // per layer, for the pattern being taught
    // W and DW hold the lanes' weights, newer than the networks' own until written back.
    bool Gathered = false;
    // The weights stay here from epoch to epoch, written back only when asked; otherwise they go
    // back to the networks at the end of each epoch.
    bool Resident = false;
};

// Networks of one shape taught in lanes, K of them (a power of two), the first repeated after
// the real ones.
struct TLaneGroup {
    TLaneShape Shape;
    std::vector<TNeuralNetBP*> Lanes;
    std::size_t Real = 0;
    TLaneWork Work;
};

// The sizes the epoch loop reads, as the shape has them.
struct TRuntimeSizes {
    std::size_t Layers;
    const std::size_t* Size;
    const std::size_t* UnitStart;
    const std::size_t* WeightStart;
};

// The program's own 4-4-4-1 network, its sizes known to the compiler so that every loop over
// layers, units and weights unrolls: in lanes, it then runs as fast as code written for that one
// shape.
struct TSignalSizes {
    static constexpr std::size_t Layers = 4;
    static constexpr std::size_t Size[5] = {4, 4, 4, 1, 0};
    static constexpr std::size_t UnitStart[5] = {0, 4, 8, 12, 13};
    static constexpr std::size_t WeightStart[5] = {0, 0, 20, 40, 45};
};

bool IsSignalShape(const TLaneShape& shape) {
    return shape.Sizes.size() == 4 && shape.Sizes[0] == 4 && shape.Sizes[1] == 4 && shape.Sizes[2] == 4 &&
           shape.Sizes[3] == 1;
}

} // namespace

// The exp of a lone network's loop: inline, built for the processor the loop is built for, where
// the compiler has the vector forms; else the forms of TeachingExp.h, through a call.
namespace lone_exp_any {
inline void ExpInPlace(TLanes4& x) {
    static const TExpOfValues form = TeachingExpOfValues(2);
    double values[4];
    StoreLanes(values, x);
    form(values, 4);
    LoadLanes(x, values);
}
inline double ExpOfOne(double x) {
    return TeachingExp(x);
}
} // namespace lone_exp_any

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KESTROVA_LONE_INLINE_EXP 1
#pragma GCC push_options
#pragma GCC target("avx2,fma")
namespace lone_exp_four {
using namespace exp_method;
#include "neural/TeachingExpFourWide.inc"
[[gnu::always_inline]] inline void ExpInPlace(TVector& x) {
    x = ExpOfVector(x);
}
} // namespace lone_exp_four
#pragma GCC pop_options
// The same four-wide form, built for AVX-512 with vector lengths below 512 bits, so that the loop
// around it has 32 vector registers.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx2,fma")
namespace lone_exp_eight {
using namespace exp_method;
#include "neural/TeachingExpFourWide.inc"
[[gnu::always_inline]] inline void ExpInPlace(TVector& x) {
    x = ExpOfVector(x);
}
} // namespace lone_exp_eight
#pragma GCC pop_options

namespace {
bool ProcessorHasVectorLength() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512vl") != 0;
}
} // namespace
#endif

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

    // The lanes' weights, outputs, error terms and last pattern back to their networks, which
    // then stand as after teaching the epoch alone.
    static void WriteBack(TLaneWork& work, const TLaneShape& shape, TNeuralNetBP* const* lanes, std::size_t K,
                          std::size_t real) {
        if (!work.Gathered) return;
        work.Gathered = false;
        const std::size_t layers = shape.Sizes.size();
        const std::size_t inputs = shape.Sizes.front(), outputs = shape.Sizes.back();
        const double* lastInput = work.Input.data() + (shape.Patterns - 1) * inputs * K;
        const double* lastTarget = work.Target.data() + (shape.Patterns - 1) * outputs * K;
        for (std::size_t L = 0; L < real; ++L) {
            TNeuralNetBP& net = *lanes[L];
            for (std::size_t a = 0; a < layers; ++a) {
                const std::size_t n = a == 0 ? 0 : shape.Sizes[a - 1];
                for (std::size_t i = 0; i < shape.Sizes[a]; ++i) {
                    const auto& unit = net.FusedUnits_[shape.UnitStart[a] + i];
                    if (a == 0) {
                        unit.Unit->Output = lastInput[i * K + L];
                        continue;
                    }
                    unit.Unit->Output = work.Out[(shape.UnitStart[a] + i) * K + L];
                    if (layers >= 2) unit.Unit->Delta = work.Delta[(shape.UnitStart[a] + i) * K + L];
                    const std::size_t base = (shape.WeightStart[a] + i * (n + 1)) * K + L;
                    for (std::size_t j = 0; j <= n; ++j) {
                        unit.Weights[j] = work.W[base + j * K];
                        unit.DeltaWeights[j] = work.DW[base + j * K];
                    }
                }
            }
            for (std::size_t i = 0; i < outputs; ++i)
                net.TargetOutputs_[i] = lastTarget[i * K + L];
        }
    }

    static void WriteBack(TLaneGroup& group) {
        WriteBack(group.Work, group.Shape, group.Lanes.data(), group.Lanes.size(), group.Real);
    }

#define KESTROVA_LANE_EPOCH Epoch
#define KESTROVA_UNROLL
#include "neural/NeuralNetLaneEpoch.inc"
#undef KESTROVA_UNROLL
#undef KESTROVA_LANE_EPOCH
#if defined(__GNUC__) && !defined(__clang__)
#define KESTROVA_UNROLL _Pragma("GCC unroll 16")
#else
#define KESTROVA_UNROLL
#endif
#define KESTROVA_LANE_EPOCH EpochUnrolled
#include "neural/NeuralNetLaneEpoch.inc"
#undef KESTROVA_UNROLL
#undef KESTROVA_LANE_EPOCH

    // A lone network of the signal's shape (NeuralNetLoneEpoch.inc), in the form the processor
    // runs fastest: built for AVX-512 with its 32 vector registers, for AVX2, or for any x86-64.
#define KESTROVA_LONE_EPOCH LoneSignalEpochAny
#define KESTROVA_LONE_TARGET
#define KESTROVA_LONE_EXP lone_exp_any
#include "neural/NeuralNetLoneEpoch.inc"
#undef KESTROVA_LONE_EPOCH
#undef KESTROVA_LONE_TARGET
#undef KESTROVA_LONE_EXP
#ifdef KESTROVA_LONE_INLINE_EXP
#define KESTROVA_LONE_EPOCH LoneSignalEpochFour
#define KESTROVA_LONE_TARGET __attribute__((target("avx2,fma")))
#define KESTROVA_LONE_EXP lone_exp_four
#include "neural/NeuralNetLoneEpoch.inc"
#undef KESTROVA_LONE_EPOCH
#undef KESTROVA_LONE_TARGET
#undef KESTROVA_LONE_EXP
#define KESTROVA_LONE_EPOCH LoneSignalEpochEight
#define KESTROVA_LONE_TARGET __attribute__((target("avx512f,avx512vl,avx2,fma")))
#define KESTROVA_LONE_EXP lone_exp_eight
#include "neural/NeuralNetLoneEpoch.inc"
#undef KESTROVA_LONE_EPOCH
#undef KESTROVA_LONE_TARGET
#undef KESTROVA_LONE_EXP
#endif

    static void LoneSignalEpoch(TNeuralNetBP& net, std::size_t patterns) {
#ifdef KESTROVA_LONE_INLINE_EXP
        static const bool vectorLength = ProcessorHasVectorLength();
        if (VectorWidth() >= 8 && vectorLength) return LoneSignalEpochEight(net, patterns);
        if (VectorWidth() >= 4) return LoneSignalEpochFour(net, patterns);
#endif
        LoneSignalEpochAny(net, patterns);
    }

    // The group's networks, with lanes padded to a power of two with the first.
    static void Form(TLaneGroup& group, const TLaneShape& shape, bool resident) {
        group.Shape = shape;
        group.Real = group.Lanes.size();
        std::size_t k = 1;
        while (k < group.Real)
            k *= 2;
        group.Lanes.resize(k, group.Lanes.front());
        group.Work.Gathered = false;
        group.Work.Resident = resident;
    }

    static void TeachEpoch(TLaneGroup& group) {
        TLaneWork& work = group.Work;
        const TLaneShape& shape = group.Shape;
        const std::size_t k = group.Lanes.size();
        if (IsSignalShape(shape))
            Dispatch(k, work, shape, TSignalSizes{}, group.Lanes.data(), group.Real);
        else
            Dispatch(k, work, shape,
                     TRuntimeSizes{shape.Sizes.size(), shape.Sizes.data(), shape.UnitStart.data(),
                                   shape.WeightStart.data()},
                     group.Lanes.data(), group.Real);
    }

    // The signal's shape in lanes runs fully unrolled: with every loop over layers,
    // units and weights gone, its loads, stores and vector steps schedule freely (bench_teach:
    // 0.85 of the looped time in groups of eight, 0.9 in groups of sixteen).
    template <std::size_t K, std::size_t VW, typename TSizes>
    static void Run(TLaneWork& work, const TLaneShape& shape, const TSizes& sizes, TNeuralNetBP* const* lanes,
                    std::size_t real) {
        if constexpr (K == 1 && std::is_same_v<TSizes, TSignalSizes>)
            LoneSignalEpoch(*lanes[0], shape.Patterns);
        else if constexpr (std::is_same_v<TSizes, TSignalSizes>)
            EpochUnrolled<K, VW>(work, shape, sizes, lanes, real);
        else
            Epoch<K, VW>(work, shape, sizes, lanes, real);
    }

    template <std::size_t VW, typename TSizes>
    static void Dispatch(std::size_t k, TLaneWork& work, const TLaneShape& shape, const TSizes& sizes,
                         TNeuralNetBP* const* lanes, std::size_t real) {
        switch (k) {
        case 1:
            return Run<1, VW>(work, shape, sizes, lanes, real);
        case 2:
            return Run<2, VW>(work, shape, sizes, lanes, real);
        case 4:
            return Run<4, VW>(work, shape, sizes, lanes, real);
        case 8:
            return Run<8, VW>(work, shape, sizes, lanes, real);
        default:
            return Run<16, VW>(work, shape, sizes, lanes, real);
        }
    }

    template <typename TSizes>
    static void Dispatch(std::size_t k, TLaneWork& work, const TLaneShape& shape, const TSizes& sizes,
                         TNeuralNetBP* const* lanes, std::size_t real) {
        switch (VectorWidth()) {
        case 8:
            return Dispatch<8>(k, work, shape, sizes, lanes, real);
        case 4:
            return Dispatch<4>(k, work, shape, sizes, lanes, real);
        default:
            return Dispatch<2>(k, work, shape, sizes, lanes, real);
        }
    }
};

static_assert(MaxLanes == 16, "TLaneTeacher::Dispatch runs up to sixteen lanes");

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

void TNeuralNetBP::BeginEpochs(std::span<TNeuralNetBP* const> nets, std::vector<TOrderDraw>& draws) {
    draws.clear();
    for (TNeuralNetBP* net : nets) {
        net->TeachErrorSum_ = 0;
        net->TeachErrorMax_ = 0;
        net->TeachIdentified_ = 0;
        const int n = net->SizeShuffle();
        if (n == 0) {
            // The networks before it have their orders, as when each begins in turn.
            DrawPatternOrders(draws);
            throw ENeuralError(neural_msg::NoPatterns);
        }
        if (net->OrderFeed_ && net->OrderFeed_->TakeNext(n, net->PatternOrder_.data(), net->Random()))
            continue;
        draws.push_back(TOrderDraw{&net->Random(), n, net->PatternOrder_.data(), net->ShuffleMarks_.data()});
    }
    DrawPatternOrders(draws);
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

TNeuralNetBP::TEpochEnd TNeuralNetBP::EndEpoch() {
    TeachErrorMid_ = TeachErrorSum_ / PatternCount_;
    if (TestPatternCount_ > 0) Test();
    DoEpochPassed();
    if (OnEpochProgress) OnEpochProgress(CurrentEpoch_);
    if (StopTeach_) {
        TeachStopped_ = true;
        return TEpochEnd::Stopped;
    }
    ++CurrentEpoch_;
    return CurrentEpoch_ <= EpochCount_ ? TEpochEnd::Next : TEpochEnd::Finished;
}

bool TNeuralNetBP::QuietBetweenEpochs() const {
    return OwnTeachingSteps() && !OnEpochPassed && TestPatternCount_ == 0;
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
    std::vector<TLaneGroup> groups;
    std::size_t groupCount = 0;
    std::vector<TNeuralNetBP*> byStep;
    std::vector<TLaneShape> shapes(active.size());
    std::vector<char> state(active.size()); // 0 step by step, 1 fused, 2 in a group
    std::vector<TOrderDraw> draws;
    draws.reserve(active.size());
    // While every network is quiet between epochs (QuietBetweenEpochs), nothing but their
    // statistics is read between two epochs: the groups stay as they are, and their lanes keep
    // the weights. Before anything else may read a network (an event at the end of its teaching,
    // an exception leaving), every group writes its lanes back.
    bool resident = false;
    const auto writeBack = [&] {
        for (std::size_t g = 0; g < groupCount; ++g)
            TLaneTeacher::WriteBack(groups[g]);
        resident = false;
    };
    try {
        while (!active.empty()) {
            BeginEpochs(active, draws);
            if (!resident) {
                // Everything a lane reads is gathered afresh: an event between epochs may have
                // changed the network, its settings or its patterns.
                bool quiet = true;
                for (std::size_t i = 0; i < active.size(); ++i) {
                    TNeuralNetBP& net = *active[i];
                    state[i] = net.OwnTeachingSteps() && net.PrepareFusedEpoch();
                    if (state[i]) TLaneTeacher::ShapeOf(net, shapes[i]);
                    quiet = quiet && state[i] && net.QuietBetweenEpochs();
                }
                byStep.clear();
                groupCount = 0;
                for (std::size_t i = 0; i < active.size(); ++i) {
                    if (state[i] == 0) byStep.push_back(active[i]);
                    if (state[i] != 1) continue;
                    if (groupCount == groups.size()) groups.emplace_back();
                    TLaneGroup& group = groups[groupCount++];
                    group.Lanes.clear();
                    for (std::size_t j = i; j < active.size() && group.Lanes.size() < MaxLanes; ++j) {
                        if (state[j] != 1 || !(shapes[j] == shapes[i])) continue;
                        group.Lanes.push_back(active[j]);
                        state[j] = 2;
                    }
                    TLaneTeacher::Form(group, shapes[i], quiet);
                }
                resident = quiet;
            }
            for (TNeuralNetBP* net : byStep)
                net->TeachEpochByStep();
            for (std::size_t g = 0; g < groupCount; ++g)
                TLaneTeacher::TeachEpoch(groups[g]);

            std::size_t kept = 0;
            for (TNeuralNetBP* net : active) {
                const TEpochEnd end = net->EndEpoch();
                if (end == TEpochEnd::Next) {
                    active[kept++] = net;
                    continue;
                }
                if (resident) writeBack();
                if (end == TEpochEnd::Finished) net->DoAfterTeach();
            }
            active.resize(kept);
        }
    } catch (...) {
        if (resident) writeBack();
        throw;
    }
}

} // namespace kestrova
