// Networks taught side by side in lanes end exactly as each taught alone: every weight, error
// term, output, statistic, pattern order and random source to the bit, whatever the seeds, the
// mix of shapes and pattern counts, early stops and descendants with steps of their own.
#include "neural/NeuralNetBP.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace kestrova;

namespace {

struct TCase {
    TVectorInt Layers;
    int Patterns = 0;
    std::uint64_t Seed = 0;
    int Epochs = 50;
    double Alpha = 1, Rate = 0.1, Momentum = 0.9;
    int StopAtEpoch = 0; // a handler stops the teaching after this epoch; 0 never
    bool Steep = false;  // a descendant with an activation of its own, taught step by step
    bool ByStep = false; // a descendant that changes nothing: the same network, taught step by step
};

class TByStepNet : public TNeuralNetBP {};

class TSteepNet : public TNeuralNetBP {
public:
    double Activation(double x) const override { return 1.0 / (1.0 + std::exp(-3.0 * x)); }
    double Derivative(double y) const override { return 3.0 * y * (1.0 - y); }
};

std::unique_ptr<TNeuralNetBP> MakeNet(const TCase& c) {
    std::unique_ptr<TNeuralNetBP> net = c.Steep    ? std::make_unique<TSteepNet>()
                                        : c.ByStep ? std::make_unique<TByStepNet>()
                                                   : std::make_unique<TNeuralNetBP>();
    net->Random().SetFixedSeed(c.Seed);
    net->CreateLayers(c.Layers);
    const int inputs = c.Layers.front(), outputs = c.Layers.back();
    for (int p = 0; p < c.Patterns; ++p) {
        TVectorFloat in, out;
        for (int j = 0; j < inputs; ++j)
            in.push_back(std::sin(p * 1.7 + j * 0.3 + static_cast<double>(c.Seed)));
        for (int i = 0; i < outputs; ++i)
            out.push_back(0.5 + 0.4 * std::cos(p * 0.9 + i + static_cast<double>(c.Seed)));
        net->AddPattern(in, out);
    }
    net->SetEpochCount(c.Epochs);
    net->SetAlpha(c.Alpha);
    net->SetTeachRate(c.Rate);
    net->SetMomentum(c.Momentum);
    net->SetIdentError(0.01);
    if (c.StopAtEpoch > 0)
        net->OnEpochPassed = [stop = c.StopAtEpoch](TNeuralNetBP& n) {
            if (n.CurrentEpoch() == stop) n.SetStopTeach(true);
        };
    return net;
}

// What the lanes write back to a network's units, and its pattern order, as bit patterns.
std::vector<std::uint64_t> UnitsFingerprint(const TNeuralNetBP& net) {
    std::vector<std::uint64_t> f;
    auto add = [&f](double v) { f.push_back(std::bit_cast<std::uint64_t>(v)); };
    for (int a = 0; a < net.LayerCount(); ++a)
        for (int i = 0; i < net.Layers(a).NeuronCount(); ++i) {
            add(net.Layers(a).Neurons(i).Output);
            if (a == 0) continue;
            const TNeuronBP& unit = net.LayersBP(a).NeuronsBP(i);
            add(unit.Delta);
            for (double w : unit.Weights())
                add(w);
            for (double d : unit.DeltaWeights())
                add(d);
        }
    for (double t : net.TargetOutputs())
        add(t);
    for (int p : net.PatternOrder())
        f.push_back(static_cast<std::uint64_t>(p));
    return f;
}

// Everything teaching leaves in a network, as bit patterns.
std::vector<std::uint64_t> Fingerprint(const TNeuralNetBP& net) {
    std::vector<std::uint64_t> f = UnitsFingerprint(net);
    auto add = [&f](double v) { f.push_back(std::bit_cast<std::uint64_t>(v)); };
    add(net.TeachErrorMax());
    add(net.TeachErrorMid());
    add(net.TeachErrorSum());
    f.push_back(static_cast<std::uint64_t>(net.TeachIdentified()));
    f.push_back(static_cast<std::uint64_t>(net.CurrentEpoch()));
    f.push_back(net.TeachStopped());
    TRandomSource after = net.Random();
    f.push_back(static_cast<std::uint64_t>(after.Int(1 << 30))); // the position in the sequence
    return f;
}

// The networks of the cases, to teach together.
struct TNets {
    std::vector<std::unique_ptr<TNeuralNetBP>> Nets;
    std::vector<TNeuralNetBP*> Pointers;
};

TNets MakeNets(const std::vector<TCase>& cases) {
    TNets made;
    for (const TCase& c : cases) {
        made.Nets.push_back(MakeNet(c));
        made.Pointers.push_back(made.Nets.back().get());
    }
    return made;
}

void ExpectTogetherEqualsAlone(const std::vector<TCase>& cases) {
    std::vector<std::vector<std::uint64_t>> alone;
    for (const TCase& c : cases) {
        auto net = MakeNet(c);
        net->Teach();
        alone.push_back(Fingerprint(*net));
    }
    auto [nets, pointers] = MakeNets(cases);
    TNeuralNetBP::TeachTogether(pointers);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Fingerprint(*nets[i]), alone[i]) << "network " << i << " seed " << cases[i].Seed;
}

} // namespace

TEST(TeachTogether, EveryLaneCountEndsAsTaughtAlone) {
    // 1 .. 19 networks of the program's shape: full groups of sixteen and every partial group.
    for (int count : {1, 2, 3, 5, 8, 9, 16, 19}) {
        std::vector<TCase> cases;
        for (int i = 0; i < count; ++i)
            cases.push_back({{4, 4, 4, 1}, i % 2 ? 46 : 6, 1000u * static_cast<std::uint64_t>(count) + i});
        // Lanes of one group with 46 patterns each.
        for (int i = 0; i < count; ++i)
            cases.push_back({{4, 4, 4, 1}, 46, 77u + static_cast<std::uint64_t>(i)});
        SCOPED_TRACE(count);
        ExpectTogetherEqualsAlone(cases);
    }
}

TEST(TeachTogether, MixedShapesSettingsStopsAndDescendants) {
    ExpectTogetherEqualsAlone({
        {{4, 4, 4, 1}, 6, 11},
        {{3, 5, 2}, 9, 12, 40, 1.7, 0.5, 0.3},
        {{4, 4, 4, 1}, 6, 13, 50, 1, 0.1, 0.9, 7}, // stops in epoch 7, the others go on
        {{4, 4, 4, 1}, 6, 14, 30},                 // fewer epochs than the rest of its group
        {{2, 1}, 4, 15},                           // no hidden layer
        {{3}, 3, 16, 5},                           // no weights at all
        {{4, 4, 4, 1}, 6, 17, 50, 1, 0.1, 0.9, 0, true},
        {{3, 5, 2}, 9, 18, 40, 0.4, 0.9, 0},
        {{4, 4, 4, 1}, 6, 19},
    });
}

TEST(TeachTogether, ManySeedsOfBothSignalShapes) {
    // The two pattern counts of the signal's networks: six windows and forty-six.
    std::vector<TCase> cases;
    for (std::uint64_t seed = 1; seed <= 64; ++seed)
        cases.push_back({{4, 4, 4, 1}, seed % 3 == 0 ? 46 : 6, seed * 7919, 200});
    ExpectTogetherEqualsAlone(cases);
}

TEST(TeachTogether, TheSignalsShapeAloneEqualsItsStepByStepTeaching) {
    // Alone, the program's shape is taught with its four units of a layer side by side in
    // vectors; each unit must still compute exactly what the network's own steps compute.
    const struct {
        double Alpha, Rate, Momentum;
    } settings[] = {{1, 0.1, 0.9}, {1.7, 0.5, 0.3}, {0.4, 0.9, 0}, {-1, 0.05, 0.99}};
    for (std::uint64_t seed = 1; seed <= 48; ++seed) {
        const auto& s = settings[seed % 4];
        TCase c{{4, 4, 4, 1},  seed % 3 == 0 ? 46 : seed % 3 == 1 ? 6 : 1,
                seed * 104729, 120,
                s.Alpha,       s.Rate,
                s.Momentum,    seed % 8 == 5 ? 33 : 0};
        auto alone = MakeNet(c);
        alone->Teach();
        c.ByStep = true;
        auto byStep = MakeNet(c);
        byStep->Teach();
        EXPECT_EQ(Fingerprint(*alone), Fingerprint(*byStep)) << "seed " << c.Seed;
    }
}

TEST(TeachTogether, EventsSeeEachNetworkUpToDateBetweenEpochs) {
    // A handler that reads and changes the weights between epochs gets what it would alone.
    auto shake = [](TNeuralNetBP& n) {
        if (n.CurrentEpoch() % 5 == 0) n.ShakeWeights();
    };
    std::vector<std::unique_ptr<TNeuralNetBP>> alone, together;
    std::vector<TNeuralNetBP*> pointers;
    for (std::uint64_t seed : {3u, 4u, 5u}) {
        for (auto* list : {&alone, &together}) {
            list->push_back(MakeNet({{4, 4, 4, 1}, 6, seed, 20}));
            list->back()->OnEpochPassed = shake;
        }
        pointers.push_back(together.back().get());
        alone.back()->Teach();
    }
    TNeuralNetBP::TeachTogether(pointers);
    for (std::size_t i = 0; i < alone.size(); ++i)
        EXPECT_EQ(Fingerprint(*together[i]), Fingerprint(*alone[i]));
}

// Networks with no OnEpochPassed keep their weights in the lanes from epoch to epoch; whatever
// may look at them gets them up to date: the events at the end of one network's teaching see the
// others as they stand, and an exception from a progress handler leaves every network as after
// its last whole epoch.
TEST(TeachTogether, WeightsKeptInTheLanesAreBackWhenAnythingMayLookAtThem) {
    std::vector<TCase> cases;
    for (std::uint64_t seed = 1; seed <= 19; ++seed)
        cases.push_back({{4, 4, 4, 1}, seed % 3 == 0 ? 6 : 46, seed * 31, 30});
    cases.push_back({{3, 5, 2}, 9, 99, 30});
    cases[4].Epochs = 10; // ends first: its end-of-teaching event looks at all the others

    std::vector<std::vector<std::uint64_t>> atTen;
    for (TCase c : cases) {
        c.Epochs = 10;
        auto net = MakeNet(c);
        net->Teach();
        atTen.push_back(UnitsFingerprint(*net));
    }
    TNets together = MakeNets(cases);
    std::vector<std::vector<std::uint64_t>> seen;
    together.Nets[4]->OnAfterTeach = [&](TNeuralNetBP&) {
        for (const auto& net : together.Nets)
            seen.push_back(UnitsFingerprint(*net));
    };
    TNeuralNetBP::TeachTogether(together.Pointers);
    ASSERT_EQ(seen.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(seen[i], atTen[i]) << "network " << i;

    // Stopped by a progress handler in epoch 17: the network that threw as alone, and the others'
    // units as after epoch 17 (their epoch's end had not come yet).
    cases[4].Epochs = 30;
    const auto stopIn17 = [](int epoch) {
        if (epoch == 17) throw std::runtime_error("stopped");
    };
    std::vector<std::uint64_t> firstAlone;
    std::vector<std::vector<std::uint64_t>> aloneUnits;
    for (const TCase& c : cases) {
        auto net = MakeNet(c);
        net->OnEpochProgress = stopIn17;
        EXPECT_THROW(net->Teach(), std::runtime_error);
        if (firstAlone.empty()) firstAlone = Fingerprint(*net);
        aloneUnits.push_back(UnitsFingerprint(*net));
    }
    together = MakeNets(cases);
    for (const auto& net : together.Nets)
        net->OnEpochProgress = stopIn17;
    EXPECT_THROW(TNeuralNetBP::TeachTogether(together.Pointers), std::runtime_error);
    EXPECT_EQ(Fingerprint(*together.Nets[0]), firstAlone);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(UnitsFingerprint(*together.Nets[i]), aloneUnits[i]) << "network " << i;
        EXPECT_EQ(together.Nets[i]->CurrentEpoch(), 17);
    }
}

TEST(TeachTogether, SkippingTheDrawsLeavesTheSourceWhereTeachingLeavesIt) {
    for (int patterns : {1, 6, 46}) {
        auto net = MakeNet({{4, 4, 4, 1}, patterns, 5u + static_cast<std::uint64_t>(patterns), 300});
        TRandomSource skipped = net->Random();
        net->SkipTeachingDraws(skipped);
        net->Teach();
        EXPECT_EQ(skipped, net->Random()) << patterns;

        // Continued from where it stopped, up to a higher epoch count.
        net->SetContinueTeach(true);
        net->SetEpochCount(420);
        skipped = net->Random();
        net->SkipTeachingDraws(skipped);
        net->Teach();
        EXPECT_EQ(skipped, net->Random()) << patterns;
    }
}

// A network fed its orders drawn ahead ends as one that draws its own: with the feed drawn before
// the teaching, while it runs on another thread, and for a teaching that stops early. A feed that
// does not start where the teaching starts, or counts other patterns, gives nothing.
TEST(TeachTogether, OrdersDrawnAheadAreTheNetworksOwn) {
    enum class TFeed { Before, Beside, WrongStart, WrongCount };
    for (TFeed kind : {TFeed::Before, TFeed::Beside, TFeed::WrongStart, TFeed::WrongCount}) {
        for (int stopAt : {0, 120}) {
            const TCase c{{4, 4, 4, 1}, 46,    77u + static_cast<std::uint64_t>(stopAt), 300, 1, 0.1,
                          0.9,          stopAt};
            auto alone = MakeNet(c);
            alone->Teach();

            auto fed = MakeNet(c);
            TRandomSource first = fed->Random();
            const int epochs = fed->SkipDrawsBeforeFirstEpoch(first);
            if (kind == TFeed::WrongStart) first.Int(46);
            TOrderFeed feed(kind == TFeed::WrongCount ? 45 : 46, epochs);
            fed->SetOrderFeed(&feed);
            if (kind == TFeed::Beside) {
                std::thread drawing([&] { feed.Draw(first); });
                fed->Teach();
                drawing.join();
            } else {
                feed.Draw(first);
                fed->Teach();
            }
            fed->SetOrderFeed(nullptr);

            const int taught = stopAt > 0 ? stopAt : c.Epochs;
            EXPECT_EQ(Fingerprint(*fed), Fingerprint(*alone));
            EXPECT_TRUE(fed->Random() == alone->Random());
            const int expected = kind == TFeed::Before ? taught : 0;
            if (kind == TFeed::Beside) {
                EXPECT_LE(feed.Given(), taught);
            } else {
                EXPECT_EQ(feed.Given(), expected);
            }
        }
    }
}
