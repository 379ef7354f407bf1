/*
 * Builds the tab-separated teaching-sample text: a header line, then one row for each start index
 * holding five consecutive series values with five decimals, each line ended by CR LF.
 */
#include "signal/TeachingSample.h"

#include "base/NumberText.h"

namespace kestrova {

const char* const TeachingSampleHeader = "s1\ts2\ts3\ts4\tres";

std::string TeachingSampleRow(const TVector& series, std::size_t i) {
    std::string row;
    for (std::size_t k = 0; k < SampleWindow; ++k) {
        if (k > 0) row += '\t';
        row += FormatFixed(series[i + k], 5);
    }
    return row;
}

std::string TeachingSampleText(const TVector& series) {
    std::string text = TeachingSampleHeader;
    text += "\r\n";
    // A series of fewer than five values gives the header alone.
    for (std::size_t i = 0; i + SampleWindow <= series.size(); ++i) {
        text += TeachingSampleRow(series, i);
        text += "\r\n";
    }
    return text;
}

} // namespace kestrova
