/*
 * Paints a TItemChart either as bars or as a pie, with a one-line legend centred beneath the plot.
 * The plot area is the widget less a 6-pixel margin and the legend strip. BarRect works out each
 * bar's rectangle from scratch on every call, and PaintBars draws from the same public method.
 * Value marks are drawn above each bar or at 30% of the radius inside each slice. A chart with no
 * items paints nothing, and its legend height is zero.
 */
#include "gui/ItemChartView.h"

#include "gui/QtText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrova::gui {

namespace {

QColor ColorOf(TRgb c) {
    return QColor(c.R, c.G, c.B);
}

// Bars stand on zero, unless the values lie so close together (prices) that bars from zero would
// all look the same height: then they stand on a base a little below the smallest.
double BarBase(const std::vector<TChartItem>& items) {
    // Called only with at least one item: BarRect returns early on an empty list, and painting
    // stops before it.
    double low = items.front().Value, high = low;
    for (const TChartItem& item : items) {
        low = std::min(low, item.Value);
        high = std::max(high, item.Value);
    }
    // Bars start from zero when a value is zero or less, when all values are equal, or when the
    // smallest is under half the largest: 40 and 100 give 0.4, so the base is 0. When the smallest
    // value is negative, the base is that value. Otherwise, 90 and 100 give a base of 90 - 10 *
    // 0.6 = 84, so the bar for 90 fills 6 of a 16-unit span.
    if (low <= 0 || high <= low || low / high < 0.5) return std::min(0.0, low);
    return low - (high - low) * 0.6;
}

} // namespace

TItemChartView::TItemChartView(const TItemChart& chart, QWidget* parent) : QWidget(parent), Chart_(chart) {
    QFont small = font();
    // The 11-pixel font is the one the painter's metrics give to the marks and the legend.
    small.setPixelSize(11);
    setFont(small);
}

int TItemChartView::LegendHeight() const {
    // The legend strip is one text line plus 8 pixels, and zero for an empty chart so the plot
    // area takes the whole widget.
    return Chart_.Count() == 0 ? 0 : fontMetrics().height() + 8;
}

QRect TItemChartView::PlotArea() const {
    return rect().adjusted(6, 6, -6, -LegendHeight() - 2);
}

QRect TItemChartView::BarRect(std::size_t index) const {
    const auto& items = Chart_.Items();
    if (Chart_.Kind != TItemChartKind::Bars || index >= items.size()) return {};
    // The top leaves one text line plus 8 pixels so the mark above the tallest bar stays inside
    // the widget.
    const QRect area = PlotArea().adjusted(0, fontMetrics().height() + 8, 0, 0);
    const int n = static_cast<int>(items.size());
    // Integer division: 5 items across 503 pixels give slots of 100, and the 3 pixels left over
    // stay empty at the right.
    const int slot = area.width() / n;
    // A bar takes three fifths of its slot, never more than 48 pixels, and is centred in the slot.
    const int barWidth = std::min(48, slot * 3 / 5);
    double high = items.front().Value;
    for (const TChartItem& item : items)
        high = std::max(high, item.Value);
    const double base = BarBase(items);
    const double span = high - base;
    // The span is zero only when every value equals the base, as when all are zero; each bar is
    // then drawn at full height.
    const double share = span > 0 ? (items[index].Value - base) / span : 1.0;
    const int height =
        std::max(1, static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * area.height())));
    const int left = area.left() + slot * static_cast<int>(index) + (slot - barWidth) / 2;
    // The top is bottom - height + 1 because a QRect's bottom row is inclusive.
    return QRect(left, area.bottom() - height + 1, barWidth, height);
}

void TItemChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter is set up before the early return, but an empty chart draws nothing: no
    // baseline, no circle, no legend.
    if (Chart_.Count() == 0) return;
    if (Chart_.Kind == TItemChartKind::Bars)
        PaintBars(painter);
    else
        PaintPie(painter);
    PaintLegend(painter);
}

void TItemChartView::PaintBars(QPainter& painter) {
    const QRect area = PlotArea();
    painter.setPen(QPen(QColor(0xc6, 0xd1, 0xdc), 1));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    for (std::size_t i = 0; i < Chart_.Count(); ++i) {
        const QRect bar = BarRect(i);
        const QColor color = ColorOf(Chart_.Items()[i].Color);
        QLinearGradient fill(bar.topLeft(), bar.topRight());
        fill.setColorAt(0, color.lighter(125));
        fill.setColorAt(1, color);
        painter.setPen(QPen(color.darker(130), 1));
        painter.setBrush(fill);
        // The half-pixel inset puts the 1-pixel antialiased outline inside the bar; the bottom is
        // not inset, so the bar meets the baseline.
        painter.drawRect(QRectF(bar).adjusted(0.5, 0.5, -0.5, 0));
        PaintMark(painter, QPointF(bar.center().x() + 0.5, bar.top() - 3), Q(Chart_.MarkText(i)), true);
    }
}

void TItemChartView::PaintPie(QPainter& painter) {
    const QRect area = PlotArea();
    // The diameter is the shorter side of the plot area less 4 pixels, and the circle is centred
    // in that area.
    const int side = std::min(area.width(), area.height()) - 4;
    const QRectF circle(area.center().x() - side / 2.0 + 0.5, area.center().y() - side / 2.0 + 0.5, side,
                        side);
    const double total = Chart_.Total();
    // A total of zero or less draws only an empty outline, before any division by the total.
    if (total <= 0) {
        painter.setPen(QPen(QColor(0xc6, 0xd1, 0xdc), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        return;
    }
    // Slices run clockwise from the top.
    double start = 90;
    std::vector<std::pair<QPointF, QString>> marks;
    for (std::size_t i = 0; i < Chart_.Count(); ++i) {
        // A negative span runs clockwise in Qt's angles: an item of 25 out of 100 spans -90
        // degrees, from 90 to 0.
        const double span = -360.0 * Chart_.Items()[i].Value / total;
        const QColor color = ColorOf(Chart_.Items()[i].Color);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(color);
        // QPainter takes pie angles in sixteenths of a degree, so 90 degrees is passed as 1440.
        painter.drawPie(circle, static_cast<int>(std::lround(start * 16)),
                        static_cast<int>(std::lround(span * 16)));
        // The mark goes at the slice's middle angle, turned into radians; the sine is subtracted
        // because screen y grows downward.
        const double middle = (start + span / 2) * std::numbers::pi / 180;
        const double r = side * 0.30;
        marks.emplace_back(
            QPointF(circle.center().x() + r * std::cos(middle), circle.center().y() - r * std::sin(middle)),
            Q(Chart_.MarkText(i)));
        start += span;
    }
    // Marks are drawn only after every slice, so no later slice covers an earlier slice's label.
    for (const auto& [at, text] : marks)
        PaintMark(painter, at, text, false);
}

void TItemChartView::PaintMark(QPainter& painter, QPointF anchor, const QString& text, bool above) {
    const QFontMetrics metrics = painter.fontMetrics();
    const QSizeF size(metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
    QRectF box(anchor.x() - size.width() / 2,
               above ? anchor.y() - size.height() : anchor.y() - size.height() / 2, size.width(),
               size.height());
    // The box is kept within the widget's width, half a pixel from each edge, so marks near the
    // sides are not cut off.
    box.moveLeft(std::clamp(box.left(), 0.5, width() - box.width() - 0.5));
    painter.setPen(QPen(QColor(0x9a, 0xa8, 0xb7), 1));
    painter.setBrush(QColor(0xff, 0xfd, 0xf0));
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(QColor(0x1d, 0x2b, 0x3a));
    painter.drawText(box, Qt::AlignCenter, text);
}

void TItemChartView::PaintLegend(QPainter& painter) {
    const QFontMetrics metrics = painter.fontMetrics();
    const int swatch = 10, gap = 14;
    int total = 0;
    std::vector<QString> texts;
    for (std::size_t i = 0; i < Chart_.Count(); ++i) {
        texts.push_back(Q(Chart_.LegendText(i)));
        // The total width counts a gap before every entry except the first, to match the drawing
        // loop below.
        total += swatch + 4 + metrics.horizontalAdvance(texts.back()) + (i ? gap : 0);
    }
    // The legend is centred, or starts 2 pixels from the left when it is wider than the widget.
    int x = std::max(2, (width() - total) / 2);
    const int y = height() - LegendHeight() + 2;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) x += gap;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorOf(Chart_.Items()[i].Color));
        painter.drawRoundedRect(QRectF(x, y + (metrics.height() - swatch) / 2.0 + 1, swatch, swatch), 2, 2);
        x += swatch + 4;
        painter.setPen(QColor(0x33, 0x41, 0x50));
        painter.drawText(QPoint(x, y + metrics.ascent() + 1), texts[i]);
        x += metrics.horizontalAdvance(texts[i]);
    }
}

} // namespace kestrova::gui
