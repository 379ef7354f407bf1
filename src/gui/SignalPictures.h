// Which of our drawings shows a signal kind: the rounded signal button, the direction arrow and
// the small label the price chart carries in its corner.
#pragma once

#include "base/SignalKind.h"

#include <QString>

namespace kestrova::gui {

inline QString SignalPictureName(TSignalKind kind) {
    return kind == TSignalKind::Buy    ? QStringLiteral("signal_buy")
           : kind == TSignalKind::Sell ? QStringLiteral("signal_sell")
                                       : QStringLiteral("signal_notrade");
}

inline QString ArrowPictureName(TSignalKind kind) {
    return kind == TSignalKind::Buy    ? QStringLiteral("arrow_up")
           : kind == TSignalKind::Sell ? QStringLiteral("arrow_down")
                                       : QStringLiteral("arrow_right");
}

inline QString LabelPictureName(TSignalKind kind) {
    return kind == TSignalKind::Buy    ? QStringLiteral("label_buy")
           : kind == TSignalKind::Sell ? QStringLiteral("label_sell")
                                       : QStringLiteral("label_notrade");
}

} // namespace kestrova::gui
