#include "base/Random.h"

#include <chrono>
#include <functional>
#include <thread>

namespace kestrova {

namespace {

// xoshiro256** seeded through splitmix64: fast, small and good enough for weights and draws.
struct Generator {
    std::uint64_t s[4]{};
    bool fixed = false;

    void Seed(std::uint64_t seed) {
        for (auto& word : s) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};

// A clock reading mixed with the thread, so that threads started in the same tick differ.
std::uint64_t ClockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count() ^
                     std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(now) ^ (std::hash<std::thread::id>{}(std::this_thread::get_id()) << 1);
}

Generator& Gen() {
    thread_local Generator g = [] {
        Generator x;
        x.Seed(ClockSeed());
        return x;
    }();
    return g;
}

} // namespace

void Randomize() {
    Generator& g = Gen();
    if (g.fixed) return;
    g.Seed(ClockSeed());
}

double RandomUnit() {
    return static_cast<double>(Gen().Next() >> 11) * 0x1.0p-53;
}

int RandomInt(int n) {
    if (n <= 0) return 0;
    return static_cast<int>((Gen().Next() >> 32) * static_cast<std::uint64_t>(n) >> 32);
}

void SetFixedSeed(std::optional<std::uint64_t> seed) {
    Generator& g = Gen();
    if (seed) {
        g.Seed(*seed);
        g.fixed = true;
    } else {
        g.fixed = false;
        Randomize();
    }
}

} // namespace kestrova
