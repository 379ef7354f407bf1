#include "neural/TeachingExp.h"

#include <cmath>

#if defined(__GLIBC__) && defined(__x86_64__)
#include <dlfcn.h>
#define KESTROVA_GLIBC_EXP_ENTRY 1
#endif

namespace kestrova {

namespace {

double LibraryExp(double x) {
    return std::exp(x);
}

TExpFunction FindExp() {
#ifdef KESTROVA_GLIBC_EXP_ENTRY
    // Versioned, so that only the entry with exp's own meaning is taken.
    if (void* entry = dlvsym(RTLD_DEFAULT, "__exp_finite", "GLIBC_2.15"))
        return reinterpret_cast<TExpFunction>(entry);
#endif
    return &LibraryExp;
}

} // namespace

TExpFunction TeachingExp() {
    static const TExpFunction exp = FindExp();
    return exp;
}

} // namespace kestrova
