#include "signal/ChartGeometry.h"

#include <cmath>

namespace kestrova {

TSeriesRange SeriesMinMax(const TVector& v) {
    TSeriesRange r;
    if (v.empty()) return r;
    r.Lowest = r.Highest = v[0];
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i] < r.Lowest) r.Lowest = v[i];
        if (v[i] > r.Highest) r.Highest = v[i];
    }
    return r;
}

TChartDrawing ChartGeometry(const TVector& v, TChartKind kind, int width, int height) {
    TChartDrawing drawing;
    drawing.LabelCorner = {width - 100, 5};
    const int n = static_cast<int>(v.size());
    if (n == 0) return drawing;

    const TSeriesRange r = SeriesMinMax(v);
    double range = r.Highest - r.Lowest;
    if (r.Highest == r.Lowest) range = 1;
    const int step = kind == TChartKind::ShortTerm ? (width - 20) / 10 : (width - 20) / n - 1;

    drawing.Points.reserve(v.size());
    for (int i = 0; i < n; ++i) {
        // Ties round to even, as the default rounding mode does.
        const double scaled = (v[static_cast<std::size_t>(i)] - r.Lowest) * (1 / range) * (height - 20);
        drawing.Points.push_back({step * i + 10, height - 10 - static_cast<int>(std::nearbyint(scaled))});
    }
    for (int i = 1; i <= n - 2; ++i)
        drawing.SegmentColors.push_back(v[static_cast<std::size_t>(i - 1)] > v[static_cast<std::size_t>(i)]
                                            ? ChartFallColor
                                            : ChartRiseColor);
    if (n >= 2) drawing.SegmentColors.push_back(ChartPredictColor);
    return drawing;
}

} // namespace kestrova
