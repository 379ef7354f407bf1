// The teaching loop of the back-propagation network: forward pass, error terms, on-line weight
// changes with momentum, pattern shuffling, epochs and the test statistics. Everything here
// runs once per pattern, tens of thousands of times a second, so it works on the memory the
// network already holds and allocates nothing.
#include "neural/NeuralNetBP.h"

#include "base/Random.h"
#include "neural/NeuralErrors.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <typeinfo>

namespace kestrova {

namespace {

inline TNeuronBP& BP(const std::unique_ptr<TNeuron>& unit) {
    return static_cast<TNeuronBP&>(*unit);
}

// Calls f with the count as a compile-time constant when it is small, so that the loops over a
// unit's inputs unroll in the common small layers; otherwise with the count as it is. The
// loops run in the same order either way, so the results do not depend on it.
template <typename F> inline void WithCount(std::size_t n, F&& f) {
    switch (n) {
    case 1:
        return f(std::integral_constant<std::size_t, 1>{});
    case 2:
        return f(std::integral_constant<std::size_t, 2>{});
    case 3:
        return f(std::integral_constant<std::size_t, 3>{});
    case 4:
        return f(std::integral_constant<std::size_t, 4>{});
    case 5:
        return f(std::integral_constant<std::size_t, 5>{});
    case 6:
        return f(std::integral_constant<std::size_t, 6>{});
    case 7:
        return f(std::integral_constant<std::size_t, 7>{});
    case 8:
        return f(std::integral_constant<std::size_t, 8>{});
    default:
        return f(n);
    }
}

[[noreturn]] void BadPatternRow(long long row) {
    throw ENeuralRangeError(NeuralMessage(neural_msg::PatternIndex, row));
}

} // namespace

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
    for (std::size_t a = layers - 2; a >= 1; --a) {
        const auto& units = Layers_[a]->Neurons_;
        const auto& above = Layers_[a + 1]->Neurons_;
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

void TNeuralNetBP::ShufflePatterns() {
    const int n = PatternCount_;
    const auto size = static_cast<std::size_t>(n);
    if (PatternOrder_.size() != size) PatternOrder_.resize(size);
    if (ShuffleMarks_.size() != size) ShuffleMarks_.resize(size);
    if (n == 0) return;
    // Drawing until the number is new is the rejection method itself; the marks only spare
    // searching the numbers drawn so far.
    std::fill(ShuffleMarks_.begin(), ShuffleMarks_.end(), 0);
    for (std::size_t i = 0; i < size; ++i) {
        int r = RandomInt(n);
        while (ShuffleMarks_[static_cast<std::size_t>(r)])
            r = RandomInt(n);
        ShuffleMarks_[static_cast<std::size_t>(r)] = 1;
        PatternOrder_[i] = r;
    }
}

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

bool TNeuralNetBP::OwnTeachingSteps() const {
    return typeid(*this) == typeid(TNeuralNetBP);
}

bool TNeuralNetBP::PrepareFusedEpoch() {
    const std::size_t layers = Layers_.size();
    if (layers == 0) return false;
    for (const auto& layer : Layers_) {
        const TLayer& built = *layer;
        if (typeid(built) != typeid(TLayerBP)) return false;
    }
    const auto inputs = Layers_.front()->Neurons_.size();
    const auto outputs = Layers_.back()->Neurons_.size();
    if (InputPatterns_.size() != static_cast<std::size_t>(PatternCount_) ||
        OutputPatterns_.size() != static_cast<std::size_t>(PatternCount_))
        return false;
    for (const auto& row : InputPatterns_)
        if (row.size() < inputs) return false;
    for (const auto& row : OutputPatterns_)
        if (row.size() < outputs) return false;
    if (TargetOutputs_.size() != outputs) TargetOutputs_.resize(outputs, 0.0);
    if (LayerInputs_.size() < layers) LayerInputs_.resize(layers);

    std::size_t units = 0;
    for (const auto& layer : Layers_)
        units += layer->Neurons_.size();
    FusedUnits_.resize(units);
    FusedLayerStart_.resize(layers + 1);
    std::size_t at = 0;
    for (std::size_t a = 0; a < layers; ++a) {
        FusedLayerStart_[a] = at;
        const std::size_t n = a == 0 ? 0 : Layers_[a - 1]->Neurons_.size();
        if (a > 0 && LayerInputs_[a].size() != n) LayerInputs_[a].resize(n);
        for (const auto& unit : Layers_[a]->Neurons_) {
            TNeuronBP& u = BP(unit);
            if (a > 0 && (u.Weights_.size() <= n || u.DeltaWeights_.size() <= n)) return false;
            // A unit given an activation of its own is computed by it, step by step.
            if (a > 0 && !(u.OnActivation == TNeuronFunction(this, &CallActivation))) return false;
            FusedUnits_[at++] = TUnitRef{&u, u.Weights_.data(), u.DeltaWeights_.data()};
        }
    }
    FusedLayerStart_[layers] = at;
    return true;
}

double TNeuralNetBP::TeachPatternFused(int p) {
    const std::size_t layers = FusedLayerStart_.size() - 1;
    const TUnitRef* units = FusedUnits_.data();
    const std::size_t* start = FusedLayerStart_.data();
    const double alpha = Alpha_;

    const double* in = InputPatterns_[static_cast<std::size_t>(p)].data();
    for (std::size_t i = start[0]; i < start[1]; ++i)
        units[i].Unit->Output = in[i];
    const double* target = OutputPatterns_[static_cast<std::size_t>(p)].data();
    double* targets = TargetOutputs_.data();
    const std::size_t outputs = start[layers] - start[layers - 1];
    for (std::size_t i = 0; i < outputs; ++i)
        targets[i] = target[i];

    // Forward: the outputs of layer a-1 gathered, every unit of layer a computed.
    for (std::size_t a = 1; a < layers; ++a) {
        double* x = LayerInputs_[a].data();
        const TUnitRef* below = units + start[a - 1];
        WithCount(start[a] - start[a - 1], [&](auto n) {
            for (std::size_t j = 0; j < n; ++j)
                x[j] = below[j].Unit->Output;
            for (std::size_t i = start[a]; i < start[a + 1]; ++i) {
                const double* w = units[i].Weights;
                double s = 0;
                for (std::size_t j = 0; j < n; ++j)
                    s += w[j] * x[j];
                s += w[n];
                units[i].Unit->Output = 1.0 / (1.0 + std::exp(-alpha * s));
            }
        });
    }

    double error = 0;
    for (std::size_t i = 0; i < outputs; ++i) {
        const double d = units[start[layers - 1] + i].Unit->Output - targets[i];
        error += d * d;
    }
    error /= 2;
    if (layers < 2) return error;

    // Error terms, last layer first; hidden layers use the weights above before they change.
    for (std::size_t i = 0; i < outputs; ++i) {
        TNeuronBP& u = *units[start[layers - 1] + i].Unit;
        u.Delta = (u.Output - targets[i]) * (alpha * u.Output * (1.0 - u.Output));
    }
    for (std::size_t a = layers - 2; a >= 1; --a) {
        const TUnitRef* above = units + start[a + 1];
        WithCount(start[a + 2] - start[a + 1], [&](auto m) {
            for (std::size_t i = 0; i < start[a + 1] - start[a]; ++i) {
                double sum = 0;
                for (std::size_t k = 0; k < m; ++k)
                    sum += above[k].Weights[i] * above[k].Unit->Delta;
                TNeuronBP& u = *units[start[a] + i].Unit;
                u.Delta = (alpha * u.Output * (1.0 - u.Output)) * sum;
            }
        });
    }

    // On-line weight changes with momentum; the inputs of layer a are still gathered in x.
    const double rate = TeachRate_;
    const double momentum = Momentum_;
    for (std::size_t a = 1; a < layers; ++a) {
        const double* y = LayerInputs_[a].data();
        WithCount(start[a] - start[a - 1], [&](auto n) {
            for (std::size_t i = start[a]; i < start[a + 1]; ++i) {
                double* w = units[i].Weights;
                double* dw = units[i].DeltaWeights;
                const double step = -rate * units[i].Unit->Delta;
                for (std::size_t j = 0; j < n; ++j) {
                    const double d = step * y[j] + momentum * dw[j];
                    w[j] += d;
                    dw[j] = d;
                }
                const double d = step + momentum * dw[n];
                w[n] += d;
                dw[n] = d;
            }
        });
    }
    return error;
}

void TNeuralNetBP::TeachEpoch() {
    TeachErrorSum_ = 0;
    TeachErrorMax_ = 0;
    TeachIdentified_ = 0;
    ShufflePatterns();
    if (PatternCount_ == 0) throw ENeuralError(neural_msg::NoPatterns);
    // Nothing outside the network runs inside an epoch: when the steps are this class's own,
    // they run fused over units gathered once for the epoch.
    const bool fused = OwnTeachingSteps() && PrepareFusedEpoch();
    bool first = true;
    for (std::size_t k = 0; k < PatternOrder_.size(); ++k) {
        const int p = PatternOrder_[k];
        double e;
        if (fused) {
            e = TeachPatternFused(p);
        } else {
            LoadInputPattern(p);
            LoadOutputPattern(p);
            Propagate();
            e = PatternError();
        }
        if (e < IdentError_) ++TeachIdentified_;
        TeachErrorSum_ += e;
        TeachErrorMax_ = first ? e : std::max(TeachErrorMax_, e);
        first = false;
        if (!fused) {
            CalcDeltas();
            AdjustWeights();
        }
    }
    TeachErrorMid_ = TeachErrorSum_ / PatternCount_;
}

void TNeuralNetBP::Teach() {
    DoBeforeTeach();
    if (PatternCount_ == 0) throw ENeuralError(neural_msg::NoPatterns);
    CheckPatternShapes();
    if (!ContinueTeach_) {
        InitWeights();
        CurrentEpoch_ = 1;
    }
    // A network that never taught continues from its first epoch, not from epoch 0.
    if (CurrentEpoch_ < 1) CurrentEpoch_ = 1;
    Randomize();
    PatternOrder_.assign(static_cast<std::size_t>(PatternCount_), 0);
    TeachStopped_ = false;
    while (CurrentEpoch_ <= EpochCount_) {
        TeachEpoch();
        if (TestPatternCount_ > 0) Test();
        DoEpochPassed();
        if (StopTeach_) {
            TeachStopped_ = true;
            return;
        }
        ++CurrentEpoch_;
    }
    DoAfterTeach();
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
