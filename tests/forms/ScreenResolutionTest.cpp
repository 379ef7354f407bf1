/*
 * Checks when a screen's logical resolution, scaling factor and user zoom call for a warning, and
 * what the warning says.
 */
#include "forms/ScreenResolution.h"

#include <gtest/gtest.h>

using namespace kestrova;

TEST(ScreenResolution, WarnsOnlyWhereTheWindowsAreNotScaledToTheScreen) {
    const struct {
        const char* Case;
        TScreenDpi Screen;
        // The dpi the warning names. In this table it equals logical × scale / zoom, with a zoom
        // of 0 counting as 1: 60 × 2 / 1 = 120. A logical resolution within a hair of 96 gives 0,
        // and so does a result of 96.
        int Reported; // 0: no message
    } cases[] = {
        {"96 dpi", {96, 1, 1}, 0},
        {"120 dpi, scaled by 1.25 (the default)", {96, 1.25, 1}, 0},
        {"192 dpi, scaled by 2", {96, 2, 1}, 0},
        {"120 dpi, scaled, and a zoom of 2 of the user's on top", {96, 2.5, 2}, 0},
        {"a logical resolution a hair off 96", {95.9, 1, 1}, 0},
        {"120 dpi, scaling off", {120, 1, 1}, 120},
        {"144 dpi, scaling off", {144, 1, 1}, 144},
        {"144 dpi, the scale rounded to 2", {72, 2, 1}, 144},
        {"144 dpi, rounded to 2, no user zoom given", {72, 2, 0}, 144},
        {"120 dpi, scaling off, a zoom of 2 of the user's", {120, 2, 2}, 120},
        {"120 dpi, scaling off, a screen factor of 2 set by hand", {60, 2, 1}, 120},
        {"96 dpi, scaling off, a screen factor of 2 set by hand", {48, 2, 1}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrongScreenResolution(c.Screen), c.Reported) << c.Case;
}

TEST(ScreenResolution, Message) {
    EXPECT_EQ(ResolutionMessage(120),
              "Wrong screen resolution. Please set screen resolution to 96 dpi. Current dpi: 120.");
    // 96 is the resolution asked for, so it gets no message.
    EXPECT_EQ(ResolutionMessage(96), "");
}
