// The header line some CSV exports begin with, naming their columns ("DateTime,Open,High,Low,
// Close,TickVolume,Spread" or "<DATE>\t<TIME>\t...\t<CLOSE>\t..."). When it names the close, the
// reader takes the price from that column instead of the usual one.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kestrova {

// The column of the close named by a split first line: the first field that is "Close" or
// "<CLOSE>" in any letter case, blanks and double quotes around it ignored. Empty when the line
// is no header or names no close. A header has fields and holds no number: none of its fields
// reads as a price text or as a whole number (blanks and quotes around the field ignored), where
// every price row has one.
std::optional<int> HeaderCloseColumn(const std::vector<std::string_view>& fields);

// Whether a field holds a date and a time of day, as the first field of some script exports does
// ("2016.03.21 00:00:00", "21/03/2016 00:00", "2016-03-21T00:00"): three groups of digits joined
// by dots, dashes or slashes, a blank or a "T", and two or three groups joined by colons.
bool HoldsDateAndTime(std::string_view field);

// Whether a field holds a date alone: three groups of digits joined by dots, dashes or slashes.
bool HoldsDate(std::string_view field);

// Whether a field holds a time of day alone: two or three groups of digits joined by colons.
bool HoldsTime(std::string_view field);

// Whether a field reads as a number: a price text or a whole number, blanks and double quotes
// around it ignored.
bool ReadsAsNumber(std::string_view field);

// The close's column in a row of an export without a header: 4 when the first field holds the
// date and the time, or a date with no time in the second field (a daily export: date, open,
// high, low, close, volume); else 5, after the date and the time in fields of their own.
int CloseColumnWithoutHeader(const std::vector<std::string_view>& fields);

} // namespace kestrova
