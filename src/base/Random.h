// The random source of the program, one per thread: a calculation draws from the source of the
// thread it runs on, so calculations side by side never share a sequence. Operations that the
// program re-seeds from the clock call Randomize(); with a fixed seed injected (tests,
// kestrova-cli --seed, a backtest row) Randomize() keeps the sequence going instead, so a whole
// run repeats exactly.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrova {

// Seeds from the clock, or does nothing while a fixed seed is in force.
void Randomize();

// Uniform on [0, 1).
double RandomUnit();

// Uniform on 0 .. n-1; 0 when n <= 0.
int RandomInt(int n);

// Fixes the seed for every later draw of this thread (and restarts the sequence); nullopt goes
// back to the clock.
void SetFixedSeed(std::optional<std::uint64_t> seed);

// Scoped fixed seed for tests.
class TFixedSeed {
public:
    explicit TFixedSeed(std::uint64_t seed) { SetFixedSeed(seed); }
    ~TFixedSeed() { SetFixedSeed(std::nullopt); }
    TFixedSeed(const TFixedSeed&) = delete;
    TFixedSeed& operator=(const TFixedSeed&) = delete;
};

} // namespace kestrova
