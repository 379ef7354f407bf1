// Units and layers: the weighted sums, the weight accessors and their errors, and how a layer
// takes over another.
#include "neural/Layer.h"
#include "neural/NeuralErrors.h"

#include <gtest/gtest.h>

using namespace kestrova;

// Going by Assign below, a layer is built from its number and its unit count.
TEST(Neuron, PlainUnitSumsWithoutBiasAndBPUnitAddsBiasThenActivates) {
    TLayer layer(0, 0);
    TNeuron plain(&layer);
    plain.SetWeightCount(2);
    plain.SetWeight(0, 0.5);
    plain.SetWeight(1, -2);
    plain.ComputeOutput({2, 1});
    // A plain unit gives 0.5*2 + (-2)*1 = -1, with no bias and no activation.
    EXPECT_DOUBLE_EQ(plain.Output, -1);

    TNeuronBP unit(&layer);
    // A BP unit with two inputs takes three weights, and its delta-weight vector is resized with
    // them.
    unit.SetWeightCount(3);
    EXPECT_EQ(unit.DeltaWeights().size(), 3u);
    unit.SetWeight(0, 0.5);
    unit.SetWeight(1, -2);
    unit.SetWeight(2, 0.25);
    double seen = 0;
    // The context pointer handed to TNeuronFunction arrives as const void*, and here it is the
    // address of seen.
    auto twice = [](const void* arg, double x) {
        *static_cast<double*>(const_cast<void*>(arg)) = x;
        return 2 * x;
    };
    unit.OnActivation = TNeuronFunction(&seen, twice);
    // The last weight is the bias: 0.5*2 - 2*1 + 0.25 = -0.75 goes to OnActivation, which records
    // it and returns double, -1.5.
    unit.ComputeOutput({2, 1});
    EXPECT_DOUBLE_EQ(seen, -0.75);
    EXPECT_DOUBLE_EQ(unit.Output, -1.5);
}

TEST(Neuron, IndexesOutsideTheWeightsAreRangeErrors) {
    TLayer layer(0, 0);
    TNeuronBP unit(&layer);
    unit.SetWeightCount(2);
    for (int index : {-1, 2}) {
        try {
            unit.SetWeight(index, 1);
            FAIL() << index;
        } catch (const ENeuralRangeError& e) {
            // The message carries the rejected index.
            EXPECT_EQ(std::string(e.what()), "Wrong weight number " + std::to_string(index));
        }
        EXPECT_THROW(unit.GetWeight(index), ENeuralRangeError);
    }
    // Too few weights for the inputs (a unit that was never built) is refused, not read past.
    unit.OnActivation = TNeuronFunction(nullptr, [](const void*, double x) { return x; });
    // Two inputs need three weights including the bias, so two weights are refused.
    EXPECT_THROW(unit.ComputeOutput({1, 2}), ENeuralRangeError);
    TNeuronBP unbound(&layer);
    unbound.SetWeightCount(3);
    // With enough weights but no activation set, computing throws ENeuralError.
    EXPECT_THROW(unbound.ComputeOutput({1, 2}), ENeuralError);
}

TEST(Layer, CreatesUnitsOfItsClassAndAssignTakesOverWithFreshUnits) {
    TLayerBP source(3, 4);
    source.NeuronsBP(0).SetWeightCount(5);
    TLayerBP target(1, 2);
    // Assign takes the source's number and unit count but builds fresh TNeuronBP units. They have
    // no weights despite the source's five, and each unit's Layer points back at the target.
    target.Assign(source);
    EXPECT_EQ(target.Number, 3);
    EXPECT_EQ(target.NeuronCount(), 4);
    EXPECT_EQ(target.NeuronsBP(0).WeightCount(), 0);
    EXPECT_NE(dynamic_cast<TNeuronBP*>(&target.Neurons(3)), nullptr);
    EXPECT_EQ(&target.Neurons(0).Layer()->Neurons(0), &target.Neurons(0));

    TLayer plain(0, 1);
    // A TLayerBP refuses to take over a plain TLayer.
    EXPECT_THROW(target.Assign(plain), EInvalidCast);
    EXPECT_THROW(target.Neurons(4), ENeuralRangeError);
    EXPECT_THROW(target.SetNeuronCount(-1), ENeuronCountError);
    TNeuron* kept = &target.Neurons(0);
    // Setting the count it already has keeps the existing units at the same addresses.
    target.SetNeuronCount(4);
    EXPECT_EQ(&target.Neurons(0), kept);
}
