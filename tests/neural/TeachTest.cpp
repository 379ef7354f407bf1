// Teaching: the error terms and weight changes against the gradient they must follow, the
// pattern order, the epoch loop with its stop and continue rules, events and statistics.
#include "base/Random.h"
#include "neural/NeuralErrors.h"
#include "neural/NeuralNetBP.h"
#include "neural/PatternOrder.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Sets every weight of layers 1.. to a value in [-1, 1).
void RandomWeights(TNeuralNetBP& net) {
    // Layer 0 is the input layer and has no weights, so the loop starts at layer 1.
    for (int a = 1; a < net.LayerCount(); ++a)
        for (int i = 0; i < net.Layers(a).NeuronCount(); ++i) {
            TNeuron& unit = net.Layers(a).Neurons(i);
            for (int j = 0; j < unit.WeightCount(); ++j)
                unit.SetWeight(j, net.Random().Unit() * 2 - 1);
        }
}

// Half the sum of squared output errors, the same measure PatternError must report.
double ErrorAt(TNeuralNetBP& net, const TVectorFloat& inputs, const TVectorFloat& targets) {
    net.Compute(inputs);
    double e = 0;
    for (std::size_t i = 0; i < targets.size(); ++i)
        e += std::pow(net.Output(static_cast<int>(i)) - targets[i], 2);
    return e / 2;
}

// A 2-input network taught the logical OR of its inputs.
void MakeOrNetwork(TNeuralNetBP& net) {
    // The net has 2 inputs, 3 hidden units and 1 output.
    net.CreateLayers({2, 3, 1});
    net.AddPattern({0, 0}, {0});
    net.AddPattern({0, 1}, {1});
    net.AddPattern({1, 0}, {1});
    net.AddPattern({1, 1}, {1});
}

} // namespace

TEST(Teach, WeightChangesFollowTheErrorGradient) {
    TNeuralNetBP net;
    // A fixed seed makes the random weights, and so the whole test, repeat.
    net.Random().SetFixedSeed(7);
    net.CreateLayers({3, 4, 3, 2});
    net.SetAlpha(1.7);
    net.SetTeachRate(0.5);
    net.SetMomentum(0);
    RandomWeights(net);
    const TVectorFloat inputs{0.3, -0.8, 0.5}, targets{0.9, 0.1};
    net.AddPattern(inputs, targets);

    // The order matters: CalcDeltas needs the propagated outputs and the loaded targets.
    net.LoadInputPattern(0);
    net.LoadOutputPattern(0);
    net.Propagate();
    EXPECT_NEAR(net.PatternError(), ErrorAt(net, inputs, targets), 1e-15);
    net.CalcDeltas();

    // Numerical gradient of the pattern error by central differences.
    std::vector<std::vector<TVectorFloat>> gradient(4);
    for (int a = 1; a < 4; ++a)
        for (int i = 0; i < net.Layers(a).NeuronCount(); ++i) {
            TNeuron& unit = net.Layers(a).Neurons(i);
            TVectorFloat g;
            for (int j = 0; j < unit.WeightCount(); ++j) {
                // Central differences have an O(h²) error, which is well inside the 1e-8 tolerance
                // at h = 1e-6.
                const double w = unit.GetWeight(j), h = 1e-6;
                unit.SetWeight(j, w + h);
                const double up = ErrorAt(net, inputs, targets);
                unit.SetWeight(j, w - h);
                const double down = ErrorAt(net, inputs, targets);
                unit.SetWeight(j, w);
                g.push_back((up - down) / (2 * h));
            }
            gradient[static_cast<std::size_t>(a)].push_back(g);
        }
    // The last ErrorAt ran with a weight at w - h, so the unit outputs are stale. Propagating
    // again restores the outputs that AdjustWeights multiplies with the deltas.
    net.LoadInputPattern(0);
    net.Propagate();
    std::vector<std::vector<TVectorFloat>> before(4);
    for (int a = 1; a < 4; ++a)
        for (int i = 0; i < net.Layers(a).NeuronCount(); ++i)
            before[static_cast<std::size_t>(a)].push_back(net.Layers(a).Neurons(i).Weights());
    net.AdjustWeights();
    for (int a = 1; a < 4; ++a)
        for (int i = 0; i < net.Layers(a).NeuronCount(); ++i) {
            const TNeuronBP& unit = net.LayersBP(a).NeuronsBP(i);
            for (int j = 0; j < unit.WeightCount(); ++j) {
                const double change = unit.GetWeight(j) - before[a][i][j];
                // With rate 0.5 and momentum 0, each change must be exactly -0.5 times the
                // gradient.
                EXPECT_NEAR(change, -0.5 * gradient[a][i][j], 1e-8) << a << " " << i << " " << j;
                // DeltaWeight keeps the change just applied, which is where momentum reads it on
                // the next step.
                EXPECT_NEAR(unit.GetDeltaWeight(j), change, 1e-15);
            }
        }
}

TEST(Teach, MomentumAddsThePreviousChange) {
    TNeuralNetBP net;
    net.CreateLayers({1, 1});
    net.SetTeachRate(0.2);
    net.SetMomentum(0.5);
    TNeuronBP& unit = net.LayersBP(1).NeuronsBP(0);
    // Weight 0 takes the input and weight 1 is the bias. These previous changes feed the momentum
    // term.
    unit.SetDeltaWeight(0, 0.4);
    unit.SetDeltaWeight(1, -0.2);
    net.Compute({2});
    // This Delta is set by hand instead of through CalcDeltas.
    unit.Delta = 0.25;
    net.AdjustWeights();
    // Each change is -rate*Delta*input + momentum*previous, so weight 0 gives -0.1 + 0.2 = 0.1 and
    // the bias gives -0.05 - 0.1 = -0.15.
    EXPECT_DOUBLE_EQ(unit.GetDeltaWeight(0), -0.2 * 0.25 * 2 + 0.5 * 0.4);
    EXPECT_DOUBLE_EQ(unit.GetDeltaWeight(1), -0.2 * 0.25 * 1 + 0.5 * -0.2);
    // The new weight equals its change, so the unit's weights started at 0.
    EXPECT_DOUBLE_EQ(unit.GetWeight(0), unit.GetDeltaWeight(0));
}

TEST(Teach, PatternOrderIsARejectionDrawnPermutation) {
    TNeuralNetBP net;
    net.CreateLayers({1, 1});
    for (int i = 0; i < 46; ++i)
        net.AddPattern({0}, {0});
    std::vector<int> expected;
    {
        // The expected order draws Int(46) again and again and keeps each index the first time it
        // appears, until all 46 are in. TRandomSource(11) must give the same sequence as
        // SetFixedSeed(11).
        TRandomSource random(11);
        expected.push_back(random.Int(46));
        while (expected.size() < 46) {
            int r = random.Int(46);
            if (std::find(expected.begin(), expected.end(), r) == expected.end()) expected.push_back(r);
        }
    }
    net.Random().SetFixedSeed(11);
    net.ShufflePatterns();
    EXPECT_EQ(net.PatternOrder(), expected);

    net.SetPatternCount(1);
    net.ShufflePatterns();
    // One pattern gives {0}, and zero patterns give an empty order.
    EXPECT_EQ(net.PatternOrder(), (TVectorInt{0}));
    net.SetPatternCount(0);
    net.ShufflePatterns();
    EXPECT_TRUE(net.PatternOrder().empty());
}

// Orders drawn together, side by side where the processor allows, against each drawn alone:
// groups smaller and larger than a vector's eight, counts on both sides of the 64 a lane's mask
// holds, lanes that finish long before the others, and one source given twice.
TEST(Teach, PatternOrdersDrawnTogetherAreThoseDrawnOneAfterAnother) {
    struct TCase {
        std::vector<int> Patterns;
        bool SameSourceTwice;
    };
    const std::vector<TCase> cases = {
        {{46, 46}, false},
        {{6, 46, 6, 46}, false},
        {{46, 46, 46, 46, 46, 46}, false},
        {{6, 6, 6, 6, 6, 6, 6, 6}, false},
        {{46, 6, 46, 6, 46, 6, 46, 6, 46, 6, 46}, false},
        {{1, 2, 3, 63, 64, 65, 100, 5, 64, 1, 7, 33, 46}, false},
        {{1, 1}, false},
        {{46, 46, 46, 46, 46}, true},
        {std::vector<int>(9, 46), false},
        {{46, 6, 46, 6, 46, 6, 46, 6, 46, 6, 46, 6, 46, 6, 46, 6}, false},
        {{6, 46, 64, 1, 65, 46, 46, 2, 46, 46, 100, 46, 46, 33, 46, 46, 46, 46, 7, 46, 46}, false},
        {std::vector<int>(35, 46), false},
    };
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        for (const TCase& c : cases) {
            const std::size_t count = c.Patterns.size();
            std::vector<TRandomSource> together(count), alone(count);
            for (std::size_t i = 0; i < count; ++i) {
                // Every lane gets its own seed, and alone starts as an exact copy of its lane's
                // source.
                together[i].SetFixedSeed(seed * 1000 + i);
                alone[i] = together[i];
            }
            std::vector<std::vector<int>> orders(count), expected(count);
            // The same marks buffer goes to the grouped draw and then to the single draw, in both
            // epochs. Each draw must leave it in a state the next one can start from.
            std::vector<std::vector<char>> marks(count);
            std::vector<TOrderDraw> draws;
            for (std::size_t i = 0; i < count; ++i) {
                const auto n = static_cast<std::size_t>(c.Patterns[i]);
                orders[i].assign(n, -1);
                expected[i].assign(n, -1);
                marks[i].assign(n, 0);
                // With SameSourceTwice, the last draw takes the first one's source again.
                TRandomSource* source = c.SameSourceTwice && i + 1 == count ? &together[0] : &together[i];
                draws.push_back(TOrderDraw{source, c.Patterns[i], orders[i].data(), marks[i].data()});
            }
            // Two epochs, so that the second starts where the first left each source.
            for (int epoch = 0; epoch < 2; ++epoch) {
                // All orders are drawn in one call.
                DrawPatternOrders(draws);
                for (std::size_t i = 0; i < count; ++i) {
                    // Drawing alone in ascending order mirrors the grouped draw: lane 0's source
                    // draws first and the last lane's draws after it. A source given twice
                    // therefore advances by both draws in the same order.
                    TRandomSource& source = c.SameSourceTwice && i + 1 == count ? alone[0] : alone[i];
                    DrawPatternOrder(source, c.Patterns[i], marks[i].data(), expected[i].data());
                    ASSERT_EQ(orders[i], expected[i])
                        << "seed " << seed << ", order " << i << ", epoch " << epoch;
                }
                // Each source, including the one given twice, must end in the state its single
                // draws left it in.
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_TRUE(together[i] == alone[i]) << "seed " << seed << ", source " << i;
            }
        }
    }
}

TEST(Teach, RunsEveryEpochThenFiresAfterTeach) {
    TNeuralNetBP net;
    net.Random().SetFixedSeed(3);
    MakeOrNetwork(net);
    net.SetEpochCount(5);
    std::vector<std::string> events;
    net.OnBeforeTeach = [&](TNeuralNetBP&) { events.push_back("before"); };
    net.OnEpochPassed = [&](TNeuralNetBP& n) {
        events.push_back("epoch " + std::to_string(n.CurrentEpoch()));
    };
    net.OnAfterTeach = [&](TNeuralNetBP&) { events.push_back("after"); };
    net.Teach();
    // One before event, one event per epoch carrying CurrentEpoch 1..5, then one after event.
    EXPECT_EQ(events, (std::vector<std::string>{"before", "epoch 1", "epoch 2", "epoch 3", "epoch 4",
                                                "epoch 5", "after"}));
    // A finished run leaves CurrentEpoch at EpochCount + 1.
    EXPECT_EQ(net.CurrentEpoch(), 6);
    EXPECT_FALSE(net.TeachStopped());

    // Continuing a finished run with the same epoch count teaches nothing.
    const TVectorFloat weights = net.LayersBP(1).NeuronsBP(0).Weights();
    events.clear();
    // CurrentEpoch is already past the count, so continuing runs no epoch. The before and after
    // events still fire, and the weights stay unchanged.
    net.SetContinueTeach(true);
    net.Teach();
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(net.LayersBP(1).NeuronsBP(0).Weights(), weights);
}

TEST(Teach, StopTeachEndsAfterTheEpochAndContinueResumesIt) {
    TNeuralNetBP net;
    net.Random().SetFixedSeed(5);
    MakeOrNetwork(net);
    net.SetEpochCount(10);
    int afterTeach = 0, epochs = 0;
    net.OnAfterTeach = [&](TNeuralNetBP&) { ++afterTeach; };
    net.OnEpochPassed = [&](TNeuralNetBP& n) {
        ++epochs;
        if (n.CurrentEpoch() == 3) n.SetStopTeach(true);
    };
    net.SetStopTeach(true);
    // Even with the stop already set, one whole epoch runs.
    net.Teach(); // already set: exactly one epoch
    EXPECT_EQ(epochs, 1);
    EXPECT_TRUE(net.TeachStopped());
    EXPECT_EQ(net.CurrentEpoch(), 1);
    // A stopped run does not fire OnAfterTeach and leaves CurrentEpoch on the epoch it stopped in.
    EXPECT_EQ(afterTeach, 0);

    net.SetStopTeach(false);
    // Without continue, Teach starts again from epoch 1.
    net.Teach(); // fresh run, stopped by the handler in epoch 3
    EXPECT_EQ(net.CurrentEpoch(), 3);
    EXPECT_TRUE(net.TeachStopped());

    epochs = 0;
    net.SetStopTeach(false);
    net.SetContinueTeach(true);
    net.OnEpochPassed = [&](TNeuralNetBP&) { ++epochs; };
    net.Teach(); // epoch 3 again, then 4 .. 10
    // Epochs 3 through 10 are eight runs. After them the after event fires at last and the run no
    // longer counts as stopped.
    EXPECT_EQ(epochs, 8);
    EXPECT_EQ(net.CurrentEpoch(), 11);
    EXPECT_EQ(afterTeach, 1);
    EXPECT_FALSE(net.TeachStopped());
}

TEST(Teach, StatisticsDescribeTheNetworkBeforeEachAdjustment) {
    // The error the pattern has with the weights the run starts from.
    double expected = 0;
    {
        TNeuralNetBP twin;
        twin.Random().SetFixedSeed(9);
        twin.CreateLayers({2, 1});
        // The twin's InitWeights draws from the same seed that Teach draws its starting weights
        // from, so the twin holds the weights the run starts with.
        twin.InitWeights();
        twin.Compute({1, 0});
        expected = std::pow(twin.Output(0) - 1, 2) / 2;
    }
    TNeuralNetBP net;
    net.Random().SetFixedSeed(9);
    net.CreateLayers({2, 1});
    net.AddPattern({1, 0}, {1});
    net.SetEpochCount(1);
    // With a single pattern, its error is both the sum and the maximum.
    net.OnEpochPassed = [&](TNeuralNetBP& n) { EXPECT_DOUBLE_EQ(n.TeachErrorSum(), n.TeachErrorMax()); };
    net.Teach();
    EXPECT_DOUBLE_EQ(net.TeachErrorMax(), expected);
    EXPECT_DOUBLE_EQ(net.TeachErrorMid(), expected);
    // IdentError 0 recognises nothing because a pattern counts only when its error is strictly
    // below IdentError.
    EXPECT_EQ(net.TeachIdentified(), 0); // IdentError 0 recognises nothing
    EXPECT_DOUBLE_EQ(net.TestErrorMax(), 0);
    // With no test patterns, both test figures stay 0.
    EXPECT_DOUBLE_EQ(net.TestErrorMid(), 0);

    net.SetIdentError(1);
    net.Teach();
    // With IdentError 1 the same pattern counts as identified.
    EXPECT_EQ(net.TeachIdentified(), 1);
}

TEST(Teach, TestPatternsAreMeasuredAfterEveryEpoch) {
    TNeuralNetBP net;
    net.Random().SetFixedSeed(1);
    MakeOrNetwork(net);
    net.SetEpochCount(3);
    net.SetIdentError(0.02);
    // Test pattern 0 keeps its defaults, input {0, 0} and target 0, as e0 below assumes. Pattern 1
    // becomes {1, 0} -> {1} by setting one input and one target.
    net.SetTestPatternCount(2);
    net.SetTestInputPattern(1, 0, 1);
    net.SetTestOutputPattern(1, 0, 1);
    int tests = 0;
    net.OnEpochPassed = [&](TNeuralNetBP& n) {
        ++tests;
        const double e0 = n.TestErrorMax(); // recomputed below from the same weights
        n.Test();
        EXPECT_DOUBLE_EQ(n.TestErrorMax(), e0);
    };
    net.Teach();
    EXPECT_EQ(tests, 3);
    net.Compute({0, 0});
    const double e0 = std::pow(net.Output(0), 2) / 2;
    net.Compute({1, 0});
    const double e1 = std::pow(net.Output(0) - 1, 2) / 2;
    net.Test();
    EXPECT_DOUBLE_EQ(net.TestErrorMax(), std::max(e0, e1));
    EXPECT_DOUBLE_EQ(net.TestErrorMid(), (e0 + e1) / 2);
    // Each boolean adds 1 for a pattern whose error is below 0.02.
    EXPECT_EQ(net.TestIdentified(), (e0 < 0.02) + (e1 < 0.02));
}

TEST(Teach, LearnsLogicalOrAndRepeatsUnderAFixedSeed) {
    auto taught = [](std::uint64_t s) {
        TNeuralNetBP net;
        net.Random().SetFixedSeed(s);
        MakeOrNetwork(net);
        net.SetEpochCount(3000);
        net.SetTeachRate(0.5);
        net.Teach();
        TVectorFloat outputs;
        for (auto in : {TVectorFloat{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
            net.Compute(in);
            outputs.push_back(net.Output(0));
        }
        return outputs;
    };
    const TVectorFloat outputs = taught(21);
    EXPECT_LT(outputs[0], 0.1);
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(outputs[static_cast<std::size_t>(i)], 0.9);
    // EXPECT_EQ on doubles: a fixed seed must repeat the outputs exactly.
    EXPECT_EQ(taught(21), outputs);
}

TEST(Teach, RefusesWhatItCannotTeachBeforeTouchingTheWeights) {
    TNeuralNetBP net;
    net.CreateLayers({2, 1});
    // This weight is the marker that shows a refused Teach changed nothing.
    net.LayersBP(1).NeuronsBP(0).SetWeight(0, 0.5);
    try {
        net.Teach();
        FAIL();
    } catch (const ENeuralError& e) {
        EXPECT_STREQ(e.what(), "No patterns to teach");
    }
    // Patterns sized for another network.
    net.AddPattern({1, 2}, {1});
    net.AddLayer(2);
    net.LayersBP(1).NeuronsBP(0).SetWeight(0, 0.5);
    // The added layer makes two outputs against a one-target pattern, and the refusal leaves the
    // marked weight at 0.5.
    EXPECT_THROW(net.Teach(), EInOutDimensionError);
    EXPECT_DOUBLE_EQ(net.LayersBP(1).NeuronsBP(0).GetWeight(0), 0.5);

    // An error inside a handler leaves Teach with it.
    net.SetPatternCount(1);
    // The handler's exception leaves Teach as it is, keeping its own type.
    net.OnEpochPassed = [](TNeuralNetBP&) { throw std::runtime_error("handler"); };
    EXPECT_THROW(net.Teach(), std::runtime_error);
}

TEST(Teach, SingleLayerNetworkTeachesNothing) {
    TNeuralNetBP net;
    net.CreateLayers({2});
    net.AddPattern({0.25, 0.5}, {1, 1});
    net.SetEpochCount(2);
    net.Teach();
    // With one layer the outputs are the inputs, so the error is ((1 - 0.25)² + (1 - 0.5)²)/2 =
    // 0.40625.
    EXPECT_DOUBLE_EQ(net.TeachErrorMax(), (0.75 * 0.75 + 0.5 * 0.5) / 2);
    EXPECT_DOUBLE_EQ(net.Output(1), 0.5);
}

namespace {

// Descendants: one that changes nothing, one with its own activation (a logistic of slope 3).
class TPlainDescendant : public TNeuralNetBP {};

class TSteepDescendant : public TNeuralNetBP {
public:
    double Activation(double x) const override { return 1.0 / (1.0 + std::exp(-3.0 * x)); }
    // The derivative is taken from the output y. For the steep descendant to match an Alpha 3
    // network exactly, the base must compute a logistic of slope Alpha with derivative Alpha*y*(1
    // - y).
    double Derivative(double y) const override { return 3.0 * y * (1.0 - y); }
};

// The net is 3-5-4-2 with 7 patterns and 200 epochs. It returns every weight plus the three error
// figures, for comparison with exact equality.
std::vector<TVectorFloat> TaughtWeights(TNeuralNetBP& net, std::uint64_t s) {
    net.Random().SetFixedSeed(s);
    net.CreateLayers({3, 5, 4, 2});
    for (int p = 0; p < 7; ++p)
        net.AddPattern({p * 0.1, 1 - p * 0.1, 0.5}, {p % 2 * 1.0, 0.3});
    net.SetEpochCount(200);
    net.Teach();
    std::vector<TVectorFloat> weights;
    for (int a = 1; a < net.LayerCount(); ++a)
        for (int i = 0; i < net.Layers(a).NeuronCount(); ++i)
            weights.push_back(net.Layers(a).Neurons(i).Weights());
    weights.push_back({net.TeachErrorMax(), net.TeachErrorMid(), net.TeachErrorSum()});
    return weights;
}

} // namespace

TEST(Teach, DescendantsAreTaughtThroughTheirOwnSteps) {
    // Taught step by step through the virtual operations, the same network ends with the
    // very same weights as taught by the network's own loop.
    TNeuralNetBP own;
    TPlainDescendant descendant;
    EXPECT_EQ(TaughtWeights(own, 17), TaughtWeights(descendant, 17));

    TNeuralNetBP slope3;
    slope3.SetAlpha(3);
    TSteepDescendant steep;
    EXPECT_EQ(TaughtWeights(slope3, 18), TaughtWeights(steep, 18));

    // A unit given an activation of its own is computed by it.
    TNeuralNetBP custom;
    custom.CreateLayers({1, 1});
    custom.AddPattern({1}, {0.5});
    custom.SetEpochCount(1);
    int calls = 0;
    custom.LayersBP(1).NeuronsBP(0).OnActivation = TNeuronFunction(&calls, [](const void* counter, double x) {
        ++*static_cast<int*>(const_cast<void*>(counter));
        return x;
    });
    custom.Teach();
    // One pattern taught for one epoch calls the activation once, so no second forward pass is
    // made for the statistics.
    EXPECT_EQ(calls, 1);
}
