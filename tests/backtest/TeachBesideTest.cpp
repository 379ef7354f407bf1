/*
 * Checks TeachBeside against teaching alone. Two networks built from the same row with the same
 * seed must end with equal predictions, probability texts and charts, one taught directly and one
 * taught beside the caller's work. While teaching beside, the network's own epoch handler stays
 * silent, epochs reach the given callback in rising order, and afterwards the handler installed
 * before is back. Work that throws ends the teaching, its exception reaches the caller unchanged,
 * and the handler is still put back.
 */
#include "backtest/TeachBeside.h"

#include "base/Errors.h"
#include "signal/HorizonCalculation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace kestrova;

namespace {

// A long term of ten peaks and valleys, its network built and ready to teach.
struct TReadyHorizon {
    TNeuralNetExtended Net;
    THorizonInputs Inputs;
    TVector Series;
    THorizonTeaching Teaching;

    explicit TReadyHorizon(unsigned seed) {
        const std::array<double, 10> row{1.31, 1.335, 1.32, 1.345, 1.33, 1.355, 1.34, 1.365, 1.35, 1.37};
        SetUpSignalNetwork(Net);
        // Two instances given the same seed are expected to teach to identical results, which the
        // comparison of alone and beside relies on.
        Net.Random().SetFixedSeed(seed);
        Inputs = InputsOfRow(THorizon::Long, row, TVector(row.begin(), row.end()), 50, 70, 4, 10000);
        Series = HorizonSeries(THorizon::Long, Inputs.Prices);
        Teaching = PrepareHorizon(Net, Inputs, Series);
    }
};

} // namespace

TEST(TeachBeside, TheNetworkLearnsWhatItLearnsAloneAndGetsItsEventsBack) {
    TReadyHorizon alone(7), beside(7);
    alone.Net.Teach();

    // ownEvents counts calls to the network's own handler; hereRuns counts runs of the work done
    // beside the teaching.
    int ownEvents = 0, hereRuns = 0;
    beside.Net.OnEpochPassed = [&](TNeuralNetBP&) { ++ownEvents; };
    std::vector<int> epochs;
    TeachBeside(
        beside.Net, [&] { ++hereRuns; }, [&](int epoch) { epochs.push_back(epoch); }, [] {});

    EXPECT_EQ(hereRuns, 1);
    EXPECT_EQ(ownEvents, 0); // quiet while taught on the other thread
    ASSERT_FALSE(epochs.empty());
    EXPECT_TRUE(std::is_sorted(epochs.begin(), epochs.end()));
    EXPECT_GT(epochs.back(), 0);
    const THorizonResult a = FinishHorizon(alone.Net, alone.Inputs, alone.Teaching);
    const THorizonResult b = FinishHorizon(beside.Net, beside.Inputs, beside.Teaching);
    EXPECT_EQ(a.Predicted, b.Predicted);
    EXPECT_EQ(a.Texts.Probability, b.Texts.Probability);
    EXPECT_EQ(a.Chart, b.Chart);

    // Calling the handler by hand proves that the one installed before TeachBeside came back, not
    // merely that some handler is set.
    ASSERT_TRUE(beside.Net.OnEpochPassed);
    beside.Net.OnEpochPassed(beside.Net);
    EXPECT_EQ(ownEvents, 1);
}

TEST(TeachBeside, WorkHereThatFailsStopsTheTeachingAndItsErrorGoesOn) {
    TReadyHorizon horizon(7);
    int ownEvents = 0;
    horizon.Net.OnEpochPassed = [&](TNeuralNetBP&) { ++ownEvents; };
    try {
        TeachBeside(
            horizon.Net, [] { throw EKestrovaError("The short term failed."); }, [](int) {}, [] {});
        FAIL() << "no error";
    } catch (const EKestrovaError& e) {
        EXPECT_EQ(std::string(e.what()), "The short term failed.");
    }
    ASSERT_TRUE(horizon.Net.OnEpochPassed);
    horizon.Net.OnEpochPassed(horizon.Net);
    EXPECT_EQ(ownEvents, 1);
}
