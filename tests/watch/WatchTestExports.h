// Exports for the watchlist's tests: one-hour EURUSD rows as the platform writes them, random
// walks of them (the same every time), and writes that a platform's writer would make.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>

namespace kestrova::test {

inline std::string PriceText(long long points) {
    return fmt::format("{}.{:05}", points / 100000, points % 100000);
}

// Row i of a one-hour EURUSD export (date, time, open, high, low, close, volume), prices in
// points of 0.00001.
inline std::string Row(int i, long long open, long long close) {
    return fmt::format("2024.01.{:02},{:02}:00,{},{},{},{},100\n", 2 + i / 24, i % 24, PriceText(open),
                       PriceText(std::max(open, close) + 3), PriceText(std::min(open, close) - 3),
                       PriceText(close));
}

// A random walk of `rows` rows from 1.10000 (the same every time); lastClose gets its last close.
inline std::string RandomWalk(int rows, long long* lastClose = nullptr, std::uint64_t seed = 7) {
    std::string text;
    long long price = 110000;
    for (int i = 0; i < rows; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const long long open = price;
        price += static_cast<long long>((seed >> 33) % 41) - 20;
        text += Row(i, open, price);
    }
    if (lastClose) *lastClose = price;
    return text;
}

inline void WriteFile(const std::string& path, const std::string& text, bool truncate = true) {
    std::FILE* f = std::fopen(path.c_str(), truncate ? "wb" : "r+b");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

inline void AppendFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

} // namespace kestrova::test
