// The teaching exponential: every form (scalar, two-, four- and eight-wide) gives the reference's
// bits for every argument, and the reference gives the bits of the C library's exp built with
// fused multiply-add; the correctly rounded logarithm; the choice of the vector width.
#include "neural/TeachingExp.h"
#include "neural/RoundedLog.h"
#include "neural/VectorWidth.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using namespace kestrova;

namespace {

std::uint64_t Bits(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

// The arguments a network can produce and then some: the whole range where exp is neither 1 nor
// infinite nor 0, densely and at random, the edges of overflow, underflow and subnormal results,
// the tiny arguments whose exp rounds to 1, and the specials.
std::vector<double> Arguments() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> args = {0.0,
                                -0.0,
                                1e-300,
                                -1e-300,
                                0x1p-1074,
                                -0x1p-1074,
                                0x1p-54,
                                -0x1p-54,
                                0x1p-55,
                                -0x1p-55,
                                0.5,
                                -0.5,
                                1,
                                -1,
                                709.78,
                                709.79,
                                710,
                                -708.39,
                                -708.4,
                                -745.13,
                                -745.14,
                                -746,
                                512,
                                -512,
                                1024,
                                -1024,
                                1e300,
                                -1e300,
                                inf,
                                -inf,
                                0x1.62e42fefa39efp9,
                                0x1.62e42fefa39f0p9,
                                -0x1.74910d52d3051p9,
                                -0x1.74910d52d3052p9};
    for (double x = -760; x < 760; x += 0.0137)
        args.push_back(x);
    // Around each table point and its halfway neighbours, where k rounds one way or the other.
    for (double x = -3; x < 3; x += 1.0 / 4096.0 + 1e-9)
        args.push_back(x);
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> wide(-745.2, 710.0), narrow(-40, 40), subnormal(-745.2, -708.3);
    for (int i = 0; i < 2'000'000; ++i)
        args.push_back(wide(random));
    for (int i = 0; i < 1'000'000; ++i)
        args.push_back(narrow(random));
    for (int i = 0; i < 200'000; ++i)
        args.push_back(subnormal(random));
    // Any bit pattern at all: NaNs with payloads, huge and tiny arguments of either sign.
    for (int i = 0; i < 200'000; ++i)
        args.push_back(std::bit_cast<double>(random()));
    return args;
}

const std::vector<double>& SharedArguments() {
    static const std::vector<double> args = Arguments();
    return args;
}

// NaNs compare by being NaN: which NaN an operation returns is the processor's choice.
bool SameResult(double a, double b) {
    return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

} // namespace

TEST(TeachingExp, EveryFormGivesTheReferenceBits) {
    const std::vector<double>& args = SharedArguments();
    std::vector<double> reference(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        reference[i] = TeachingExpReference(args[i]);
    for (std::size_t i = 0; i < args.size(); ++i)
        ASSERT_TRUE(SameResult(TeachingExp(args[i]), reference[i])) << std::hexfloat << args[i];
    for (int width : {2, 4, 8}) {
        if (width > ProcessorVectorWidth()) continue;
        // Every length, so that the lanes past the last whole vector are covered too.
        for (std::size_t offset : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{5}}) {
            std::vector<double> values(args.begin() + static_cast<std::ptrdiff_t>(offset), args.end());
            TeachingExpOfValues(width)(values.data(), values.size());
            for (std::size_t i = 0; i < values.size(); ++i)
                ASSERT_TRUE(SameResult(values[i], reference[i + offset]))
                    << "width " << width << " at " << std::hexfloat << args[i + offset];
        }
    }
}

TEST(TeachingExp, SpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Bits(TeachingExp(0.0)), Bits(1.0));
    EXPECT_EQ(Bits(TeachingExp(-0.0)), Bits(1.0));
    EXPECT_EQ(Bits(TeachingExp(inf)), Bits(inf));
    EXPECT_EQ(Bits(TeachingExp(-inf)), Bits(0.0));
    EXPECT_EQ(Bits(TeachingExp(710.0)), Bits(inf));
    EXPECT_EQ(Bits(TeachingExp(-746.0)), Bits(0.0));
    EXPECT_EQ(Bits(TeachingExp(-745.13)), Bits(0x1p-1074)); // the least subnormal
    EXPECT_EQ(Bits(TeachingExp(0x1.62e42fefa39efp9)), Bits(0x1.fffffffffff2ap1023));
    EXPECT_TRUE(std::isnan(TeachingExp(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(Bits(TeachingExp(1.0)), Bits(0x1.5bf0a8b145769p1));
}

// Where the C library's exp is its build with fused multiply-add (the processor has FMA and it is
// not hidden from the library), the program's exp gives its bits for every argument: what was
// taught and stored before stays as it was.
TEST(TeachingExp, GivesTheBitsOfTheLibrarysExpWithFusedMultiplyAdd) {
    // An argument where the library's builds with and without fused multiply-add differ.
    // (Volatile, so that the compiler does not work the exp out itself.)
    volatile double telling = -0x1.743ffcd88bccp+1;
    if (Bits(std::exp(telling)) != Bits(0x1.bf1165394bf57p-5))
        GTEST_SKIP() << "the C library's exp here is its build without fused multiply-add";
    for (double x : SharedArguments())
        ASSERT_TRUE(SameResult(TeachingExp(x), std::exp(x))) << std::hexfloat << x;
}

TEST(RoundedLog, GivesTheNearestDouble) {
    // ln(x) to the nearest double, worked out with 80 decimal digits; the first eight are
    // arguments where the C library's log is a unit in the last place off.
    const struct {
        double X, Ln;
    } cases[] = {
        {0x1.0391276fc4e6ep+0, 0x1.c56ce5b7e603ep-7},
        {0x1.2279f52378a0bp+6, 0x1.12412cc7a35f8p+2},
        {0x1.920349b6f9cb7p+2, 0x1.d66d041ffb816p+0},
        {0x1.89a4767d3e3fdp+6, 0x1.25b49c5a75ffep+2},
        {0x1.ee8e7a480d463p-1, -0x1.1bf5d2937e84ep-5},
        {0x1.121126cf01a2ep+0, 0x1.1753ccac3923cp-4},
        {0x1.33ee5c068867dp+53, 0x1.275f3af2ec3f5p+5},
        {0x1.103ca3acb1596p-42, -0x1.d0cf9ca1fa6ebp+4},
        {2.0, 0x1.62e42fefa39efp-1},
        {0.5, -0x1.62e42fefa39efp-1},
        {10.0, 0x1.26bb1bbb55516p+1},
        {0x1.56e1fc2f8f359p-997, -0x1.5963447f87fb5p+9},
        {0x1p-1074, -0x1.74385446d71c3p+9},
        {0x1.fffffffffffffp+1023, 0x1.62e42fefa39efp+9},
        {0x1.fffffffffffffp-1, -0x1p-53},
        {0x1.0000000000001p+0, 0x1.fffffffffffffp-53},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bits(RoundedLog(c.X)), Bits(c.Ln)) << std::hexfloat << c.X;

    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Bits(RoundedLog(1.0)), Bits(0.0));
    EXPECT_EQ(RoundedLog(0.0), -inf);
    EXPECT_EQ(RoundedLog(-0.0), -inf);
    EXPECT_EQ(RoundedLog(inf), inf);
    EXPECT_TRUE(std::isnan(RoundedLog(-1.0)));
    EXPECT_TRUE(std::isnan(RoundedLog(-inf)));
    EXPECT_TRUE(std::isnan(RoundedLog(std::numeric_limits<double>::quiet_NaN())));

    // Over the doubles at random, never more than the library's own error away from its log.
    std::mt19937_64 random(7);
    for (int i = 0; i < 300'000; ++i) {
        const double x = std::bit_cast<double>(random() >> 1); // positive, any exponent
        if (!std::isfinite(x) || x == 0) continue;
        const double library = std::log(x), own = RoundedLog(x);
        const double ulp = std::fmax(std::fabs(std::nextafter(library, inf) - library),
                                     std::fabs(std::nextafter(library, -inf) - library));
        ASSERT_LE(std::fabs(own - library), ulp) << std::hexfloat << x;
    }
}

TEST(VectorWidth, ChosenFromTheRequestAndTheProcessor) {
    const struct {
        const char* Request;
        int Widest, Chosen;
    } cases[] = {
        {nullptr, 8, 8}, {"2", 8, 2},  {"4", 8, 4}, {"8", 8, 8},  {"8", 4, 4}, {"4", 2, 2},
        {"", 4, 4},      {"16", 8, 8}, {"3", 8, 8}, {"4 ", 8, 8}, {"x", 2, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChosenVectorWidth(c.Request, c.Widest), c.Chosen) << (c.Request ? c.Request : "(none)");
    EXPECT_LE(VectorWidth(), ProcessorVectorWidth());
}
