/*
 * Tests the teaching sample text. It starts with a header of s1 to s4 and res, then gives one
 * tab-separated row for each window of five consecutive values. Each line ends in CR LF and each
 * value prints with five decimals.
 */
#include "signal/TeachingSample.h"

#include <gtest/gtest.h>

using namespace kestrova;

TEST(TeachingSample, RowsOfTheDefaultPricesSmoothed) {
    TVector prices = {1.33580, 1.33550, 1.33580, 1.33570, 1.33575,
                      1.33565, 1.33570, 1.33570, 1.33569, 1.33568};
    TDecomposition d = Decompose(prices, 2, 2);
    TVector series = Denoise(d);
    const std::string text = TeachingSampleText(series);
    const std::string first = "1.33569\t1.33570\t1.33570\t1.33571\t1.33570";
    const std::string sixth = "1.33570\t1.33570\t1.33570\t1.33569\t1.33568";
    EXPECT_TRUE(text.starts_with("s1\ts2\ts3\ts4\tres\r\n" + first + "\r\n")) << text;
    EXPECT_EQ(text.substr(text.size() - sixth.size() - 2), sixth + "\r\n");
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    EXPECT_EQ(lines, 7u); // header and six rows
}

TEST(TeachingSample, OneRowPerWindow) {
    TVector v;
    for (int i = 0; i < 50; ++i)
        v.push_back(100 + i * 0.5);
    const std::string text = TeachingSampleText(v);
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    // 50 values give 50 − 5 + 1 = 46 windows of five, plus the header.
    EXPECT_EQ(lines, 1u + 46u);
    // Row 45 starts at value 45, which is 100 + 45 × 0.5 = 122.5.
    EXPECT_EQ(TeachingSampleRow(v, 45), "122.50000\t123.00000\t123.50000\t124.00000\t124.50000");
    // Four values fill no window, so only the header remains.
    EXPECT_EQ(TeachingSampleText(TVector{1, 2, 3, 4}), "s1\ts2\ts3\ts4\tres\r\n");
}
