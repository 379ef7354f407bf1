// Random sources: a fixed seed repeats, Randomize keeps a fixed sequence going, and a scoped
// fixed seed puts back exactly what it replaced.
#include "base/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kestrova;

namespace {

std::vector<double> Draws(TRandomSource& random, int n) {
    std::vector<double> draws;
    for (int i = 0; i < n; ++i)
        draws.push_back(random.Unit());
    return draws;
}

} // namespace

TEST(Random, AFixedSeedRepeatsAndRandomizeKeepsItsSequenceGoing) {
    TRandomSource a(42), b(42);
    EXPECT_EQ(Draws(a, 5), Draws(b, 5));
    a.Randomize();
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.Fixed());
    for (int i = 0; i < 1000; ++i) {
        const int r = a.Int(46);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 46);
    }
    EXPECT_EQ(a.Int(0), 0);
    EXPECT_EQ(a.Int(-3), 0);

    // Back to the clock: Randomize then starts a new sequence.
    a.SetFixedSeed(std::nullopt);
    EXPECT_FALSE(a.Fixed());
    TRandomSource before = a;
    a.Randomize();
    EXPECT_FALSE(a == before);
}

TEST(Random, AScopedFixedSeedPutsBackWhatItReplaced) {
    // A fixed sequence part-way through, as a caller's seed would be.
    TRandomSource fixed(7);
    Draws(fixed, 3);
    TRandomSource expected = fixed;
    {
        TFixedSeed seed(fixed, 99);
        EXPECT_EQ(Draws(fixed, 2), Draws(*std::make_unique<TRandomSource>(99), 2));
    }
    EXPECT_EQ(fixed, expected);
    EXPECT_EQ(Draws(fixed, 4), Draws(expected, 4));

    // A source that follows the clock follows it again afterwards.
    TRandomSource clock;
    {
        TFixedSeed seed(clock, 1);
        EXPECT_TRUE(clock.Fixed());
    }
    EXPECT_FALSE(clock.Fixed());
}
