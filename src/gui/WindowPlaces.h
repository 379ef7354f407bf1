// Where each window was last, kept in the options folder ("windows.ini", one group a window):
// its size, its position and whether it was maximised. A window restores its place when it is
// made and keeps it when it closes; a place that no screen shows any more is fitted back onto
// the screen the window is on.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

class QMdiSubWindow;
class QWidget;

namespace kestrova::gui {

class TWindowPlaces {
public:
    // The place of a top-level window; false when none is kept (the window is left as it is).
    static bool Restore(QWidget& window, const QString& key);
    static void Keep(const QWidget& window, const QString& key);

    // The same for a window inside the main window's area: its rectangle there and whether it
    // was maximised.
    static bool Restore(QMdiSubWindow& window, const QString& key);
    static void Keep(const QMdiSubWindow& window, const QString& key);

    // Keeps the top-level window's place whenever it is hidden (closed, or Esc on a dialog).
    static void KeepWhenHidden(QWidget& window, const QString& key);

    // The rectangle, moved and shrunk as little as needed to lie within `room`.
    static QRect Fitted(QRect rect, const QRect& room);

    // Other choices a window keeps beside its place ("Watchlist/ShownColumns").
    static QVariant Value(const QString& key, const QVariant& otherwise = {});
    static void SetValue(const QString& key, const QVariant& value);

    // The frame a window manager adds, until a window is on show and its own is known.
    static constexpr QSize AssumedFrame{8, 38};

    // Forgets every place (tests).
    static void Clear();
};

} // namespace kestrova::gui
