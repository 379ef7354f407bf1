// Chart value texts written from a picture such as "0.0000", "0.##", "#,##0.###" or "##0%": the
// way the charts mark bar values, pie percentages and axis labels. The point is always the
// decimal separator, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// The picture's parts: '0' is a digit always written, '#' a digit written only when it counts,
// '.' the decimal point (written only when a digit follows it), ',' anywhere before the point
// asks for thousands groups, and a '%' multiplies the value by 100 and is written as it stands.
// A value that rounds to zero is written without a minus sign.
std::string FormatValue(std::string_view picture, double value);

// "0." followed by `digits` times `digit` ('0' for a fixed count, '#' for at most that many).
std::string DecimalsPicture(int digits, char digit);

// The pictures the charts use when none is set.
inline constexpr std::string_view DefaultValuePicture = "#,##0.###";
inline constexpr std::string_view PercentPicture = "##0%";

} // namespace kestrova
