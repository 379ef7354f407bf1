/*
 * Units are made through the virtual NewNeuron, so each layer class fills itself with its own unit
 * class. A virtual call inside TLayer's constructor reaches TLayer::NewNeuron even when a TLayerBP
 * is being built, so TLayerBP starts from the protected constructor without units and fills its
 * units in its own body.
 */
#include "neural/Layer.h"

#include "neural/NeuralErrors.h"
#include "neural/NeuralLimits.h"

#include <typeinfo>

namespace kestrova {

TLayer::TLayer(int number, int neuronCount) : Number(number) {
    SetNeuronCount(neuronCount);
}

void TLayer::Assign(const TLayer& source) {
    if (typeid(source) != typeid(*this)) throw EInvalidCast();
    if (&source == this) return;
    Number = source.Number;
    const int count = source.NeuronCount();
    // Clearing first matters: with an equal count SetNeuronCount returns at once and would keep
    // the old units with their weights.
    Neurons_.clear();
    SetNeuronCount(count);
}

void TLayer::SetNeuronCount(int count) {
    if (count < 0 || count > neural_limits::MaxNeuronsInLayer)
        throw ENeuronCountError(neural_msg::NeuronCount);
    const auto target = static_cast<std::size_t>(count);
    if (target == Neurons_.size()) return;
    if (target < Neurons_.size()) {
        Neurons_.resize(target);
        return;
    }
    Neurons_.reserve(target);
    while (Neurons_.size() < target)
        Neurons_.push_back(NewNeuron());
}

TNeuron& TLayer::Neurons(int index) const {
    if (index < 0 || index >= NeuronCount())
        throw ENeuralRangeError(NeuralMessage(neural_msg::NeuronIndex, index));
    return *Neurons_[static_cast<std::size_t>(index)];
}

std::unique_ptr<TNeuron> TLayer::NewNeuron() {
    return std::make_unique<TNeuron>(this);
}

TLayerBP::TLayerBP(int number, int neuronCount) : TLayer(number) {
    SetNeuronCount(neuronCount);
}

TNeuronBP& TLayerBP::NeuronsBP(int index) const {
    return static_cast<TNeuronBP&>(Neurons(index));
}

std::unique_ptr<TNeuron> TLayerBP::NewNeuron() {
    return std::make_unique<TNeuronBP>(this);
}

} // namespace kestrova
