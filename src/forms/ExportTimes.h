// The times of an export's rows as the charts write them below their prices: read from the end of
// the export, where the rows a chart shows lie, and kept only when every one of those rows told
// its time, so that a time never lands on the wrong row.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The most rows from the end of an export whose times are read.
inline constexpr std::size_t MaxTimedRows = 10000;

struct TRowTimes {
    std::size_t Rows = 0;           // rows of the export these times belong to
    std::vector<long long> Minutes; // of its last Minutes.size() rows, minutes since 1970, oldest first
    long long Spacing = 0;          // the usual minutes from one row to the next; 0 when unknown

    // The time of a row of the export (from 0), when known.
    std::optional<long long> At(std::size_t row) const;
    bool Empty() const { return Minutes.empty(); }
};

// The times of the last rows (at most `limit`) of the export at `file`, whose closes are `rows`
// rows. Empty when the export cannot be read or does not tell the time of each of those rows.
TRowTimes ReadRowTimes(const std::string& file, std::size_t rows, std::size_t limit = MaxTimedRows);

} // namespace kestrova
