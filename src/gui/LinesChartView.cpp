/*
 * Replaces QChartView's own rubber band and mouse handling with three gestures, each reporting
 * value ranges through a callback that decides what happens to the axes. A press inside the plot
 * area starts a zoom with the left button or a pan with the right. Moves then resize the band or
 * report shifted ranges, and release ends the gesture. Presses outside the plot area, and moves
 * and releases outside a gesture, go on to QChartView.
 */
#include "gui/LinesChartView.h"

#include "gui/Artwork.h"

#include <QMouseEvent>
#include <QRubberBand>
#include <QValueAxis>

namespace kestrova::gui {

namespace {

constexpr int MinimumDrag = 6; // pixels; a shorter drag is taken for a click

QValueAxis* Axis(QChart* chart, Qt::Orientation orientation) {
    const auto axes = chart->axes(orientation);
    // The first axis of the given orientation; null when there is none or when it is not a value
    // axis.
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

} // namespace

TLinesChartView::TLinesChartView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent), Background_(Picture(QStringLiteral("sr_chart_background"))) {
    // The built-in rubber band is switched off so that only Band_ appears and zooming stays with
    // the callbacks.
    setRubberBand(QChartView::NoRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
}

void TLinesChartView::drawBackground(QPainter* painter, const QRectF& rect) {
    // The part of the pixmap under the exposed rectangle is copied to the same place, so the
    // picture is drawn at its own pixel scale, not stretched.
    painter->drawPixmap(rect, Background_, rect);
}

void TLinesChartView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!chart()->plotArea().contains(at)) return QChartView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        Zooming_ = true;
        Origin_ = at;
        Band_->setGeometry(QRect(Origin_, QSize()));
        Band_->show();
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        Panning_ = true;
        LastPan_ = at;
        setCursor(Qt::ClosedHandCursor);
        event->accept();
    }
}

void TLinesChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (Zooming_) {
        Band_->setGeometry(QRect(Origin_, at).normalized());
        return;
    }
    if (!Panning_) return QChartView::mouseMoveEvent(event);
    QValueAxis* x = Axis(chart(), Qt::Horizontal);
    QValueAxis* y = Axis(chart(), Qt::Vertical);
    const QRectF plot = chart()->plotArea();
    if (!x || !y || plot.width() <= 0 || plot.height() <= 0) return;
    const QPoint delta = at - LastPan_;
    LastPan_ = at;
    // The pixel move is turned into axis units: an x axis from 0 to 100 over 500 pixels, dragged
    // 50 pixels right, gives dx = 10 and a range of -10..90, so the content follows the mouse.
    const double dx = delta.x() * (x->max() - x->min()) / plot.width();
    // y is added, not subtracted, because screen y grows downward while values grow upward.
    const double dy = delta.y() * (y->max() - y->min()) / plot.height();
    if (OnPan) OnPan({x->min() - dx, x->max() - dx}, {y->min() + dy, y->max() + dy});
}

void TLinesChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (Panning_ && event->button() == Qt::RightButton) {
        Panning_ = false;
        unsetCursor();
        return;
    }
    if (!Zooming_ || event->button() != Qt::LeftButton) return QChartView::mouseReleaseEvent(event);
    Zooming_ = false;
    Band_->hide();
    const QPoint end = event->position().toPoint();
    const QPoint drag = end - Origin_;
    // Both sides must reach 6 pixels; anything shorter counts as a click, and nothing is reported.
    if (std::abs(drag.x()) < MinimumDrag || std::abs(drag.y()) < MinimumDrag) return;
    // A drag that goes left or up in either direction undoes the zoom instead of zooming.
    if (drag.x() < 0 || drag.y() < 0) {
        if (OnUndoZoom) OnUndoZoom();
        return;
    }
    // The rectangle is clipped to the plot area; its bottom-left maps to the lower values and its
    // top-right to the higher ones.
    const QRectF area = QRectF(Origin_, end).normalized().intersected(chart()->plotArea());
    const QPointF low = chart()->mapToValue(area.bottomLeft());
    const QPointF high = chart()->mapToValue(area.topRight());
    if (OnZoom) OnZoom({low.x(), high.x()}, {low.y(), high.y()});
}

} // namespace kestrova::gui
