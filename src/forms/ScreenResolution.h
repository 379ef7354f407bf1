// The screen resolution check at start. The windows are laid out in pixels for 96 dots per inch.
// On a screen set to another resolution the toolkit normally scales the whole interface to match,
// and the windows then see 96 logical dots per inch: the layout is whole and nothing is said.
// Only where that scaling is turned off, or cannot match the screen (a scale rounded to a whole
// number, a font resolution forced apart from the screen's), does the start warn, naming the
// screen's own resolution rather than the scaled one the windows see.
#pragma once

#include <string>

namespace kestrova {

// What the windows learn of the primary screen.
struct TScreenDpi {
    double LogicalDpi = 96;      // dots per inch as the windows see them, after any scaling
    double DevicePixelRatio = 1; // screen pixels per window pixel
    double UserScaleFactor = 1;  // the share of that ratio the user asked for on top of the screen's
};

// The screen's own resolution: the logical one with the screen's share of the scaling taken back.
int ScreenResolution(const TScreenDpi& screen);
// The resolution the start reports, or 0 when the windows are drawn at 96 dpi and nothing is said.
int WrongScreenResolution(const TScreenDpi& screen);
// The warning for a screen of `dpi` dots per inch, or "" at 96.
std::string ResolutionMessage(int dpi);

} // namespace kestrova
