// Numbers as text, always with the point as decimal separator whatever the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// Fixed notation with `decimals` digits after the point, right-aligned in at least `minWidth`
// characters: FormatFixed(1.46, 4) is "1.4600", FormatFixed(5, 1) is " 5.0" ("%4.Nf").
std::string FormatFixed(double value, int decimals, int minWidth = 4);

// "%f" without a precision: fixed notation with two decimals.
std::string FormatF(double value);

// "%.2f".
std::string Format2(double value);

// The shortest general form with up to 15 significant digits, trailing zeros dropped
// (1.3358, 0, 1E-7): the form reals take in the program's INI files.
std::string FormatGeneral(double value);

// Decimal integer text.
std::string FormatInt(long long value);

// Whole numbers: optional blanks before, an optional sign, decimal digits or hexadecimal after
// "0x", "0X" or "$"; 32-bit range. Throws EConvertError "'%s' is not a valid integer value".
std::optional<int> TryParseInteger(std::string_view text);
int ParseInteger(std::string_view text);

// Price numbers: optional blanks, an optional sign, digits with an optional point and fraction,
// an optional exponent, optional blanks, nothing else. Throws EConvertError
// "'%s' is not a valid floating point value".
std::optional<double> TryParsePrice(std::string_view text);
double ParsePrice(std::string_view text);

} // namespace kestrova
