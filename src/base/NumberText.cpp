/*
 * Writes numbers with fmt, which uses the point whatever the locale, and reads them with
 * std::from_chars, which ignores the locale too. The parsers first check the text against their
 * own grammar and range, and return nullopt on anything outside it. The Parse wrappers turn that
 * nullopt into EConvertError.
 */
#include "base/NumberText.h"

#include "base/Errors.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <system_error>

namespace kestrova {

std::string FormatFixed(double value, int decimals, int minWidth) {
    // Decimals are held to 0..18 and a negative width becomes 0 before they reach the format
    // string.
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    return fmt::format("{:>{}.{}f}", value, minWidth < 0 ? 0 : minWidth, decimals);
}

std::string FormatF(double value) {
    return fmt::format("{:.2f}", value);
}

std::string Format2(double value) {
    return fmt::format("{:.2f}", value);
}

std::string FormatGeneral(double value) {
    // Zero, NaN and the infinities are settled first; negative zero also compares equal to 0 and
    // is written "0".
    if (value == 0) return "0";
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // %.15g gives the digits; the exponent is written the short way: 1E-7, 1.5E20.
    std::string text = fmt::format("{:.15G}", value);
    auto e = text.find('E');
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = !exponent.empty() && exponent[0] == '-';
    // Skips the sign, then leading zeros while at least one digit remains: "1E-07" becomes "1E-7"
    // and "1.5E+20" becomes "1.5E20".
    std::size_t digits = (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) ? 1 : 0;
    while (digits + 1 < exponent.size() && exponent[digits] == '0')
        ++digits;
    return mantissa + "E" + (negative ? "-" : "") + exponent.substr(digits);
}

std::string FormatInt(long long value) {
    return fmt::format("{}", value);
}

namespace {

// Only the space counts as a blank; a tab leaves the text no number.
bool IsBlank(char c) {
    return c == ' ';
}

} // namespace

std::optional<int> TryParseInteger(std::string_view text) {
    std::size_t i = 0;
    // Only leading blanks are skipped; a trailing blank leaves ptr short of last, so "12 " is
    // refused.
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // "$" or "0x" selects base 16, after the optional sign, as in "-$10".
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, or a sign or prefix with no digits after it, is no number.
    if (i >= text.size()) return std::nullopt;
    std::uint64_t magnitude = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, magnitude, base);
    // from_chars for an unsigned type takes no sign, so "--5" fails here, as does any trailing
    // text or a value beyond 64 bits.
    if (ec != std::errc() || ptr != last) return std::nullopt;
    if (base == 16) {
        // Hexadecimal texts name the 32-bit pattern, as 0xFFFFFFFF is -1.
        if (magnitude > 0xFFFFFFFFull) return std::nullopt;
        // The low 32 bits are read as a signed int32: "0xFFFFFFFF" gives -1 and "-0x1" gives -1.
        auto bits = static_cast<std::uint32_t>(magnitude);
        std::int64_t v = static_cast<std::int32_t>(bits);
        return static_cast<int>(negative ? -v : v);
    }
    if (negative) {
        // A minus sign allows magnitudes up to 2147483648, so "-2147483648" is accepted while
        // "2147483648" without a sign is refused below.
        if (magnitude > 2147483648ull) return std::nullopt;
        return static_cast<int>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude > 2147483647ull) return std::nullopt;
    return static_cast<int>(magnitude);
}

int ParseInteger(std::string_view text) {
    if (auto v = TryParseInteger(text)) return *v;
    throw EConvertError::NotInteger(std::string(text));
}

std::optional<double> TryParsePrice(std::string_view text) {
    // Blanks are trimmed at both ends here, unlike for integers.
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    std::string_view body = text.substr(b, e - b);
    // Check the grammar first: from_chars alone would accept "inf", "nan" and hexadecimal forms.
    std::size_t i = 0;
    bool negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
        negative = body[i] == '-';
        ++i;
    }
    std::size_t start = i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9')
        ++i, ++intDigits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9')
            ++i, ++fracDigits;
    }
    // At least one digit is needed before or after the point: "5." and ".5" pass, while "." and ""
    // fail.
    if (intDigits + fracDigits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9')
            ++i, ++expDigits;
        // An exponent letter needs digits, so "1e" and "1e+" fail.
        if (expDigits == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;
    // The sign is left out and applied at the end: "-.5" is read as "0.5" and returned as -0.5.
    std::string_view number = body.substr(start);
    double value = 0;
    std::string normalised;
    if (!number.empty() && number[0] == '.') {
        // from_chars wants a digit before the point.
        normalised = "0";
        normalised.append(number);
        number = normalised;
    }
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // When from_chars reports out of range, a negative exponent means underflow: "1e-400" gives 0
    // and "1e400" gives nullopt.
    if (ec == std::errc::result_out_of_range) {
        // Overflow is not a number we can use; underflow is zero.
        bool tiny = false;
        auto epos = number.find_first_of("eE");
        if (epos != std::string_view::npos && epos + 1 < number.size() && number[epos + 1] == '-')
            tiny = true;
        if (!tiny) return std::nullopt;
        value = 0;
    } else if (ec != std::errc() || ptr != number.data() + number.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double ParsePrice(std::string_view text) {
    if (auto v = TryParsePrice(text)) return *v;
    throw EConvertError::NotFloat(std::string(text));
}

} // namespace kestrova
