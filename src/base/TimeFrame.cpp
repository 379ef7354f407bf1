/*
 * Finds a time frame from a trader's code or from a row spacing in minutes by scanning the seven
 * frames in order.
 */
#include "base/TimeFrame.h"

#include <cctype>

namespace kestrova {

// Only the input is upper-cased, since the stored codes are already upper case: "m15" matches M15,
// while "M1" matches none because every code of that length differs.
std::optional<TTimeFrame> TimeFrameOfCode(std::string_view code) {
    for (const TTimeFrame frame : AllTimeFrames) {
        const std::string_view name = TimeFrameCode(frame);
        if (name.size() != code.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(code[i])) == name[i];
        if (same) return frame;
    }
    return std::nullopt;
}

// Exact match only: 60 gives H1, 45 gives none.
std::optional<TTimeFrame> TimeFrameOfMinutes(long long minutes) {
    for (const TTimeFrame frame : AllTimeFrames)
        if (TimeFrameMinutes(frame) == minutes) return frame;
    return std::nullopt;
}

} // namespace kestrova
