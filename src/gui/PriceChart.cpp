#include "gui/PriceChart.h"

#include "gui/Artwork.h"
#include "gui/SignalPictures.h"

#include <QPainter>

namespace kestrova::gui {

TPriceChart::TPriceChart(TChartKind kind, std::function<const TVector&()> series,
                         std::function<std::optional<TSignalKind>()> labelKind, QWidget* parent)
    : QWidget(parent), Kind_(kind), Series_(std::move(series)), LabelKind_(std::move(labelKind)) {}

void TPriceChart::paintEvent(QPaintEvent*) {
    const TChartDrawing drawing = ChartGeometry(Series_(), Kind_, width(), height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < drawing.SegmentColors.size() && i + 1 < drawing.Points.size(); ++i) {
        const TRgb c = drawing.SegmentColors[i];
        painter.setPen(
            QPen(QColor(c.R, c.G, c.B), drawing.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const TPixelPoint a = drawing.Points[i], b = drawing.Points[i + 1];
        painter.drawLine(QPoint(a.X, a.Y), QPoint(b.X, b.Y));
    }
    if (const std::optional<TSignalKind> kind = LabelKind_ ? LabelKind_() : std::nullopt)
        painter.drawPixmap(QPoint(drawing.LabelCorner.X, drawing.LabelCorner.Y),
                           Picture(LabelPictureName(*kind)));
}

} // namespace kestrova::gui
