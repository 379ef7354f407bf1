#include "base/Random.h"

#include <chrono>
#include <functional>
#include <thread>

namespace kestrova {

namespace {

// A clock reading mixed with the thread, so that sources seeded in the same tick on different
// threads differ; a counter tells apart sources seeded in the same tick on one thread.
std::uint64_t ClockSeed() {
    thread_local std::uint64_t count = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch().count() ^
                     std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(now) ^ (std::hash<std::thread::id>{}(std::this_thread::get_id()) << 1) ^
           (++count * 0x9E3779B97F4A7C15ull);
}

} // namespace

TRandomSource::TRandomSource() {
    Seed(ClockSeed());
}

void TRandomSource::Seed(std::uint64_t seed) {
    for (auto& word : State_) {
        seed += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word = z ^ (z >> 31);
    }
}

void TRandomSource::Randomize() {
    if (!Fixed_) Seed(ClockSeed());
}

void TRandomSource::SetFixedSeed(std::optional<std::uint64_t> seed) {
    if (seed) {
        Seed(*seed);
        Fixed_ = true;
    } else {
        Fixed_ = false;
        Seed(ClockSeed());
    }
}

} // namespace kestrova
