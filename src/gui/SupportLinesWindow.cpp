/*
 * Shows the support and resistance logic's four series on a QChart and drives that logic from
 * picture buttons and from the chart view's mouse zoom, pan and undo. Every command goes through
 * RunCommand. The logic's OnChange calls Refresh, which copies the series, the price label format
 * and the axis ranges into the chart. Animated commands set AnimateNext_ only for the length of
 * their call, so a Refresh run during that command starts Zoom_ from the current axes instead of
 * jumping. Line value labels are placed right of the plot area whenever the shown ranges or the
 * plot area change.
 */
#include "gui/SupportLinesWindow.h"

#include "gui/CommandGuard.h"
#include "gui/LinesChartView.h"
#include "gui/PictureButton.h"
#include "gui/SetLinesPeriodWindow.h"
#include "gui/WindowPlaces.h"

#include <QChart>
#include <QEasingCurve>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScreen>
#include <QValueAxis>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrova::gui {

namespace {

// Height in pixels of the button strip: paintEvent fills it and the chart view starts below it.
constexpr int StripHeight = 46;
constexpr int ZoomAnimationMs = 280;
// Right chart margin in pixels; PlaceLineLabels puts the value boxes at plot.right() + 4, inside
// this room.
constexpr int LabelRoom = 74;

QColor ColorOf(TRgb c) {
    return QColor(c.R, c.G, c.B);
}

// Linear blend of two ranges: a {0, 100}, b {50, 150} at t 0.5 gives {25, 125}; t 0 gives a and t
// 1 gives b.
TAxisRange Between(TAxisRange a, TAxisRange b, double t) {
    return {a.Minimum + (b.Minimum - a.Minimum) * t, a.Maximum + (b.Maximum - a.Maximum) * t};
}

// The price labels' picture "0.0000" as Qt's "%.4f"; none (the axis picks its decimals) before
// the first build.
QString LabelFormat(const std::string& picture) {
    // For "00.00" the point is at index 2 and the size is 5, giving 5 - 2 - 1 = 2, so "%.2f". For
    // "0." the result is "%.0f". A picture with no point also gives the empty format.
    const auto point = picture.find('.');
    if (picture.empty() || point == std::string::npos) return {};
    return QStringLiteral("%.%1f").arg(picture.size() - point - 1);
}

// A tick spacing of 1, 2 or 5 times a power of ten giving about `count` ticks over the range,
// and never below `smallest`.
double NiceTick(TAxisRange r, int count, double smallest) {
    // Example: prices 1.0000 to 1.0058 with count 8 give rough 0.000725 and power 1e-4. The steps
    // 1e-4, 2e-4 and 5e-4 all fall short, so 10 * power = 0.001 is returned.
    const double rough = (r.Maximum - r.Minimum) / count;
    // The negated test also catches a NaN rough value, as well as zero and inverted ranges, so the
    // tick interval is always at least `smallest` and never zero.
    if (!(rough > smallest)) return smallest;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double step : {1.0, 2.0, 5.0})
        if (step * power >= rough) return step * power;
    return 10 * power;
}

} // namespace

// The balloon's callback hides the logic's help balloon when the shown balloon is dismissed.
TSupportLinesWindow::TSupportLinesWindow(QWidget* parent)
    : QDialog(parent), Balloon_(this, [this] { Logic_.HideHelpBalloon(); }) {
    setObjectName(QStringLiteral("SupportLinesWindow"));
    setWindowTitle(QStringLiteral("Support / Resistance Levels"));
    // A fixed-size, modal dialog kept on top of the main window, with only a title and a close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    setFixedSize(870, 593);
    setModal(true);

    Chart_ = new QChart;
    Chart_->setBackgroundVisible(false);
    Chart_->setPlotAreaBackgroundVisible(true);
    Chart_->setPlotAreaBackgroundBrush(Qt::white);
    Chart_->setPlotAreaBackgroundPen(QPen(QColor(0xc6, 0xd1, 0xdc)));
    // Room at the right for the lines' value labels.
    Chart_->setMargins(QMargins(6, 10, LabelRoom, 4));
    Chart_->legend()->setAlignment(Qt::AlignBottom);
    Chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    QFont legendFont = Chart_->legend()->font();
    legendFont.setPixelSize(12);
    Chart_->legend()->setFont(legendFont);

    PositionAxis_ = new QValueAxis;
    PositionAxis_->setObjectName(QStringLiteral("BottomAxis"));
    // Dynamic ticks anchored at 0 fall on whole multiples of the interval that SetShownRanges sets
    // from NiceTick.
    PositionAxis_->setTickType(QValueAxis::TicksDynamic);
    PositionAxis_->setTickAnchor(0);
    // Positions are whole bar numbers, so they are shown without decimals; the price format comes
    // from the logic in Refresh.
    PositionAxis_->setLabelFormat(QStringLiteral("%.0f"));
    PriceAxis_ = new QValueAxis;
    PriceAxis_->setObjectName(QStringLiteral("LeftAxis"));
    PriceAxis_->setTickType(QValueAxis::TicksDynamic);
    PriceAxis_->setTickAnchor(0);
    for (QValueAxis* axis : {PositionAxis_, PriceAxis_}) {
        axis->setGridLineColor(QColor(0xe6, 0xeb, 0xf1));
        axis->setLinePenColor(QColor(0x9a, 0xa8, 0xb7));
        axis->setLabelsColor(QColor(0x33, 0x41, 0x50));
    }
    Chart_->addAxis(PositionAxis_, Qt::AlignBottom);
    Chart_->addAxis(PriceAxis_, Qt::AlignLeft);

    // One QLineSeries per logic series index 0 to 3, all on the same two axes. Series_[0]
    // therefore serves PlaceLineLabels for mapping any value to a pixel.
    for (int i = 0; i < 4; ++i) {
        auto* series = new QLineSeries;
        // Only the object name is fixed here, from the title at construction; Refresh sets the
        // legend name again on each call.
        series->setObjectName(QString::fromStdString(Logic_.Series(i).Title));
        Chart_->addSeries(series);
        series->attachAxis(PositionAxis_);
        series->attachAxis(PriceAxis_);
        Series_[static_cast<std::size_t>(i)] = series;
    }

    View_ = new TLinesChartView(Chart_, this);
    View_->setObjectName(QStringLiteral("LinesChart"));
    View_->setGeometry(0, StripHeight, width(), height() - StripHeight);
    // The mouse zoom is not animated: AnimateNext_ stays false around this call.
    View_->OnZoom = [this](TAxisRange h, TAxisRange v) { RunCommand([&] { Logic_.MouseZoom(h, v); }); };
    // Undoing the zoom animates: the flag is raised only around the command and lowered after it,
    // so a later Refresh from elsewhere sets the axes at once.
    View_->OnUndoZoom = [this] {
        AnimateNext_ = true;
        RunCommand([this] { Logic_.ShowWholeChart(); });
        AnimateNext_ = false;
    };
    // The horizontal range goes to both the bottom and top axes and the vertical range to the left
    // and right, so each pair of axes gets the same range.
    View_->OnPan = [this](TAxisRange h, TAxisRange v) {
        RunCommand([&] {
            Logic_.MousePan(TAxisKind::Bottom, h);
            Logic_.MousePan(TAxisKind::Top, h);
            Logic_.MousePan(TAxisKind::Left, v);
            Logic_.MousePan(TAxisKind::Right, v);
        });
    };

    // Zoom_ runs a value from 0 to 1 with OutCubic easing; each step places the axes that fraction
    // of the way from the From ranges to the To ranges.
    Zoom_ = new QVariantAnimation(this);
    Zoom_->setDuration(ZoomAnimationMs);
    Zoom_->setEasingCurve(QEasingCurve::OutCubic);
    Zoom_->setStartValue(0.0);
    Zoom_->setEndValue(1.0);
    connect(Zoom_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        // At the end the exact targets are set rather than a blend at t 1, and they are read at
        // that moment, so targets that ApplyAxes changed mid-run are where the animation lands.
        if (t >= 1) return SetShownRanges(ToPositions_, ToPrices_);
        SetShownRanges(Between(FromPositions_, ToPositions_, t), Between(FromPrices_, ToPrices_, t));
    });

    // Pictures[0] to [9] are matched by index to handlers. The x positions leave the gaps at 132
    // and 260 where paintEvent draws its separators.
    const auto& pictures = TSupportLinesLogic::Pictures;
    AddPicture(pictures[0], QStringLiteral("sr_build"), {8, 6}, &TSupportLinesLogic::BuildLines);
    // Only the three zoom buttons pass `animated`; the move buttons and Build set the axes at
    // once.
    AddPicture(pictures[1], QStringLiteral("sr_zoom_in"), {142, 6}, &TSupportLinesLogic::ZoomIn, true);
    AddPicture(pictures[2], QStringLiteral("sr_zoom_out"), {180, 6}, &TSupportLinesLogic::ZoomOut, true);
    AddPicture(pictures[3], QStringLiteral("sr_zoom_reset"), {218, 6}, &TSupportLinesLogic::ShowWholeChart,
               true);
    // Each arrow points the way the view moves: up to higher prices, left to older ones.
    AddPicture(pictures[4], QStringLiteral("sr_move_up"), {270, 6}, &TSupportLinesLogic::ShowHigher);
    AddPicture(pictures[5], QStringLiteral("sr_move_down"), {308, 6}, &TSupportLinesLogic::ShowLower);
    AddPicture(pictures[6], QStringLiteral("sr_move_left"), {346, 6}, &TSupportLinesLogic::ShowOlder);
    AddPicture(pictures[7], QStringLiteral("sr_move_right"), {384, 6}, &TSupportLinesLogic::ShowNewer);
    // Right-aligned in the strip: 870 - 8 - 34 = 828.
    AddPicture(pictures[8], QStringLiteral("sr_close"), {width() - 8 - 34, 6}, &TSupportLinesLogic::Close);
    // Below the strip at the chart's top right corner: x = 870 - 56 = 814, y = 46 + 10 = 56.
    AddPicture(pictures[9], QStringLiteral("small_help"), {width() - 40 - 16, StripHeight + 10},
               &TSupportLinesLogic::ShowHelp);

    // Each label is a colour box drawn above the series (z 10), with its white bold text as a
    // child so they move together. The box stays hidden until PlaceLineLabels shows it.
    for (auto& label : LineLabels_) {
        label.Box = new QGraphicsRectItem(Chart_);
        label.Box->setPen(Qt::NoPen);
        label.Box->setZValue(10);
        label.Text = new QGraphicsSimpleTextItem(label.Box);
        QFont face = label.Text->font();
        face.setPixelSize(11);
        face.setBold(true);
        label.Text->setFont(face);
        label.Text->setBrush(Qt::white);
        label.Box->hide();
    }
    // A resize, a legend change or a margin change moves the plot area, and the labels follow it.
    connect(Chart_, &QChart::plotAreaChanged, this, [this] { PlaceLineLabels(); });

    // OnChange is set before the first Refresh, so every later change of the logic is shown too.
    Logic_.OnChange = [this] { Refresh(); };
    Refresh();
}

TSupportLinesWindow::~TSupportLinesWindow() {
    // The widgets outlive the logic by a moment; nothing they say then may reach it.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
    // Cleared so the logic, which outlives this body by a moment as a member, cannot call Refresh
    // on a window being torn down.
    Logic_.OnChange = nullptr;
    // A period dialog shown over this window works on this window's logic: it goes first.
    qDeleteAll(findChildren<TSetLinesPeriodWindow*>(Qt::FindDirectChildrenOnly));
}

// The handler is a member function pointer called on Logic_. The `animated` flag is raised only
// for that one command and lowered afterwards.
void TSupportLinesWindow::AddPicture(const TToolPicture& picture, const QString& drawing, QPoint at,
                                     void (TSupportLinesLogic::*handler)(), bool animated) {
    auto* button = new TPictureButton(drawing, QString::fromLatin1(picture.Hint), this);
    button->setObjectName(QString::fromLatin1(picture.Name));
    button->move(at);
    button->raise();
    connect(button, &TPictureButton::clicked, this, [this, handler, animated] {
        AnimateNext_ = animated;
        RunCommand([this, handler] { (Logic_.*handler)(); });
        AnimateNext_ = false;
    });
}

// Only the bottom and left axes are read, because only those two are shown.
std::pair<TAxisRange, TAxisRange> TSupportLinesWindow::TargetRanges() const {
    return {Logic_.AxisRange(TAxisKind::Bottom), Logic_.AxisRange(TAxisKind::Left)};
}

void TSupportLinesWindow::SetShownRanges(TAxisRange positions, TAxisRange prices) {
    // About 10 position ticks, never closer than 1 bar, and about 8 price ticks, never closer than
    // 1e-9.
    PositionAxis_->setTickInterval(NiceTick(positions, 10, 1));
    PriceAxis_->setTickInterval(NiceTick(prices, 8, 1e-9));
    PositionAxis_->setRange(positions.Minimum, positions.Maximum);
    PriceAxis_->setRange(prices.Minimum, prices.Maximum);
    // Label positions depend on the new ranges, so they are placed again each time.
    PlaceLineLabels();
}

// Shows one box per logic label, up to the number of label items. Boxes beyond the logic's count,
// and all boxes while the plot area is empty, are hidden. Each box is sized to its text plus 4 px
// on each side and 1 px above and below, takes its series' colour, and is centred on the value's
// pixel height at the right edge.
void TSupportLinesWindow::PlaceLineLabels() {
    const auto labels = Logic_.LineLabels();
    const QRectF plot = Chart_->plotArea();
    struct TPlaced {
        TLineLabelItem* Item;
        double Y;
    };
    std::vector<TPlaced> placed;
    for (std::size_t i = 0; i < LineLabels_.size(); ++i) {
        TLineLabelItem& item = LineLabels_[i];
        if (i >= labels.size() || plot.isEmpty()) {
            item.Box->hide();
            continue;
        }
        const auto& label = labels[i];
        item.Text->setText(QString::fromStdString(label.Text));
        const QRectF text = item.Text->boundingRect();
        item.Box->setRect(0, 0, text.width() + 8, text.height() + 2);
        item.Text->setPos(4, 1);
        item.Box->setBrush(ColorOf(Logic_.Series(label.SeriesIndex).Color));
        // Mapped at the axis maximum through Series_[0]; every series shares the axes, so any of
        // them gives the same height.
        const double y = Chart_->mapToPosition(QPointF(PositionAxis_->max(), label.Value), Series_[0]).y();
        // A value out of view gets no label: its place would tell a wrong price.
        if (y < plot.top() - 0.5 || y > plot.bottom() + 0.5) {
            // The 0.5 px tolerance keeps the label of a line lying exactly on the plot's edge.
            item.Box->hide();
            continue;
        }
        placed.push_back({&item, y});
        item.Box->show();
    }
    // Top to bottom, each below the one above it where values lie close together.
    std::sort(placed.begin(), placed.end(), [](const TPlaced& a, const TPlaced& b) { return a.Y < b.Y; });
    // Example: two 16 px boxes at y 100 and 105. The first gets top 92, so nextTop becomes 109.
    // The second would centre at 97 but is pushed to 109, so the boxes never overlap.
    double nextTop = -1e9;
    for (const TPlaced& p : placed) {
        const double height = p.Item->Box->rect().height();
        const double top = std::max(p.Y - height / 2, nextTop);
        p.Item->Box->setPos(plot.right() + 4, top);
        nextTop = top + height + 1;
    }
}

// The visible labels in item order, with their scene rectangles and box colours.
QList<TSupportLinesWindow::TShownLabel> TSupportLinesWindow::ShownLineLabels() const {
    QList<TShownLabel> shown;
    for (const TLineLabelItem& item : LineLabels_)
        if (item.Box->isVisible())
            shown.push_back(
                {item.Text->text(), item.Box->mapRectToScene(item.Box->rect()), item.Box->brush().color()});
    return shown;
}

// Three cases. An animated command on a shown window starts Zoom_ from the axes as they are now. A
// running animation only gets new targets, so it ends where the logic now points without
// restarting. Otherwise the ranges are set at once. A hidden window never animates.
void TSupportLinesWindow::ApplyAxes() {
    const auto [positions, prices] = TargetRanges();
    if (AnimateNext_ && isVisible()) {
        // Lowered here, so a second Refresh within the same command does not restart the
        // animation.
        AnimateNext_ = false;
        FromPositions_ = {PositionAxis_->min(), PositionAxis_->max()};
        FromPrices_ = {PriceAxis_->min(), PriceAxis_->max()};
        ToPositions_ = positions;
        ToPrices_ = prices;
        // Stopping first makes a running animation restart at t 0 from the current axes.
        Zoom_->stop();
        Zoom_->start();
        return;
    }
    if (Zoom_->state() == QAbstractAnimation::Running) {
        ToPositions_ = positions;
        ToPrices_ = prices;
        return;
    }
    SetShownRanges(positions, prices);
}

// Copies the logic's four series into the chart, then the price label format, then the axis
// ranges, then the window's visibility and balloon.
void TSupportLinesWindow::Refresh() {
    for (int i = 0; i < 4; ++i) {
        const TChartSeries& data = Logic_.Series(i);
        QLineSeries* series = Series_[static_cast<std::size_t>(i)];
        series->setName(QString::fromStdString(data.Title));
        series->setPen(QPen(ColorOf(data.Color), data.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(data.Count()));
        for (const TChartPoint& p : data.Points())
            points << QPointF(p.X, p.Y);
        // Points are replaced only when they differ, so an unchanged series is left as it is.
        if (series->points() != points) series->replace(points);
    }
    const QString format = LabelFormat(Logic_.LeftAxisLabelFormat());
    // The format is compared first, so the axis is only told when it changes.
    if (PriceAxis_->labelFormat() != format) PriceAxis_->setLabelFormat(format);
    ApplyAxes();

    // QDialog::reject is called rather than the override, because the logic has already closed and
    // its Close must not run again.
    if (!Logic_.Visible() && isVisible()) QDialog::reject();
    Balloon_.Show(Logic_.HelpBalloon());
}

// Escape and the close button come here. An open logic is closed first; the Refresh that this may
// trigger can already hide the window, hence the second check.
void TSupportLinesWindow::reject() {
    if (Logic_.Visible()) RunCommand([this] { Logic_.Close(); });
    if (isVisible()) QDialog::reject();
}

void TSupportLinesWindow::showEvent(QShowEvent* event) {
    // On the first show only, a saved place is restored, or else the window is centred on its
    // screen; KeepWhenHidden is registered once.
    if (!Placed_) {
        if (!TWindowPlaces::Restore(*this, QStringLiteral("SupportLines")))
            if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
        TWindowPlaces::KeepWhenHidden(*this, QStringLiteral("SupportLines"));
        Placed_ = true;
    }
    QDialog::showEvent(event);
    // A show that came from outside the logic tells the logic it is shown.
    if (!Logic_.Visible()) RunCommand([this] { Logic_.Show(); });
}

// Paints the strip above the chart as a dark vertical gradient, with two separators at x 132 and
// 260 between the button groups.
void TSupportLinesWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient strip(0, 0, 0, StripHeight);
    strip.setColorAt(0, QColor(0x26, 0x38, 0x50));
    strip.setColorAt(1, QColor(0x1a, 0x28, 0x38));
    painter.fillRect(QRect(0, 0, width(), StripHeight), strip);
    painter.setPen(QColor(0x3a, 0x4f, 0x68));
    for (int x : {132, 260})
        painter.drawLine(x, 10, x, StripHeight - 10);
}

} // namespace kestrova::gui
