/*
 * Checks that FormatValue writes numbers as chart pictures describe, and that DecimalsPicture
 * builds such a picture from a count of decimals and a digit sign.
 */
#include "base/ValueFormat.h"

#include <gtest/gtest.h>

using namespace kestrova;

TEST(ValueFormat, WritesValuesAsTheChartPicturesSay) {
    struct TCase {
        const char* Picture;
        double Value;
        const char* Expected;
    };
    // In these pictures '0' always prints a digit, '#' only a needed one, ',' groups thousands and
    // '%' multiplies by 100, so 50/150 (0.333…) prints as 33%.
    const TCase cases[] = {
        {"0.0000", 1.2, "1.2000"},
        {"0.0000", 0.00004, "0.0000"},
        {"0.00", -1.005e-9, "0.00"}, // rounds to zero: no minus sign
        {"0.####", 1.2, "1.2"},
        {"0.####", 1.195, "1.195"},
        {"0.####", 10000, "10000"},
        {"0.", 1.6, "2"}, // no digit after the point: no point
        {"0.##", -2.5, "-2.5"},
        {"#.##", 0.5, ".5"},
        {"#,##0.###", 10000, "10,000"},
        {"#,##0.###", 1234567.8912, "1,234,567.891"},
        {"#,##0.###", 400, "400"},
        {"#,##0.###", -1000, "-1,000"},
        {"##0%", 50.0 / 150.0, "33%"},
        {"##0%", 100.0 / 150.0, "67%"},
        {"##0%", 0, "0%"},
        {"##0%", 1, "100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatValue(c.Picture, c.Value), c.Expected) << c.Picture << " " << c.Value;
}

TEST(ValueFormat, DecimalsPictures) {
    EXPECT_EQ(DecimalsPicture(4, '0'), "0.0000");
    EXPECT_EQ(DecimalsPicture(2, '#'), "0.##");
    EXPECT_EQ(DecimalsPicture(0, '#'), "0.");
    // A negative count of decimals gives the same picture as zero decimals.
    EXPECT_EQ(DecimalsPicture(-3, '0'), "0.");
    // An absurd stored decimals value gives a picture of bounded length.
    EXPECT_EQ(DecimalsPicture(1000000, '#').size(), 20u);
}
