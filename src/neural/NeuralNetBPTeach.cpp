// The teaching steps of the back-propagation network one by one: forward pass, error terms,
// on-line weight changes with momentum, pattern shuffling and the test statistics. The epoch
// loop and its fused form of these steps are in NeuralNetLanes.cpp. Everything here runs once
// per pattern, tens of thousands of times a second, so it works on the memory the network
// already holds and allocates nothing.
#include "neural/NeuralNetBP.h"

#include "base/Random.h"
#include "neural/NeuralErrors.h"
#include "neural/PatternOrder.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace kestrova {

namespace {

// NewLayer is final and builds only back-propagation layers, which is what lets this downcast go
// unchecked.
inline TNeuronBP& BP(const std::unique_ptr<TNeuron>& unit) {
    return static_cast<TNeuronBP&>(*unit);
}

[[noreturn]] void BadPatternRow(long long row) {
    throw ENeuralRangeError(NeuralMessage(neural_msg::PatternIndex, row));
}

} // namespace

// Forward pass from layer 1 up, with layer 0 already holding the inputs. Layer a-1's outputs are
// gathered into LayerInputs_[a], which is resized only when a width differs, so repeated patterns
// reuse the same memory; slot 0 stays unused.
void TNeuralNetBP::Propagate() {
    const std::size_t layers = Layers_.size();
    if (LayerInputs_.size() < layers) LayerInputs_.resize(layers);
    for (std::size_t a = 1; a < layers; ++a) {
        const auto& below = Layers_[a - 1]->Neurons_;
        TVectorFloat& x = LayerInputs_[a];
        if (x.size() != below.size()) x.resize(below.size());
        for (std::size_t j = 0; j < below.size(); ++j)
            x[j] = below[j]->Output;
        for (auto& unit : Layers_[a]->Neurons_)
            unit->ComputeOutput(x);
    }
}

// Only the first units.size() values are used: a longer row passes and a shorter one throws.
// Without layers the row is still range-checked.
void TNeuralNetBP::LoadInputPattern(int row) {
    if (row < 0 || row >= static_cast<int>(InputPatterns_.size())) BadPatternRow(row);
    if (Layers_.empty()) return;
    const TVectorFloat& values = InputPatterns_[static_cast<std::size_t>(row)];
    auto& units = Layers_.front()->Neurons_;
    if (values.size() < units.size()) throw EInOutDimensionError(neural_msg::InputVectorDim);
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i]->Output = values[i];
}

void TNeuralNetBP::LoadOutputPattern(int row) {
    if (row < 0 || row >= static_cast<int>(OutputPatterns_.size())) BadPatternRow(row);
    const TVectorFloat& values = OutputPatterns_[static_cast<std::size_t>(row)];
    const auto outputs = static_cast<std::size_t>(OutputCount());
    if (values.size() < outputs) throw EInOutDimensionError(neural_msg::OutputVectorDim);
    if (TargetOutputs_.size() != outputs) TargetOutputs_.resize(outputs, 0.0);
    std::copy_n(values.begin(), outputs, TargetOutputs_.begin());
}

// Half the sum of squared errors: outputs 0.8 and 0.1 against targets 1 and 0 give (0.04 + 0.01) /
// 2 = 0.025.
double TNeuralNetBP::PatternError() const {
    if (Layers_.empty()) return 0;
    const auto& units = Layers_.back()->Neurons_;
    const std::size_t n = std::min(units.size(), TargetOutputs_.size());
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = units[i]->Output - TargetOutputs_[i];
        sum += d * d;
    }
    return sum / 2;
}

// Each delta is the error's derivative by the unit's net input, hence the minus in AdjustWeights.
// With Alpha 1, output 0.8 and target 1 give (0.8 - 1) * 0.8 * 0.2 = -0.032.
void TNeuralNetBP::CalcDeltas() {
    const std::size_t layers = Layers_.size();
    if (layers < 2) return;
    {
        const auto& units = Layers_.back()->Neurons_;
        if (TargetOutputs_.size() < units.size()) throw EInOutDimensionError(neural_msg::OutputVectorDim);
        for (std::size_t i = 0; i < units.size(); ++i) {
            TNeuronBP& u = BP(units[i]);
            u.Delta = (u.Output - TargetOutputs_[i]) * Derivative(u.Output);
        }
    }
    // Hidden layers go top down, so every delta above is ready. The unsigned a ends after layer 1
    // because 0 fails the test, and with two layers the loop never runs. Weight i of a unit above
    // comes from unit i here.
    for (std::size_t a = layers - 2; a >= 1; --a) {
        const auto& units = Layers_[a]->Neurons_;
        const auto& above = Layers_[a + 1]->Neurons_;
        // All units above are checked first, so a short weight vector throws before this layer's
        // deltas change.
        for (const auto& k : above)
            if (k->Weights_.size() < units.size())
                throw ENeuralRangeError(
                    NeuralMessage(neural_msg::WeightIndex, static_cast<long long>(units.size())));
        for (std::size_t i = 0; i < units.size(); ++i) {
            double sum = 0;
            for (const auto& k : above)
                sum += k->Weights_[i] * BP(k).Delta;
            TNeuronBP& u = BP(units[i]);
            u.Delta = Derivative(u.Output) * sum;
        }
    }
}

// All deltas exist before any weight moves, so adjusting lower layers first cannot disturb upper
// ones. Each unit needs n + 1 weights and changes; index n is the bias, fed a constant 1.
void TNeuralNetBP::AdjustWeights() {
    const std::size_t layers = Layers_.size();
    if (LayerInputs_.size() < layers) LayerInputs_.resize(layers);
    const double rate = TeachRate_;
    const double momentum = Momentum_;
    for (std::size_t a = 1; a < layers; ++a) {
        const auto& below = Layers_[a - 1]->Neurons_;
        const std::size_t n = below.size();
        TVectorFloat& y = LayerInputs_[a];
        if (y.size() != n) y.resize(n);
        for (std::size_t j = 0; j < n; ++j)
            y[j] = below[j]->Output;
        for (auto& unit : Layers_[a]->Neurons_) {
            TNeuronBP& u = BP(unit);
            if (u.Weights_.size() <= n || u.DeltaWeights_.size() <= n)
                throw ENeuralRangeError(NeuralMessage(neural_msg::WeightIndex, static_cast<long long>(n)));
            double* __restrict w = u.Weights_.data();
            double* __restrict dw = u.DeltaWeights_.data();
            const double step = -rate * u.Delta;
            for (std::size_t j = 0; j < n; ++j) {
                // Rate 0.1, delta -0.032, input 0.5 and previous change 0.01 give 0.0016 + 0.9 *
                // 0.01 = 0.0106, which becomes the previous change for the next pattern.
                const double d = step * y[j] + momentum * dw[j];
                w[j] += d;
                dw[j] = d;
            }
            const double d = step + momentum * dw[n];
            w[n] += d;
            dw[n] = d;
        }
    }
}

int TNeuralNetBP::SizeShuffle() {
    const int n = PatternCount_;
    const auto size = static_cast<std::size_t>(n);
    if (PatternOrder_.size() != size) PatternOrder_.resize(size);
    if (ShuffleMarks_.size() != size) ShuffleMarks_.resize(size);
    return n;
}

void TNeuralNetBP::ShufflePatterns() {
    const int n = SizeShuffle();
    // With no patterns there is no draw and the source does not advance, the same rule
    // SkipTeachingDraws follows.
    if (n == 0) return;
    DrawPatternOrder(Random(), n, ShuffleMarks_.data(), PatternOrder_.data());
}

// Without ContinueTeach: Randomize, one Unit draw per weight of layers 1 onward, then Randomize
// again. With it, only the last Randomize runs and just the remaining epochs count: EpochCount 100
// and CurrentEpoch 40 leave 61, and CurrentEpoch 0 counts as 1, leaving 100.
int TNeuralNetBP::SkipDrawsBeforeFirstEpoch(TRandomSource& random) const {
    int epochs = EpochCount_;
    if (!ContinueTeach_) {
        random.Randomize();
        for (std::size_t a = 1; a < Layers_.size(); ++a)
            for (const auto& unit : Layers_[a]->Neurons_)
                for (std::size_t w = 0; w < unit->Weights_.size(); ++w)
                    random.Unit();
    } else {
        epochs = EpochCount_ - std::max(CurrentEpoch_, 1) + 1;
    }
    random.Randomize();
    return epochs;
}

void TNeuralNetBP::SkipTeachingDraws(TRandomSource& random) const {
    const int epochs = SkipDrawsBeforeFirstEpoch(random);
    if (PatternCount_ <= 0) return;
    std::vector<char> marks(static_cast<std::size_t>(PatternCount_));
    std::vector<int> order(static_cast<std::size_t>(PatternCount_));
    for (int e = 0; e < epochs; ++e)
        DrawPatternOrder(random, PatternCount_, marks.data(), order.data());
}

// Stricter than the per-pattern loads: every teach and test row must have exactly InputCount or
// OutputCount columns.
void TNeuralNetBP::CheckPatternShapes() const {
    const auto inputs = static_cast<std::size_t>(InputCount());
    const auto outputs = static_cast<std::size_t>(OutputCount());
    for (const auto& row : InputPatterns_)
        if (row.size() != inputs) throw EInOutDimensionError(neural_msg::InputVectorDim);
    for (const auto& row : OutputPatterns_)
        if (row.size() != outputs) throw EInOutDimensionError(neural_msg::OutputVectorDim);
    for (const auto& row : TestInputPatterns_)
        if (row.size() != inputs) throw EInOutDimensionError(neural_msg::InputVectorDim);
    for (const auto& row : TestOutputPatterns_)
        if (row.size() != outputs) throw EInOutDimensionError(neural_msg::OutputVectorDim);
}

// Exact type match: any descendant answers false unless it overrides this too.
bool TNeuralNetBP::OwnTeachingSteps() const {
    return typeid(*this) == typeid(TNeuralNetBP);
}

double TNeuralNetBP::TestPatternError(int row) const {
    if (row < 0 || row >= static_cast<int>(TestOutputPatterns_.size())) BadPatternRow(row);
    if (Layers_.empty()) return 0;
    const TVectorFloat& target = TestOutputPatterns_[static_cast<std::size_t>(row)];
    const auto& units = Layers_.back()->Neurons_;
    if (target.size() < units.size()) throw EInOutDimensionError(neural_msg::OutputVectorDim);
    double sum = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const double d = units[i]->Output - target[i];
        sum += d * d;
    }
    return sum / 2;
}

// Each row goes through the virtual Compute. A row is identified when its error is strictly below
// IdentError_. The maximum is seeded by row 0, so with no rows all three statistics stay 0. Errors
// 0.02 and 0.08 with IdentError 0.05 give 1 identified, mean 0.05 and maximum 0.08.
void TNeuralNetBP::Test() {
    TestIdentified_ = 0;
    TestErrorMid_ = 0;
    TestErrorMax_ = 0;
    const int rows = std::min(TestPatternCount_, static_cast<int>(TestInputPatterns_.size()));
    for (int r = 0; r < rows; ++r) {
        Compute(TestInputPatterns_[static_cast<std::size_t>(r)]);
        const double e = TestPatternError(r);
        if (e < IdentError_) ++TestIdentified_;
        TestErrorMid_ += e;
        TestErrorMax_ = r == 0 ? e : std::max(TestErrorMax_, e);
    }
    if (rows > 0) TestErrorMid_ /= rows;
}

} // namespace kestrova
