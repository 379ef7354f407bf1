/*
 * Computes a balloon's top-left corner, tail position and side from its anchor, its size and the
 * available screen, touching no widget.
 */
#include "gui/BalloonPlacement.h"

#include <algorithm>

namespace kestrova::gui {

TBalloonPlacement PlaceBalloon(const QRect& anchor, const QSize& size, const QRect& screen, int inset) {
    const QPoint tip(anchor.center().x(), anchor.bottom() + 1);
    TBalloonPlacement placement;
    placement.Below = tip.y() + size.height() <= screen.bottom();
    const int rightmost = std::max(screen.left(), screen.right() + 1 - size.width());
    const int x = std::clamp(tip.x() - size.width() + inset, screen.left(), rightmost);
    const int y = placement.Below ? tip.y() : anchor.top() - size.height();
    placement.TopLeft = QPoint(x, y);
    // For example, anchor centre at x 100 on a screen from 0, width 200, inset 22: x clamps from
    // -78 to 0, and the tail lands at 100, still under the anchor.
    placement.TailX = std::clamp(tip.x() - x, inset, std::max(inset, size.width() - inset));
    return placement;
}

} // namespace kestrova::gui
