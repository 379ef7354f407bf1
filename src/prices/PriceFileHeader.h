// The header line some CSV exports begin with, naming their columns ("DateTime,Open,High,Low,
// Close,TickVolume,Spread" or "<DATE>\t<TIME>\t...\t<CLOSE>\t..."). When it names the close, the
// reader takes the price from that column instead of the usual one.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kestrova {

// The column of the close named by a split first line: the first field that is "Close" or
// "<CLOSE>" in any letter case, blanks around it ignored. Empty when the line is no header or
// names no close. A header has fields and holds no number: none of its fields reads as a price
// text or as a whole number (blanks around the field ignored), where every price row has one.
std::optional<int> HeaderCloseColumn(const std::vector<std::string_view>& fields);

} // namespace kestrova
