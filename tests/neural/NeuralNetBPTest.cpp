// The back-propagation network's structure and properties: construction, the layer list that
// rebuilds the network, layers added and deleted, patterns, computing and the range errors.
#include "neural/NeuralNetBP.h"
#include "base/Errors.h"
#include "neural/NeuralErrors.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Walks the layers in order and collects each layer's unit count, so a whole network shape can be
// compared in one assertion; a network with no layers gives an empty vector.
std::vector<int> UnitCounts(const TNeuralNetBP& net) {
    std::vector<int> counts;
    for (int i = 0; i < net.LayerCount(); ++i)
        counts.push_back(net.Layers(i).NeuronCount());
    return counts;
}

} // namespace

TEST(NeuralNetBP, NewNetworkHasOneEmptyLayerAndTheDefaults) {
    TNeuralNetBP net;
    // The layer list and the built layers agree from the start: one list line "0" and one layer
    // with no units.
    EXPECT_EQ(UnitCounts(net), std::vector<int>{0});
    EXPECT_EQ(net.NeuronsInLayer().Lines(), std::vector<std::string>{"0"});
    EXPECT_EQ(net.InputCount(), 0);
    EXPECT_EQ(net.OutputCount(), 0);
    EXPECT_TRUE(net.AutoInit());
    EXPECT_DOUBLE_EQ(net.Alpha(), 1);
    EXPECT_FALSE(net.ContinueTeach());
    EXPECT_TRUE(net.Epoch());
    EXPECT_EQ(net.EpochCount(), 10000);
    EXPECT_DOUBLE_EQ(net.Momentum(), 0.9);
    EXPECT_DOUBLE_EQ(net.TeachRate(), 0.1);
    EXPECT_DOUBLE_EQ(net.IdentError(), 0);
    EXPECT_EQ(net.PatternCount(), 0);
    EXPECT_EQ(net.TestPatternCount(), 0);
    EXPECT_EQ(net.CurrentEpoch(), 0);
    EXPECT_FALSE(net.StopTeach());
    EXPECT_FALSE(net.TeachStopped());
}

TEST(NeuralNetBP, SettersReplaceOutOfRangeValuesSilently) {
    // Each case pairs a setter with its getter through member pointers, so one loop checks every
    // double property against a given value and the value read back.
    struct Case {
        void (TNeuralNetBP::*set)(double);
        double (TNeuralNetBP::*get)() const;
        double given, expected;
    };
    // The accepted ranges follow from the cases: Alpha takes 0.01 and 10 but not 0.005, 10.5 or
    // NaN; TeachRate takes 1 but not 0, 1.01 or -0.2; Momentum takes 0 and 1 but not -0.1 or 1.5.
    // A refused value leaves the default in place.
    const Case cases[] = {
        {&TNeuralNetBP::SetAlpha, &TNeuralNetBP::Alpha, 0.005, 1},
        {&TNeuralNetBP::SetAlpha, &TNeuralNetBP::Alpha, 10, 10},
        {&TNeuralNetBP::SetAlpha, &TNeuralNetBP::Alpha, 0.01, 0.01},
        {&TNeuralNetBP::SetAlpha, &TNeuralNetBP::Alpha, 10.5, 1},
        {&TNeuralNetBP::SetAlpha, &TNeuralNetBP::Alpha, NAN, 1},
        {&TNeuralNetBP::SetTeachRate, &TNeuralNetBP::TeachRate, 0, 0.1},
        {&TNeuralNetBP::SetTeachRate, &TNeuralNetBP::TeachRate, 1, 1},
        {&TNeuralNetBP::SetTeachRate, &TNeuralNetBP::TeachRate, 1.01, 0.1},
        {&TNeuralNetBP::SetTeachRate, &TNeuralNetBP::TeachRate, -0.2, 0.1},
        {&TNeuralNetBP::SetMomentum, &TNeuralNetBP::Momentum, 0, 0},
        {&TNeuralNetBP::SetMomentum, &TNeuralNetBP::Momentum, -0.1, 0.9},
        {&TNeuralNetBP::SetMomentum, &TNeuralNetBP::Momentum, 1, 1},
        {&TNeuralNetBP::SetMomentum, &TNeuralNetBP::Momentum, 1.5, 0.9},
    };
    for (const auto& c : cases) {
        // A fresh network per case, so a refused value must read back as the default (1, 0.1 or
        // 0.9) rather than as a value left over from an earlier case.
        TNeuralNetBP net;
        (net.*c.set)(c.given);
        EXPECT_DOUBLE_EQ((net.*c.get)(), c.expected) << c.given;
    }
    TNeuralNetBP net;
    // EpochCount behaves differently from the double setters: zero and negative counts are raised
    // to 1 instead of keeping the default 10000.
    net.SetEpochCount(0);
    EXPECT_EQ(net.EpochCount(), 1);
    net.SetEpochCount(-5);
    EXPECT_EQ(net.EpochCount(), 1);
    net.SetEpochCount(7);
    EXPECT_EQ(net.EpochCount(), 7);
}

TEST(NeuralNetBP, ProgramShapeHasFiveZeroWeightsPerUnit) {
    TNeuralNetBP net;
    net.ClearNetwork();
    for (int n : {4, 4, 4, 1})
        net.AddLayer(n);
    // ClearNetwork removes the default "0" line first, so the four AddLayer calls give exactly
    // four layers rather than five.
    EXPECT_EQ(UnitCounts(net), (std::vector<int>{4, 4, 4, 1}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(net.LayersBP(0).NeuronsBP(i).WeightCount(), 0);
    for (int a = 1; a < 4; ++a)
        for (int i = 0; i < net.Layers(a).NeuronCount(); ++i) {
            const TNeuronBP& unit = net.LayersBP(a).NeuronsBP(i);
            // Each unit after the first layer has one weight per unit of the layer before plus
            // one: 4 + 1 = 5. The extra weight acts as a bias, as the Compute test's 0.5 - 0.25 +
            // 0.1 shows.
            EXPECT_EQ(unit.Weights(), TVectorFloat(5, 0.0));
            EXPECT_EQ(unit.DeltaWeights(), TVectorFloat(5, 0.0));
        }
    // The target vector and the input and output counts follow the first and last layers (4 and
    // 1).
    EXPECT_EQ(net.TargetOutputs().size(), 1u);
    EXPECT_EQ(net.InputCount(), 4);
    EXPECT_EQ(net.OutputCount(), 1);
}

TEST(NeuralNetBP, EveryChangeOfTheLayerListRebuildsWhileAutoInit) {
    TNeuralNetBP net;
    std::vector<std::string> events;
    net.OnBeforeInit = [&](TNeuralNetBP&) { events.push_back("before"); };
    net.OnAfterInit = [&](TNeuralNetBP&) { events.push_back("after"); };
    int created = 0;
    net.OnAfterNeuronCreated = [&](TNeuralNetBP&) { ++created; };

    // With AutoInit on, each change of the layer list runs one rebuild, and each rebuild fires
    // OnBeforeInit then OnAfterInit.
    net.ClearNetwork(); // the list had a line: one rebuild on the empty list
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(net.LayerCount(), 0);
    net.AddLayer(2);
    net.AddLayer(3);
    EXPECT_EQ(created, 3);
    net.LayersBP(1).NeuronsBP(0).SetWeight(0, 0.7);
    // Editing a list line directly also rebuilds. Layer 0 shrinks to one unit, and the weight of
    // 0.7 set just before is lost.
    net.NeuronsInLayer().SetString(0, "1");
    EXPECT_EQ(UnitCounts(net), (std::vector<int>{1, 3}));
    EXPECT_DOUBLE_EQ(net.LayersBP(1).NeuronsBP(0).GetWeight(0), 0); // rebuilt: weights gone
    // Four rebuilds with two events each: the clear, the two AddLayer calls and the SetString
    // edit.
    EXPECT_EQ(events.size(), 8u);

    // A layer of zero units is accepted; only negative counts are refused.
    net.AddLayer(0);
    EXPECT_EQ(UnitCounts(net), (std::vector<int>{1, 3, 0}));
    try {
        net.AddLayer(-1);
        FAIL();
    } catch (const ENeuronCountError& e) {
        EXPECT_STREQ(e.what(), "Wrong number of neurons");
    }
    // The refused AddLayer(-1) added no line, so the list still holds three.
    EXPECT_EQ(net.NeuronsInLayer().Count(), 3);

    net.SetAutoInit(false);
    events.clear();
    // With AutoInit off, AddLayer only appends a list line: no init events fire, and the built
    // layers stay at three until Init is called.
    net.AddLayer(5);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(net.LayerCount(), 3);
    net.Init();
    EXPECT_EQ(UnitCounts(net), (std::vector<int>{1, 3, 0, 5}));
}

TEST(NeuralNetBP, DeleteLayerRebuildsOrShiftsTheLayers) {
    TNeuralNetBP rebuilt;
    // CreateLayers on a default network builds {4, 4, 1}; AutoInit is on, so the deletion below
    // rebuilds the whole network.
    rebuilt.CreateLayers({4, 4, 1});
    rebuilt.LayersBP(2).NeuronsBP(0).SetWeight(0, 3);
    rebuilt.DeleteLayer(1);
    EXPECT_EQ(UnitCounts(rebuilt), (std::vector<int>{4, 1}));
    // After the rebuild the last layer is fed by 4 units, so it has 4 + 1 = 5 weights, all zero;
    // the 3 set before is gone.
    EXPECT_EQ(rebuilt.LayersBP(1).NeuronsBP(0).Weights(), TVectorFloat(5, 0.0));

    TNeuralNetBP shifted;
    shifted.CreateLayers({4, 3, 1});
    // With AutoInit off, DeleteLayer removes the layer object and its list line without
    // rebuilding.
    shifted.SetAutoInit(false);
    shifted.DeleteLayer(1);
    EXPECT_EQ(UnitCounts(shifted), (std::vector<int>{4, 1}));
    EXPECT_EQ(shifted.NeuronsInLayer().Lines(), (std::vector<std::string>{"4", "1"}));
    EXPECT_EQ(shifted.Layers(1).Number, 2); // taken over with the layer
    // The unit that moved into position 1 carries no weights until the next Init, so Compute has
    // nothing to multiply by.
    EXPECT_EQ(shifted.LayersBP(1).NeuronsBP(0).WeightCount(), 0);
    // Fresh units cannot compute until the network is built again.
    EXPECT_THROW(shifted.Compute({1, 2, 3, 4}), ENeuralRangeError);
    shifted.Init();
    EXPECT_NO_THROW(shifted.Compute({1, 2, 3, 4}));

    // Only 0 and 1 are valid for two layers; the message carries the bad index, and neither failed
    // call removes a layer.
    for (int index : {-1, 2}) {
        try {
            shifted.DeleteLayer(index);
            FAIL();
        } catch (const ENeuralRangeError& e) {
            EXPECT_EQ(std::string(e.what()), "Wrong layer number " + std::to_string(index));
        }
    }
    EXPECT_EQ(shifted.LayerCount(), 2);
}

TEST(NeuralNetBP, BadLayerListsAreRefusedBeforeTheNetworkChanges) {
    TNeuralNetBP net;
    net.CreateLayers({2, 1});
    net.LayersBP(1).NeuronsBP(0).SetWeight(0, 0.5);
    net.SetAutoInit(false);
    // With AutoInit off the bad line is only stored; the conversion error shows up when Init reads
    // the list.
    net.NeuronsInLayer().Add("x3");
    try {
        net.Init();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x3' is not a valid integer value");
    }
    // The weight of 0.5 survives, which shows that Init checks the whole list before it discards
    // the built layers.
    EXPECT_DOUBLE_EQ(net.LayersBP(1).NeuronsBP(0).GetWeight(0), 0.5);

    // Too large and negative counts are both refused with ENeuronCountError.
    net.NeuronsInLayer().SetString(2, "2000000000");
    EXPECT_THROW(net.Init(), ENeuronCountError);
    net.NeuronsInLayer().SetString(2, "-3");
    EXPECT_THROW(net.Init(), ENeuronCountError);
    // Each layer within bounds, the whole too big: 20000 x 20000 weights.
    net.NeuronsInLayer().Assign({"20000", "20000"});
    EXPECT_THROW(net.Init(), ENeuronCountError);
    // None of the three failed Inits changed the built layers.
    EXPECT_EQ(UnitCounts(net), (std::vector<int>{2, 1}));

    net.SetAutoInit(true);
    net.NeuronsInLayer().Assign({"2", "1"});
    // 100001 units in one layer is over the per-layer bound, while 20000 and 60000 are within it.
    EXPECT_THROW(net.AddLayer(100001), ENeuronCountError);
    // This call adds 60000 x (1 + 1) = 120000 weights, which is accepted.
    net.AddLayer(60000);
    // 60000 x 60001 more weights: refused before the line is added.
    EXPECT_THROW(net.AddLayer(60000), ENeuronCountError);
    // The refused layer added no list line and no layer, so both counts stay at three.
    EXPECT_EQ(net.NeuronsInLayer().Count(), 3);
    EXPECT_EQ(net.LayerCount(), 3);
    // A list of 1001 layers is refused as a range error, not as a count error.
    EXPECT_THROW(net.CreateLayers(TVectorInt(1001, 1)), ENeuralRangeError);
}

TEST(NeuralNetBP, PatternsAreAddedDeletedAndResized) {
    TNeuralNetBP net;
    net.CreateLayers({2, 1});
    // Each pattern must match the network's shape: 2 inputs and 1 output for {2, 1}.
    net.AddPattern({1, 2}, {0.5});
    net.AddPattern({3, 4}, {0.25});
    net.AddPattern({5, 6}, {0.75});
    try {
        net.AddPattern({1}, {0.5});
        FAIL();
    } catch (const EInOutDimensionError& e) {
        EXPECT_STREQ(e.what(), "Wrong size of the input vector");
    }
    try {
        net.AddPattern({1, 2}, {});
        FAIL();
    } catch (const EInOutDimensionError& e) {
        EXPECT_STREQ(e.what(), "Wrong size of the output vector");
    }
    EXPECT_EQ(net.PatternCount(), 3);

    // Deleting a row closes the gap, so the later rows move up one place; inputs and outputs stay
    // in step.
    net.DeletePattern(2);
    EXPECT_EQ(net.InputPatterns(), (TMatrixFloat{{1, 2}, {3, 4}}));
    EXPECT_EQ(net.OutputPatterns(), (TMatrixFloat{{0.5}, {0.25}}));
    net.DeletePattern(0);
    EXPECT_EQ(net.InputPatterns(), (TMatrixFloat{{3, 4}}));
    try {
        net.DeletePattern(1);
        FAIL();
    } catch (const ENeuralRangeError& e) {
        EXPECT_STREQ(e.what(), "Pattern index out of bounds 1");
    }

    // Growing the pattern count keeps existing rows and adds zero-filled rows sized to the input
    // and output counts.
    net.SetPatternCount(3);
    EXPECT_EQ(net.InputPatterns(), (TMatrixFloat{{3, 4}, {0, 0}, {0, 0}}));
    net.SetInputPattern(2, 1, 9);
    EXPECT_DOUBLE_EQ(net.InputPattern(2, 1), 9);
    EXPECT_THROW(net.SetInputPattern(3, 0, 1), ENeuralRangeError);
    // Column 1 does not exist, because the output layer has a single unit.
    EXPECT_THROW(net.OutputPattern(0, 1), ENeuralRangeError);
    // A negative count is treated as zero and empties the patterns, while a huge one is refused.
    net.SetPatternCount(-4);
    EXPECT_EQ(net.PatternCount(), 0);
    EXPECT_TRUE(net.InputPatterns().empty());
    EXPECT_THROW(net.SetPatternCount(2000000000), ENeuralRangeError);

    net.SetTestPatternCount(2);
    // Test patterns are sized the same way, with zero rows of 2 inputs and 1 output.
    EXPECT_EQ(net.TestInputPatterns(), (TMatrixFloat{{0, 0}, {0, 0}}));
    EXPECT_EQ(net.TestOutputPatterns(), (TMatrixFloat{{0}, {0}}));
}

TEST(NeuralNetBP, ComputeRunsTheLayersAndOutputReadsTheLastOne) {
    TNeuralNetBP net;
    net.CreateLayers({2, 1});
    net.LayersBP(1).NeuronsBP(0).SetWeight(0, 0.5);
    net.LayersBP(1).NeuronsBP(0).SetWeight(1, -0.25);
    net.LayersBP(1).NeuronsBP(0).SetWeight(2, 0.1);
    net.Compute({1, 1});
    // Weights 0.5 and -0.25 on inputs {1, 1} plus 0.1 on the extra weight give 0.35, and the
    // logistic 1/(1 + e^-0.35) is about 0.5866.
    EXPECT_NEAR(net.Output(0), 1 / (1 + std::exp(-0.35)), 1e-15);
    EXPECT_NEAR(net.Output(0), 0.5866, 1e-4);
    net.SetAlpha(2);
    // Alpha scales the sum before the logistic: 2 x 0.35 = 0.7.
    net.Compute({1, 1});
    EXPECT_NEAR(net.Output(0), 1 / (1 + std::exp(-0.7)), 1e-15);

    try {
        net.Compute({1, 1, 1});
        FAIL();
    } catch (const EInOutDimensionError& e) {
        EXPECT_STREQ(e.what(), "Wrong number of input neurons");
    }
    try {
        net.Output(1);
        FAIL();
    } catch (const ENeuralRangeError& e) {
        EXPECT_STREQ(e.what(), "Wrong neuron number 1");
    }

    TNeuralNetBP single;
    single.CreateLayers({3});
    single.Compute({4, 5, 6});
    // A single layer has no weights, so Compute passes the inputs straight through and Output(2)
    // reads 6.
    EXPECT_DOUBLE_EQ(single.Output(2), 6);
    single.ClearNetwork();
    EXPECT_THROW(single.Output(0), ENeuralRangeError);
    // After ClearNetwork there are no layers: no output can be read, but an empty input vector
    // matches the zero input count and is accepted.
    EXPECT_NO_THROW(single.Compute({}));
}

namespace {

// The abstract network with the simplest layer handling, to reach its own builder.
class TPlainNet : public TNeuralNet {
public:
    // The no-op AddLayer and DeleteLayer leave the base class's own CreateLayers to build the
    // layers directly.
    void AddLayer(int) override {}
    void DeleteLayer(int) override {}
};

} // namespace

TEST(NeuralNet, CreateLayersBuildsPlainUnitsWithoutBias) {
    TPlainNet net;
    net.CreateLayers({2, 3});
    ASSERT_EQ(net.LayerCount(), 2);
    // Plain units have exactly one weight per unit of the layer before (2), with no extra weight.
    EXPECT_EQ(net.Layers(1).Neurons(2).WeightCount(), 2);
    // The layers hold plain units, not back-propagation units.
    EXPECT_EQ(dynamic_cast<TNeuronBP*>(&net.Layers(1).Neurons(0)), nullptr);
    // The refused list leaves the two layers built before unchanged.
    EXPECT_THROW(net.CreateLayers({2, -1}), ENeuronCountError);
    EXPECT_EQ(net.LayerCount(), 2);
    // Raising the layer count appends a layer with no units.
    net.SetLayerCount(3);
    EXPECT_EQ(net.Layers(2).NeuronCount(), 0);
}

TEST(NeuralNetBP, InitWeightsDrawsFromZeroToOneAndShakeMovesByAtMostFiveHundredths) {
    TNeuralNetBP net;
    net.CreateLayers({3, 4, 2});
    net.InitWeights();
    std::vector<TVectorFloat> before;
    for (int a = 1; a < 3; ++a)
        for (int i = 0; i < net.Layers(a).NeuronCount(); ++i) {
            for (double w : net.Layers(a).Neurons(i).Weights()) {
                EXPECT_GE(w, 0);
                EXPECT_LT(w, 1);
            }
            // The starting weights are stored unit by unit, in the same layer and unit order as
            // the walk after shaking, so the running index lines up.
            before.push_back(net.Layers(a).Neurons(i).Weights());
        }
    // The first two units of layer 1 have different drawn weights.
    EXPECT_NE(before[0], before[1]);
    net.ShakeWeights();
    std::size_t unit = 0;
    bool moved = false;
    for (int a = 1; a < 3; ++a)
        for (int i = 0; i < net.Layers(a).NeuronCount(); ++i, ++unit)
            for (int j = 0; j < net.Layers(a).Neurons(i).WeightCount(); ++j) {
                const double change =
                    net.Layers(a).Neurons(i).GetWeight(j) - before[unit][static_cast<std::size_t>(j)];
                // The margin of 1e-12 allows for rounding when the two doubles are subtracted.
                EXPECT_GE(change, -0.05 - 1e-12);
                EXPECT_LT(change, 0.05 + 1e-12);
                moved = moved || change != 0;
            }
    // At least one weight must have changed, so a ShakeWeights that did nothing would fail here.
    EXPECT_TRUE(moved);
}
