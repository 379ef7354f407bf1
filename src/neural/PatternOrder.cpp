#include "neural/PatternOrder.h"

#include "neural/VectorWidth.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define KESTROVA_ORDERS_SIDE_BY_SIDE 1
#endif

namespace kestrova {

// Drawn by rejection: each place draws until it gets a number not drawn before. The marks only
// spare searching the numbers drawn so far. Written without a branch on the draw: a rejected draw
// is stored and then overwritten by the next one, so the processor does not guess wrong at every
// second rejection of a long shuffle. The draws come from a copy of the source, put back at the
// end: a store to a mark (a char, which may alias anything) would otherwise make the compiler
// store and reload the source's state around every draw, and the draws would wait on memory.
void DrawPatternOrder(TRandomSource& random, int n, char* marks, int* order) {
    const auto size = static_cast<std::size_t>(n);
    std::fill(marks, marks + size, 0);
    TRandomSource source = random;
    for (std::size_t i = 0; i < size;) {
        const auto r = static_cast<std::size_t>(source.Int(n));
        order[i] = static_cast<int>(r);
        i += marks[r] == 0;
        marks[r] = 1;
    }
    random = source;
}

namespace {

#ifdef KESTROVA_ORDERS_SIDE_BY_SIDE

constexpr int MaxSideBySide = 8;
// Fewer orders than this are drawn one after another: the vector steps until the last of the group
// is complete, and with two or three orders of 46 patterns that took longer than one by one.
constexpr int MinSideBySide = 4;
constexpr int MaxPatternsSideBySide = 64;

bool ProcessorHasByteMasks() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

// Up to eight orders at once, lane L of every vector being draws[L]. Each lane steps its own
// generator exactly as TRandomSource::Int does until its every pattern has come, and keeps the
// state it then has while the lanes still drawing go on; which numbers came is a bit mask per lane. The
// numbers of a run of up to 64 steps, and which of them came first, are kept, and then each lane's first
// comers are placed in order. (Each shift, product and rotation is the zero-masked form with every lane kept:
// the plain intrinsics leave an operand unset, which GCC warns of.)
__attribute__((target("avx512f,avx512bw"))) void DrawSideBySide(const TOrderDraw* draws, int lanes) {
    alignas(64) std::uint64_t words[4][MaxSideBySide] = {};
    alignas(64) std::uint64_t counts[MaxSideBySide], all[MaxSideBySide];
    for (int L = 0; L < MaxSideBySide; ++L) {
        const int n = L < lanes ? draws[L].Patterns : 1;
        if (L < lanes) {
            const auto& state = draws[L].Random->Words();
            for (int k = 0; k < 4; ++k)
                words[k][L] = state[static_cast<std::size_t>(k)];
        }
        counts[L] = static_cast<std::uint64_t>(n);
        all[L] = n == 64 ? ~0ULL : (1ULL << n) - 1;
    }
    __m512i s0 = _mm512_load_si512(words[0]);
    __m512i s1 = _mm512_load_si512(words[1]);
    __m512i s2 = _mm512_load_si512(words[2]);
    __m512i s3 = _mm512_load_si512(words[3]);
    const __m512i count = _mm512_load_si512(counts);
    const __m512i everyPattern = _mm512_load_si512(all);
    const __m512i one = _mm512_set1_epi64(1);
    __m512i end0 = s0, end1 = s1, end2 = s2, end3 = s3;
    __m512i came = _mm512_setzero_si512();
    auto drawing = static_cast<__mmask8>((1U << lanes) - 1);

    alignas(64) std::uint8_t drawn[64][MaxSideBySide];
    alignas(64) std::uint8_t first[64] = {};
    int placed[MaxSideBySide] = {};
    while (drawing) {
        int steps = 0;
        for (; steps < 64 && drawing; ++steps) {
            // The draw: rotl(s1 * 5, 7) * 9, its top 32 bits times n, the top 32 bits of that.
            const __m512i times5 = _mm512_add_epi64(s1, _mm512_maskz_slli_epi64(0xff, s1, 2));
            const __m512i rotated = _mm512_maskz_rol_epi64(0xff, times5, 7);
            const __m512i result = _mm512_add_epi64(rotated, _mm512_maskz_slli_epi64(0xff, rotated, 3));
            const __m512i number = _mm512_maskz_srli_epi64(
                0xff, _mm512_maskz_mul_epu32(0xff, _mm512_maskz_srli_epi64(0xff, result, 32), count), 32);
            // The generator's next state. Every lane steps on, so that the chain from one state to
            // the next does not wait on which lanes are still drawing; a lane's state is kept as
            // it stands after the draw that ends its order.
            const __m512i t = _mm512_maskz_slli_epi64(0xff, s1, 17);
            const __m512i s2x = _mm512_xor_si512(s2, s0);
            const __m512i s3x = _mm512_xor_si512(s3, s1);
            s1 = _mm512_xor_si512(s1, s2x);
            s0 = _mm512_xor_si512(s0, s3x);
            s2 = _mm512_xor_si512(s2x, t);
            s3 = _mm512_maskz_rol_epi64(0xff, s3x, 45);

            const __m512i bit = _mm512_maskz_sllv_epi64(0xff, one, number);
            first[steps] = _mm512_mask_testn_epi64_mask(drawing, came, bit);
            came = _mm512_or_si512(came, bit);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(drawn[steps]),
                             _mm512_maskz_cvtepi64_epi8(0xff, number));
            // Which numbers came only grows, so the lanes yet to see all are those still drawing
            // (a lane not in use counts one pattern, which its first draw gives).
            const __mmask8 still = _mm512_cmpneq_epu64_mask(came, everyPattern);
            const auto ended = static_cast<__mmask8>(drawing & ~still);
            end0 = _mm512_mask_mov_epi64(end0, ended, s0);
            end1 = _mm512_mask_mov_epi64(end1, ended, s1);
            end2 = _mm512_mask_mov_epi64(end2, ended, s2);
            end3 = _mm512_mask_mov_epi64(end3, ended, s3);
            drawing = still;
        }
        const __mmask64 run = steps == 64 ? ~0ULL : (1ULL << steps) - 1;
        const __m512i firsts = _mm512_load_si512(first);
        for (int L = 0; L < lanes; ++L) {
            std::uint64_t comers =
                _mm512_mask_test_epi8_mask(run, firsts, _mm512_set1_epi8(static_cast<char>(1 << L)));
            int* const order = draws[L].Order;
            int at = placed[L];
            for (; comers != 0; comers &= comers - 1)
                order[at++] = drawn[std::countr_zero(comers)][L];
            placed[L] = at;
        }
    }
    _mm512_store_si512(words[0], end0);
    _mm512_store_si512(words[1], end1);
    _mm512_store_si512(words[2], end2);
    _mm512_store_si512(words[3], end3);
    for (int L = 0; L < lanes; ++L) {
        auto& state = draws[L].Random->Words();
        for (int k = 0; k < 4; ++k)
            state[static_cast<std::size_t>(k)] = words[k][L];
    }
}

bool DistinctSources(std::span<const TOrderDraw> draws) {
    for (std::size_t i = 0; i < draws.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (draws[i].Random == draws[j].Random) return false;
    return true;
}

#endif

} // namespace

bool DrawsOrdersSideBySide() {
#ifdef KESTROVA_ORDERS_SIDE_BY_SIDE
    static const bool byteMasks = ProcessorHasByteMasks();
    return byteMasks && VectorWidth() >= 8;
#else
    return false;
#endif
}

void DrawPatternOrders(std::span<const TOrderDraw> draws) {
#ifdef KESTROVA_ORDERS_SIDE_BY_SIDE
    // Distinct sources do not depend on each other, so the order in which they are drawn from
    // does not matter; one source twice would.
    if (draws.size() >= static_cast<std::size_t>(MinSideBySide) && DrawsOrdersSideBySide() &&
        DistinctSources(draws)) {
        TOrderDraw group[MaxSideBySide];
        int lanes = 0;
        for (const TOrderDraw& d : draws) {
            if (d.Patterns < 1 || d.Patterns > MaxPatternsSideBySide) {
                DrawPatternOrder(*d.Random, d.Patterns, d.Marks, d.Order);
                continue;
            }
            group[lanes++] = d;
            if (lanes == MaxSideBySide) {
                DrawSideBySide(group, lanes);
                lanes = 0;
            }
        }
        if (lanes >= MinSideBySide) {
            DrawSideBySide(group, lanes);
        } else {
            for (int L = 0; L < lanes; ++L)
                DrawPatternOrder(*group[L].Random, group[L].Patterns, group[L].Marks, group[L].Order);
        }
        return;
    }
#endif
    for (const TOrderDraw& d : draws)
        DrawPatternOrder(*d.Random, d.Patterns, d.Marks, d.Order);
}

TOrderFeed::TOrderFeed(int patterns, int epochs)
    : Patterns_(patterns), Epochs_(patterns >= 1 && patterns <= 256 ? std::max(epochs, 0) : 0),
      Orders_(new std::uint8_t[static_cast<std::size_t>(Epochs_) *
                               static_cast<std::size_t>(std::max(patterns, 1))]),
      Words_(new TWords[static_cast<std::size_t>(Epochs_)]), Off_(Epochs_ == 0) {}

void TOrderFeed::Draw(TRandomSource random) {
    if (Off_) return;
    Start_ = random;
    const auto size = static_cast<std::size_t>(Patterns_);
    std::vector<char> marks(size);
    std::vector<int> order(size);
    for (int e = 0; e < Epochs_; ++e) {
        const auto at = static_cast<std::size_t>(e);
        DrawPatternOrder(random, Patterns_, marks.data(), order.data());
        std::copy(order.begin(), order.end(), Orders_.get() + at * size);
        Words_[at] = random.Words();
        Ready_.store(e + 1, std::memory_order_release);
    }
}

bool TOrderFeed::TakeNext(int patterns, int* order, TRandomSource& random) {
    const int epoch = Taken_++;
    if (Off_ || epoch >= Ready_.load(std::memory_order_acquire)) return false;
    const auto at = static_cast<std::size_t>(epoch);
    // The order drawn here is the network's own only from the same source and count.
    const bool sameSource = epoch == 0 ? random == Start_ : random.Words() == Words_[at - 1];
    if (patterns != Patterns_ || !sameSource) {
        Off_ = true;
        return false;
    }
    const auto size = static_cast<std::size_t>(Patterns_);
    const std::uint8_t* from = Orders_.get() + at * size;
    std::copy(from, from + size, order);
    random.Words() = Words_[at];
    ++Given_;
    return true;
}

} // namespace kestrova
