/*
 * Tests the Daubechies wavelet code. It covers the filter table, Decompose into per-level details
 * and a final approximation, Reconstruct back to the signal, and Denoise, which zeroes the details
 * in place before rebuilding. It also covers the errors thrown for bad orders and short signals.
 * MessageOf returns the text of an EKestrovaError, or "(no error)", so failures compare by
 * message.
 */
#include "signal/Wavelets.h"
#include "base/Errors.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

const char* const BadOrder = "Недопустимый порядок вейвлета";
const char* const TooShort = "Длина сигнала не может быть меньше длины фильтра";

// Sizes are asserted first so that the loop cannot read past either vector.
void ExpectNear(const TVector& actual, const TVector& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "at " << i;
}

template <typename F> std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const EKestrovaError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(Wavelets, FiltersAreScaledToUnitEnergy) {
    const auto& filters = DaubechiesFilters();
    // Order n has 2n taps whose sum is √2 and whose squares sum to 1.
    for (int n = 1; n <= 10; ++n) {
        const TVector& h = filters[static_cast<std::size_t>(n)];
        ASSERT_EQ(h.size(), static_cast<std::size_t>(2 * n));
        double sum = 0, squares = 0;
        for (double t : h)
            sum += t, squares += t * t;
        EXPECT_NEAR(sum, std::sqrt(2.0), 1e-12) << n;
        EXPECT_NEAR(squares, 1.0, 1e-10) << n; // the table holds 14 decimals
    }
}

TEST(Wavelets, HaarOnFiveSamples) {
    const TVector signal{1, 2, 3, 4, 5};
    const double r = std::sqrt(2.0);
    // The last Haar pair works out as (5, 3): (5 + 3)/√2 = 8/√2 and (5 − 3)/√2 = 2/√2. Denoising
    // halves each approximation value back into both samples of its pair.
    TDecomposition one = Decompose(signal, 1, 1);
    ExpectNear(one.Approximation, {3 / r, 7 / r, 8 / r}, 1e-12);
    ExpectNear(one.Details[0], {-1 / r, -1 / r, 2 / r}, 1e-12);
    ExpectNear(Denoise(one), {1.5, 1.5, 3.5, 3.5, 4}, 1e-12);
    for (double v : one.Details[0])
        EXPECT_EQ(v, 0.0) << "details stay zeroed";

    TDecomposition two = Decompose(signal, 1, 2);
    ExpectNear(Denoise(two), {2.5, 2.5, 2.5, 2.5, 3.375}, 1e-12);
    EXPECT_EQ(signal, (TVector{1, 2, 3, 4, 5})) << "the input is left unchanged";
}

TEST(Wavelets, TenDefaultPricesSmoothToEightDecimals) {
    TDecomposition d = Decompose(
        {1.33580, 1.33550, 1.33580, 1.33570, 1.33575, 1.33565, 1.33570, 1.33570, 1.33569, 1.33568}, 2, 2);
    // Ten samples at order 2 give 5 details at the first level, 3 at the second, and 3
    // approximation values.
    ASSERT_EQ(d.Details.size(), 2u);
    EXPECT_EQ(d.Details[0].size(), 5u);
    EXPECT_EQ(d.Details[1].size(), 3u);
    EXPECT_EQ(d.Approximation.size(), 3u);
    TVector smooth = Denoise(d);
    const TVector expected{1.33569110, 1.33569595, 1.33570289, 1.33570927, 1.33570322,
                           1.33570050, 1.33570110, 1.33570082, 1.33568969, 1.33568147};
    ASSERT_EQ(smooth.size(), expected.size());
    for (std::size_t i = 0; i < smooth.size(); ++i)
        EXPECT_EQ(std::round(smooth[i] * 1e8), std::round(expected[i] * 1e8)) << "at " << i;
}

TEST(Wavelets, ReconstructionIsExactForEveryOrder) {
    TVector signal;
    for (int i = 0; i < 41; ++i)
        signal.push_back(1.2 + 0.01 * std::sin(i * 0.7) + 0.003 * i);
    for (int order = 1; order <= 10; ++order) {
        for (int levels = 0; levels <= 2; ++levels) {
            // Every order from 1 to 10, at 0, 1 or 2 levels, must rebuild all 41 samples to within
            // a relative 1e-10.
            TVector back = Reconstruct(Decompose(signal, order, levels));
            ASSERT_EQ(back.size(), signal.size()) << order;
            for (std::size_t i = 0; i < signal.size(); ++i)
                EXPECT_NEAR(back[i], signal[i], 1e-10 * std::abs(signal[i]))
                    << "order " << order << " at " << i;
        }
    }
    // A constant signal has no detail to lose, so denoising keeps it.
    TDecomposition flat = Decompose(TVector(10, 1.5), 2, 2);
    ExpectNear(Denoise(flat), TVector(10, 1.5), 1e-12);
}

TEST(Wavelets, ZeroLevelsKeepTheSignal) {
    // Zero levels leave the signal as the approximation, with no details, even at order 4.
    TDecomposition d = Decompose({3, 1, 2}, 4, 0);
    EXPECT_TRUE(d.Details.empty());
    EXPECT_EQ(d.Approximation, (TVector{3, 1, 2}));
    EXPECT_EQ(Reconstruct(d), (TVector{3, 1, 2}));
}

TEST(Wavelets, FailuresCarryTheirMessages) {
    EXPECT_NO_THROW(Decompose({1, 2, 3}, 2, 1)); // padded to four samples
    // Order 3 has 6 taps, more than the 4 samples. Order 2 at two levels fails too, since its
    // second level gets fewer samples than its 4 taps.
    EXPECT_EQ(MessageOf([] { Decompose({1, 2, 3, 4}, 3, 1); }), TooShort);
    EXPECT_EQ(MessageOf([] { Decompose({1, 2, 3, 4}, 2, 2); }), TooShort);
    // Orders outside 1 to 10 fail in Decompose and in Reconstruct alike.
    EXPECT_EQ(MessageOf([] { Decompose({1, 2, 3, 4}, 0, 1); }), BadOrder);
    EXPECT_EQ(MessageOf([] { Decompose({1, 2, 3, 4}, 11, 1); }), BadOrder);
    TDecomposition bad;
    bad.Order = 11;
    EXPECT_EQ(MessageOf([&] { Reconstruct(bad); }), BadOrder);
    bad.Order = 0;
    EXPECT_EQ(MessageOf([&] { Reconstruct(bad); }), BadOrder);
    TDecomposition wrongLength = Decompose({1, 2, 3, 4, 5, 6}, 1, 1);
    // A SignalLength that differs from the rebuilt length makes Reconstruct fail.
    wrongLength.SignalLength = 7;
    EXPECT_EQ(MessageOf([&] { Reconstruct(wrongLength); }),
              "Длина восстановленного сигнала не соответствует исходному");
}
