// Where a help balloon goes on the screen: below its picture and out to the left, the tail's tip at
// the middle of the picture's lower edge. Where the screen ends on the left, the balloon slides to
// the right just enough to stay whole, its tail still on the picture; where the screen ends below,
// it stands above the picture instead. Every balloon of the program is placed by this one rule.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kestrova::gui {

struct TBalloonPlacement {
    QPoint TopLeft;
    int TailX = 0;     // the tail's tip, from the balloon's left edge
    bool Below = true; // hangs below the picture, the tail on its upper edge
};

// `size` is the balloon's with its tail; the tail's tip keeps `inset` pixels from either side.
TBalloonPlacement PlaceBalloon(const QRect& anchor, const QSize& size, const QRect& screen, int inset);

} // namespace kestrova::gui
