/*
 * Saves and restores window geometry in one INI file in the config folder, opening a new QSettings
 * for each call. A top-level window keeps Qt's saveGeometry blob under "<key>/Geometry". A window
 * inside an MDI area keeps its plain rectangle under "<key>/Rect" and a flag under
 * "<key>/Maximized". Both Restore overloads pass what they read through Fitted, so the window
 * lands within the room available now. KeepWhenHidden attaches a small filter object that calls
 * Keep each time the program hides the window.
 */
#include "gui/WindowPlaces.h"

#include "base/AppPaths.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace kestrova::gui {

namespace {

// Every call opens the same file again, so nothing is cached between calls; a write is stored when
// the returned object goes out of scope.
QSettings Store() {
    return QSettings(QString::fromStdString(InConfigFolder("windows.ini")), QSettings::IniFormat);
}

// Its QObject parent is the window it watches, so it is deleted with that window and needs no
// other cleanup.
class TKeepWhenHidden : public QObject {
public:
    TKeepWhenHidden(QWidget& window, QString key) : QObject(&window), Window_(window), Key_(std::move(key)) {
        window.installEventFilter(this);
    }

protected:
    // Only hides the program causes are kept, because spontaneous ones come from the window
    // system. Returning false lets the window handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &Window_ && event->type() == QEvent::Hide && !event->spontaneous())
            TWindowPlaces::Keep(Window_, Key_);
        return false;
    }

private:
    QWidget& Window_;
    QString Key_;
};

} // namespace

QRect TWindowPlaces::Fitted(QRect rect, const QRect& room) {
    // An empty room, where no area size is known, leaves the rectangle untouched.
    if (room.isEmpty()) return rect;
    // The size shrinks first so that each clamp's upper bound is never below its lower bound.
    // Example: a room 1920 wide with a rect at left 1800 and 300 wide gives an upper bound of 1919
    // + 1 - 300 = 1620, so the rect moves to 1620 and ends at the room's right edge.
    rect.setWidth(std::min(rect.width(), room.width()));
    rect.setHeight(std::min(rect.height(), room.height()));
    rect.moveLeft(std::clamp(rect.left(), room.left(), room.right() + 1 - rect.width()));
    rect.moveTop(std::clamp(rect.top(), room.top(), room.bottom() + 1 - rect.height()));
    return rect;
}

bool TWindowPlaces::Restore(QWidget& window, const QString& key) {
    QSettings store = Store();
    const QByteArray geometry = store.value(key + QStringLiteral("/Geometry")).toByteArray();
    if (geometry.isEmpty() || !window.restoreGeometry(geometry)) return false;
    // A place kept on a larger screen is brought within this one, its frame included (before the
    // window is on show, room is left for a title bar and borders).
    if (!window.isMaximized() && !window.isFullScreen())
        if (const QScreen* screen = window.screen()) {
            // Until the window is first shown, its frame geometry equals its geometry, which gives
            // a zero frame and sends the code to the assumed one.
            QSize frame = window.frameGeometry().size() - window.size();
            QPoint offset = window.geometry().topLeft() - window.frameGeometry().topLeft();
            if (frame.height() <= 0) {
                frame = AssumedFrame;
                // With AssumedFrame 8 by 38, the client area is taken to begin 4 pixels in and 34
                // pixels down from the frame's corner.
                offset = QPoint(AssumedFrame.width() / 2, AssumedFrame.height() - AssumedFrame.width() / 2);
            }
            // The whole framed rectangle is fitted, and the client rectangle is then taken back
            // out of it with the same offset.
            const QRect outer = Fitted(QRect(window.geometry().topLeft() - offset, window.size() + frame),
                                       screen->availableGeometry());
            const QRect inner(outer.topLeft() + offset, outer.size() - frame);
            if (inner != window.geometry()) window.setGeometry(inner);
        }
    return true;
}

void TWindowPlaces::Keep(const QWidget& window, const QString& key) {
    // The folder is made before writing so that the INI file can be created.
    MakeConfigFolder();
    QSettings store = Store();
    store.setValue(key + QStringLiteral("/Geometry"), window.saveGeometry());
}

bool TWindowPlaces::Restore(QMdiSubWindow& window, const QString& key) {
    QSettings store = Store();
    const QRect rect = store.value(key + QStringLiteral("/Rect")).toRect();
    if (!rect.isValid()) return false;
    QRect room = rect;
    // Without a visible area the room is the rectangle itself, so Fitted returns it unchanged.
    if (QMdiArea* area = window.mdiArea(); area && area->isVisible()) room = area->viewport()->rect();
    window.setGeometry(Fitted(rect, room));
    // Maximising after the rectangle is set makes that rectangle the one the window returns to.
    if (store.value(key + QStringLiteral("/Maximized")).toBool()) window.showMaximized();
    return true;
}

void TWindowPlaces::Keep(const QMdiSubWindow& window, const QString& key) {
    MakeConfigFolder();
    QSettings store = Store();
    // A maximised window keeps the place it had before, which it goes back to.
    const bool maximized = window.isMaximized();
    if (!maximized && !window.isMinimized()) store.setValue(key + QStringLiteral("/Rect"), window.geometry());
    store.setValue(key + QStringLiteral("/Maximized"), maximized);
}

void TWindowPlaces::KeepWhenHidden(QWidget& window, const QString& key) {
    // The filter object's parent is the window, which owns and deletes it.
    new TKeepWhenHidden(window, key);
}

QVariant TWindowPlaces::Value(const QString& key, const QVariant& otherwise) {
    return Store().value(key, otherwise);
}

void TWindowPlaces::SetValue(const QString& key, const QVariant& value) {
    MakeConfigFolder();
    QSettings store = Store();
    store.setValue(key, value);
}

void TWindowPlaces::Clear() {
    QSettings store = Store();
    store.clear();
}

} // namespace kestrova::gui
