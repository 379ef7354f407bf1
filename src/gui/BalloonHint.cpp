/*
 * Shows one help balloon at a time. A static weak pointer holds the balloon on show, and Show
 * closes and schedules deletion of the previous one before making and registering the new one. The
 * constructor builds the two labels, places the window against its anchor, starts the display
 * timer and filters every event of the application, so a click, Escape, or the anchor's window
 * moving or hiding closes or moves the balloon. Place works out the tail and the window's mask,
 * and Outline gives the body-and-tail shape that serves both as that mask and as the painted
 * bubble.
 */
#include "gui/BalloonHint.h"

#include "gui/BalloonPlacement.h"
#include "gui/QtUserPrompt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace kestrova::gui {

namespace {

constexpr int TailHeight = 12;
constexpr int TailInset = 22; // from the balloon's side to the tail's tip
constexpr int Radius = 8;

// A function-local static, so there is one slot for the whole program; being a QPointer, it turns
// null by itself if the balloon is deleted some other way, such as by close under
// WA_DeleteOnClose.
QPointer<TBalloonHint>& Shown() {
    static QPointer<TBalloonHint> balloon;
    return balloon;
}

} // namespace

TBalloonHint* TBalloonHint::Show(QWidget* anchor, const QString& title, const QString& text, int displayMs) {
    // The old balloon leaves the slot before the new one takes it; its deletion waits for the
    // event loop.
    HideCurrent();
    auto* balloon = new TBalloonHint(anchor, title, text, displayMs);
    Shown() = balloon;
    balloon->show();
    return balloon;
}

// The slot is cleared before hide, so any event the hiding sends to eventFilter finds this balloon
// no longer current and does not close it a second time. deleteLater is used because this runs
// from inside the balloon's own timer slot and event filter.
void TBalloonHint::HideCurrent() {
    if (TBalloonHint* balloon = Shown()) {
        Shown() = nullptr;
        balloon->hide();
        balloon->deleteLater();
    }
}

TBalloonHint* TBalloonHint::Current() {
    return Shown();
}

// The parent is the anchor's top-level window, so the balloon is a separate tool tip window owned
// by it and deleted with it; without an anchor it has no parent.
TBalloonHint::TBalloonHint(QWidget* anchor, const QString& title, const QString& text, int displayMs)
    // Stays-on-top is asked for outright: on X11 a tool tip window that only gets it implicitly is
    // made anew when first shown, and loses its transparency for input on the way.
    : QWidget(anchor ? anchor->window() : nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                       Qt::WindowStaysOnTopHint |
                                                       Qt::WindowTransparentForInput),
      Anchor_(anchor) {
    setObjectName(QStringLiteral("BalloonHint"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);

    Title_ = new QLabel(title, this);
    Title_->setObjectName(QStringLiteral("BalloonTitle"));
    QFont bold = Title_->font();
    bold.setBold(true);
    Title_->setFont(bold);
    // Plain text, so markup in a message shows as typed.
    Text_ = new QLabel(MessageText(text.toStdString()), this);
    Text_->setObjectName(QStringLiteral("BalloonText"));
    Text_->setTextFormat(Qt::PlainText);
    // Both labels get the same dark text colour on their own palettes, so it reads against the
    // light fill painted in paintEvent whatever the application palette is.
    for (QLabel* label : {Title_, Text_}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(0x1d, 0x2b, 0x3a));
        label->setPalette(p);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->addWidget(Title_);
    layout->addWidget(Text_);
    // Needs the layout already filled: Place sets its margins and then reads sizeHint.
    Place();

    Timer_.setSingleShot(true);
    connect(&Timer_, &QTimer::timeout, this, [this] {
        // Only the current balloon closes itself; one already replaced does nothing here.
        if (Shown() == this) HideCurrent();
    });
    Timer_.start(displayMs);
    // A filter on the application sees the events of every object in the program, which is how a
    // click anywhere, or a move of the anchor's window, reaches eventFilter.
    qApp->installEventFilter(this);
    // A click in another program leaves this one inactive: that is a click elsewhere too.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && Shown() == this) HideCurrent();
    });
}

QString TBalloonHint::Title() const {
    return Title_->text();
}

QString TBalloonHint::Text() const {
    return Text_->text();
}

void TBalloonHint::Place() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The tail's band is first reserved on top. When the balloon must stand above, the margins are
    // swapped below instead; the top and bottom margins add up to 34 either way, so the size taken
    // here still fits.
    layout->setContentsMargins(14, 10 + TailHeight, 14, 12);
    const QSize size = sizeHint();
    // With no anchor the balloon is only sized and shaped, its tail set TailInset from the right
    // edge, and it is not moved.
    if (!Anchor_) {
        TailX_ = size.width() - TailInset;
        resize(size);
        setMask(QRegion(Outline().toFillPolygon().toPolygon()));
        return;
    }
    // In global coordinates, since the balloon is a top-level window placed on the screen.
    const QRect anchor(Anchor_->mapToGlobal(QPoint(0, 0)), Anchor_->size());
    const QRect screen =
        (Anchor_->screen() ? Anchor_->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const TBalloonPlacement placement = PlaceBalloon(anchor, size, screen, TailInset);
    TailX_ = placement.TailX;
    Below_ = placement.Below;
    if (!Below_) layout->setContentsMargins(14, 10, 14, 12 + TailHeight);
    resize(size);
    move(placement.TopLeft);
    // The mask cuts the window to the rounded body and tail, so nothing outside the outline shows.
    setMask(QRegion(Outline().toFillPolygon().toPolygon()));
}

QPainterPath TBalloonHint::Outline() const {
    const QRectF body =
        QRectF(rect()).adjusted(0, Below_ ? TailHeight : 0, -1, Below_ ? -1 : -TailHeight - 1);
    QPainterPath path;
    path.addRoundedRect(body, Radius, Radius);
    // The tail's base leans towards the middle of the balloon, so it always meets the body.
    const qreal tipX = TailX_;
    // For example, width 200 and tip at 178 (past the middle): the base runs from 164 to 174,
    // towards the middle; a tip at 22 gets a base from 26 to 36.
    const qreal near = tipX >= width() / 2.0 ? -4 : 4, far = tipX >= width() / 2.0 ? -14 : 14;
    QPainterPath tail;
    if (Below_) {
        tail.moveTo(tipX, 0);
        // The base sits one pixel inside the body's edge, so the union has no seam between tail
        // and body.
        tail.lineTo(tipX + far, body.top() + 1);
        tail.lineTo(tipX + near, body.top() + 1);
    } else {
        tail.moveTo(tipX, height() - 1);
        tail.lineTo(tipX + far, body.bottom() - 1);
        tail.lineTo(tipX + near, body.bottom() - 1);
    }
    tail.closeSubpath();
    return path.united(tail);
}

void TBalloonHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x8f, 0xa3, 0xb8), 1));
    painter.setBrush(QColor(0xff, 0xfd, 0xf2));
    // Shifted by half a pixel so the one-pixel antialiased pen falls on pixel centres.
    painter.drawPath(Outline().translated(0.5, 0.5));
}

bool TBalloonHint::eventFilter(QObject* watched, QEvent* event) {
    // A balloon that has been replaced and waits for deletion lets every event pass untouched.
    if (Shown() != this) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // The press is not consumed, so the click still reaches what was clicked.
        HideCurrent();
        break;
    case QEvent::KeyPress:
        // Escape closes the balloon alone; the window under it stays open.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            HideCurrent();
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
        // Claimed so that no shortcut on Escape takes it first.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The anchor's window, or a window inside it, moved: the balloon goes along.
        if (watched->isWidgetType() && Anchor_ && static_cast<QWidget*>(watched)->isAncestorOf(Anchor_))
            QMetaObject::invokeMethod(
                this, [this] { Place(); }, Qt::QueuedConnection);
        break;
    case QEvent::Hide:
        // The anchor itself or any widget holding it was hidden, so the anchor is no longer on
        // screen.
        if (watched->isWidgetType() && Anchor_ &&
            (watched == Anchor_ || static_cast<QWidget*>(watched)->isAncestorOf(Anchor_)))
            HideCurrent();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrova::gui
