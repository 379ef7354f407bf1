/*
 * Computes a plain unit's weighted sum and a back-propagation unit's biased, activated sum. It
 * also gives range-checked access to the weights and, for TNeuronBP, to the weight changes kept
 * beside them. Every bad index or weight count ends in ENeuralRangeError through BadWeightIndex.
 */
#include "neural/Neuron.h"

#include "base/Random.h"
#include "neural/NeuralErrors.h"
#include "neural/NeuralLimits.h"

namespace kestrova {

namespace {

[[noreturn]] void BadWeightIndex(long long index) {
    throw ENeuralRangeError(NeuralMessage(neural_msg::WeightIndex, index));
}

void CheckWeightCount(int count) {
    if (count < 0 || count > neural_limits::MaxNetworkWeights) BadWeightIndex(count);
}

} // namespace

void TNeuron::InitWeights(TRandomSource& random) {
    for (double& w : Weights_)
        w = random.Unit();
}

void TNeuron::ComputeOutput(const TVectorFloat& inputs) {
    const std::size_t n = inputs.size();
    // Weights beyond the inputs are ignored. More inputs than weights fails, and the error reports
    // the weight count.
    if (Weights_.size() < n) BadWeightIndex(static_cast<long long>(Weights_.size()));
    double s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s += Weights_[i] * inputs[i];
    Output = s;
}

double TNeuron::GetWeight(int index) const {
    if (index < 0 || index >= WeightCount()) BadWeightIndex(index);
    return Weights_[static_cast<std::size_t>(index)];
}

void TNeuron::SetWeight(int index, double value) {
    if (index < 0 || index >= WeightCount()) BadWeightIndex(index);
    Weights_[static_cast<std::size_t>(index)] = value;
}

void TNeuron::SetWeightCount(int count) {
    CheckWeightCount(count);
    Weights_.resize(static_cast<std::size_t>(count), 0.0);
}

void TNeuronBP::ComputeOutput(const TVectorFloat& inputs) {
    const std::size_t n = inputs.size();
    // The bias w[n] needs n + 1 weights: 3 inputs need 4. Here the error reports the input count.
    if (Weights_.size() <= n) BadWeightIndex(static_cast<long long>(n));
    // An unset activation fails before any sum is taken.
    if (!OnActivation) throw ENeuralError(neural_msg::NotInitialised);
    const double* w = Weights_.data();
    const double* x = inputs.data();
    double s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s += w[i] * x[i];
    s += w[n];
    Output = OnActivation(s);
}

void TNeuronBP::SetWeightCount(int count) {
    CheckWeightCount(count);
    Weights_.resize(static_cast<std::size_t>(count), 0.0);
    // Both vectors are resized together, so any valid weight index is also a valid delta index.
    // New entries are 0.
    DeltaWeights_.resize(static_cast<std::size_t>(count), 0.0);
}

double TNeuronBP::GetDeltaWeight(int index) const {
    if (index < 0 || index >= static_cast<int>(DeltaWeights_.size())) BadWeightIndex(index);
    return DeltaWeights_[static_cast<std::size_t>(index)];
}

void TNeuronBP::SetDeltaWeight(int index, double value) {
    if (index < 0 || index >= static_cast<int>(DeltaWeights_.size())) BadWeightIndex(index);
    DeltaWeights_[static_cast<std::size_t>(index)] = value;
}

} // namespace kestrova
