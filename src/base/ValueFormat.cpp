/*
 * Reads a picture into digit counts, a grouping flag, a percent flag and literal text. It then
 * writes the value with fmt at the picture's largest decimal count, trims trailing and leading
 * zeros down to the picture's minimums and adds sign, groups, prefix and suffix.
 */
#include "base/ValueFormat.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace kestrova {

namespace {

// More digits than a double carries add nothing but length.
constexpr int MaxDecimals = 18;

// MinIntDigits counts the '0' marks before the point; after the point MaxDecimals counts every '0'
// or '#' mark, and MinDecimals is the position of the last '0' among them.
struct TPicture {
    int MinIntDigits = 0;
    int MinDecimals = 0;
    int MaxDecimals = 0;
    bool Grouping = false;
    bool Percent = false;
    std::string Prefix, Suffix; // literal text around the digits
};

// Only the first run of 0, #, comma and point forms the number; text before it is the prefix and
// every byte after it the suffix, so "##0%" gives one required integer digit, an empty prefix and
// the suffix "%". Digit marks after that run land in the suffix as literal text.
TPicture ReadPicture(std::string_view picture) {
    TPicture p;
    bool inNumber = false, afterPoint = false, numberDone = false;
    for (char c : picture) {
        bool numeric = c == '0' || c == '#' || c == ',' || c == '.';
        if (numeric && !numberDone) {
            inNumber = true;
            if (c == '.') {
                afterPoint = true;
            } else if (c == ',') {
                if (!afterPoint) p.Grouping = true;
            } else if (afterPoint) {
                ++p.MaxDecimals;
                if (c == '0') p.MinDecimals = p.MaxDecimals;
            } else if (c == '0') {
                ++p.MinIntDigits;
            }
            continue;
        }
        if (inNumber) numberDone = true;
        if (c == '%') p.Percent = true;
        (inNumber ? p.Suffix : p.Prefix) += c;
    }
    p.MaxDecimals = std::min(p.MaxDecimals, MaxDecimals);
    p.MinDecimals = std::min(p.MinDecimals, p.MaxDecimals);
    return p;
}

// Puts a comma before each digit whose count of digits to the end is a multiple of three:
// "1234567" becomes "1,234,567".
std::string Group(const std::string& digits) {
    std::string out;
    std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace

std::string FormatValue(std::string_view picture, double value) {
    TPicture p = ReadPicture(picture);
    if (p.Percent) value *= 100;
    if (std::isnan(value)) return p.Prefix + "NAN" + p.Suffix;
    if (std::isinf(value)) return p.Prefix + (value > 0 ? "INF" : "-INF") + p.Suffix;

    // fmt rounds once at MaxDecimals; the sign is dropped here and added back after the zero test.
    std::string text = fmt::format("{:.{}f}", std::fabs(value), p.MaxDecimals);
    std::string intPart = text, fracPart;
    if (auto point = text.find('.'); point != std::string::npos) {
        intPart = text.substr(0, point);
        fracPart = text.substr(point + 1);
    }
    // With "0.0#" the value 1.5 prints "1.50" and trims to "1.5", while 1 prints "1.00" and keeps
    // "1.0".
    while (static_cast<int>(fracPart.size()) > p.MinDecimals && fracPart.back() == '0')
        fracPart.pop_back();
    // Tested on the rounded digits, so -0.0004 under "0.00" counts as zero and is written "0.00"
    // without a minus.
    bool zero = std::all_of(intPart.begin(), intPart.end(), [](char c) { return c == '0'; }) &&
                std::all_of(fracPart.begin(), fracPart.end(), [](char c) { return c == '0'; });

    // Leading zeros are all removed so that MinIntDigits alone puts them back: 0.5 under "#.##"
    // writes ".5".
    std::size_t lead = 0;
    while (lead < intPart.size() && intPart[lead] == '0')
        ++lead;
    intPart = intPart.substr(lead);
    if (static_cast<int>(intPart.size()) < p.MinIntDigits)
        intPart.insert(0, static_cast<std::size_t>(p.MinIntDigits) - intPart.size(), '0');
    if (p.Grouping) intPart = Group(intPart);

    std::string out = p.Prefix;
    if (value < 0 && !zero) out += '-';
    // A value with no digit left, such as 0 under "#", still writes "0".
    if (intPart.empty() && fracPart.empty()) intPart.push_back('0');
    out += intPart;
    if (!fracPart.empty()) {
        out += '.';
        out += fracPart;
    }
    out += p.Suffix;
    return out;
}

// The count is clamped to 0..18, so DecimalsPicture(3, '#') gives "0.###" and a negative count
// gives "0.", which writes no decimals.
std::string DecimalsPicture(int digits, char digit) {
    return "0." + std::string(static_cast<std::size_t>(std::clamp(digits, 0, MaxDecimals)), digit);
}

} // namespace kestrova
