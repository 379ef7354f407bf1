/*
 * Checks the refusal texts of the input limits. A pip distance is taken only from 1 to 100000. A
 * price is taken only when it is finite and no further from zero than 1000000000. An empty string
 * means the input is accepted.
 */
#include "prices/InputLimits.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrova;

TEST(InputLimits, OnlyDistancesFromOneToTheBoundAreTaken) {
    for (long long pips : {1LL, 25LL, 100000LL})
        EXPECT_EQ(PipDistanceRefusal("stop loss", pips), "") << pips;
    EXPECT_EQ(PipDistanceRefusal("stop loss", 0), "The stop loss must be from 1 to 100000 pips, not 0.");
    EXPECT_EQ(PipDistanceRefusal("take profit", -5),
              "The take profit must be from 1 to 100000 pips, not -5.");
    // 2147483647, the largest 32-bit int, comes back in the text unchanged.
    EXPECT_EQ(PipDistanceRefusal("take profit", 2147483647),
              "The take profit must be from 1 to 100000 pips, not 2147483647.");
    // PipDistancesRefusal checks the stop loss before the take profit, so with both at 0 only the
    // stop loss is named.
    EXPECT_EQ(PipDistancesRefusal(20, 40), "");
    EXPECT_EQ(PipDistancesRefusal(0, 0), "The stop loss must be from 1 to 100000 pips, not 0.");
    EXPECT_EQ(PipDistancesRefusal(20, 0), "The take profit must be from 1 to 100000 pips, not 0.");
}

TEST(InputLimits, PricesBeyondTheBoundOrNotFiniteAreRefused) {
    for (double price : {0.0, 1.08215, -3.5, 158.2, 5145.47, 1e9})
        EXPECT_EQ(PriceRefusal(price), "") << price;
    for (double price : {1e308, -1e10, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_NE(PriceRefusal(price), "") << price;
    // The refused price prints as 1e+308 and the bound as 1000000000.
    EXPECT_EQ(PriceRefusal(1e308),
              "The price 1e+308 is beyond the largest the program computes with (1000000000).");
}
