// Which of our drawings shows a signal kind (0 Buy, 1 Sell, 2 No trade): the rounded signal
// button, the direction arrow and the small label the price chart carries in its corner.
#pragma once

#include <QString>

namespace kestrova::gui {

inline QString SignalPictureName(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("signal_buy");
    case 1:
        return QStringLiteral("signal_sell");
    default:
        return QStringLiteral("signal_notrade");
    }
}

inline QString ArrowPictureName(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("arrow_up");
    case 1:
        return QStringLiteral("arrow_down");
    default:
        return QStringLiteral("arrow_right");
    }
}

inline QString LabelPictureName(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("label_buy");
    case 1:
        return QStringLiteral("label_sell");
    default:
        return QStringLiteral("label_notrade");
    }
}

} // namespace kestrova::gui
