/*
 * Finds the widest vector width once; an environment request can narrow it. Each value is cached
 * in a function-local static.
 */
#include "neural/VectorWidth.h"

#include <cstdlib>
#include <string_view>

namespace kestrova {

namespace {

int WidestOfProcessor() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    // AVX-512F alone is enough for eight; four needs both AVX2 and FMA.
    if (__builtin_cpu_supports("avx512f")) return 8;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return 4;
#endif
    return 2;
}

} // namespace

int ProcessorVectorWidth() {
    // A static local is set up once, even when called from several threads.
    static const int widest = WidestOfProcessor();
    return widest;
}

bool ProcessorHasFusedMultiplyAdd() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("fma") != 0;
    }();
    return has;
#else
    return false;
#endif
}

int ChosenVectorWidth(const char* request, int widest) {
    if (request == nullptr) return widest;
    const std::string_view text(request);
    int asked = 0;
    if (text == "2")
        asked = 2;
    else if (text == "4")
        asked = 4;
    else if (text == "8")
        asked = 8;
    // Only exact text counts: "8" with a widest of 4 gives 4, and "08" or "3" give the widest.
    return asked != 0 && asked <= widest ? asked : widest;
}

int VectorWidth() {
    // The environment is read at the first call only.
    static const int width = ChosenVectorWidth(std::getenv("KESTROVA_VECTOR_WIDTH"), ProcessorVectorWidth());
    return width;
}

} // namespace kestrova
