#include "forms/ScreenResolution.h"

#include <cmath>

namespace kestrova {

namespace {
constexpr long DesignDpi = 96;
}

int ScreenResolution(const TScreenDpi& screen) {
    const double user = screen.UserScaleFactor > 0 ? screen.UserScaleFactor : 1;
    return static_cast<int>(std::lround(screen.LogicalDpi * screen.DevicePixelRatio / user));
}

int WrongScreenResolution(const TScreenDpi& screen) {
    if (std::lround(screen.LogicalDpi) == DesignDpi) return 0;
    const int dpi = ScreenResolution(screen);
    // A 96-dpi screen whose windows see another resolution was zoomed by the user; telling them
    // to set 96 dpi would not help.
    return dpi == DesignDpi ? 0 : dpi;
}

std::string ResolutionMessage(int dpi) {
    if (dpi == DesignDpi) return {};
    return "Wrong screen resolution. Please set screen resolution to 96 dpi. Current dpi: " +
           std::to_string(dpi) + ".";
}

} // namespace kestrova
