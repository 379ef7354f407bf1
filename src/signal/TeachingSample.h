// The teaching-sample text a horizon's network learns from: a header of column names and one
// row per window of four consecutive values with the value that follows them.
#pragma once

#include "signal/Wavelets.h"

#include <string>

namespace kestrova {

// Values per window: four inputs and the output.
constexpr std::size_t SampleWindow = 5;

// "s1\ts2\ts3\ts4\tres".
extern const char* const TeachingSampleHeader;

// Row i: series[i] .. series[i + 4], five decimals each, separated by tabs, no line end.
std::string TeachingSampleRow(const TVector& series, std::size_t i);

// The whole file: header and series.size() - 4 rows, each line ended by CR LF.
std::string TeachingSampleText(const TVector& series);

} // namespace kestrova
