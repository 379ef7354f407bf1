// One unit of a network: its output and the weights on the outputs of the layer below.
// TNeuron is the plain weighted sum; TNeuronBP adds the bias weight, the logistic activation
// borrowed from its network, and what back-propagation keeps per unit (error term and the
// last weight changes, the momentum memory).
#pragma once

#include "neural/NeuralBaseTypes.h"

namespace kestrova {

class TLayer;
class TNeuralNetBP;
class TRandomSource;

// An operation of another object, called with one real (the network's activation or derivative).
class TNeuronFunction {
public:
    using TCall = double (*)(const void* object, double x);
    TNeuronFunction() = default;
    TNeuronFunction(const void* object, TCall call) : Object_(object), Call_(call) {}
    double operator()(double x) const { return Call_(Object_, x); }
    explicit operator bool() const { return Call_ != nullptr; }
    bool operator==(const TNeuronFunction& other) const = default;

private:
    const void* Object_ = nullptr;
    TCall Call_ = nullptr;
};

class TNeuron {
public:
    explicit TNeuron(TLayer* layer) : Layer_(layer) {}
    virtual ~TNeuron() = default;
    TNeuron(const TNeuron&) = delete;
    TNeuron& operator=(const TNeuron&) = delete;

    // Every weight becomes a random value in [0, 1) drawn from random.
    virtual void InitWeights(TRandomSource& random);
    // Output := sum of Weights[i] * Inputs[i].
    virtual void ComputeOutput(const TVectorFloat& inputs);

    // Index outside the weights: ENeuralRangeError "Wrong weight number %d".
    double GetWeight(int index) const;
    void SetWeight(int index, double value);
    // New weights are 0.
    virtual void SetWeightCount(int count);
    int WeightCount() const { return static_cast<int>(Weights_.size()); }
    const TVectorFloat& Weights() const { return Weights_; }

    TLayer* Layer() const { return Layer_; }

    double Output = 0;

protected:
    TVectorFloat Weights_;
    TLayer* Layer_;

    friend class TNeuralNetBP;
};

class TNeuronBP : public TNeuron {
public:
    using TNeuron::TNeuron;

    // s = Weights . Inputs + bias (the weight after the last input); Output := OnActivation(s).
    void ComputeOutput(const TVectorFloat& inputs) override;
    // DeltaWeights follows the number of weights.
    void SetWeightCount(int count) override;

    const TVectorFloat& DeltaWeights() const { return DeltaWeights_; }
    double GetDeltaWeight(int index) const;
    void SetDeltaWeight(int index, double value);

    double Delta = 0;
    TNeuronFunction OnActivation;
    TNeuronFunction OnDerivative;

private:
    TVectorFloat DeltaWeights_;

    friend class TNeuralNetBP;
};

} // namespace kestrova
