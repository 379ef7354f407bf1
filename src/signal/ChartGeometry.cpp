/*
 * Maps a price series to pixel positions in a drawing area and picks a corner for a badge.
 * ChartGeometry places each value with ChartY against a range: the series' own from SeriesMinMax,
 * or one the caller passes. It spaces the points by a fixed step starting at x 10, colours each
 * segment by its direction, and marks the last segment as the prediction. BadgeCorner then tests
 * that polyline against four candidate corners.
 */
#include "signal/ChartGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kestrova {

TSeriesRange SeriesMinMax(const TVector& v) {
    TSeriesRange r;
    if (v.empty()) return r;
    // Seeding from the first value, rather than from zero, keeps the bounds right for series that
    // never reach zero.
    r.Lowest = r.Highest = v[0];
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] < r.Lowest) r.Lowest = v[i];
        if (v[i] > r.Highest) r.Highest = v[i];
    }
    return r;
}

TChartDrawing ChartGeometry(const TVector& v, TChartKind kind, int width, int height) {
    return ChartGeometry(v, kind, width, height, SeriesMinMax(v));
}

int ChartY(double value, TSeriesRange r, int height) {
    double range = r.Highest - r.Lowest;
    // A flat range divides by 1 instead of zero, so every value lands on the bottom line at height
    // - 10.
    if (r.Highest == r.Lowest) range = 1;
    // Leaves 10 pixels above and below: Lowest maps to height - 10 and Highest to 10. With height
    // 120 and range 1..3, the value 2 scales to 50 and gives y 60.
    const double scaled = (value - r.Lowest) * (1 / range) * (height - 20);
    return height - 10 - static_cast<int>(std::nearbyint(scaled));
}

TChartDrawing ChartGeometry(const TVector& v, TChartKind kind, int width, int height, TSeriesRange r) {
    TChartDrawing drawing;
    drawing.LabelCorner = {width - 100, 5};
    const int n = static_cast<int>(v.size());
    if (n == 0) return drawing;

    // Short-term always spaces ten steps whatever n is: width 220 gives step 20. Long-term divides
    // by n and subtracts one: width 220 with n 11 gives 200/11 = 18, minus 1, so 17.
    const int step = kind == TChartKind::ShortTerm ? (width - 20) / 10 : (width - 20) / n - 1;

    drawing.Points.reserve(v.size());
    for (int i = 0; i < n; ++i) {
        // Ties round to even, as the default rounding mode does.
        drawing.Points.push_back({step * i + 10, ChartY(v[static_cast<std::size_t>(i)], r, height)});
    }
    // Segments 0 to n-3 are coloured by direction, and an unchanged step counts as a rise. Segment
    // n-2, into the last value, gets the prediction colour below.
    for (int i = 1; i <= n - 2; ++i)
        drawing.SegmentColors.push_back(v[static_cast<std::size_t>(i - 1)] > v[static_cast<std::size_t>(i)]
                                            ? ChartFallColor
                                            : ChartRiseColor);
    // A single point has no segment, so it gets no colour.
    if (n >= 2) drawing.SegmentColors.push_back(ChartPredictColor);
    return drawing;
}

TPixelPoint BadgeCorner(const TChartDrawing& drawing, int width, int height, int badgeWidth,
                        int badgeHeight) {
    constexpr int Inset = 4;
    const int right = width - badgeWidth - Inset, bottom = height - badgeHeight - Inset;
    const TPixelPoint corners[] = {{right, Inset}, {Inset, Inset}, {right, bottom}, {Inset, bottom}};
    // How many pixels of the drawn segments (with half the pen around them) the badge covers.
    auto covered = [&](TPixelPoint corner) {
        // Grows the badge rectangle by the pen width on every side, so strokes that only touch it
        // are counted.
        const int margin = drawing.PenWidth;
        const int left = corner.X - margin, top = corner.Y - margin;
        const int right2 = corner.X + badgeWidth + margin, bottom2 = corner.Y + badgeHeight + margin;
        int count = 0;
        for (std::size_t i = 0; i + 1 < drawing.Points.size(); ++i) {
            const TPixelPoint a = drawing.Points[i], b = drawing.Points[i + 1];
            // Samples each segment at one point per pixel of its longer axis. The minimum of 1
            // avoids a division by zero when two points coincide.
            const int steps = std::max({std::abs(b.X - a.X), std::abs(b.Y - a.Y), 1});
            for (int s = 0; s <= steps; ++s) {
                const double x = a.X + (b.X - a.X) * static_cast<double>(s) / steps;
                const double y = a.Y + (b.Y - a.Y) * static_cast<double>(s) / steps;
                if (x >= left && x <= right2 && y >= top && y <= bottom2) ++count;
            }
        }
        return count;
    };
    TPixelPoint best = corners[0];
    int least = -1;
    for (const TPixelPoint corner : corners) {
        const int count = covered(corner);
        // The first uncovered corner wins at once, in the order top-right, top-left, bottom-right,
        // bottom-left. Otherwise the least covered wins, and a tie keeps the earlier corner.
        if (count == 0) return corner;
        if (least < 0 || count < least) {
            least = count;
            best = corner;
        }
    }
    return best;
}

} // namespace kestrova
