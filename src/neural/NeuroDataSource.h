// The reader of teaching-sample lines. A sample file is tab-separated text: a header line with
// the column names, then one line of numbers per sample row. The operations look at one line
// each and keep nothing between calls.
#pragma once

#include "base/Text.h"

#include "neural/NeuroField.h"

#include <string>
#include <string_view>

namespace kestrova {

class TNeuroDataSource {
public:
    // Number of columns of the line (at least 1, also for an empty line).
    static int CountColumns(std::string_view line);
    // Names fields[0], fields[1], ... from the columns (letters and digits only). Columns beyond
    // the fields are dropped.
    static void ParseHeader(TNeuroFields& fields, std::string_view line);
    // Writes the numbers of the line into values[0], values[1], ...; entries after the last
    // column are not touched, columns beyond the vector are dropped. A column that is no number
    // raises EConvertError "Error: the expression %s cannot be converted to a number", the
    // numbers before it already stored.
    static void ParseRow(TVectorFloat& values, std::string_view line);
    static bool IsNameChar(char c);
};

// Calls visit(index, token) for every column of the line, in order, until visit returns false.
template <typename TVisit> void ForEachColumn(std::string_view line, TVisit&& visit);

template <typename TVisit> void ForEachColumn(std::string_view line, TVisit&& visit) {
    std::string_view s = TrimControls(line);
    int index = 0;
    for (;;) {
        const auto tab = s.find('\t');
        if (tab == std::string_view::npos) break;
        if (!visit(index++, s.substr(0, tab))) return;
        s = TrimControls(s.substr(tab));
    }
    visit(index, s);
}

} // namespace kestrova
