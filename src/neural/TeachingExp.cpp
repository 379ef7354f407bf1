// The forms of the teaching exponential: the scalar reference, and the two-, four- and eight-wide
// forms, each built for the processors that run it (see TeachingExpForm.inc), chosen at start.
#include "neural/TeachingExp.h"

#include "neural/TeachingExpMethod.h"
#include "neural/VectorWidth.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define KESTROVA_EXP_WIDE_FORMS 1
#endif

namespace kestrova {

using namespace exp_method;

// The scalar form and the forms of each width. Each namespace supplies the fused multiply-add of
// its processor, the vector type of its width, and the table lookup, then includes the same
// method.
namespace exp_reference {
using TVector = double __attribute__((vector_size(2 * sizeof(double))));
using TBits = std::uint64_t __attribute__((vector_size(2 * sizeof(double))));
[[gnu::always_inline]] inline double Fused(double a, double b, double c) {
    return std::fma(a, b, c);
}
[[gnu::always_inline]] inline TVector Fused(TVector a, TVector b, TVector c) {
    return TVector{std::fma(a[0], b[0], c[0]), std::fma(a[1], b[1], c[1])};
}
[[gnu::always_inline]] inline void LookupPowers(TBits power, TBits& tail, TBits& scale) {
    tail = TBits{PowerTable[2 * power[0]], PowerTable[2 * power[1]]};
    scale = TBits{PowerTable[2 * power[0] + 1], PowerTable[2 * power[1] + 1]};
}
[[gnu::always_inline]] inline bool AnyLane(TBits mask) {
    return (mask[0] | mask[1]) != 0;
}
#include "neural/TeachingExpForm.inc"
} // namespace exp_reference

#ifdef KESTROVA_EXP_WIDE_FORMS
#pragma GCC push_options
#pragma GCC target("avx2,fma")
namespace exp_four {
#include "neural/TeachingExpFourWide.inc"
} // namespace exp_four
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx2,fma")
namespace exp_eight {
using TVector = double __attribute__((vector_size(8 * sizeof(double))));
using TBits = std::uint64_t __attribute__((vector_size(8 * sizeof(double))));
[[gnu::always_inline]] inline double Fused(double a, double b, double c) {
    return __builtin_fma(a, b, c);
}
[[gnu::always_inline]] inline TVector Fused(TVector a, TVector b, TVector c) {
    return _mm512_fmadd_pd(a, b, c);
}
// Each lane's two entries are one 16-byte load; the eight pairs are then sorted into a vector of
// tails and one of powers: two gathers of eight take longer. (The halves are joined, and the
// unpacks zero-masked with every lane kept, so that no intrinsic leaves an operand unset, which
// GCC warns of.)
[[gnu::always_inline]] inline void LookupPowers(TBits power, TBits& tail, TBits& scale) {
    alignas(64) std::uint64_t at[8];
    _mm512_store_si512(at, __m512i(power));
    const auto pair = [](std::uint64_t i) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(PowerTable + 2 * i));
    };
    const auto four = [&](int first, int second) {
        return _mm256_inserti128_si256(_mm256_zextsi128_si256(pair(at[first])), pair(at[second]), 1);
    };
    using TFour = long long __attribute__((vector_size(32)));
    // even = pairs 0, 2, 4, 6 and odd = pairs 1, 3, 5, 7, each pair a 128-bit lane.
    const __m512i even =
        __builtin_shufflevector(TFour(four(0, 2)), TFour(four(4, 6)), 0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i odd = __builtin_shufflevector(TFour(four(1, 3)), TFour(four(5, 7)), 0, 1, 2, 3, 4, 5, 6, 7);
    tail = TBits(_mm512_maskz_unpacklo_epi64(0xff, even, odd));
    scale = TBits(_mm512_maskz_unpackhi_epi64(0xff, even, odd));
}
[[gnu::always_inline]] inline bool AnyLane(TBits mask) {
    return _mm512_test_epi64_mask(__m512i(mask), __m512i(mask)) != 0;
}
#include "neural/TeachingExpForm.inc"
} // namespace exp_eight
#pragma GCC pop_options
#endif

namespace {} // namespace

TExpOfValues TeachingExpOfValues(int width) {
#ifdef KESTROVA_EXP_WIDE_FORMS
    const int runnable = width < ProcessorVectorWidth() ? width : ProcessorVectorWidth();
    if (runnable == 8) return &exp_eight::ExpOfValues;
    if (runnable == 4) return &exp_four::ExpOfValues;
#else
    (void)width;
#endif
    return &exp_reference::ExpOfValues;
}

namespace {

using TScalarForm = double (*)(double);

TScalarForm ChooseScalarForm() {
#ifdef KESTROVA_EXP_WIDE_FORMS
    if (ProcessorVectorWidth() >= 4) return &exp_four::ExpOfOne;
#endif
    return &exp_reference::ExpOfOne;
}

} // namespace

double TeachingExp(double x) {
    static const TScalarForm form = ChooseScalarForm();
    return form(x);
}

double TeachingExpReference(double x) {
    return exp_reference::ExpOfOne(x);
}

void TeachingExpInPlace(double* values, std::size_t count) {
    static const TExpOfValues form = TeachingExpOfValues(VectorWidth());
    form(values, count);
}

} // namespace kestrova
