// The two price charts of the result area as geometry: where each point of a chart series lies
// in a drawing area, the pen colour of every segment and where the signal label goes. The view
// only draws what this computes.
#pragma once

#include "base/ChartSeries.h"
#include "signal/Wavelets.h"

#include <vector>

namespace kestrova {

enum class TChartKind { ShortTerm, LongTerm };

struct TPixelPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPixelPoint&) const = default;
};

// Pen colours of the charts.
constexpr TRgb ChartFallColor{48, 136, 237}; // a fall, blue
constexpr TRgb ChartRiseColor{94, 175, 46};  // a rise or an unchanged step, green
constexpr TRgb ChartPredictColor{255, 0, 0}; // the step into the predicted price, red
constexpr int ChartPenWidth = 3;

struct TSeriesRange {
    double Lowest = 0;
    double Highest = 0;
};

// Lowest and highest value of a series ({0, 0} for an empty one).
TSeriesRange SeriesMinMax(const TVector& series);

struct TChartDrawing {
    int PenWidth = ChartPenWidth;
    std::vector<TPixelPoint> Points; // one per value; the first is where the pen starts
    std::vector<TRgb> SegmentColors; // segment i runs from Points[i] to Points[i + 1]
    TPixelPoint LabelCorner;         // top-left corner of the signal label picture
};

// The chart of series in a width x height drawing area. The short-term chart spreads ten steps
// over the width; the long-term chart fits as many steps as the series has.
TChartDrawing ChartGeometry(const TVector& series, TChartKind kind, int width, int height);
// The same with the values of `range` from the bottom line to the top line instead of the series'
// own, so that prices beyond the series (the levels of a signal) fit in as well.
TChartDrawing ChartGeometry(const TVector& series, TChartKind kind, int width, int height,
                            TSeriesRange range);
// The y of a value in such a drawing area, rounded as the points are.
int ChartY(double value, TSeriesRange range, int height);

// The top-left corner of a badge of badgeWidth x badgeHeight in the drawing area: the first of the
// top-right, top-left, bottom-right and bottom-left corners (4 pixels in) where the badge covers no
// segment of the drawing, else the corner where it covers the least of them.
TPixelPoint BadgeCorner(const TChartDrawing& drawing, int width, int height, int badgeWidth, int badgeHeight);

} // namespace kestrova
