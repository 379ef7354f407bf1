// Random sources. Every calculation draws from a source object it is given or owns (each
// network owns one), never from a hidden global, so calculations side by side never share a
// sequence and the same seed gives the same draws on any thread.
//
// A source either follows the clock or has a fixed seed. Operations that the program re-seeds
// from the clock call Randomize(); with a fixed seed (tests, kestrova-cli --seed, a backtest
// row) Randomize() keeps the sequence going instead, so a whole run repeats exactly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace kestrova {

class TRandomSource {
public:
    // Follows the clock, seeded from it.
    TRandomSource();
    // Fixed seed.
    explicit TRandomSource(std::uint64_t seed) { SetFixedSeed(seed); }

    // Seeds from the clock, or does nothing while a fixed seed is in force.
    void Randomize();
    // Uniform on [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Uniform on 0 .. n-1; 0 when n <= 0.
    int Int(int n) {
        if (n <= 0) return 0;
        return static_cast<int>((Next() >> 32) * static_cast<std::uint64_t>(n) >> 32);
    }
    // Fixes the seed for every later draw (and restarts the sequence); nullopt goes back to the
    // clock.
    void SetFixedSeed(std::optional<std::uint64_t> seed);
    bool Fixed() const { return Fixed_; }

    // The generator's four words, for code that steps several sources side by side in vectors
    // and leaves each where its draws one by one would (the pattern orders of networks taught
    // together).
    std::array<std::uint64_t, 4>& Words() { return State_; }

    // Same mode and same position in the same sequence.
    bool operator==(const TRandomSource& other) const = default;

private:
    // xoshiro256** seeded through splitmix64: fast, small and good enough for weights and draws.
    void Seed(std::uint64_t seed);
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t Next() {
        const std::uint64_t result = Rotl(State_[1] * 5, 7) * 9;
        const std::uint64_t t = State_[1] << 17;
        State_[2] ^= State_[0];
        State_[3] ^= State_[1];
        State_[1] ^= State_[2];
        State_[0] ^= State_[3];
        State_[2] ^= t;
        State_[3] = Rotl(State_[3], 45);
        return result;
    }

    std::array<std::uint64_t, 4> State_{};
    bool Fixed_ = false;
};

// Gives a source a fixed seed for as long as it lives, then puts back the mode and the position
// in the sequence that it replaced.
class TFixedSeed {
public:
    TFixedSeed(TRandomSource& source, std::uint64_t seed) : Source_(source), Saved_(source) {
        source.SetFixedSeed(seed);
    }
    ~TFixedSeed() { Source_ = Saved_; }
    TFixedSeed(const TFixedSeed&) = delete;
    TFixedSeed& operator=(const TFixedSeed&) = delete;

private:
    TRandomSource& Source_;
    TRandomSource Saved_;
};

} // namespace kestrova
