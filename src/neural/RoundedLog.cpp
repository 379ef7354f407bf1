/*
 * Computes ln(x) by reducing x to 2^k times m with m near 1, summing an atanh series for ln(m) in
 * double-double arithmetic of about 106 bits, adding k times a two-part ln 2, and rounding to
 * double only once at the end. The helpers Sum, Normalized, Add, Multiply, Divide and Reciprocal
 * each return a High and Low pair.
 */
#include "neural/RoundedLog.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace kestrova {

namespace {

// A number as the unevaluated sum of two doubles, |Low| <= half an ulp of High: about 106 bits.
struct TDoubleDouble {
    double High;
    double Low;
};

// Low is the exact rounding error of a + b, with no need for |a| >= |b|.
TDoubleDouble Sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Exact only when high is at least as large in magnitude as low; each caller passes the bigger
// part first.
TDoubleDouble Normalized(double high, double low) {
    const double s = high + low;
    return {s, low - (s - high)};
}

TDoubleDouble Add(TDoubleDouble a, TDoubleDouble b) {
    const TDoubleDouble s = Sum(a.High, b.High);
    const TDoubleDouble t = Sum(a.Low, b.Low);
    const TDoubleDouble u = Normalized(s.High, s.Low + t.High);
    return Normalized(u.High, u.Low + t.Low);
}

TDoubleDouble Multiply(TDoubleDouble a, TDoubleDouble b) {
    const double p = a.High * b.High;
    // The fused multiply-add gives the product's rounding error exactly.
    const double e = std::fma(a.High, b.High, -p);
    return Normalized(p, e + (a.High * b.Low + a.Low * b.High));
}

// The quotient is built from three doubles, each from the remainder the earlier ones leave.
TDoubleDouble Divide(TDoubleDouble a, TDoubleDouble b) {
    const double q1 = a.High / b.High;
    const TDoubleDouble back = Multiply({q1, 0.0}, b);
    const TDoubleDouble rest = Add(a, {-back.High, -back.Low});
    const double q2 = rest.High / b.High;
    const TDoubleDouble back2 = Multiply({q2, 0.0}, b);
    const TDoubleDouble rest2 = Add(rest, {-back2.High, -back2.Low});
    const double q3 = rest2.High / b.High;
    const TDoubleDouble q = Normalized(q1, q2);
    return Add(q, {q3, 0.0});
}

TDoubleDouble Reciprocal(int n) {
    const double d = n;
    const double high = 1.0 / d;
    // fma gives 1 - high*d exactly; divided by d, it is high's error.
    return {high, std::fma(-high, d, 1.0) / d};
}

constexpr TDoubleDouble Ln2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

// Terms of the series of atanh: |f| <= 0.1716, so f^2 <= 0.0295 and 23 terms reach 2^-110.
constexpr int SeriesTerms = 23;

} // namespace

double RoundedLog(double x) {
    // Adding a NaN to itself gives a quiet NaN.
    if (std::isnan(x)) return x + x;
    if (x == 0) return -HUGE_VAL;
    if (x < 0) return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(x)) return x;
    if (x == 1) return 0.0;

    // x = 2^k * m with m in [sqrt(1/2), sqrt(2)).
    int k = 0;
    // Subnormals are made normal by an exact scaling, and k takes it back.
    if (x < 0x1p-1022) {
        x *= 0x1p54;
        k = -54;
    }
    const auto bits = std::bit_cast<std::uint64_t>(x);
    // Example: x = 8 has exponent field 1026, so k = 3 and m = 1.
    k += static_cast<int>(bits >> 52) - 1023;
    double m = std::bit_cast<double>((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    // Example: x = 1.5 gives m = 1.5, which is past sqrt(2), so m = 0.75 and k = 1.
    if (m >= 0x1.6a09e667f3bcdp0) {
        m /= 2; // exact
        ++k;
    }

    // ln(m) = 2 atanh(f), f = (m - 1) / (m + 1); m - 1 is exact, m + 1 is kept in two parts.
    const TDoubleDouble f = Divide({m - 1.0, 0.0}, Sum(m, 1.0));
    const TDoubleDouble f2 = Multiply(f, f);
    // Horner's rule from 1/45 down to 1/1 gives the sum of f^(2n)/(2n+1).
    TDoubleDouble series = Reciprocal(2 * SeriesTerms - 1);
    for (int n = SeriesTerms - 2; n >= 0; --n)
        series = Add(Multiply(series, f2), Reciprocal(2 * n + 1));
    TDoubleDouble lnM = Multiply(f, series);
    // Doubling both parts is exact.
    lnM = {2 * lnM.High, 2 * lnM.Low};

    const double kd = k;
    const double kHigh = kd * Ln2.High;
    // The fma keeps the rounding error of k times Ln2.High, and k times Ln2.Low adds the
    // constant's tail.
    const TDoubleDouble kLn2 = Normalized(kHigh, std::fma(kd, Ln2.High, -kHigh) + kd * Ln2.Low);
    const TDoubleDouble total = Add(kLn2, lnM);
    return total.High + total.Low;
}

} // namespace kestrova
