// The trend, support and resistance lines over a period of the long-term prices: a least-squares
// line through the prices, and two parallels one standard deviation of the residuals below and
// above it.
#pragma once

#include <array>
#include <vector>

namespace kestrova {

// Positions 0..49: the prices a build works on.
inline constexpr int LinesPositions = 50;

struct TLinesFit {
    int Start = 0;
    int End = 0;
    double Intercept = 0; // a, with positions numbered from 1
    double Slope = 0;     // b
    double Sigma = 0;     // root mean square of the residuals, divisor n
    // The work arrays by position 0..49; zero outside the period.
    std::array<double, LinesPositions> Prices{};
    std::array<double, LinesPositions> Trend{};
    std::array<double, LinesPositions> Support{};
    std::array<double, LinesPositions> Resistance{};
};

// Fits the lines over positions start..end (both within 0..49 when they span two positions or
// more). The prices fill positions 0, 1, ... in order; positions without a price count as 0, and
// prices past position 49 are left out. A period of fewer than two positions has no line and
// throws EMathError "Floating point division by zero".
TLinesFit FitLines(const std::vector<double>& prices, int start, int end);

} // namespace kestrova
