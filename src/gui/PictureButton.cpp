/*
 * Draws one of the program's named pictures as a clickable widget and turns mouse and key input
 * into a single clicked signal. SetPicture loads the plain face and prepares a lit copy once, so
 * painting only has to pick one of them. Hover_ and Pressed_ are kept up to date by the enter,
 * leave and mouse handlers; they choose the face and the one-pixel sink. Focus changes only
 * repaint, to show or hide the dotted ring.
 */
#include "gui/PictureButton.h"

#include "gui/Artwork.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kestrova::gui {

TPictureButton::TPictureButton(const QString& picture, const QString& toolTip, QWidget* parent)
    : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(toolTip);
    setAttribute(Qt::WA_Hover);
    // Tab, not a click, gives it the focus: clicking a picture leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    SetPicture(picture);
}

void TPictureButton::SetPicture(const QString& picture) {
    PictureName_ = picture;
    Pixmap_ = Picture(picture);
    // The lit face brightens the picture's own pixels only, so transparent corners stay clear.
    LitPixmap_ = Pixmap_;
    if (!LitPixmap_.isNull()) {
        QPainter painter(&LitPixmap_);
        // SourceAtop paints the white (alpha 45 of 255) only where the picture already has pixels,
        // in proportion to their alpha. deviceIndependentSize covers the whole pixmap on a
        // high-DPI screen.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(QRectF(QPointF(0, 0), LitPixmap_.deviceIndependentSize()),
                         QColor(255, 255, 255, 45));
    }
    // The widget takes the picture's size; sizeHint reports the same size to layouts.
    resize(PictureSize(picture));
    update();
}

QSize TPictureButton::sizeHint() const {
    return PictureSize(PictureName_);
}

void TPictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // While pressed, the face is drawn one pixel right and down, so its last column and row fall
    // outside the widget.
    const QRectF target = QRectF(rect()).translated(Pressed_ ? 1 : 0, Pressed_ ? 1 : 0);
    // The lit face shows only when the button is hovered, not pressed, and enabled.
    const QPixmap& face = (Hover_ && !Pressed_ && isEnabled()) ? LitPixmap_ : Pixmap_;
    painter.drawPixmap(target, face, QRectF(QPointF(0, 0), QSizeF(face.size())));
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPen ring(palette().color(QPalette::Highlight), 1.5, Qt::DotLine);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void TPictureButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    Pressed_ = true;
    update();
}

void TPictureButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no press on this button first, or by another button, is passed on unhandled.
    if (event->button() != Qt::LeftButton || !Pressed_) return QWidget::mouseReleaseEvent(event);
    Pressed_ = false;
    update();
    // A click is reported only if the release falls inside the button, so dragging off it before
    // releasing cancels the click.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

void TPictureButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Keypad Enter carries KeypadModifier, so it counts as unmodified. The click comes on key
        // press, and the key is used up even when the button is disabled; keys with other
        // modifiers go to QWidget.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (isEnabled()) emit clicked();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void TPictureButton::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void TPictureButton::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void TPictureButton::enterEvent(QEnterEvent* event) {
    Hover_ = true;
    update();
    QWidget::enterEvent(event);
}

void TPictureButton::leaveEvent(QEvent* event) {
    Hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace kestrova::gui
