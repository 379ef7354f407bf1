#pragma once

// Whole numbers read from the JSON files this program writes (records, caches, the watchlist).
// nlohmann's get<int>() casts a number that does not fit, which is undefined for a floating
// value (a hand-edited "format": 1e30), so files read through these checks instead.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace kestrova {

// The value as T when it is a whole number T holds (3 and 3.0 alike); json::exception otherwise.
template <class T> T WholeNumberOf(const nlohmann::json& value) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    using TLimits = std::numeric_limits<T>;
    if (value.is_number_unsigned()) {
        const std::uint64_t u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(TLimits::max())) return static_cast<T>(u);
    } else if (value.is_number_integer()) {
        const std::int64_t i = value.get<std::int64_t>();
        if constexpr (std::is_signed_v<T>) {
            if (i >= static_cast<std::int64_t>(TLimits::min()) &&
                i <= static_cast<std::int64_t>(TLimits::max()))
                return static_cast<T>(i);
        } else if (i >= 0 && static_cast<std::uint64_t>(i) <= static_cast<std::uint64_t>(TLimits::max())) {
            return static_cast<T>(i);
        }
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        const double upper = std::ldexp(1.0, TLimits::digits); // max + 1, exact
        const double lower = std::is_signed_v<T> ? -upper : 0.0;
        if (d >= lower && d < upper && d == std::trunc(d)) return static_cast<T>(d);
    } else {
        throw nlohmann::json::type_error::create(302, "a whole number is expected", &value);
    }
    throw nlohmann::json::out_of_range::create(406, "a whole number outside its range", &value);
}

} // namespace kestrova
