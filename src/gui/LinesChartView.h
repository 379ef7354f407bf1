// The chart area of the support and resistance window: a Qt chart whose mouse gestures go to the
// window's logic rather than to the chart itself. Dragging a rectangle down and to the right with
// the left button zooms into it; dragging up and to the left undoes the zoom; dragging with the
// right button pans. The window's background picture is drawn behind the chart.
#pragma once

#include "tools/ChartAxes.h"

#include <QChartView>
#include <QPixmap>

#include <functional>

class QRubberBand;

namespace kestrova::gui {

class TLinesChartView : public QChartView {
    Q_OBJECT
public:
    explicit TLinesChartView(QChart* chart, QWidget* parent = nullptr);

    // A rectangle was dragged out: the horizontal and vertical ranges it covers.
    std::function<void(TAxisRange horizontal, TAxisRange vertical)> OnZoom;
    // A rectangle was dragged backwards.
    std::function<void()> OnUndoZoom;
    // The right button moved the chart: the ranges now on show, shifted.
    std::function<void(TAxisRange horizontal, TAxisRange vertical)> OnPan;

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap Background_;
    QRubberBand* Band_ = nullptr;
    QPoint Origin_;
    QPoint LastPan_;
    bool Zooming_ = false;
    bool Panning_ = false;
};

} // namespace kestrova::gui
