/*
 * Checks the pip-distance refusals: a distance from 1 to 100000 gives an empty text, and anything
 * else gives a sentence that names the field and repeats the value as given.
 */
#include "forms/PipDistances.h"

#include <gtest/gtest.h>

using namespace kestrova;

TEST(PipDistances, OnlyDistancesFromOneToTheBoundAreTaken) {
    for (long long pips : {1LL, 25LL, 100000LL})
        EXPECT_EQ(PipDistanceRefusal("stop loss", pips), "") << pips;
    EXPECT_EQ(PipDistanceRefusal("stop loss", 0), "The stop loss must be from 1 to 100000 pips, not 0.");
    EXPECT_EQ(PipDistanceRefusal("take profit", -5), "The take profit must be from 1 to 100000 pips, not -5.");
    EXPECT_EQ(PipDistanceRefusal("take profit", 2147483647),
              "The take profit must be from 1 to 100000 pips, not 2147483647.");
    EXPECT_EQ(PipDistancesRefusal(20, 40), "");
    // With both fields wrong only the stop loss is named, because it is checked first.
    EXPECT_EQ(PipDistancesRefusal(0, 0), "The stop loss must be from 1 to 100000 pips, not 0.");
    EXPECT_EQ(PipDistancesRefusal(20, 0), "The take profit must be from 1 to 100000 pips, not 0.");
}
