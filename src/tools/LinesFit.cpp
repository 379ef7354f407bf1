/*
 * Fits a least-squares line over positions start..end, numbered from 1, using the closed-form
 * normal equations. Support and resistance are then placed one residual root mean square below and
 * above that line.
 */
#include "tools/LinesFit.h"

#include "base/Errors.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

TLinesFit FitLines(const std::vector<double>& prices, int start, int end) {
    TLinesFit fit;
    fit.Start = start;
    fit.End = end;
    std::size_t loaded = std::min(prices.size(), static_cast<std::size_t>(LinesPositions));
    std::copy_n(prices.begin(), loaded, fit.Prices.begin());

    const double n = static_cast<double>(end) - start + 1;
    if (n < 2 || start < 0 || end >= LinesPositions) throw EMathError("Floating point division by zero");

    double sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (int k = start; k <= end; ++k) {
        const int x = k + 1;
        const double y = fit.Prices[static_cast<std::size_t>(k)];
        sx += x;
        sxx += x * x;
        sy += y;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    // Example: prices 1, 2, 3 over 0..2 give d = 6, intercept 0, slope 1, trend 1, 2, 3 and Sigma
    // 0, so support and resistance equal the trend.
    fit.Intercept = (sy * sxx - sx * sxy) / d;
    fit.Slope = (n * sxy - sx * sy) / d;

    double residuals = 0;
    for (int k = start; k <= end; ++k) {
        auto i = static_cast<std::size_t>(k);
        // Only positions inside the period are filled here, while Prices keeps every loaded price.
        fit.Trend[i] = fit.Intercept + fit.Slope * (k + 1);
        residuals += (fit.Prices[i] - fit.Trend[i]) * (fit.Prices[i] - fit.Trend[i]);
    }
    fit.Sigma = std::sqrt(residuals / n);
    for (int k = start; k <= end; ++k) {
        auto i = static_cast<std::size_t>(k);
        fit.Support[i] = (fit.Intercept - fit.Sigma) + fit.Slope * (k + 1);
        fit.Resistance[i] = (fit.Intercept + fit.Sigma) + fit.Slope * (k + 1);
    }
    return fit;
}

} // namespace kestrova
