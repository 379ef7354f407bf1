// One of the money manager's small charts (Chart1..Chart3): bars with their value written above
// them, or a round pie whose slices carry their share of the whole, with the legend along the
// bottom. No axes. It draws what its TItemChart holds, with the texts the chart gives.
#pragma once

#include "base/ItemChart.h"

#include <QWidget>

namespace kestrova::gui {

class TItemChartView : public QWidget {
    Q_OBJECT
public:
    TItemChartView(const TItemChart& chart, QWidget* parent = nullptr);

    const TItemChart& Data() const { return Chart_; }
    // Where the bars or the pie are drawn, above the legend.
    QRect PlotArea() const;
    // The bar of item i (bars only).
    QRect BarRect(std::size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintBars(QPainter& painter);
    void PaintPie(QPainter& painter);
    void PaintLegend(QPainter& painter);
    void PaintMark(QPainter& painter, QPointF anchor, const QString& text, bool above);
    int LegendHeight() const;

    const TItemChart& Chart_;
};

} // namespace kestrova::gui
