// The exponential that teaching calls for every unit and pattern: the C library's own exp.
#pragma once

namespace kestrova {

using TExpFunction = double (*)(double);

// The C library's exp. Where the library is glibc on x86-64, its exp is entered past the
// wrapper that only sets errno on overflow and underflow (the entry glibc keeps for programs
// built with -ffinite-math-only): the same code computes the same bits for every argument,
// without the wrapper's second call and checks (3.8 instead of 6.1 ns a call, measured on
// independent arguments as the lanes call it). Elsewhere, and when that entry is missing,
// std::exp itself.
TExpFunction TeachingExp();

} // namespace kestrova
