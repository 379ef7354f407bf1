/*
 * Checks the chart-axis helpers: evenly spaced round tick values over a price range, the number of
 * decimals used to print them, labels for ticks on a time axis counted in minutes, and which rows
 * get a label for a given height and gap. TickTexts joins the tick values with single spaces at a
 * fixed number of decimals, so each case compares as one string.
 */
#include "tools/ChartAxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fmt/format.h>

namespace kestrova {
namespace {

std::string TickTexts(const TAxisTicks& ticks, int decimals) {
    std::string text;
    for (int i = 0; i < ticks.Count; ++i) {
        if (i) text += ' ';
        text += fmt::format("{:.{}f}", ticks.Value(i), decimals);
    }
    return text;
}

TEST(NiceTicks, FallOnRoundNumbersOfThePrices) {
    const struct {
        double Low, High;
        int PipDecimals;
        const char* Ticks;
    } cases[] = {
        {1.09412, 1.10377, 4, "1.0960 1.0980 1.1000 1.1020"},
        {1.09412, 1.11377, 4, "1.0950 1.1000 1.1050 1.1100"},
        {1566.2, 1582.7, 1, "1570 1575 1580"},
        {107.21, 108.93, 2, "107.50 108.00 108.50"},
        {-37.5, 412.0, 0, "0 200 400"},
        {0.1, 0.7, 4, "0.2000 0.4000 0.6000"},
        {0.99995, 1.00004, 4, "0.99996 0.99998 1.00000 1.00002 1.00004"},
    };
    for (const auto& c : cases) {
        // The loop checks that the call asks for three to six ticks, and that the first and last
        // tick lie inside the range with 1e-12 of slack for rounding.
        const TAxisTicks ticks = NiceTicks(c.Low, c.High, 3, 6);
        EXPECT_EQ(TickTexts(ticks, PriceTickDecimals(ticks, c.PipDecimals)), c.Ticks)
            << c.Low << " to " << c.High;
        ASSERT_GE(ticks.Count, 3);
        EXPECT_LE(ticks.Count, 6);
        EXPECT_GE(ticks.Value(0), c.Low - 1e-12);
        EXPECT_LE(ticks.Value(ticks.Count - 1), c.High + 1e-12);
    }
}

TEST(NiceTicks, AreExactMultiplesOfTheStep) {
    const TAxisTicks ticks = NiceTicks(0.1, 0.35, 4, 8);
    ASSERT_EQ(ticks.Count, 6);
    // These are exact comparisons, not tolerances: 0.15 and 0.3 must come out bit for bit equal to
    // those literals.
    EXPECT_EQ(ticks.Value(1), 0.15);
    EXPECT_EQ(ticks.Value(4), 0.3);
    EXPECT_EQ(TickTexts(NiceTicks(-1, -0.5, 1, 1), 0), "-1");
    // A range of no width gets ticks around its value.
    EXPECT_EQ(TickTexts(NiceTicks(5, 5, 3, 6), 3), "4.995 5.000 5.005");
    // A NaN bound yields no ticks at all rather than a guess.
    EXPECT_EQ(NiceTicks(NAN, 1, 2, 5).Count, 0);
}

TEST(TimeTickText, WritesDaysOrTimesOfDay) {
    const long long day = 1440;
    // 2019-08-26 is day 18134 of 1970.
    EXPECT_EQ(TimeTickText(18134 * day + 14 * 60, 60), "26 Aug 14:00");
    EXPECT_EQ(TimeTickText(18134 * day + 5, 5), "26 Aug 00:05");
    EXPECT_EQ(TimeTickText(18134 * day, day), "26 Aug 2019");
    EXPECT_EQ(TimeTickText(11016 * day, 7 * day), "29 Feb 2000");
    // Minute −1440 is one day before the epoch, so the date must count back across the year
    // boundary.
    EXPECT_EQ(TimeTickText(-day, day), "31 Dec 1969");
}

TEST(LabelledRows, KeepTheLastRowAndAGapBetweenLabels) {
    EXPECT_EQ(LabelledRows(11, 400, 30), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // With a 70-pixel gap, the labels count back from the last row, 10, at an equal step, so row 0
    // goes unlabelled.
    EXPECT_EQ(LabelledRows(11, 400, 70), (std::vector<std::size_t>{1, 4, 7, 10}));
    const std::vector<std::size_t> rows = LabelledRows(1000, 600, 80);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), 999u);
    // One row is 600 / 999 pixels high, so the gap between labelled rows reaches 80 pixels only at
    // a step of at least 134 rows (80 × 999 / 600 = 133.2).
    const double gap = 600.0 / 999 * static_cast<double>(rows[1] - rows[0]);
    EXPECT_GE(gap, 80);
    EXPECT_TRUE(LabelledRows(0, 400, 30).empty());
    EXPECT_EQ(LabelledRows(1, 400, 30), std::vector<std::size_t>{0});
}

} // namespace
} // namespace kestrova
