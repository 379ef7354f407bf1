/*
 * Tests the pixel geometry of the price charts. ChartGeometry places a series across the drawing
 * with a 10-pixel margin top and bottom. It colors each segment by rise or fall and colors the
 * last one as the prediction. ChartY converts one value against a given range, so levels beyond
 * the series can share the scale. BadgeCorner picks the corner where a badge covers no segment, or
 * else the corner covering the least.
 */
#include "signal/ChartGeometry.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

std::vector<int> Xs(const TChartDrawing& d) {
    std::vector<int> xs;
    for (const auto& p : d.Points)
        xs.push_back(p.X);
    return xs;
}

} // namespace

TEST(ChartGeometry, SeriesMinMax) {
    // Lowest and Highest come from the whole series, repeated values included; a single value is
    // both.
    TSeriesRange r = SeriesMinMax({3, 1, 4, 1, 5, 9, 2, 6});
    EXPECT_EQ(r.Lowest, 1);
    EXPECT_EQ(r.Highest, 9);
    r = SeriesMinMax({-2});
    EXPECT_EQ(r.Lowest, -2);
    EXPECT_EQ(r.Highest, -2);
}

TEST(ChartGeometry, ShortTermChartAtTheLaidOutSize) {
    TVector v = {1.0, 1.1, 1.2, 1.3, 1.4, 1.3, 1.2, 1.3, 1.4, 1.0, 1.5};
    TChartDrawing d = ChartGeometry(v, TChartKind::ShortTerm, 425, 249);
    // Short term: the points lie 40 pixels apart from x 10, so 11 points end at 410 in a 425-wide
    // drawing.
    EXPECT_EQ(Xs(d), (std::vector<int>{10, 50, 90, 130, 170, 210, 250, 290, 330, 370, 410}));
    EXPECT_EQ(d.Points.front().Y, 239);  // lowest: 10 above the bottom edge
    EXPECT_EQ(d.Points.back().Y, 10);    // highest: 10 below the top edge
    EXPECT_EQ(d.Points[5].Y, 239 - 137); // (1.3 - 1.0) / 0.5 * 229 = 137.4
    // There is one color per segment, so 11 points give 10 colors.
    ASSERT_EQ(d.SegmentColors.size(), 10u);
    EXPECT_EQ(d.SegmentColors[3], ChartRiseColor); // v[3] -> v[4] rises
    EXPECT_EQ(d.SegmentColors[4], ChartFallColor); // v[4] -> v[5] falls
    EXPECT_EQ(d.SegmentColors[8], ChartFallColor);
    EXPECT_EQ(d.SegmentColors[9], ChartPredictColor); // into the predicted price, whatever its direction
    // The label corner sits at x 325, which is 100 in from the right edge of 425, and 5 down.
    EXPECT_EQ(d.LabelCorner, (TPixelPoint{325, 5}));
    EXPECT_EQ(d.PenWidth, 3);
}

TEST(ChartGeometry, FlatSeriesLiesOnTheBottomLine) {
    // With a zero range every point goes to the bottom margin. Every flat segment counts as a rise
    // except the last, which keeps the prediction color.
    TChartDrawing d = ChartGeometry(TVector(11, 1.3357), TChartKind::ShortTerm, 425, 249);
    for (const auto& p : d.Points)
        EXPECT_EQ(p.Y, 239);
    for (std::size_t i = 0; i + 1 < d.SegmentColors.size(); ++i)
        EXPECT_EQ(d.SegmentColors[i], ChartRiseColor);
    EXPECT_EQ(d.SegmentColors.back(), ChartPredictColor);
}

TEST(ChartGeometry, LongTermStepFollowsTheSeriesLength) {
    struct Case {
        int n, step, lastX;
    };
    // Long term: 11 points step 35 and end at 10 + 10 × 35 = 360, while 51 points step 6 and end
    // at 10 + 50 × 6 = 310.
    for (Case c : {Case{11, 35, 360}, Case{51, 6, 310}}) {
        TVector v;
        for (int i = 0; i < c.n; ++i)
            v.push_back(1 + (i % 3) * 0.01);
        TChartDrawing d = ChartGeometry(v, TChartKind::LongTerm, 425, 249);
        ASSERT_EQ(d.Points.size(), static_cast<std::size_t>(c.n));
        EXPECT_EQ(d.Points[1].X - d.Points[0].X, c.step) << c.n;
        EXPECT_EQ(d.Points.back().X, c.lastX) << c.n;
        EXPECT_EQ(d.SegmentColors.size(), static_cast<std::size_t>(c.n - 1));
    }
    // Two points make one segment, and that segment takes the prediction color.
    TChartDrawing two = ChartGeometry({1.0, 0.5}, TChartKind::LongTerm, 425, 249);
    EXPECT_EQ(two.SegmentColors, (std::vector<TRgb>{ChartPredictColor}));
    // An empty series yields no points.
    EXPECT_TRUE(ChartGeometry({}, TChartKind::LongTerm, 425, 249).Points.empty());
}

TEST(ChartGeometry, HalfPixelsRoundToEven) {
    // Drawing height 22 leaves 2 pixels of range: 0.25 and 0.75 of it are 0.5 and 1.5 pixels.
    TChartDrawing d = ChartGeometry({0, 0.25, 0.75, 1}, TChartKind::LongTerm, 425, 22);
    std::vector<int> ys;
    for (const auto& p : d.Points)
        ys.push_back(p.Y);
    // The bottom is at 12 and each unit of value is 2 pixels up. So 0.5 pixel rounds to 0 and 1.5
    // rounds to 2, giving 12, 12, 10, 10.
    EXPECT_EQ(ys, (std::vector<int>{12, 12, 10, 10}));
}

TEST(ChartGeometry, ARangeOfItsOwnMakesRoomForLevelsBeyondTheSeries) {
    const TVector v = {1.0, 1.2, 1.1};
    const TSeriesRange levels{0.5, 1.5};
    const TChartDrawing d = ChartGeometry(v, TChartKind::LongTerm, 425, 249, levels);
    // The series is scaled to the given levels, 0.5 to 1.5, not to its own 1.0 to 1.2.
    EXPECT_EQ(d.Points[0].Y, ChartY(1.0, levels, 249));
    EXPECT_EQ(ChartY(0.5, levels, 249), 239);
    EXPECT_EQ(ChartY(1.5, levels, 249), 10);
    EXPECT_EQ(d.Points[0].Y, 239 - 114); // half of 229, 114.5, rounds to even
    // Passing the series' own range gives the same points as passing no range.
    EXPECT_EQ(ChartGeometry(v, TChartKind::LongTerm, 425, 249).Points,
              ChartGeometry(v, TChartKind::LongTerm, 425, 249, SeriesMinMax(v)).Points);
}

TEST(ChartGeometry, TheBadgeGoesWhereItCoversNoSegment) {
    const struct {
        TVector Series;
        TChartKind Kind;
        TPixelPoint Corner;
    } cases[] = {
        // Rising to the top right: the badge goes top left.
        {{1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0}, TChartKind::ShortTerm, {4, 4}},
        // Falling from the top left to the bottom right: top right is free.
        {{2.0, 1.9, 1.8, 1.7, 1.6, 1.5, 1.4, 1.3, 1.2, 1.1, 1.0}, TChartKind::ShortTerm, {321, 4}},
        // High on both sides, a dip in the middle: the top is taken, the bottom right comes first.
        {{1.5, 2.0, 2.0, 1.5, 1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 2.0}, TChartKind::ShortTerm, {321, 210}},
    };
    for (const auto& c : cases) {
        const TChartDrawing d = ChartGeometry(c.Series, c.Kind, 425, 249);
        // The badge is 100 by 35 and corners sit 4 pixels in: x is 4 or 425 − 100 − 4 = 321, and y
        // is 4 or 249 − 35 − 4 = 210.
        EXPECT_EQ(BadgeCorner(d, 425, 249, 100, 35), c.Corner);
    }
    // Nowhere free: the corner covering the least.
    TVector zigzag;
    for (int i = 0; i < 11; ++i)
        zigzag.push_back(i % 2);
    const TChartDrawing d = ChartGeometry(zigzag, TChartKind::ShortTerm, 425, 249);
    const TPixelPoint corner = BadgeCorner(d, 425, 249, 100, 35);
    // The zigzag reaches all four corners, so only that the result is one of them is checked.
    EXPECT_TRUE(corner == (TPixelPoint{321, 4}) || corner == (TPixelPoint{4, 4}) ||
                corner == (TPixelPoint{321, 210}) || corner == (TPixelPoint{4, 210}));
}
