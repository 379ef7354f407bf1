/*
 * Shows one backtest in a top-level window: a parameter row, progress and summary labels,
 * verdicts, an equity chart, a price chart of one strategy's trades, a statistics table and a
 * sortable trades table, all fed from Logic_. Each user action goes through Run, which calls
 * Logic_ through RunCommand and then Refresh; Refresh copies Logic_'s state back into the widgets
 * with their signals blocked. When Logic_'s result object changes, ShowResult rebuilds every
 * result view. Reports from the run's thread arrive through Logic_.Post as queued calls. A trade
 * is picked by clicking near its marker or by selecting its table row, and Picked_ indexes the
 * price chart's trades. ShowFor reuses an open window for the same workspace or export file.
 */
#include "gui/BacktestWindow.h"

#include "gui/Artwork.h"
#include "gui/CommandGuard.h"
#include "gui/QtText.h"
#include "gui/WindowPlaces.h"
#include "gui/WorkspaceWindow.h"
#include "tools/ChartAxes.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QRubberBand>
#include <QScatterSeries>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace kestrova::gui {

namespace {

// Lines of the horizons stand out; the baselines are thin and dashed.
QPen CurvePen(std::size_t index, bool baseline) {
    // With two colours each, the third horizon (index 2) takes the first horizon's colour again;
    // baselines alternate dashed (even index) and dotted (odd).
    static const QColor horizons[] = {QColor(0x1f, 0x6f, 0xd1), QColor(0xd9, 0x5f, 0x0e)};
    static const QColor baselines[] = {QColor(0x6b, 0x77, 0x85), QColor(0x9a, 0x8c, 0x3c)};
    QPen pen(baseline ? baselines[index % 2] : horizons[index % 2]);
    pen.setWidthF(baseline ? 1.5 : 2.2);
    if (baseline) pen.setStyle(index % 2 ? Qt::DotLine : Qt::DashLine);
    return pen;
}

// An item shown as text and sorted by the number (or text) given.
QStandardItem* Cell(const QString& text, const QVariant& sortKey, bool number) {
    auto* item = new QStandardItem(text);
    // The sort key goes in Qt::UserRole, the model's sort role, so numbers sort by value; e.g. row
    // 10 sorts after 9 rather than between 1 and 2.
    item->setData(sortKey, Qt::UserRole);
    item->setEditable(false);
    item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

QString Price(double value, int decimals) {
    // Fixed decimals: 1.2 with 5 decimals gives "1.20000".
    return Q(fmt::format("{:.{}f}", value, decimals));
}

// Round ticks on a price or pips axis over [low, high], written with the decimals they need (at
// least the pip decimals for fractions). Set before the range, so that a range far wider than the
// ticks before it is never laid out tick by tick.
void PlaceTicks(QValueAxis& axis, double low, double high, int pipDecimals) {
    const TAxisTicks ticks = NiceTicks(low, high, 4, 8);
    // When NiceTicks finds no ticks, the axis keeps its previous tick settings.
    if (ticks.Count == 0) return;
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(ticks.First);
    axis.setTickInterval(ticks.Step);
    // The label format is a printf pattern such as "%.5f", with the decimals PriceTickDecimals
    // picks for these ticks.
    axis.setLabelFormat(QStringLiteral("%.%1f").arg(PriceTickDecimals(ticks, pipDecimals)));
}

// The price chart's view: a drag zooms into its rectangle, right-click zooms out, and a click
// (no drag) goes to OnClick.
class TTradeChartView : public QChartView {
public:
    using QChartView::QChartView;
    std::function<void(QPoint)> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The press point is kept so that the release can tell a click from a drag.
        Press_ = event->position().toPoint();
        QChartView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        // A click is a left release within 3 px (Manhattan) of the press; e.g. press (100, 50),
        // release (102, 51) gives 3 and counts as a click.
        if (event->button() == Qt::LeftButton && (at - Press_).manhattanLength() < 4 && OnClick) {
            // The base release handler, which would zoom and hide the rubber band, is skipped
            // here, so the band is hidden by hand.
            for (QRubberBand* band : findChildren<QRubberBand*>())
                band->hide();
            event->accept();
            OnClick(at);
            return;
        }
        // Drags and right-clicks go to the base class, which zooms in to the rectangle or zooms
        // out.
        QChartView::mouseReleaseEvent(event);
    }

private:
    QPoint Press_;
};

} // namespace

TBacktestWindow::TBacktestWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("BacktestWindow"));
    setWindowTitle(Q(Logic_.Title()));
    setWindowIcon(PictureIcon(QStringLiteral("tool_backtest")));
    // Closing deletes the window, so its destructor, not a later hide, is what detaches it from
    // Logic_.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1280, 860);

    auto* layout = new QVBoxLayout(this);

    // The build steps create ChartView_ and Trades_, which the splitters below take in; they must
    // run first.
    BuildParameters(*layout);
    BuildSummary(*layout);
    QWidget* pricePanel = BuildCharts();
    QWidget* statisticsPanel = BuildTables();

    auto* charts = new QSplitter(Qt::Horizontal, this);
    charts->setObjectName(QStringLiteral("ChartSplitter"));
    charts->addWidget(ChartView_);
    charts->addWidget(pricePanel);
    auto* tables = new QSplitter(Qt::Horizontal, this);
    tables->addWidget(statisticsPanel);
    tables->addWidget(Trades_);
    StatisticsAndTrades_ = tables;
    auto* results = new QSplitter(Qt::Vertical, this);
    results->setObjectName(QStringLiteral("ResultSplitter"));
    results->addWidget(charts);
    results->addWidget(tables);
    results->setStretchFactor(0, 1);
    results->setStretchFactor(1, 1);
    charts->setSizes({640, 640});
    tables->setSizes({560, 720});
    results->setSizes({380, 380});
    layout->addWidget(results, 1);

    // Reports of the run come from its thread; they are run here, on this window's thread. A
    // report still queued when the window goes is dropped with it.
    Logic_.Post = [this](std::function<void()> report) {
        QMetaObject::invokeMethod(
            this, [this, report = std::move(report)] { Run(report); }, Qt::QueuedConnection);
    };
    // Any change of Logic_ refreshes the widgets, including changes reported from the run through
    // Post.
    Logic_.OnChange = [this] { Refresh(); };
    // ShowResult records the shown result, so the Refresh that follows does not rebuild the same
    // views again.
    ShowResult();
    Refresh();
    FitScreen();
}

void TBacktestWindow::BuildParameters(QVBoxLayout& layout) {
    // Parameters: captions above their fields, the buttons at the end of the row.
    auto* parameters = new QGridLayout;
    parameters->setHorizontalSpacing(10);
    parameters->setVerticalSpacing(2);
    int column = 0;
    // Each field takes the next column, its caption in row 0 above it and the field in row 1; the
    // label becomes its buddy so the caption's mnemonic focuses the field.
    auto place = [&](const QString& caption, QWidget* field, int width) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        field->setMinimumWidth(width);
        parameters->addWidget(label, 0, column);
        parameters->addWidget(field, 1, column);
        ++column;
    };
    Bars_ = AddEdit("BarsEdit", [this](const std::string& t) { Logic_.SetBarsEdit(t); });
    AcceptOnly(*Bars_, TNumberField::Count, QStringLiteral("Rows to evaluate"));
    place(QStringLiteral("Rows to &evaluate"), Bars_, 70);
    Hold_ = AddEdit("HoldEdit", [this](const std::string& t) { Logic_.SetHoldEdit(t); });
    AcceptOnly(*Hold_, TNumberField::Count, QStringLiteral("Rows to hold"));
    place(QStringLiteral("Rows to &hold"), Hold_, 60);
    QStringList horizons;
    for (const char* item : TBacktestLogic::HorizonItems)
        horizons << QString::fromLatin1(item);
    Horizon_ = AddSelector("HorizonComboBox", horizons, [this](int i) { Logic_.SetHorizonComboBox(i); });
    place(QStringLiteral("Hori&zon"), Horizon_, 100);
    QStringList decimals;
    for (const char* item : TBacktestLogic::DecimalItems)
        decimals << QString::fromLatin1(item);
    Decimals_ = AddSelector("DecimalComboBox", decimals, [this](int i) { Logic_.SetDecimalComboBox(i); });
    place(QStringLiteral("&Decimals"), Decimals_, 50);
    StopLoss_ = AddEdit("StopLossEdit", [this](const std::string& t) { Logic_.SetStopLossEdit(t); });
    AcceptOnly(*StopLoss_, TNumberField::Count, QStringLiteral("Stop loss"));
    place(QStringLiteral("&Stop loss, pips"), StopLoss_, 70);
    TakeProfit_ = AddEdit("TakeProfitEdit", [this](const std::string& t) { Logic_.SetTakeProfitEdit(t); });
    AcceptOnly(*TakeProfit_, TNumberField::Count, QStringLiteral("Take profit"));
    place(QStringLiteral("&Take profit, pips"), TakeProfit_, 70);
    Seed_ = AddEdit("SeedEdit", [this](const std::string& t) { Logic_.SetSeedEdit(t); });
    Seed_->setPlaceholderText(QStringLiteral("from the clock"));
    AcceptOnly(*Seed_, TNumberField::Seed, QStringLiteral("Seed"));
    Seed_->setToolTip(QStringLiteral("Row t draws with seed + t, so that a run can be repeated; "
                                     "empty: new draws each run"));
    place(QStringLiteral("Seed"), Seed_, 110);
    Cost_ = AddEdit("CostEdit", [this](const std::string& t) { Logic_.SetCostEdit(t); });
    AcceptOnly(*Cost_, TNumberField::Pips, QStringLiteral("Cost"));
    Cost_->setToolTip(QStringLiteral("Spread plus commission, taken off every trade of the signal and the "
                                     "baselines"));
    place(QStringLiteral("C&ost, pips"), Cost_, 60);
    OnePosition_ = new QCheckBox(QStringLiteral("One &position at a time"), this);
    OnePosition_->setObjectName(QStringLiteral("OnePositionCheckBox"));
    OnePosition_->setToolTip(
        QStringLiteral("A strategy opens a trade only when its previous trade has closed, "
                       "as a trader with one account would"));
    connect(OnePosition_, &QCheckBox::toggled, this,
            [this](bool checked) { Run([&] { Logic_.SetOnePositionCheckBox(checked); }); });
    // The checkbox carries its own text, so it sits in row 1 with no caption above it.
    parameters->addWidget(OnePosition_, 1, column++);
    // A stretching empty column pushes the buttons to the right end of the row.
    parameters->setColumnStretch(column++, 1);

    // Each button calls a TBacktestLogic member through Run, so its effect shows at once through
    // Refresh.
    auto button = [&](const char* objectName, const QString& text, void (TBacktestLogic::*handler)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(objectName));
        connect(b, &QPushButton::clicked, this,
                [this, handler] { Run([this, handler] { (Logic_.*handler)(); }); });
        parameters->addWidget(b, 1, column++);
        return b;
    };
    RunButton_ = button("RunButton", QStringLiteral("&Run"), &TBacktestLogic::StartRun);
    // The default button, so Enter in the window starts a run.
    RunButton_->setDefault(true);
    CancelButton_ = button("CancelButton", QStringLiteral("&Cancel"), &TBacktestLogic::CancelRun);
    ExportButton_ =
        button("ExportButton", QStringLiteral("E&xport trades..."), &TBacktestLogic::ExportTrades);
    layout.addLayout(parameters);
}

void TBacktestWindow::BuildSummary(QVBoxLayout& layout) {

    Progress_ = new QProgressBar(this);
    Progress_->setObjectName(QStringLiteral("ProgressBar"));
    // Refresh sets the range, value and text from Logic_; the bar only shows them.
    Progress_->setTextVisible(true);
    Progress_->setAlignment(Qt::AlignCenter);
    layout.addWidget(Progress_);

    FieldHint_ = new QLabel(this);
    FieldHint_->setObjectName(QStringLiteral("FieldHintLabel"));
    FieldHint_->setStyleSheet(QStringLiteral("color: #a0301c;"));
    // Hidden until a keystroke is refused by a field's validator (see AcceptOnly).
    FieldHint_->setVisible(false);
    layout.addWidget(FieldHint_);

    Summary_ = new QLabel(this);
    Summary_->setObjectName(QStringLiteral("SummaryLabel"));
    Summary_->setWordWrap(true);
    Summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout.addWidget(Summary_);
    // What the figures mean, in a line or two under the summary.
    auto* notes = new QLabel(
        QStringLiteral(
            "A trade opens at the close of its row and ends at the first close that reaches its stop loss "
            "or take profit, or after the rows to hold. Last move buys after a rising close and sells "
            "after a falling one, Opposite move does the reverse, with the same distances. Trades held "
            "for several rows overlap, so the bootstrap intervals (blocks of at least the rows held, longer "
            "when the results run together) are the ones to trust; the verdict asks for 30 trades and for "
            "the average pips and both differences to the "
            "baselines to lie above zero. It covers closes of the past only."),
        this);
    notes->setObjectName(QStringLiteral("StatisticsNotes"));
    notes->setWordWrap(true);
    QPalette muted = notes->palette();
    // The placeholder colour of the palette gives the notes a muted look that follows the theme.
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
    notes->setPalette(muted);
    layout.addWidget(notes);

    // The verdict of each horizon, at a glance.
    Verdicts_ = new QLabel(this);
    Verdicts_->setObjectName(QStringLiteral("VerdictLabel"));
    Verdicts_->setWordWrap(true);
    // Rich text, because ShowVerdicts writes coloured HTML spans.
    Verdicts_->setTextFormat(Qt::RichText);
    Verdicts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout.addWidget(Verdicts_);
}

// The equity chart and the price chart with its bar; returns the price chart's panel.
QWidget* TBacktestWindow::BuildCharts() {

    // The equity curves.
    Chart_ = new QChart;
    Chart_->legend()->setAlignment(Qt::AlignBottom);
    Chart_->setMargins(QMargins(4, 4, 4, 4));
    auto* rows = new QCategoryAxis(Chart_);
    rows->setObjectName(QStringLiteral("RowAxis"));
    rows->setTitleText(QStringLiteral("Row of the export"));
    // The labels are placed by LabelRows on the row values themselves, not in bands between them.
    rows->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    rows->setTruncateLabels(false);
    auto* pips = new QValueAxis(Chart_);
    pips->setTruncateLabels(false);
    pips->setObjectName(QStringLiteral("PipsAxis"));
    pips->setTitleText(QStringLiteral("Cumulative pips"));
    pips->setLabelFormat(QStringLiteral("%.0f"));
    Chart_->addAxis(rows, Qt::AlignBottom);
    Chart_->addAxis(pips, Qt::AlignLeft);
    ChartView_ = new QChartView(Chart_, this);
    ChartView_->setObjectName(QStringLiteral("EquityChart"));
    ChartView_->setRenderHint(QPainter::Antialiasing);
    ChartView_->setMinimumSize(360, 220);

    // The price chart: the closes with the chosen strategy's trades; drag a rectangle to zoom in,
    // right-click to zoom out, the button shows everything again.
    PriceChart_ = new QChart;
    PriceChart_->legend()->setAlignment(Qt::AlignBottom);
    PriceChart_->setMargins(QMargins(4, 4, 4, 4));
    auto* priceRows = new QCategoryAxis(PriceChart_);
    priceRows->setObjectName(QStringLiteral("PriceRowAxis"));
    priceRows->setTitleText(QStringLiteral("Row of the export"));
    priceRows->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    priceRows->setTruncateLabels(false);
    auto* prices = new QValueAxis(PriceChart_);
    prices->setObjectName(QStringLiteral("PriceAxis"));
    prices->setTitleText(QStringLiteral("Close"));
    prices->setTruncateLabels(false);
    PriceChart_->addAxis(priceRows, Qt::AlignBottom);
    PriceChart_->addAxis(prices, Qt::AlignLeft);
    // A zoom labels the rows and prices it shows afresh.
    connect(priceRows, &QValueAxis::rangeChanged, this, [this, priceRows](qreal min, qreal max) {
        LabelRows(*priceRows, min, max, PriceChart_->plotArea().width());
    });
    connect(prices, &QValueAxis::rangeChanged, this, [this, prices](qreal min, qreal max) {
        // Until there is a result, price ticks assume 4 pip decimals.
        PlaceTicks(*prices, min, max, Logic_.Result() ? Logic_.Result()->Decimals : 4);
    });
    auto* tradeView = new TTradeChartView(PriceChart_, this);
    // A click on the price chart picks the nearest trade within reach, see PickTradeNear.
    tradeView->OnClick = [this](QPoint at) { PickTradeNear(at); };
    PriceChartView_ = tradeView;
    PriceChartView_->setObjectName(QStringLiteral("PriceChart"));
    PriceChartView_->setRenderHint(QPainter::Antialiasing);
    PriceChartView_->setRubberBand(QChartView::RectangleRubberBand);
    PriceChartView_->setMinimumSize(360, 220);
    PriceChartView_->setToolTip(QStringLiteral(
        "Click an entry to pick its trade; drag a rectangle to zoom in, right-click to zoom out"));
    auto* pricePanel = new QWidget(this);
    auto* priceLayout = new QVBoxLayout(pricePanel);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    auto* priceBar = new QHBoxLayout;
    auto* strategyLabel = new QLabel(QStringLiteral("Trades &of"), pricePanel);
    ChartStrategy_ = new QComboBox(pricePanel);
    ChartStrategy_->setObjectName(QStringLiteral("ChartStrategyComboBox"));
    ChartStrategy_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    strategyLabel->setBuddy(ChartStrategy_);
    connect(ChartStrategy_, &QComboBox::currentIndexChanged, this, [this](int index) {
        Run([&] { Logic_.SetChartStrategyComboBox(index); });
        // The pick indexes the previous strategy's trades, so it is dropped before the chart is
        // drawn for the new one.
        Picked_.reset();
        ShowPriceChart();
    });
    auto* wholeChart = new QPushButton(QStringLiteral("&Whole chart"), pricePanel);
    wholeChart->setObjectName(QStringLiteral("WholeChartButton"));
    // zoomReset returns to the ranges ShowPriceChart set.
    connect(wholeChart, &QPushButton::clicked, this, [this] { PriceChart_->zoomReset(); });
    priceBar->addWidget(strategyLabel);
    priceBar->addWidget(ChartStrategy_);
    priceBar->addStretch(1);
    priceBar->addWidget(wholeChart);
    priceLayout->addLayout(priceBar);
    priceLayout->addWidget(PriceChartView_, 1);

    return pricePanel;
}

// The statistics and the trades; returns the statistics' panel.
QWidget* TBacktestWindow::BuildTables() {
    // The statistics, one column per strategy; they scroll when the window is low.
    auto* statisticsPanel = new QWidget(this);
    auto* statisticsLayout = new QVBoxLayout(statisticsPanel);
    statisticsLayout->setContentsMargins(0, 0, 0, 0);
    Statistics_ = new QTableWidget(statisticsPanel);
    Statistics_->setObjectName(QStringLiteral("StatisticsTable"));
    statisticsLayout->addWidget(Statistics_);
    Statistics_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Statistics_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Statistics_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Statistics_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    TradesModel_ = new QStandardItemModel(this);
    // Sorting uses the keys Cell stores in Qt::UserRole, not the shown text.
    TradesModel_->setSortRole(Qt::UserRole);
    TradesModel_->setHorizontalHeaderLabels({"Strategy", "Row", "Signal", "Entry", "Stop loss", "Take profit",
                                             "Exit row", "Exit", "Reason", "Pips", "Gross pips", "Price move",
                                             "% of entry"});
    Trades_ = new QTableView(this);
    Trades_->setObjectName(QStringLiteral("TradesTable"));
    Trades_->setModel(TradesModel_);
    Trades_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Trades_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Trades_->setAlternatingRowColors(true);
    Trades_->verticalHeader()->setVisible(false);
    Trades_->verticalHeader()->setDefaultSectionSize(Trades_->fontMetrics().height() + 6);
    // No sort column at first: rows keep the order of Logic_.TradeLines until a header is clicked.
    Trades_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    Trades_->setSortingEnabled(true);
    Trades_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Selecting a row in the trades table picks that trade on the price chart.
    connect(Trades_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { PickFromTable(); });

    return statisticsPanel;
}

void TBacktestWindow::FitScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    // The frame of the window manager is not known before it shows: leave room for a title bar.
    constexpr int FrameRoom = 48;
    // Example: 1280 by 860 in an available 1366 by 728 becomes 1280 (under 1366 - 16) by 680 (728
    // - 48).
    const QSize fitted(std::min(width(), room.width() - 16), std::min(height(), room.height() - FrameRoom));
    // The window is not made smaller than its minimum size hint, except where the hint itself is
    // larger than the fitted size.
    resize(fitted.expandedTo(minimumSizeHint().boundedTo(fitted)));
    QPoint at = pos();
    // The max keeps the clamp's upper bound at least its lower bound when the window is wider or
    // taller than the room, as std::clamp requires.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height() - FrameRoom)));
    move(at);
}

TBacktestWindow::~TBacktestWindow() {
    // Blocking every child's signals keeps teardown, such as models and selections being cleared,
    // from calling handlers that reach Logic_ or half-destroyed widgets.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
    // OnChange is cleared before CloseWindow so that closing cannot call Refresh on a window being
    // destroyed.
    Logic_.OnChange = nullptr;
    Logic_.CloseWindow();
    Logic_.Post = nullptr;
}

TBacktestWindow* TBacktestWindow::ShowFor(TWorkspaceWindow& workspace, QWidget* parent) {
    TBacktestWindow* window = nullptr;
    if (parent) {
        // Among the parent's direct children, a window already opened for this workspace is
        // reused.
        for (TBacktestWindow* w : parent->findChildren<TBacktestWindow*>(Qt::FindDirectChildrenOnly))
            if (w->Workspace_ == &workspace) window = w;
    }
    const bool made = window == nullptr;
    if (made) window = new TBacktestWindow(parent);
    bool opened = false;
    RunCommand([&] { opened = window->Logic_.Open(workspace.Logic()); });
    if (!opened) {
        // Only a window made here is deleted when opening fails; a reused window stays as it was.
        if (made) delete window;
        return nullptr;
    }
    // Workspace_ is set only after a successful open, so the next ShowFor for this workspace finds
    // this window.
    window->Workspace_ = &workspace;
    window->Present(made);
    return window;
}

TBacktestWindow* TBacktestWindow::ShowFor(const TBacktestExport& source, QWidget* parent) {
    TBacktestWindow* window = nullptr;
    if (parent) {
        for (TBacktestWindow* w : parent->findChildren<TBacktestWindow*>(Qt::FindDirectChildrenOnly))
            if (!w->Workspace_ && w->Logic_.ExportFile() == source.File) window = w;
    }
    const bool made = window == nullptr;
    if (made) window = new TBacktestWindow(parent);
    bool opened = false;
    RunCommand([&] {
        window->Logic_.Open(source);
        // opened becomes true only when Open returns; if it leaves by an exception this line is
        // not reached.
        opened = true;
    });
    if (!opened) {
        if (made) delete window;
        return nullptr;
    }
    window->Present(made);
    // A record opens with its results: the run with the record's settings and seed gives the
    // record's figures and the trades behind them.
    if (!window->Logic_.Result() && window->Logic_.RunButtonEnabled())
        window->Run([window] { window->Logic_.StartRun(); });
    return window;
}

void TBacktestWindow::AcceptOnly(QLineEdit& edit, TNumberField kind, const QString& caption) {
    // What cannot become a number is not typed in; a short word says why, in the field's words.
    switch (kind) {
    case TNumberField::Count:
        // Up to 9 digits, at most 999999999, which still fits a 32-bit int; an empty field is
        // allowed.
        edit.setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), &edit));
        break;
    case TNumberField::Seed:
        edit.setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,20}")), &edit));
        break;
    case TNumberField::Pips:
        // Up to 6 whole digits and 3 decimals: 1.5 and 12.375 pass, 1.2345 is refused at its
        // fourth decimal.
        edit.setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,6}([.][0-9]{0,3})?")), &edit));
        break;
    }
    const QString hint = kind == TNumberField::Pips ? QStringLiteral("%1 takes a number of pips, such as 1.5")
                         : kind == TNumberField::Seed
                             ? QStringLiteral("%1 takes a whole number, or nothing for new draws each run")
                             : QStringLiteral("%1 takes a whole number, such as 200");
    // inputRejected fires when the validator refuses a keystroke; the hint shows in the label and
    // as a tooltip just under the field.
    connect(&edit, &QLineEdit::inputRejected, this, [this, &edit, text = hint.arg(caption)] {
        FieldHint_->setText(text);
        FieldHint_->setVisible(true);
        QToolTip::showText(edit.mapToGlobal(QPoint(0, edit.height())), text, &edit);
    });
    // The next accepted edit hides the hint again.
    connect(&edit, &QLineEdit::textEdited, this, [this] { FieldHint_->setVisible(false); });
}

void TBacktestWindow::keyPressEvent(QKeyEvent* event) {
    // Esc closes the window as it does the other tool windows (a run still going is cancelled).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TBacktestWindow::Present(bool made) {
    Refresh();
    // The first window takes the place the last one had, else the screen's room.
    if (made && !TWindowPlaces::Restore(*this, QStringLiteral("Backtest"))) FitScreen();
    show();
    raise();
    activateWindow();
}

TWorkspaceWindow* TBacktestWindow::Workspace() const {
    return Workspace_;
}

QLineEdit* TBacktestWindow::AddEdit(const char* objectName, std::function<void(const std::string&)> setter) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(objectName));
    // textChanged also fires for setText, so Refresh blocks these edits' signals before it copies
    // Logic_'s texts back into them.
    connect(edit, &QLineEdit::textChanged, this, [this, setter = std::move(setter)](const QString& text) {
        Run([&] { setter(text.toStdString()); });
    });
    // Enter in any edit starts a run.
    connect(edit, &QLineEdit::returnPressed, this, [this] { Run([this] { Logic_.StartRun(); }); });
    return edit;
}

QComboBox* TBacktestWindow::AddSelector(const char* objectName, const QStringList& items,
                                        std::function<void(int)> setter) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->addItems(items);
    connect(box, &QComboBox::currentIndexChanged, this,
            [this, setter = std::move(setter)](int index) { Run([&] { setter(index); }); });
    return box;
}

void TBacktestWindow::Run(const std::function<void()>& handler) {
    // The handler runs through RunCommand, and Refresh then shows its effect, whatever the handler
    // changed.
    RunCommand(handler);
    Refresh();
}

void TBacktestWindow::Refresh() {
    // Blocked while the widgets take Logic_'s values, so that setting them does not send the same
    // values back to Logic_.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(Bars_),     QSignalBlocker(Hold_),     QSignalBlocker(Horizon_),
        QSignalBlocker(Decimals_), QSignalBlocker(StopLoss_), QSignalBlocker(TakeProfit_),
        QSignalBlocker(Seed_),     QSignalBlocker(Cost_),     QSignalBlocker(OnePosition_)};
    setWindowTitle(Q(Logic_.Title()));
    const std::pair<QLineEdit*, const std::string*> edits[] = {
        {Bars_, &Logic_.BarsEdit()},         {Hold_, &Logic_.HoldEdit()},
        {StopLoss_, &Logic_.StopLossEdit()}, {TakeProfit_, &Logic_.TakeProfitEdit()},
        {Seed_, &Logic_.SeedEdit()},         {Cost_, &Logic_.CostEdit()}};
    for (const auto& [edit, text] : edits) {
        // Text is set only when it differs, so a field being typed in does not lose its cursor
        // position and undo history.
        if (edit->text() != Q(*text)) edit->setText(Q(*text));
        edit->setEnabled(Logic_.ParametersEnabled());
    }
    if (Horizon_->currentIndex() != Logic_.HorizonComboBox())
        Horizon_->setCurrentIndex(Logic_.HorizonComboBox());
    if (Decimals_->currentIndex() != Logic_.DecimalComboBox())
        Decimals_->setCurrentIndex(Logic_.DecimalComboBox());
    OnePosition_->setChecked(Logic_.OnePositionCheckBox());
    OnePosition_->setEnabled(Logic_.ParametersEnabled());
    Horizon_->setEnabled(Logic_.ParametersEnabled());
    Decimals_->setEnabled(Logic_.ParametersEnabled());
    RunButton_->setEnabled(Logic_.RunButtonEnabled());
    CancelButton_->setEnabled(Logic_.CancelButtonEnabled());
    ExportButton_->setEnabled(Logic_.ExportButtonEnabled());

    // The maximum is at least 1, since a 0 to 0 range would turn the bar into a busy indicator.
    Progress_->setRange(0, std::max(Logic_.RowsTotal(), 1));
    Progress_->setValue(Logic_.RowsDone());
    Progress_->setFormat(Q(Logic_.ProgressText()));
    Summary_->setText(Q(Logic_.SummaryText()));
    Summary_->setVisible(!Summary_->text().isEmpty());

    // Results are compared by pointer: the views are rebuilt only when Logic_ holds a different
    // result object, or none.
    if (Logic_.Result() != ShownResult_) ShowResult();
}

void TBacktestWindow::ShowResult() {
    ShownResult_ = Logic_.Result();
    // A pick refers to the previous result's trades, so it cannot survive a new result.
    Picked_.reset();
    ShowVerdicts();
    ShowStatistics();
    ShowEquity();
    ShowTrades();
    {
        // Blocked so that refilling the list does not send each index to Logic_ and drop the pick.
        const QSignalBlocker blocker(ChartStrategy_);
        ChartStrategy_->clear();
        for (const std::string& title : Logic_.ChartStrategies())
            ChartStrategy_->addItem(Q(title));
        ChartStrategy_->setCurrentIndex(Logic_.ChartStrategyComboBox());
        ChartStrategy_->setEnabled(ChartStrategy_->count() > 0);
    }
    ShowPriceChart();
}

void TBacktestWindow::ShowVerdicts() {
    QStringList lines;
    for (const TVerdictLine& v : Logic_.Verdicts()) {
        // Green for a horizon with Edge set, amber otherwise.
        const QString colour = v.Edge ? QStringLiteral("#17803d") : QStringLiteral("#b45309");
        QString line = QStringLiteral("<span style=\"color:%1\"><b>%2</b></span>")
                           .arg(colour, Q(v.Text).toHtmlEscaped());
        if (!v.Detectable.empty()) line += QStringLiteral("; ") + Q(v.Detectable).toHtmlEscaped();
        lines << line;
    }
    Verdicts_->setText(lines.join(QStringLiteral("<br>")));
    Verdicts_->setVisible(!lines.isEmpty());
}

void TBacktestWindow::ShowPriceChart() {
    // Every series is rebuilt on each call; the axes made in BuildCharts stay.
    PriceChart_->removeAllSeries();
    const TTradesChart chart = Logic_.PriceChart();
    PriceChart_->setTitle(chart.Closes.empty()
                              ? QStringLiteral("The closes and trades show here when a run is done.")
                              : QString());
    auto* rows = qobject_cast<QCategoryAxis*>(PriceChart_->axes(Qt::Horizontal).value(0));
    auto* prices = qobject_cast<QValueAxis*>(PriceChart_->axes(Qt::Vertical).value(0));
    rows->setVisible(!chart.Closes.empty());
    prices->setVisible(!chart.Closes.empty());
    if (chart.Closes.empty()) return;
    // A pick past the end of the trades, for example after switching strategy, is dropped.
    if (Picked_ && *Picked_ >= chart.Trades.size()) Picked_.reset();
    const TTrade* picked = Picked_ ? &chart.Trades[*Picked_] : nullptr;

    double low = chart.Closes.front().second, high = low;
    auto* closes = new QLineSeries(PriceChart_);
    closes->setName(QStringLiteral("Close"));
    closes->setPen(QPen(QColor(0x55, 0x5f, 0x6b), 1.2));
    QList<QPointF> points;
    for (const auto& [row, close] : chart.Closes) {
        points.append(QPointF(row, close));
        low = std::min(low, close);
        high = std::max(high, close);
    }
    closes->replace(points);
    // The closes are the first series added; PickTradeNear maps entry positions through series(0)
    // and relies on this.
    std::vector<QAbstractSeries*> all{closes};

    // Every entry as a marker, green where the trade won and red where it lost; faded while one
    // trade is picked.
    const QColor won(0x17, 0x80, 0x3d), lost(0xc0, 0x26, 0x26);
    // Markers fade to alpha 0.3 while a trade is picked, so the picked one stands out.
    const double alpha = picked ? 0.3 : 0.9;
    auto markers = [&](const QString& name, QScatterSeries::MarkerShape shape) {
        auto* series = new QScatterSeries(PriceChart_);
        series->setName(name);
        series->setMarkerShape(shape);
        series->setMarkerSize(9);
        QColor neutral(0x44, 0x4f, 0x5c);
        neutral.setAlphaF(static_cast<float>(alpha));
        series->setColor(neutral);
        series->setBorderColor(Qt::transparent);
        return series;
    };
    auto* buys = markers(QStringLiteral("Buy"), QScatterSeries::MarkerShapeTriangle);
    auto* sells = markers(QStringLiteral("Sell"), QScatterSeries::MarkerShapeRotatedRectangle);
    for (const TTrade& t : chart.Trades) {
        QScatterSeries* series = t.Kind == TSignalKind::Buy ? buys : sells;
        series->append(t.Row, t.Entry);
        // A trade with zero pips is coloured as lost, since only Pips > 0 counts as won.
        QColor color = t.Pips > 0 ? won : lost;
        color.setAlphaF(static_cast<float>(alpha));
        series->setPointConfiguration(series->count() - 1, QXYSeries::PointConfiguration::Color, color);
    }
    all.push_back(buys);
    all.push_back(sells);

    // The picked trade: its entry to its exit, its stop loss and take profit over the rows it ran.
    std::vector<QAbstractSeries*> pickedParts;
    if (picked) {
        auto line = [&](const char* name, double from, double fromPrice, double to, double toPrice,
                        QPen pen) {
            auto* series = new QLineSeries(PriceChart_);
            series->setObjectName(QString::fromLatin1(name));
            series->setPen(pen);
            series->append(from, fromPrice);
            series->append(to, toPrice);
            pickedParts.push_back(series);
        };
        // The levels run at least one row, so a trade that exits on its entry row still shows
        // them; e.g. Row 40, ExitRow 40 draws to row 41.
        const double end = std::max(picked->ExitRow, picked->Row + 1);
        line("PickedStopLoss", picked->Row, picked->StopLoss, end, picked->StopLoss,
             QPen(lost, 1.5, Qt::DashLine));
        line("PickedTakeProfit", picked->Row, picked->TakeProfit, end, picked->TakeProfit,
             QPen(won, 1.5, Qt::DashLine));
        line(picked->Pips > 0 ? "WonTrade" : "LostTrade", picked->Row, picked->Entry, picked->ExitRow,
             picked->Exit, QPen(picked->Pips > 0 ? won : lost, 2.5));
        auto* ends = new QScatterSeries(PriceChart_);
        ends->setObjectName(QStringLiteral("PickedEnds"));
        ends->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        ends->setMarkerSize(11);
        ends->setColor(picked->Pips > 0 ? won : lost);
        ends->setBorderColor(Qt::white);
        ends->append(picked->Row, picked->Entry);
        ends->append(picked->ExitRow, picked->Exit);
        pickedParts.push_back(ends);
        // The price range is widened to take in the picked trade's stop loss and take profit.
        for (double level : {picked->StopLoss, picked->TakeProfit}) {
            low = std::min(low, level);
            high = std::max(high, level);
        }
    }
    for (QAbstractSeries* series : pickedParts)
        all.push_back(series);
    for (QAbstractSeries* series : all) {
        PriceChart_->addSeries(series);
        series->attachAxis(rows);
        series->attachAxis(prices);
    }
    // The picked trade's lines need no entry of their own in the legend.
    for (QAbstractSeries* series : pickedParts)
        for (QLegendMarker* marker : PriceChart_->legend()->markers(series))
            marker->setVisible(false);

    // last is at least first + 1, so a single close still gives the row axis a non-empty range.
    const int first = chart.Closes.front().first, last = std::max(chart.Closes.back().first, first + 1);
    // The margin is 5% of the span, at least 1e-9; e.g. low 1.1000, high 1.1200 gives 0.001 and a
    // range of 1.0990 to 1.1210.
    const double margin = std::max((high - low) * 0.05, 1e-9);
    const int decimals = Logic_.Result() ? Logic_.Result()->Decimals : 4;
    PlaceTicks(*prices, low - margin, high + margin, decimals);
    // setRange emits rangeChanged when the range differs, and the connected handler places the
    // ticks again for it.
    prices->setRange(low - margin, high + margin);
    rows->setRange(first, last);
    // Called directly as well, because rangeChanged is not emitted when the row range stays the
    // same.
    LabelRows(*rows, first, last, PriceChart_->plotArea().width());

    const auto wins =
        std::count_if(chart.Trades.begin(), chart.Trades.end(), [](const TTrade& t) { return t.Pips > 0; });
    QString title = QStringLiteral("Trades of %1: %2 won (green), %3 lost (red)")
                        .arg(Q(chart.Title))
                        .arg(wins)
                        .arg(static_cast<long long>(chart.Trades.size()) - wins);
    if (picked) {
        // The title uses the row's time when the export has one, else "row N".
        const std::optional<long long> time = Logic_.RowTimes().At(static_cast<std::size_t>(picked->Row));
        title = QStringLiteral("%1 at %2: %3 %4 to %5, %6 pips (%7)")
                    .arg(Q(chart.Title),
                         time ? Q(TimeTickText(*time, Logic_.RowTimes().Spacing))
                              : QStringLiteral("row %1").arg(picked->Row),
                         QString::fromLatin1(SignalKindName(picked->Kind)), Price(picked->Entry, decimals),
                         Price(picked->Exit, decimals), Q(fmt::format("{:.1f}", picked->Pips)),
                         QString::fromLatin1(ExitReasonName(picked->Reason)));
    }
    PriceChart_->setTitle(title);
}

void TBacktestWindow::LabelRows(QCategoryAxis& axis, double first, double last, double width) {
    // Every label from the previous range is removed first.
    for (const QString& label : axis.categoriesLabels())
        axis.remove(label);
    // Only whole rows inside the range get labels; e.g. a zoom to 12.4 to 57.8 labels rows 13 to
    // 57.
    const int from = static_cast<int>(std::ceil(first)), to = static_cast<int>(std::floor(last));
    // An empty range or one starting below row 0 is left without labels.
    if (to < from || from < 0) return;
    const TRowTimes& times = Logic_.RowTimes();
    auto text = [&](int row) {
        const std::optional<long long> time = times.At(static_cast<std::size_t>(row));
        return time ? Q(TimeTickText(*time, times.Spacing)) : QString::number(row);
    };
    const QFontMetrics metrics(axis.labelsFont());
    // The wider of the first and last labels serves as the width of every label for spacing.
    const int widest = std::max(metrics.horizontalAdvance(text(from)), metrics.horizontalAdvance(text(to)));
    // The plot width can be zero before the chart is laid out; 400 is used then.
    if (width <= 0) width = 400;
    QStringList used;
    axis.setStartValue(first);
    // LabelledRows returns offsets from from, spaced so that labels of this width fit across
    // width.
    for (std::size_t i : LabelledRows(static_cast<std::size_t>(to - from + 1), width, widest)) {
        const int row = from + static_cast<int>(i);
        // A label centred on a row near either end would be cut by the chart's edge.
        const double x = last > first ? (row - first) / (last - first) * width : 0;
        if (x < widest / 2.0 || x + widest / 2.0 > width) continue;
        QString label = text(row);
        while (used.contains(label))
            label += QChar(0x200B); // labels of the axis must differ
        used << label;
        axis.append(label, row);
    }
    // The title follows whether the first labelled row has a time.
    axis.setTitleText(times.At(static_cast<std::size_t>(from)) ? QStringLiteral("Time of the row")
                                                               : QStringLiteral("Row of the export"));
}

std::optional<TTrade> TBacktestWindow::PickedTrade() const {
    if (!Picked_) return std::nullopt;
    const TTradesChart chart = Logic_.PriceChart();
    if (*Picked_ >= chart.Trades.size()) return std::nullopt;
    return chart.Trades[*Picked_];
}

bool TBacktestWindow::PickTradeNear(QPoint viewPoint) {
    const TTradesChart chart = Logic_.PriceChart();
    // The click is taken from view to scene to chart coordinates, the ones mapToPosition returns.
    const QPointF scenePoint = PriceChartView_->mapToScene(viewPoint);
    const QPointF at = PriceChart_->mapFromScene(scenePoint);
    std::optional<std::size_t> nearest;
    // A trade is picked only when its entry marker lies within 8 px of the click.
    double best = 8 * 8; // pixels, squared
    // Entry points are mapped through the closes series, which shares both axes with the markers.
    const QAbstractSeries* closes = PriceChart_->series().value(0);
    for (std::size_t i = 0; i < chart.Trades.size() && closes; ++i) {
        const QPointF p = PriceChart_->mapToPosition(QPointF(chart.Trades[i].Row, chart.Trades[i].Entry),
                                                     const_cast<QAbstractSeries*>(closes));
        const double d = (p.x() - at.x()) * (p.x() - at.x()) + (p.y() - at.y()) * (p.y() - at.y());
        // With <=, the later of two trades at the same distance wins.
        if (d <= best) {
            best = d;
            nearest = i;
        }
    }
    // A click with no entry in reach leaves the current pick as it is and returns false.
    if (!nearest) return false;
    Picked_ = nearest;
    ShowPriceChart();
    // The table selects the same trade, and Picking_ keeps that selection from coming back here.
    SelectPickedInTable();
    return true;
}

void TBacktestWindow::PickFromTable() {
    // Set while this window itself changes the selection or the strategy, so those changes are not
    // taken as new picks.
    if (Picking_) return;
    const QModelIndex current = Trades_->selectionModel()->currentIndex();
    if (!current.isValid()) return;
    const int r = current.row();
    // The table may be sorted, so the trade is found by strategy, row and entry read from the
    // cells' sort keys, not by row index.
    const QString strategy = TradesModel_->item(r, 0)->text();
    const int row = TradesModel_->item(r, 1)->data(Qt::UserRole).toInt();
    const double entry = TradesModel_->item(r, 3)->data(Qt::UserRole).toDouble();
    const std::vector<std::string> strategies = Logic_.ChartStrategies();
    const auto it = std::find(strategies.begin(), strategies.end(), strategy.toStdString());
    if (it == strategies.end()) return;
    Picking_ = true;
    // Changing the strategy box runs its handler, which updates Logic_, drops the pick and redraws
    // before the trade is matched below.
    ChartStrategy_->setCurrentIndex(static_cast<int>(it - strategies.begin()));
    Picking_ = false;
    const TTradesChart chart = Logic_.PriceChart();
    for (std::size_t i = 0; i < chart.Trades.size(); ++i)
        if (chart.Trades[i].Row == row && chart.Trades[i].Entry == entry) Picked_ = i;
    ShowPriceChart();
}

void TBacktestWindow::SelectPickedInTable() {
    const std::optional<TTrade> picked = PickedTrade();
    if (!picked) return;
    const QString strategy = Q(Logic_.PriceChart().Title);
    for (int r = 0; r < TradesModel_->rowCount(); ++r) {
        // The row is matched on the shown strategy's title, the trade's row and its exact entry,
        // the same keys PickFromTable reads.
        if (TradesModel_->item(r, 0)->text() != strategy ||
            TradesModel_->item(r, 1)->data(Qt::UserRole).toInt() != picked->Row ||
            TradesModel_->item(r, 3)->data(Qt::UserRole).toDouble() != picked->Entry)
            continue;
        // Guarded so that the selection made here does not re-enter PickFromTable.
        Picking_ = true;
        Trades_->selectRow(r);
        Trades_->scrollTo(TradesModel_->index(r, 0));
        Picking_ = false;
        return;
    }
}

void TBacktestWindow::ShowStatistics() {
    const TStatisticsTable table = Logic_.StatisticsTable();
    // clear removes the items and the header items too, so the headers are set again below.
    Statistics_->clear();
    Statistics_->setVisible(!table.Columns.empty());
    Statistics_->setColumnCount(static_cast<int>(table.Columns.size()));
    // Without columns there are no rows either, so an empty result shows an empty hidden table.
    Statistics_->setRowCount(table.Columns.empty() ? 0 : static_cast<int>(table.Rows.size()));
    for (std::size_t c = 0; c < table.Columns.size(); ++c)
        Statistics_->setHorizontalHeaderItem(static_cast<int>(c), new QTableWidgetItem(Q(table.Columns[c])));
    for (std::size_t r = 0; r < table.Cells.size(); ++r) {
        const QString tip = r < table.RowTips.size() ? Q(table.RowTips[r]) : QString();
        auto* header = new QTableWidgetItem(Q(table.Rows[r]));
        header->setToolTip(tip);
        Statistics_->setVerticalHeaderItem(static_cast<int>(r), header);
        for (std::size_t c = 0; c < table.Cells[r].size(); ++c) {
            auto* item = new QTableWidgetItem(Q(table.Cells[r][c]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setToolTip(tip);
            Statistics_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    if (table.Columns.empty()) return;
    Statistics_->resizeRowsToContents();
    // The splitter is sized only once, so a width the user drags later is kept across runs.
    if (StatisticsPlaced_) return;
    // The first time there are statistics the table takes the width they need; the trades the rest.
    Statistics_->resizeColumnsToContents();
    // Example: a 120 px row header, 300 px of columns, a 1 px frame on each side and a 16 px
    // scroll bar give 438; of a 1280 px splitter the trades get 842.
    const int width = Statistics_->verticalHeader()->sizeHint().width() +
                      Statistics_->horizontalHeader()->length() + 2 * Statistics_->frameWidth() +
                      Statistics_->verticalScrollBar()->sizeHint().width();
    const int total = StatisticsAndTrades_->width();
    if (total > width) StatisticsAndTrades_->setSizes({width, total - width});
    StatisticsPlaced_ = true;
}

void TBacktestWindow::ShowEquity() {
    Chart_->removeAllSeries();
    const std::vector<TEquityCurve> curves = Logic_.EquityCurves();
    Chart_->setTitle(curves.empty() ? QStringLiteral("The equity curves show here when a run is done.")
                                    : QString());
    // low and high start at 0, so zero always lies inside the pips range.
    double low = 0, high = 0;
    int first = 0, last = 1;
    for (const TEquityCurve& curve : curves) {
        for (const auto& point : curve.Points) {
            low = std::min(low, point.second);
            high = std::max(high, point.second);
        }
        if (!curve.Points.empty()) {
            // With several curves, first and last come from the last curve that has points.
            first = curve.Points.front().first;
            last = std::max(curve.Points.back().first, first + 1);
        }
    }

    // Ticks first: a range far wider than the ticks before it would be laid out tick by tick.
    auto* rows = qobject_cast<QCategoryAxis*>(Chart_->axes(Qt::Horizontal).value(0));
    auto* pips = qobject_cast<QValueAxis*>(Chart_->axes(Qt::Vertical).value(0));
    // The pips run from tick to tick and take in zero.
    const TAxisTicks pipTicks = NiceTicks(low, std::max(high, low + 1.0), 4, 8);
    // The range is rounded outward to whole steps; e.g. low -37, high 212 with step 50 gives -50
    // to 250.
    const double bottom = std::floor(low / pipTicks.Step) * pipTicks.Step;
    const double top = std::ceil(std::max(high, low + 1.0) / pipTicks.Step) * pipTicks.Step;
    auto placeAxes = [&] {
        rows->setRange(first, last);
        LabelRows(*rows, first, last, Chart_->plotArea().width());
        PlaceTicks(*pips, bottom, top, 0);
        // Anchoring at 0 puts a tick and a label at zero.
        pips->setTickAnchor(0);
        pips->setRange(bottom, top);
    };
    placeAxes();
    rows->setVisible(!curves.empty());
    pips->setVisible(!curves.empty());

    std::size_t horizon = 0, baseline = 0;
    for (const TEquityCurve& curve : curves) {
        auto* series = new QLineSeries(Chart_);
        series->setName(Q(curve.Title));
        // Horizons and baselines count separately, so each kind takes its own colours in turn.
        series->setPen(CurvePen(curve.Baseline ? baseline++ : horizon++, curve.Baseline));
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(curve.Points.size()));
        for (const auto& [row, value] : curve.Points)
            points.append(QPointF(row, value));
        series->replace(points);
        Chart_->addSeries(series);
        series->attachAxis(rows);
        series->attachAxis(pips);
    }
    // Placed again once the series are attached, which sets the ranges and row labels anew over
    // the chart as it now stands.
    placeAxes();
}

void TBacktestWindow::ShowTrades() {
    TradesModel_->removeRows(0, TradesModel_->rowCount());
    const TBacktestResult* result = Logic_.Result();
    if (!result) return;
    const int d = result->Decimals;
    // One row per trade line, with cells in the order of the headers set in BuildTables.
    for (const TTradeLine& line : Logic_.TradeLines()) {
        const TTrade& t = line.Trade;
        const QString signal = QString::fromLatin1(SignalKindName(t.Kind));
        const QString reason = QString::fromLatin1(ExitReasonName(t.Reason));
        TradesModel_->appendRow(
            {Cell(Q(line.Strategy), Q(line.Strategy), false), Cell(QString::number(t.Row), t.Row, true),
             Cell(signal, signal, false), Cell(Price(t.Entry, d), t.Entry, true),
             Cell(Price(t.StopLoss, d), t.StopLoss, true), Cell(Price(t.TakeProfit, d), t.TakeProfit, true),
             Cell(QString::number(t.ExitRow), t.ExitRow, true), Cell(Price(t.Exit, d), t.Exit, true),
             Cell(reason, reason, false), Cell(Q(fmt::format("{}", t.Pips)), t.Pips, true),
             Cell(Q(fmt::format("{}", t.GrossPips)), t.GrossPips, true),
             Cell(Price(t.PriceMove, d + 1), t.PriceMove, true),
             Cell(Q(fmt::format("{:.4f}%", t.Percent)), t.Percent, true)});
    }
    // New rows keep the order of Logic_.TradeLines until a header is clicked again.
    Trades_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    Trades_->resizeColumnsToContents();
}

void TBacktestWindow::closeEvent(QCloseEvent* event) {
    // The place is kept under "Backtest" before closing, so the next new window can take it in
    // Present.
    TWindowPlaces::Keep(*this, QStringLiteral("Backtest"));
    // CloseWindow cancels a run still going; the window is then deleted, since it has
    // WA_DeleteOnClose.
    RunCommand([this] { Logic_.CloseWindow(); });
    event->accept();
}

} // namespace kestrova::gui
