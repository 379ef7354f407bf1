/*
 * Reads the timestamps of an export's last rows and keeps them only when there is one for each
 * wanted row and they rise strictly. A time is then looked up by counting from the end of the
 * export, and the usual step between rows is the median gap.
 */
#include "forms/ExportTimes.h"

#include "base/Errors.h"
#include "prices/ExportDetection.h"

#include <algorithm>

namespace kestrova {

std::optional<long long> TRowTimes::At(std::size_t row) const {
    // The times cover only the last Minutes.size() rows. With Rows 100 and 10 times, row 95 maps
    // to index 5 and row 90 to index 0, while row 89 and row 100 have no time.
    if (row >= Rows || Rows - row > Minutes.size()) return std::nullopt;
    return Minutes[Minutes.size() - (Rows - row)];
}

TRowTimes ReadRowTimes(const std::string& file, std::size_t rows, std::size_t limit) {
    TRowTimes times;
    const std::size_t wanted = std::min(rows, limit);
    if (wanted == 0) return times;
    std::vector<long long> minutes;
    try {
        minutes = ReadExportTimestamps(file, wanted);
    } catch (const EKestrovaError&) {
        return times;
    }
    // A row without a time would shift every time before it onto another row.
    if (minutes.size() != wanted) return times;
    for (std::size_t i = 1; i < minutes.size(); ++i)
        if (minutes[i] <= minutes[i - 1]) return times;
    times.Rows = rows;
    times.Minutes = std::move(minutes);
    if (times.Minutes.size() >= 2) {
        std::vector<long long> steps;
        for (std::size_t i = 1; i < times.Minutes.size(); ++i)
            steps.push_back(times.Minutes[i] - times.Minutes[i - 1]);
        // The median ignores the odd long gap. Gaps 5, 5 and 10 give the element at position 1
        // after the partial sort, which is 5. With an even count the upper of the two middle gaps
        // is taken.
        std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                         steps.end());
        times.Spacing = steps[steps.size() / 2];
    }
    return times;
}

} // namespace kestrova
