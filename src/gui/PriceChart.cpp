/*
 * Paints a price series with its marked levels, plus a small line of closes for a band.
 * TPriceChart reads the series, the badge's signal kind and the marks through callbacks on every
 * layout and paint, so it keeps no copies and shows whatever they return at that moment. The plot
 * area is the widget minus a right strip, sized to fit the widest price tag, and a bottom strip
 * for the row labels. paintEvent draws in order: the light sheet and frame, the grid with tick
 * prices, the series, the level lines with their tags, the row labels and the badge. A tick price
 * is skipped where a level tag would cover it.
 */
#include "gui/PriceChart.h"

#include "base/NumberText.h"
#include "gui/Artwork.h"
#include "gui/QtText.h"
#include "gui/SignalPictures.h"
#include "tools/ChartAxes.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace kestrova::gui {

namespace {

constexpr int FontPixels = 11;
constexpr int TagPadding = 3;

QColor LevelColor(TPriceChart::TLevel level) {
    switch (level) {
    case TPriceChart::TLevel::Current:
        return QColor(0x1d, 0x2b, 0x3a);
    case TPriceChart::TLevel::StopLoss:
        return QColor(0xc0, 0x26, 0x26);
    case TPriceChart::TLevel::TakeProfit:
        return QColor(0x17, 0x80, 0x3d);
    case TPriceChart::TLevel::Predicted:
        return QColor(0xc2, 0x41, 0x0c);
    }
    return Qt::black;
}

const char* LevelName(TPriceChart::TLevel level) {
    switch (level) {
    case TPriceChart::TLevel::Current:
        // The current price's tag shows only the price; the others get a short name, with a
        // trailing space before the price.
        return "";
    case TPriceChart::TLevel::StopLoss:
        return "SL ";
    case TPriceChart::TLevel::TakeProfit:
        return "TP ";
    case TPriceChart::TLevel::Predicted:
        return "Pred ";
    }
    return "";
}

QString PriceText(double value, int decimals) {
    return Q(FormatFixed(value, decimals, 0));
}

} // namespace

TPriceChart::TPriceChart(TChartKind kind, std::function<const TVector&()> series,
                         std::function<std::optional<TSignalKind>()> labelKind, QWidget* parent)
    : QWidget(parent), Kind_(kind), Series_(std::move(series)), LabelKind_(std::move(labelKind)) {
    QFont small = font();
    small.setPixelSize(FontPixels);
    setFont(small);
}

void TPriceChart::SetMarks(std::function<TChartMarks()> marks) {
    Marks_ = std::move(marks);
    update();
}

TChartMarks TPriceChart::Marks() const {
    return Marks_ ? Marks_() : TChartMarks{};
}

int TPriceChart::AxisWidth(const TChartMarks& marks) const {
    const QFontMetrics metrics = fontMetrics();
    const TSeriesRange range = ValueRange();
    const int digits = std::max(marks.Decimals, 0);
    int widest = metrics.horizontalAdvance(PriceText(range.Highest, digits + 1));
    widest = std::max(widest, metrics.horizontalAdvance(PriceText(range.Lowest, digits + 1)));
    widest += metrics.horizontalAdvance(QStringLiteral("Pred "));
    return widest + 2 * TagPadding + 8;
}

int TPriceChart::AxisHeight() const {
    return fontMetrics().height() + 6;
}

QRect TPriceChart::PlotArea() const {
    // The plot keeps at least 40 by 40 pixels even in a smaller widget.
    return QRect(0, 0, std::max(width() - AxisWidth(Marks()), 40), std::max(height() - AxisHeight(), 40));
}

// The range is widened to take in every set level, so level lines stay inside the plot. With an
// empty series, the range is returned as SeriesMinMax gives it and the levels are ignored.
TSeriesRange TPriceChart::ValueRange() const {
    const TVector& series = Series_();
    TSeriesRange range = SeriesMinMax(series);
    if (series.empty()) return range;
    const TChartMarks marks = Marks();
    for (const std::optional<double>& level :
         {marks.Current, marks.StopLoss, marks.TakeProfit, marks.Predicted}) {
        if (!level) continue;
        range.Lowest = std::min(range.Lowest, *level);
        range.Highest = std::max(range.Highest, *level);
    }
    return range;
}

QRect TPriceChart::LabelRect() const {
    const std::optional<TSignalKind> kind = LabelKind_ ? LabelKind_() : std::nullopt;
    // There is no badge when no label callback was given or it returns no signal kind.
    if (!kind) return {};
    const QRect plot = PlotArea();
    const QSize size = Picture(LabelPictureName(*kind)).size();
    const TChartDrawing drawing = ChartGeometry(Series_(), Kind_, plot.width(), plot.height(), ValueRange());
    const TPixelPoint corner = BadgeCorner(drawing, plot.width(), plot.height(), size.width(), size.height());
    return QRect(plot.topLeft() + QPoint(corner.X, corner.Y), size);
}

std::vector<TPriceChart::TLevelLine> TPriceChart::LevelLines() const {
    std::vector<TLevelLine> lines;
    if (Series_().empty()) return lines;
    const TChartMarks marks = Marks();
    const QRect plot = PlotArea();
    const TSeriesRange range = ValueRange();
    const std::pair<TLevel, std::optional<double>> levels[] = {{TLevel::Current, marks.Current},
                                                               {TLevel::StopLoss, marks.StopLoss},
                                                               {TLevel::TakeProfit, marks.TakeProfit},
                                                               {TLevel::Predicted, marks.Predicted}};
    const QFontMetrics metrics = fontMetrics();
    const int tagHeight = metrics.height() + 2;
    for (const auto& [level, value] : levels) {
        if (!value) continue;
        // Y is the level's pixel row in the plot; the tag starts 2 pixels right of the plot, is
        // one font height plus 2 tall and is centred on that row.
        TLevelLine line{level,
                        *value,
                        plot.top() + ChartY(*value, range, plot.height()),
                        QString::fromLatin1(LevelName(level)) + PriceText(*value, marks.Decimals),
                        {}};
        line.Tag = QRect(plot.right() + 2, line.Y - tagHeight / 2,
                         metrics.horizontalAdvance(line.Text) + 2 * TagPadding, tagHeight);
        lines.push_back(line);
    }
    // Tags that would overlap move apart, the order of their prices kept.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TLevelLine& a, const TLevelLine& b) { return a.Y < b.Y; });
    // Works top to bottom and pushes each tag just below the one above it. For example, with tags
    // 15 pixels high, one at top 100 ends at 114, so a next tag at top 108 moves to top 115.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].Tag.top() < lines[i - 1].Tag.bottom() + 1)
            lines[i].Tag.moveTop(lines[i - 1].Tag.bottom() + 1);
    // If the lowest tag would leave the widget, it is set to end on the last pixel row, and each
    // tag above it is pushed up to sit just above its lower neighbour.
    if (!lines.empty() && lines.back().Tag.bottom() > height() - 1) {
        lines.back().Tag.moveBottom(height() - 1);
        for (std::size_t i = lines.size() - 1; i-- > 0;)
            if (lines[i].Tag.bottom() >= lines[i + 1].Tag.top())
                lines[i].Tag.moveBottom(lines[i + 1].Tag.top() - 1);
    }
    return lines;
}

std::vector<std::pair<int, QString>> TPriceChart::TimeLabels() const {
    std::vector<std::pair<int, QString>> labels;
    const TVector& series = Series_();
    if (series.size() < 2) return labels;
    const TChartMarks marks = Marks();
    const QRect plot = PlotArea();
    const TChartDrawing drawing = ChartGeometry(series, Kind_, plot.width(), plot.height(), ValueRange());
    // Rows count as timed when there is one time fewer than rows; the last row is always labelled
    // "next". Without times, rows are numbered from 1.
    const bool timed = marks.Times.size() + 1 == series.size();
    auto text = [&](std::size_t i) {
        if (i + 1 == series.size()) return QStringLiteral("next");
        if (timed) return Q(TimeTickText(marks.Times[i], marks.Spacing));
        return QString::number(i + 1);
    };
    int widest = 0;
    // The widest label over all rows is given to LabelledRows, along with the pixel span from the
    // first point to the last, to choose which rows get a label.
    for (std::size_t i = 0; i < series.size(); ++i)
        widest = std::max(widest, fontMetrics().horizontalAdvance(text(i)));
    const double span = drawing.Points.back().X - drawing.Points.front().X;
    // A label near the chart's left edge is drawn clear of it, to its right: one that would then
    // touch the label before it is left out.
    const QFontMetrics metrics = fontMetrics();
    int lastRight = std::numeric_limits<int>::min();
    for (std::size_t i : LabelledRows(series.size(), span, widest)) {
        const int x = plot.left() + static_cast<int>(drawing.Points[i].X);
        const QString shown = text(i);
        const int w = metrics.horizontalAdvance(shown);
        // Keeps the label inside the widget; the max with 0 keeps clamp's bounds in order when a
        // label is wider than the widget.
        const int left = std::clamp(x - w / 2, 0, std::max(0, width() - w));
        // A label must clear the previous shown label by at least one space's width.
        if (left < lastRight + metrics.horizontalAdvance(QLatin1Char(' '))) continue;
        lastRight = left + w;
        labels.emplace_back(x, shown);
    }
    return labels;
}

void TPriceChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TVector& series = Series_();
    const QRect plot = PlotArea();
    const TSeriesRange range = ValueRange();
    const TChartMarks marks = Marks();
    const QFontMetrics metrics = fontMetrics();

    // A light sheet over the window's picture, so that the grid drawn is the chart's own.
    painter.fillRect(rect(), QColor(255, 255, 255, 200));
    painter.setPen(QColor(0xc6, 0xd1, 0xdc));
    painter.drawRect(QRectF(plot).adjusted(0.5, 0.5, -0.5, -0.5));
    if (series.empty()) return;

    // Round price ticks: a grid line and the price on the axis.
    const auto valueAt = [&](int y) {
        // Inverts the row mapping on the assumption that the range runs from 10 pixels above the
        // plot's bottom to 10 pixels below its top, so ticks also cover those margins. A flat
        // range uses a span of 1. Because the plot is at least 40 pixels high, the divisor is at
        // least 20.
        const double span = range.Highest > range.Lowest ? range.Highest - range.Lowest : 1;
        return range.Lowest + (plot.height() - 10 - y) * span / (plot.height() - 20);
    };
    // Ticks run from the value at the plot's bottom row to the value at its top row, with the
    // bounds 3 and 6 passed to NiceTicks.
    const TAxisTicks ticks = NiceTicks(valueAt(plot.height() - 1), valueAt(0), 3, 6);
    const int decimals = PriceTickDecimals(ticks, marks.Decimals);
    const std::vector<TLevelLine> levels = LevelLines();
    for (int i = 0; i < ticks.Count; ++i) {
        const double value = ticks.Value(i);
        const int y = plot.top() + ChartY(value, range, plot.height());
        painter.setPen(QPen(QColor(0xdd, 0xe4, 0xec), 1));
        painter.drawLine(plot.left() + 1, y, plot.right() - 1, y);
        // The tick price sits in the axis strip and is centred on its grid line.
        const QRect label(plot.right() + 2 + TagPadding, y - metrics.height() / 2, width() - plot.right(),
                          metrics.height());
        const bool hidden = std::any_of(levels.begin(), levels.end(),
                                        [&](const TLevelLine& l) { return l.Tag.intersects(label); });
        if (hidden) continue;
        painter.setPen(QColor(0x4a, 0x58, 0x68));
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, PriceText(value, decimals));
    }

    // The series.
    painter.setRenderHint(QPainter::Antialiasing);
    const TChartDrawing drawing = ChartGeometry(series, Kind_, plot.width(), plot.height(), range);
    painter.save();
    painter.translate(plot.topLeft());
    // One pen per segment colour, and each segment joins point i to point i+1. The loop stops at
    // whichever list runs out first.
    for (std::size_t i = 0; i < drawing.SegmentColors.size() && i + 1 < drawing.Points.size(); ++i) {
        const TRgb c = drawing.SegmentColors[i];
        painter.setPen(
            QPen(QColor(c.R, c.G, c.B), drawing.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const TPixelPoint a = drawing.Points[i], b = drawing.Points[i + 1];
        painter.drawLine(QPoint(a.X, a.Y), QPoint(b.X, b.Y));
    }
    painter.restore();

    // The levels: a line across the plot and a tag with the price on the axis.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const TLevelLine& line : levels) {
        const QColor color = LevelColor(line.Level);
        // The current price is drawn solid, stop loss and take profit dashed, and the predicted
        // price dotted.
        QPen pen(color, 1, line.Level == TLevel::Current ? Qt::SolidLine : Qt::DashLine);
        if (line.Level == TLevel::Predicted) pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawLine(plot.left() + 1, line.Y, plot.right(), line.Y);
        // When a tag has been moved apart from the others, this short line joins its level's row
        // at the plot's edge to the tag's centre.
        painter.drawLine(plot.right(), line.Y, line.Tag.left(), line.Tag.center().y());
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRect(line.Tag);
        painter.setPen(Qt::white);
        painter.drawText(line.Tag, Qt::AlignCenter, line.Text);
    }

    // The rows' times (or numbers) below the plot.
    painter.setPen(QColor(0x4a, 0x58, 0x68));
    for (const auto& [x, text] : TimeLabels()) {
        const int w = metrics.horizontalAdvance(text);
        const int left = std::clamp(x - w / 2, 0, std::max(0, width() - w));
        painter.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
        painter.drawText(QRect(left, plot.bottom() + 3, w, AxisHeight() - 3), Qt::AlignCenter, text);
    }

    // A non-empty LabelRect means the label callback exists and gave a kind, so calling it again
    // here yields a kind.
    if (const QRect label = LabelRect(); !label.isEmpty())
        painter.drawPixmap(label.topLeft(), Picture(LabelPictureName(*LabelKind_())));
}

// ---- The band's closes ----------------------------------------------------------------------

TCloseSparkline::TCloseSparkline(std::function<std::vector<double>()> closes, QWidget* parent)
    : QWidget(parent), Closes_(std::move(closes)) {
    // Mouse events pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::vector<QPointF> TCloseSparkline::Points() const {
    std::vector<QPointF> points;
    const std::vector<double> closes = Closes_ ? Closes_() : std::vector<double>{};
    // With fewer than two closes there is nothing to draw.
    if (closes.size() < 2) return points;
    const auto [low, high] = std::minmax_element(closes.begin(), closes.end());
    // Closes are scaled into the widget with a 2-pixel margin on each side. For example, at a
    // width of 104, six closes get x = 2, 22, 42, 62, 82 and 102. Equal closes use a span of 1 and
    // lie on the bottom line.
    const double span = *high > *low ? *high - *low : 1;
    const double step = (width() - 4.0) / static_cast<double>(closes.size() - 1);
    for (std::size_t i = 0; i < closes.size(); ++i)
        points.emplace_back(2 + step * static_cast<double>(i),
                            height() - 2 - (closes[i] - *low) / span * (height() - 4));
    return points;
}

void TCloseSparkline::paintEvent(QPaintEvent*) {
    const std::vector<QPointF> points = Points();
    if (points.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor line(Qt::white);
    // White at 35% opacity.
    line.setAlphaF(0.35f);
    painter.setPen(QPen(line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(points.data(), static_cast<int>(points.size()));
}

} // namespace kestrova::gui
