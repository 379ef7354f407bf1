// A layer: the ordered units of one level of a network. A layer creates units of the class it
// is built for (TLayer plain units, TLayerBP back-propagation units) and owns them.
#pragma once

#include "neural/Neuron.h"

#include <memory>
#include <vector>

namespace kestrova {

class TLayer {
public:
    // Stores the number and creates neuronCount plain units.
    TLayer(int number, int neuronCount);
    virtual ~TLayer() = default;
    TLayer(const TLayer&) = delete;
    TLayer& operator=(const TLayer&) = delete;

    // Takes over the number and the unit count of a layer of the same class, with fresh units
    // (no weights, no activation): the network must be initialised again. Another class raises
    // EInvalidCast.
    virtual void Assign(const TLayer& source);

    int NeuronCount() const { return static_cast<int>(Neurons_.size()); }
    // Resizes the list only when the count differs; a negative or excessive count raises
    // ENeuronCountError.
    void SetNeuronCount(int count);
    // Index outside the layer: ENeuralRangeError "Wrong neuron number %d".
    TNeuron& Neurons(int index) const;

    int Number = 0;

protected:
    // For derived layers, which create their units in their own constructor.
    explicit TLayer(int number) : Number(number) {}
    virtual std::unique_ptr<TNeuron> NewNeuron();

    std::vector<std::unique_ptr<TNeuron>> Neurons_;

    friend class TNeuralNetBP;
};

class TLayerBP : public TLayer {
public:
    TLayerBP(int number, int neuronCount);
    TNeuronBP& NeuronsBP(int index) const;

protected:
    // Always back-propagation units: NeuronsBP and the network rely on it.
    std::unique_ptr<TNeuron> NewNeuron() final;
};

} // namespace kestrova
