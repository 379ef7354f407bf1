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
#include <QChart>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <fmt/format.h>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

constexpr int RunTimeoutMs = 300000; // for a loaded machine or a sanitized build

int ThreadCount() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

template <typename T> T* Child(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

void Trigger(TKestrovaWindows& windows, const char* action) {
    auto* a = windows.Form1->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(a && a->isEnabled(), action);
    a->trigger();
}

TWorkspaceWindow* ActiveWorkspace(TKestrovaWindows& windows) {
    return qobject_cast<TWorkspaceWindow*>(windows.Form1->ActiveWorkspace());
}

QList<TBacktestWindow*> BacktestWindows(TKestrovaWindows& windows) {
    return windows.Form1->findChildren<TBacktestWindow*>(Qt::FindDirectChildrenOnly);
}

// Replaces the text of a field as a user would.
void Type(QWidget& window, const char* field, const QString& text) {
    auto* edit = Child<QLineEdit>(window, field);
    QVERIFY2(edit, field);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

void Click(QWidget& window, const char* button) {
    auto* b = Child<QPushButton>(window, button);
    QVERIFY2(b && b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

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
        test::TGuiTempDir Dir;
        TScriptedPrompt Prompt;
        TKestrovaWindows Windows;
        TBacktestWindow* Window = nullptr;

        TSetUp() {
            Windows.Form1->show();
            Prompt.FileNames.push_back(KESTROVA_TEST_DATA "/backtest_eurusd_60.csv");
            Trigger(Windows, "Open1");
            Trigger(Windows, "Backtest1");
            Window = BacktestWindows(Windows).value(0);
            Prompt.Shown.clear();
        }
    };

private slots:
    void opensFromTheAnalyseMenuAndToolBarForTheActiveWorkspace() {
        TSetUp s;
        QVERIFY(s.Window && s.Window->isVisible());
        QCOMPARE(s.Window->Workspace(), ActiveWorkspace(s.Windows));
        QCOMPARE(s.Window->windowTitle(), QString("Backtest - backtest_eurusd_60.csv"));
        QAction* action = s.Windows.Form1->findChild<QAction*>("Backtest1");
        QVERIFY(s.Windows.Form1->findChild<QToolBar*>()->actions().contains(action));
        QVERIFY(s.Windows.Form1->findChild<QMenu*>("Analyse1")->actions().contains(action));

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
        QVERIFY(!Child<QPushButton>(*s.Window, "CancelButton")->isEnabled());
        QVERIFY(!Child<QPushButton>(*s.Window, "ExportButton")->isEnabled());

        // Asked again for the same workspace: the same window comes to the front.
        Trigger(s.Windows, "Backtest1");
        QCOMPARE(BacktestWindows(s.Windows).size(), 1);

        // A workspace with typed prices is told what a backtest needs; no window opens.
        Trigger(s.Windows, "new1");
        Trigger(s.Windows, "Backtest1");
        QCOMPARE(BacktestWindows(s.Windows).size(), 1);
        QCOMPARE(s.Prompt.Shown.size(), std::size_t(1));
        QCOMPARE(s.Prompt.Shown[0].Text, std::string(TFrmBacktest::NoExportText));
    }

    void aRunShowsTheEnginesResultWhileTheWindowKeepsResponding() {
        TSetUp s;
        QWidget& w = *s.Window;
        Type(w, "BarsEdit", "12");
        Type(w, "SeedEdit", "5");

        // A timer of the interface thread keeps firing while the rows are taught.
        int ticks = 0;
        QTimer timer;
        timer.setInterval(2);
        connect(&timer, &QTimer::timeout, [&] {
            if (s.Window->Logic().Running()) ++ticks;
        });
        timer.start();
        Click(w, "RunButton");
        QVERIFY(s.Window->Logic().Running());
        QVERIFY(!Child<QPushButton>(w, "RunButton")->isEnabled());
        QVERIFY(!Child<QLineEdit>(w, "BarsEdit")->isEnabled());
        QVERIFY(Child<QPushButton>(w, "CancelButton")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(s.Window->Logic().State() == TBacktestState::Done, RunTimeoutMs);
        timer.stop();
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));

        auto* progress = Child<QProgressBar>(w, "ProgressBar");
        QCOMPARE(progress->maximum(), 12);
        QCOMPARE(progress->value(), 12);
        QVERIFY2(progress->format().startsWith("12 of 12 rows in "), qPrintable(progress->format()));

        // The statistics are those of the engine for the same settings.
        const TBacktestResult direct =
            RunBacktest(s.Window->Workspace()->Logic().LongTermSource(), s.Window->Logic().Settings());
        QTableWidget* table = s.Window->Statistics();
        QCOMPARE(table->columnCount(), 4);
        QCOMPARE(table->rowCount(), 12);
        const QStringList columns{"Short term", "Long term", "Last move", "Opposite move"};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(table->horizontalHeaderItem(c)->text(), columns[c]);
            const TBacktestStatistics& st = Strategy(direct, c).Statistics;
            auto text = [](const std::string& t) { return QString::fromStdString(t); };
            const QString expected[] = {
                QString::number(st.Buy),
                QString::number(st.Sell),
                QString::number(st.NoTrade),
                QString::number(st.Trades),
                QString::number(st.Wins),
                st.WinRate ? text(fmt::format("{:.1f}%", *st.WinRate * 100)) : "-",
                st.WinRate ? text(fmt::format("{:.1f}%-{:.1f}%", *st.WinRateLow * 100, *st.WinRateHigh * 100))
                           : "-",
                text(fmt::format("{:.1f}", st.TotalPips)),
                st.AveragePips ? text(fmt::format("{:.2f}", *st.AveragePips)) : "-",
                st.ProfitFactor ? text(fmt::format("{:.2f}", *st.ProfitFactor)) : "-",
                text(fmt::format("{:.1f}", st.MaxDrawdownPips)),
                st.DirectionAccuracy ? text(fmt::format("{:.1f}%", *st.DirectionAccuracy * 100)) : "-"};
            for (int r = 0; r < 12; ++r)
                QCOMPARE(table->item(r, c)->text(), expected[r]);
        }
        QCOMPARE(table->verticalHeaderItem(6)->text(), QString("95% interval"));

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
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(9) + header->sectionSize(9) / 2, header->height() / 2));
        QList<double> pips = Column(trades, 9);
        QVERIFY(std::is_sorted(pips.begin(), pips.end()));
        QVERIFY(pips.front() < pips.back());
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(9) + header->sectionSize(9) / 2, header->height() / 2));
        pips = Column(trades, 9);
        QVERIFY(std::is_sorted(pips.rbegin(), pips.rend()));
        s.Window->Trades()->sortByColumn(1, Qt::AscendingOrder);
        const QList<double> rows = Column(trades, 1);
        QVERIFY(std::is_sorted(rows.begin(), rows.end()));

        // Export writes the trades file where the save dialog says.
        s.Prompt.FileNames.push_back(s.Dir.Path("trades.csv"));
        Click(w, "ExportButton");
        QCOMPARE(s.Dir.Read("trades.csv").toStdString(), TradesCsv(direct));
    }

    void cancelEndsTheRunAndLeavesTheWindowUsable() {
        TSetUp s;
        QWidget& w = *s.Window;
        Type(w, "SeedEdit", "5");
        Click(w, "RunButton"); // 200 rows: minutes on this machine
        QTRY_VERIFY_WITH_TIMEOUT(s.Window->Logic().RowsDone() >= 1, RunTimeoutMs);
        Click(w, "CancelButton");
        QVERIFY(!Child<QPushButton>(w, "CancelButton")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(s.Window->Logic().State() == TBacktestState::Cancelled, RunTimeoutMs);
        QVERIFY2(Child<QProgressBar>(w, "ProgressBar")->format().startsWith("Cancelled after "),
                 qPrintable(Child<QProgressBar>(w, "ProgressBar")->format()));
        QVERIFY(!Child<QPushButton>(w, "ExportButton")->isEnabled());
        QCOMPARE(s.Window->Chart()->series().size(), 0);

        Type(w, "BarsEdit", "2");
        Click(w, "RunButton");
        QTRY_VERIFY_WITH_TIMEOUT(s.Window->Logic().State() == TBacktestState::Done, RunTimeoutMs);
        QCOMPARE(s.Window->Chart()->series().size(), 4);
        QVERIFY(s.Prompt.Shown.empty());
    }

    void closingTheWindowWhileItRunsCancelsTheRun() {
        TSetUp s;
        const int threadsBefore = ThreadCount();
        QPointer<TBacktestWindow> window = s.Window;
        Click(*window, "RunButton");
        QTRY_VERIFY_WITH_TIMEOUT(window->Logic().RowsDone() >= 1, RunTimeoutMs);
        QVERIFY(ThreadCount() > threadsBefore);
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(ThreadCount(), threadsBefore);

        // The program goes on: the workspace can open a backtest again.
        Trigger(s.Windows, "Backtest1");
        QCOMPARE(BacktestWindows(s.Windows).size(), 1);
    }

    void aRunThatFailsShowsTheEnginesMessage() {
        TSetUp s;
        Type(*s.Window, "BarsEdit", "300");
        Click(*s.Window, "RunButton");
        QCOMPARE(s.Prompt.Shown.size(), std::size_t(1));
        QCOMPARE(s.Prompt.Shown[0].Kind, std::string("error"));
        QVERIFY(s.Prompt.Shown[0].Text.starts_with("Only 241 rows of this export can be evaluated"));
        Type(*s.Window, "HoldEdit", "ten");
        Click(*s.Window, "RunButton");
        QCOMPARE(s.Prompt.LastMessage(), std::string("'ten' is not a valid integer value"));
        QCOMPARE(s.Window->Logic().State(), TBacktestState::Idle);
    }
};

QTEST_MAIN(BacktestWindowTest)
#include "BacktestWindowTest.moc"
