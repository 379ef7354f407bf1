/*
 * Drives the backtest window through the program's real main window. Each test opens a CSV export
 * from the test data into a workspace with the Open action, opens the backtest window with the
 * Backtest action, and then types, clicks and waits as a user would. Dialogs go to a
 * TScriptedPrompt, which supplies file names and records messages. Runs go on a separate thread,
 * so the tests wait with QTRY_ macros for up to RunTimeoutMs. Results are checked against
 * RunBacktest called directly with the same source and settings. Widgets and actions are found by
 * object name, so renaming one in the window breaks these lookups.
 */
#include "GuiTestSupport.h"

#include "backtest/Backtest.h"
#include "base/NumberText.h"
#include "base/ScriptedPrompt.h"
#include "gui/BacktestWindow.h"
#include "gui/MainWindow.h"
#include "gui/StartUp.h"
#include "gui/WorkspaceWindow.h"

#include <QAbstractAxis>
#include <QAction>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QValueAxis>
#include <QXYSeries>

#include <fmt/format.h>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

constexpr int RunTimeoutMs = 300000; // for a loaded machine or a sanitized build

// Each thread of the process has one directory under /proc/self/task, so the entry count is the
// thread count; it shows whether a run's thread has ended.
int ThreadCount() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Returns null when no child has that object name, so callers check the result.
template <typename T> T* Child(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// A missing or disabled action fails with its name. QVERIFY2 returns from this helper only, so the
// calling test goes on after a failure here.
void Trigger(TKestrovaWindows& windows, const char* action) {
    auto* a = windows.MainWindow->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(a && a->isEnabled(), action);
    a->trigger();
}

// Null when the active subwindow is not a workspace window.
TWorkspaceWindow* ActiveWorkspace(TKestrovaWindows& windows) {
    return qobject_cast<TWorkspaceWindow*>(windows.MainWindow->ActiveWorkspace());
}

// Only direct children of the main window are searched.
QList<TBacktestWindow*> BacktestWindows(TKestrovaWindows& windows) {
    return windows.MainWindow->findChildren<TBacktestWindow*>(Qt::FindDirectChildrenOnly);
}

// Replaces the text of a field as a user would.
void Type(QWidget& window, const char* field, const QString& text) {
    // A failed lookup returns from the helper before the null pointer is used.
    auto* edit = Child<QLineEdit>(window, field);
    QVERIFY2(edit, field);
    edit->selectAll();
    // keyClicks with an empty text presses no key and would leave the selection in place, so
    // Delete removes it instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    // A text cut short by the field's key filter fails here, naming what was kept.
    QCOMPARE(edit->text(), text);
}

void Click(QWidget& window, const char* button) {
    auto* b = Child<QPushButton>(window, button);
    QVERIFY2(b && b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Treats the horizons and the baselines as one list, in the order of the table and chart columns.
// With the two horizons shown here, index 1 is Long term and index 2 is the first baseline.
const TStrategyResult& Strategy(const TBacktestResult& r, int index) {
    const int horizons = static_cast<int>(r.Horizons.size());
    return index < horizons ? r.Horizons[static_cast<std::size_t>(index)]
                            : r.Baselines[static_cast<std::size_t>(index - horizons)];
}

// The numbers of one column of a table, in the order shown.
QList<double> Column(QAbstractItemModel* model, int column) {
    QList<double> out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, column).data(Qt::UserRole).toDouble();
    return out;
}

} // namespace

class BacktestWindowTest : public QObject {
    Q_OBJECT

    // The program's windows with an export loaded into the first workspace, and its backtest window.
    struct TSetUp {
        // Members are built in declaration order, so the directory and the prompt exist before the
        // windows and are destroyed after them.
        test::TGuiTempDir Dir;
        TScriptedPrompt Prompt;
        TKestrovaWindows Windows;
        TBacktestWindow* Window = nullptr;

        // The first scripted file name answers the Open dialog. Shown is cleared afterwards so
        // that each test counts only its own dialogs, and Window stays null if no backtest window
        // opened.
        TSetUp() {
            Windows.MainWindow->show();
            Prompt.FileNames.push_back(KESTROVA_TEST_DATA "/backtest_eurusd_60.csv");
            Trigger(Windows, "OpenAction");
            Trigger(Windows, "BacktestAction");
            Window = BacktestWindows(Windows).value(0);
            Prompt.Shown.clear();
        }
    };

private slots:
    // Checks the default fields, that the window mirrors the workspace's decimals and pip texts,
    // that it fits the screen's available area, and that Cancel and Export start disabled.
    void opensFromTheAnalyseMenuAndToolBarForTheActiveWorkspace() {
        TSetUp s;
        QVERIFY(s.Window && s.Window->isVisible());
        QCOMPARE(s.Window->Workspace(), ActiveWorkspace(s.Windows));
        QCOMPARE(s.Window->windowTitle(), QString("Backtest - backtest_eurusd_60.csv"));
        QAction* action = s.Windows.MainWindow->findChild<QAction*>("BacktestAction");
        QVERIFY(s.Windows.MainWindow->findChild<QToolBar*>()->actions().contains(action));
        QVERIFY(s.Windows.MainWindow->findChild<QMenu*>("AnalyseMenu")->actions().contains(action));

        const TWorkspaceLogic& ws = s.Window->Workspace()->Logic();
        QCOMPARE(Child<QLineEdit>(*s.Window, "BarsEdit")->text(), QString("200"));
        QCOMPARE(Child<QLineEdit>(*s.Window, "HoldEdit")->text(), QString("10"));
        QCOMPARE(Child<QComboBox>(*s.Window, "HorizonComboBox")->currentText(), QString("Both"));
        QCOMPARE(Child<QComboBox>(*s.Window, "DecimalComboBox")->currentText(),
                 QString::number(ws.Decimals()));
        QCOMPARE(Child<QLineEdit>(*s.Window, "StopLossEdit")->text(),
                 QString::fromStdString(ws.StopLossText()));
        QCOMPARE(Child<QLineEdit>(*s.Window, "TakeProfitEdit")->text(),
                 QString::fromStdString(ws.TakeProfitText()));
        QVERIFY(Child<QLineEdit>(*s.Window, "SeedEdit")->text().isEmpty());
        QCOMPARE(Child<QLineEdit>(*s.Window, "CostEdit")->text(), QString("0"));
        QVERIFY(!Child<QCheckBox>(*s.Window, "OnePositionCheckBox")->isChecked());
        // The whole window on the screen, title bar included.
        const QRect screen = s.Window->screen()->availableGeometry();
        QVERIFY(s.Window->geometry().top() >= screen.top());
        QVERIFY2(s.Window->geometry().bottom() <= screen.bottom(),
                 qPrintable(QString("%1 > %2").arg(s.Window->geometry().bottom()).arg(screen.bottom())));
        QVERIFY(!Child<QPushButton>(*s.Window, "CancelButton")->isEnabled());
        QVERIFY(!Child<QPushButton>(*s.Window, "ExportButton")->isEnabled());

        // Asked again for the same workspace: the same window comes to the front.
        Trigger(s.Windows, "BacktestAction");
        QCOMPARE(BacktestWindows(s.Windows).size(), 1);

        // A workspace with typed prices is told what a backtest needs; no window opens.
        Trigger(s.Windows, "NewAction");
        Trigger(s.Windows, "BacktestAction");
        QCOMPARE(BacktestWindows(s.Windows).size(), 1);
        // The notice that a backtest needs an export is the only dialog, and the new workspace
        // gets no window.
        QCOMPARE(s.Prompt.Shown.size(), std::size_t(1));
        QCOMPARE(s.Prompt.Shown[0].Text, std::string(TBacktestLogic::NoExportText));
    }

    // Each field drops the keys it refuses and keeps the rest: "2x0!0" keeps 200, "-12" keeps 12,
    // and the stop loss takes no point. CostEdit keeps one point but drops the comma, so "0,25"
    // becomes 025.
    void numberFieldsTakeOnlyNumbersAndEscClosesTheWindow() {
        TSetUp s;
        QVERIFY(s.Window);
        const struct {
            const char* Field;
            const char* Typed;
            const char* Kept;
        } cases[] = {{"BarsEdit", "2x0!0", "200"}, {"HoldEdit", "-12", "12"},   {"StopLossEdit", "3.5", "35"},
                     {"SeedEdit", "12e4", "124"},  {"CostEdit", "1.5p", "1.5"}, {"CostEdit", "0,25", "025"}};
        for (const auto& c : cases) {
            auto* edit = Child<QLineEdit>(*s.Window, c.Field);
            edit->selectAll();
            QTest::keyClicks(edit, c.Typed);
            QCOMPARE(edit->text(), QString(c.Kept));
        }
        // A refused key says what the field takes, in the window's words.
        auto* bars = Child<QLineEdit>(*s.Window, "BarsEdit");
        bars->selectAll();
        QTest::keyClicks(bars, "15");
        // The hint stays hidden while every key is taken. The refused "k" shows it, the field and
        // the logic keep 15, and no message box appears.
        QVERIFY(s.Window->FieldHint()->isHidden());
        QTest::keyClicks(bars, "k");
        QCOMPARE(s.Window->FieldHint()->text(),
                 QString("Rows to evaluate takes a whole number, such as 200"));
        QCOMPARE(bars->text(), QString("15"));
        QCOMPARE(s.Window->Logic().BarsEdit(), std::string("15"));
        QVERIFY(s.Prompt.Shown.empty());

        // QPointer turns null when the window is deleted, so the wait shows that Escape both
        // closed and destroyed it.
        QPointer<TBacktestWindow> window = s.Window;
        QTest::keyClick(bars, Qt::Key_Escape);
        QTRY_VERIFY(!window);
    }

    void aRunShowsTheEnginesResultWhileTheWindowKeepsResponding() {
        TSetUp s;
        QWidget& w = *s.Window;
        Type(w, "BarsEdit", "12");
        Type(w, "SeedEdit", "5");

        // A timer of the interface thread keeps firing while the rows are taught.
        int ticks = 0;
        // Ticks are counted only while the logic reports a run, so three or more of them show that
        // the interface thread kept handling events during the run.
        QTimer timer;
        timer.setInterval(2);
        connect(&timer, &QTimer::timeout, [&] {
            if (s.Window->Logic().Running()) ++ticks;
        });
        timer.start();
        Click(w, "RunButton");
        // Right after the click the run is going: the inputs are locked and Cancel is available.
        QVERIFY(s.Window->Logic().Running());
        QVERIFY(!Child<QPushButton>(w, "RunButton")->isEnabled());
        QVERIFY(!Child<QLineEdit>(w, "BarsEdit")->isEnabled());
        QVERIFY(Child<QPushButton>(w, "CancelButton")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(s.Window->Logic().State() == TBacktestState::Done, RunTimeoutMs);
        timer.stop();
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));

        auto* progress = Child<QProgressBar>(w, "ProgressBar");
        // Progress counts evaluated rows, so 12 rows give a maximum and value of 12.
        QCOMPARE(progress->maximum(), 12);
        QCOMPARE(progress->value(), 12);
        QVERIFY2(progress->format().startsWith("12 of 12 rows in "), qPrintable(progress->format()));

        // The statistics are those of the engine for the same settings, as the logic lays them out.
        const TBacktestResult direct =
            RunBacktest(s.Window->Workspace()->Logic().LongTermSource(), s.Window->Logic().Settings());
        QTableWidget* table = s.Window->Statistics();
        const TStatisticsTable expected = s.Window->Logic().StatisticsTable();
        QCOMPARE(table->columnCount(), 4);
        QCOMPARE(table->rowCount(), static_cast<int>(expected.Rows.size()));
        const QStringList columns{"Short term", "Long term", "Last move", "Opposite move"};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(table->horizontalHeaderItem(c)->text(), columns[c]);
            for (int r = 0; r < table->rowCount(); ++r)
                QCOMPARE(table->item(r, c)->text().toStdString(),
                         expected.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        }
        // Finds a row by its vertical header text, or returns -1.
        auto row = [&](const char* title) {
            for (int r = 0; r < table->rowCount(); ++r)
                if (table->verticalHeaderItem(r)->text() == QLatin1String(title)) return r;
            return -1;
        };
        // Three rows are checked against the engine directly: the trade count, the total pips with
        // one decimal, and a bootstrap cell that is not empty.
        for (int c = 0; c < 4; ++c) {
            const TBacktestStatistics& st = Strategy(direct, c).Statistics;
            QCOMPARE(table->item(row("Trades"), c)->text(), QString::number(st.Trades));
            QCOMPARE(table->item(row("Total pips"), c)->text(),
                     QString::fromStdString(fmt::format("{:.1f}", st.TotalPips)));
            QCOMPARE(table->item(row("Bootstrap 95%"), c)->text().isEmpty(), false);
        }

        // The verdict at a glance: twelve rows are too few trades for anything but "no evidence".
        QLabel* verdicts = s.Window->Verdicts();
        QVERIFY(verdicts->isVisible());
        QVERIFY2(verdicts->text().contains("Short term: no evidence of an edge ("),
                 qPrintable(verdicts->text()));
        QVERIFY2(verdicts->text().contains("too few trades"), qPrintable(verdicts->text()));
        QVERIFY(verdicts->text().contains("Long term: no evidence of an edge"));

        // The price chart: the closes and the entries of the chosen strategy's trades marked Buy or
        // Sell; no trade line until a trade is picked.
        for (int chosen : {0, 2}) {
            Child<QComboBox>(w, "ChartStrategyComboBox")->setCurrentIndex(chosen);
            const TStrategyResult& strategy = Strategy(direct, chosen);
            int lines = 0, buys = 0, sells = 0;
            for (QAbstractSeries* series : s.Window->PriceChart()->series()) {
                if (series->objectName() == "WonTrade" || series->objectName() == "LostTrade") ++lines;
                if (series->name() == "Buy") buys = qobject_cast<QXYSeries*>(series)->count();
                if (series->name() == "Sell") sells = qobject_cast<QXYSeries*>(series)->count();
            }
            int buyTrades = 0;
            for (const TTrade& t : strategy.Trades)
                buyTrades += t.Kind == TSignalKind::Buy;
            QCOMPARE(lines, 0);
            QCOMPARE(buys, buyTrades);
            QCOMPARE(sells, static_cast<int>(strategy.Trades.size()) - buyTrades);
        }

        // Round price ticks, and no axis label cut short.
        for (QChart* c : {s.Window->Chart(), s.Window->PriceChart()})
            for (QAbstractAxis* axis : c->axes())
                QVERIFY(!axis->truncateLabels());
        auto* prices = qobject_cast<QValueAxis*>(s.Window->PriceChart()->axes(Qt::Vertical).value(0));
        QCOMPARE(prices->tickType(), QValueAxis::TicksDynamic);
        const double step = prices->tickInterval();
        // The step must be 1, 2 or 5 times a power of ten. For example, 0.002 has log10 of about
        // -2.7, which floors to -3, giving mantissa 2. The 1e-9 keeps an exact power such as 0.01,
        // whose log may come out just under -2, from flooring one decade too low and giving 10.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        QVERIFY2(qAbs(mantissa - 1) < 1e-6 || qAbs(mantissa - 2) < 1e-6 || qAbs(mantissa - 5) < 1e-6,
                 qPrintable(QString::number(step)));
        // An anchor that is a whole multiple of the step puts every tick on a round value.
        const double multiple = prices->tickAnchor() / step;
        QVERIFY(qAbs(multiple - std::round(multiple)) < 1e-6);
        // Rows labelled by their times.
        auto* times = qobject_cast<QCategoryAxis*>(s.Window->PriceChart()->axes(Qt::Horizontal).value(0));
        QVERIFY(times && times->count() >= 2);
        QCOMPARE(times->titleText(), QString("Time of the row"));
        QVERIFY2(times->categoriesLabels().back().contains(":00"),
                 qPrintable(times->categoriesLabels().back()));

        // A trade picked in the table shows on the chart with its levels, its strategy chosen.
        QStandardItemModel* model = s.Window->TradesModel();
        int pickedRow = -1;
        for (int r = 0; r < model->rowCount() && pickedRow < 0; ++r)
            if (model->item(r, 0)->text() == "Long term") pickedRow = r;
        QVERIFY(pickedRow >= 0);
        s.Window->Trades()->selectRow(pickedRow);
        QCOMPARE(Child<QComboBox>(w, "ChartStrategyComboBox")->currentText(), QString("Long term"));
        const std::optional<TTrade> picked = s.Window->PickedTrade();
        QVERIFY(picked);
        QCOMPARE(picked->Row, model->item(pickedRow, 1)->data(Qt::UserRole).toInt());
        QCOMPARE(picked->Entry, model->item(pickedRow, 3)->data(Qt::UserRole).toDouble());
        QStringList parts;
        for (QAbstractSeries* series : s.Window->PriceChart()->series())
            if (series->objectName().startsWith("Picked") || series->objectName().endsWith("Trade")) {
                parts << series->objectName();
                if (series->objectName() == "PickedStopLoss")
                    QCOMPARE(qobject_cast<QXYSeries*>(series)->at(0), QPointF(picked->Row, picked->StopLoss));
                if (series->objectName() == "PickedTakeProfit")
                    QCOMPARE(qobject_cast<QXYSeries*>(series)->at(0),
                             QPointF(picked->Row, picked->TakeProfit));
            }
        QCOMPARE(parts.size(), 4);
        QVERIFY(s.Window->PriceChart()->title().startsWith("Long term at "));

        // A trade clicked on the chart is picked in the table.
        const TStrategyResult& longTerm = Strategy(direct, 1);
        const TTrade* other = nullptr;
        for (const TTrade& t : longTerm.Trades)
            if (t.Row != picked->Row) other = &t;
        if (other) {
            QChart* chart = s.Window->PriceChart();
            // Processing events lets the chart lay itself out first, so the point maps to where it
            // is drawn.
            QApplication::processEvents();
            // Maps the trade's row and entry through chart, scene and view to a viewport point for
            // the click.
            const QPointF scene = chart->mapToScene(chart->mapToPosition(QPointF(other->Row, other->Entry)));
            const QPoint at = s.Window->PriceChartView()->mapFromScene(scene);
            QTest::mouseClick(s.Window->PriceChartView()->viewport(), Qt::LeftButton, {}, at);
            QVERIFY(s.Window->PickedTrade());
            QCOMPARE(s.Window->PickedTrade()->Row, other->Row);
            const int current = s.Window->Trades()->currentIndex().row();
            QCOMPARE(model->item(current, 0)->text(), QString("Long term"));
            QCOMPARE(model->item(current, 1)->data(Qt::UserRole).toInt(), other->Row);
        }

        // One curve per strategy, a point per evaluated row, ending at its total.
        QChart* chart = s.Window->Chart();
        QCOMPARE(chart->series().size(), 4);
        for (int c = 0; c < 4; ++c) {
            auto* series = qobject_cast<QLineSeries*>(chart->series()[c]);
            QVERIFY(series);
            QCOMPARE(series->name(), columns[c]);
            QCOMPARE(series->count(), 12);
            QCOMPARE(series->at(0).x(), double(direct.FirstRow));
            QVERIFY(qAbs(series->at(11).y() - Strategy(direct, c).Statistics.TotalPips) < 1e-9);
        }
        for (QAbstractAxis* axis : chart->axes())
            QVERIFY(!axis->titleText().isEmpty());
        QVERIFY(chart->legend()->isVisible());

        // The trades, sortable by number.
        QStandardItemModel* trades = s.Window->TradesModel();
        int count = 0;
        for (int c = 0; c < 4; ++c)
            count += static_cast<int>(Strategy(direct, c).Trades.size());
        QCOMPARE(trades->rowCount(), count);
        QHeaderView* header = s.Window->Trades()->horizontalHeader();
        // Clicking the header of column 9 sorts the trades by pips, and the values read back under
        // UserRole come out in numeric order.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(9) + header->sectionSize(9) / 2, header->height() / 2));
        QList<double> pips = Column(trades, 9);
        QVERIFY(std::is_sorted(pips.begin(), pips.end()));
        // A column of equal values would pass any order check, so the first and last must differ.
        QVERIFY(pips.front() < pips.back());
        // A second click on the same header reverses the order.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(9) + header->sectionSize(9) / 2, header->height() / 2));
        pips = Column(trades, 9);
        QVERIFY(std::is_sorted(pips.rbegin(), pips.rend()));
        s.Window->Trades()->sortByColumn(1, Qt::AscendingOrder);
        const QList<double> rows = Column(trades, 1);
        QVERIFY(std::is_sorted(rows.begin(), rows.end()));

        // Export suggests a name and writes the trades file where the save dialog says.
        s.Prompt.FileNames.push_back(s.Dir.Path("trades.csv"));
        Click(w, "ExportButton");
        QCOMPARE(s.Prompt.Shown.back().Preset, std::string("backtest_eurusd_60-trades.csv"));
        QCOMPARE(s.Dir.Read("trades.csv").toStdString(), TradesCsv(direct));
    }

    void cancelEndsTheRunAndLeavesTheWindowUsable() {
        TSetUp s;
        QWidget& w = *s.Window;
        Type(w, "SeedEdit", "5");
        Click(w, "RunButton"); // 200 rows: minutes on this machine
        // Waiting for a first row makes sure Cancel hits a run that is under way.
        QTRY_VERIFY_WITH_TIMEOUT(s.Window->Logic().RowsDone() >= 1, RunTimeoutMs);
        Click(w, "CancelButton");
        // Cancel is disabled at once, before the run has actually stopped.
        QVERIFY(!Child<QPushButton>(w, "CancelButton")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(s.Window->Logic().State() == TBacktestState::Cancelled, RunTimeoutMs);
        QVERIFY2(Child<QProgressBar>(w, "ProgressBar")->format().startsWith("Cancelled after "),
                 qPrintable(Child<QProgressBar>(w, "ProgressBar")->format()));
        QVERIFY(!Child<QPushButton>(w, "ExportButton")->isEnabled());
        QCOMPARE(s.Window->Chart()->series().size(), 0); // there was no result before

        // A short run after the cancel completes without any dialog.
        Type(w, "BarsEdit", "2");
        Click(w, "RunButton");
        QTRY_VERIFY_WITH_TIMEOUT(s.Window->Logic().State() == TBacktestState::Done, RunTimeoutMs);
        QCOMPARE(s.Window->Chart()->series().size(), 4);
        QVERIFY(s.Prompt.Shown.empty());

        // A run cancelled after a result leaves that result on show.
        const QString summary = Child<QLabel>(w, "SummaryLabel")->text();
        Type(w, "BarsEdit", "200");
        Click(w, "RunButton");
        // Starting a new run keeps the earlier chart until a result replaces it.
        QCOMPARE(s.Window->Chart()->series().size(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(s.Window->Logic().RowsDone() >= 1, RunTimeoutMs);
        Click(w, "CancelButton");
        QTRY_VERIFY_WITH_TIMEOUT(s.Window->Logic().State() == TBacktestState::Cancelled, RunTimeoutMs);
        QCOMPARE(s.Window->Chart()->series().size(), 4);
        // After this cancel, the chart, the summary and Export all remain from the earlier result.
        QCOMPARE(Child<QLabel>(w, "SummaryLabel")->text(), summary);
        QVERIFY(Child<QPushButton>(w, "ExportButton")->isEnabled());
    }

    void closingTheWindowWhileItRunsCancelsTheRun() {
        TSetUp s;
        // The count is taken before the run, so a higher count during the run shows its own
        // thread. The same count after the window is deleted shows that closing ended that thread.
        const int threadsBefore = ThreadCount();
        QPointer<TBacktestWindow> window = s.Window;
        Click(*window, "RunButton");
        QTRY_VERIFY_WITH_TIMEOUT(window->Logic().RowsDone() >= 1, RunTimeoutMs);
        QVERIFY(ThreadCount() > threadsBefore);
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(ThreadCount(), threadsBefore);

        // The program goes on: the workspace can open a backtest again.
        Trigger(s.Windows, "BacktestAction");
        QCOMPARE(BacktestWindows(s.Windows).size(), 1);
    }

    void aRunThatFailsShowsTheEnginesMessage() {
        TSetUp s;
        // 300 rows is more than this export allows, so Run shows the engine's error as the only
        // dialog and no run starts.
        Type(*s.Window, "BarsEdit", "300");
        Click(*s.Window, "RunButton");
        QCOMPARE(s.Prompt.Shown.size(), std::size_t(1));
        QCOMPARE(s.Prompt.Shown[0].Kind, std::string("error"));
        QVERIFY(s.Prompt.Shown[0].Text.starts_with("Only 241 rows of this export can be evaluated"));
        // A field left empty (the only text no number that the field takes) is named at Run.
        Type(*s.Window, "HoldEdit", "");
        Click(*s.Window, "RunButton");
        QCOMPARE(s.Prompt.LastMessage(), std::string("'' is not a valid integer value"));
        // After the refused run the logic stays idle.
        QCOMPARE(s.Window->Logic().State(), TBacktestState::Idle);
    }
};

// QTEST_MAIN makes the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(BacktestWindowTest)
#include "BacktestWindowTest.moc"
