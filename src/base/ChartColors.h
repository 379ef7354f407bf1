// The colours the tool charts draw with, by the names the windows use for them.
#pragma once

#include "base/ChartSeries.h"

namespace kestrova {

inline constexpr TRgb ColorRed{255, 0, 0};
inline constexpr TRgb ColorGreen{0, 128, 0};
inline constexpr TRgb ColorBlue{0, 0, 255};
inline constexpr TRgb ColorViolet{128, 0, 255};

} // namespace kestrova
