// The Watchlist window on the offscreen platform: opened from the Window menu and the tool bar,
// one per program; exports dropped on it are watched and calculated while the interface keeps
// responding; a double-click opens a row in a workspace of its own.
#include "GuiTestSupport.h"

#include "base/ScriptedPrompt.h"
#include "forms/WatchlistLogic.h"
#include "gui/BacktestWindow.h"
#include "gui/DesktopNotifier.h"
#include "gui/MainWindow.h"
#include "gui/StartUp.h"
#include "gui/WatchFileWatcher.h"
#include "gui/WatchlistWindow.h"
#include "gui/WorkspaceWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QUrl>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// Every QTRY wait on the background calculation gives up and fails after this many milliseconds.
constexpr int FillTimeoutMs = 300000; // for a loaded machine or a sanitized build

// Looks the action up by object name; a missing or disabled action fails the test, and QVERIFY2
// returns from this helper only.
void Trigger(TKestrovaWindows& windows, const char* action) {
    auto* a = windows.MainWindow->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(a && a->isEnabled(), action);
    a->trigger();
}

// findChildren searches all descendants of the main window, so a watchlist inside its MDI
// sub-window is counted. A closed window is still counted until it is deleted, which is why the
// close checks wait with QTRY.
QList<TWatchlistWindow*> WatchlistWindows(TKestrovaWindows& windows) {
    return windows.MainWindow->findChildren<TWatchlistWindow*>();
}

// Drops the paths on the window as the file manager would.
bool Drop(QWidget& window, const QStringList& paths) {
    // Builds file URLs from the local paths, as a file manager's drag would carry.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    // The drag enter is sent first, synchronously. A window that refuses it gets no drop, and
    // false is returned.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted()) return false;
    // The drop uses the same mime data and point, and its accepted flag is the result.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// A row the engine could have made of an export of the instrument and time frame.
TWatchRow Row(const std::string& file, const std::string& instrument, TTimeFrame timeFrame) {
    // A row already up to date, with 4 decimals, a fixed seed, a last time and a close, so the
    // model has something to show without any calculation.
    TWatchRow row;
    row.File = file;
    row.State = TWatchState::UpToDate;
    TWatchSettings s;
    s.File = file;
    s.Instrument = instrument;
    s.TimeFrame = timeFrame;
    s.Decimals = 4;
    s.Seed = 4503599627370495;
    row.Settings = s;
    row.LastTime = "2019.08.27 15:00";
    row.LastClose = 1.1098;
    return row;
}

// True only when there is at least one row and every row is up to date or in error. An empty list
// is never settled, so a wait right after a drop cannot pass before rows arrive.
bool Settled(TWatchlistWindow& window) {
    const auto& rows = window.Logic().Rows();
    return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const TWatchRow& r) {
        return r.State == TWatchState::UpToDate || r.State == TWatchState::Error;
    });
}

} // namespace

class WatchlistWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The watchlist opens from its action, one at a time, and is not counted as a workspace.
    void opensFromTheWindowMenuAndToolBarOncePerProgram() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TKestrovaWindows windows;
        windows.MainWindow->show();
        // An empty list does not open the window at start.
        QCOMPARE(WatchlistWindows(windows).size(), 0);
        QAction* action = windows.MainWindow->findChild<QAction*>("WatchlistAction");
        // The same action sits in the tool bar and the Window menu, with an icon.
        QVERIFY(windows.MainWindow->findChild<QToolBar*>()->actions().contains(action));
        QVERIFY(windows.MainWindow->findChild<QMenu*>("WindowMenu")->actions().contains(action));
        QVERIFY(!action->icon().isNull());

        // The workspace is read while it is still the active sub-window.
        QWidget* workspace = windows.MainWindow->ActiveWorkspace();
        Trigger(windows, "WatchlistAction");
        // A second trigger brings up the same window instead of a second one.
        Trigger(windows, "WatchlistAction");
        QCOMPARE(WatchlistWindows(windows).size(), 1);
        TWatchlistWindow* window = WatchlistWindows(windows).front();
        // The main window keeps the watchlist and makes its sub-window the active one.
        QCOMPARE(windows.MainWindow->Watchlist(), window);
        QCOMPARE(windows.MainWindow->MdiArea()->activeSubWindow()->widget(), window);
        // It is no workspace: the workspace commands pass it by.
        QCOMPARE(windows.MainWindow->Workspaces(), QList<QWidget*>{workspace});
        // ActiveWorkspace is null while the watchlist is in front.
        QVERIFY(windows.MainWindow->ActiveWorkspace() == nullptr);
        // The table shows every watch column.
        QCOMPARE(window->Table()->model()->columnCount(), WatchColumnCount);

        // Closed, it is made anew from the menu.
        windows.MainWindow->MdiArea()->activeSubWindow()->close();
        // QTRY waits for the closed window to leave the children.
        QTRY_COMPARE(WatchlistWindows(windows).size(), 0);
        Trigger(windows, "WatchlistAction");
        // The action then makes a new window.
        QCOMPARE(WatchlistWindows(windows).size(), 1);
    }

    void droppedExportsAreCalculatedWhileTheWindowKeepsRespondingAndReopenAtStart() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        // An exports folder is made under the temporary folder and gets four copies from the test
        // data plus one broken file: five rows in all.
        QDir(dir.File("")).mkpath(QStringLiteral("exports"));
        for (const char* name : {"EURUSD60.csv", "USDJPY1440.csv", "XAUUSD_H1.csv", "backtest_eurusd_60.csv"})
            QVERIFY(QFile::copy(QStringLiteral(KESTROVA_TEST_DATA "/%1").arg(name),
                                dir.File(QStringLiteral("exports/%1").arg(name))));
        {
            QFile broken(dir.File("exports/broken.csv"));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            // Three lines that form no export, so this row ends in error.
            broken.write("not\nan\nexport\n");
        }
        {
            // The windows live in this block, so they are destroyed before the second start below
            // reads the list again.
            TKestrovaWindows windows;
            windows.MainWindow->show();
            Trigger(windows, "WatchlistAction");
            TWatchlistWindow& window = *WatchlistWindows(windows).front();

            // A timer of the interface thread keeps firing while the exports are calculated.
            int ticks = 0;
            QTimer timer;
            timer.setInterval(2);
            // The timer counts ticks only while rows are unsettled; three or more ticks show the
            // interface thread ran during the calculation.
            connect(&timer, &QTimer::timeout, [&] {
                if (!Settled(window)) ++ticks;
            });
            timer.start();
            // Dropping the folder adds a row for each of its five files.
            QVERIFY(Drop(window, {dir.File("exports")}));
            // AllRows is already 5 right after the drop, before any calculation finishes.
            QCOMPARE(window.Logic().AllRows(), 5u);
            QTRY_VERIFY_WITH_TIMEOUT(Settled(window), FillTimeoutMs);
            timer.stop();
            // The tick count is the failure message.
            QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));

            // The table shows the rows: the broken export in error, the others with their signals.
            QTRY_COMPARE(window.Model()->rowCount(), 5);
            int errors = 0;
            for (int row = 0; row < 5; ++row) {
                const TWatchRow& r = window.Model()->Rows()[static_cast<std::size_t>(row)];
                const QString signal =
                    window.Model()->index(row, static_cast<int>(TWatchColumn::ShortSignal)).data().toString();
                if (r.State == TWatchState::Error) {
                    ++errors;
                    QVERIFY(r.File.ends_with("broken.csv"));
                } else {
                    // A good row's short signal starts with Buy unless its short horizon has no
                    // data, and its cell carries decoration data.
                    QVERIFY2(signal.startsWith("Buy ") || r.Horizons[0]->NoData, qPrintable(signal));
                    QVERIFY(!window.Model()
                                 ->index(row, static_cast<int>(TWatchColumn::ShortSignal))
                                 .data(Qt::DecorationRole)
                                 .isNull());
                }
            }
            // The only error is broken.csv.
            QCOMPARE(errors, 1);
            // The folder and the exports' files are watched for changes.
            QVERIFY(window.FileWatcher()->Watched().contains(dir.File("exports")));
            QVERIFY(window.FileWatcher()->Watched().contains(dir.File("exports/EURUSD60.csv")));

            // The platform writes a new row by renaming a new file over the export: it is read
            // again and watched again.
            const QString eurusd = dir.File("exports/EURUSD60.csv");
            // The last time before the change, to compare with after the rename.
            const std::optional<std::string> lastTime = window.Logic().Row(eurusd.toStdString())->LastTime;
            {
                QFile current(eurusd);
                QVERIFY(current.open(QIODevice::ReadOnly));
                QByteArray content = current.readAll();
                // A new hourly row is appended to a copy written to a .part file. The block closes
                // both files before the rename.
                content += "2019.08.27,16:00,1.09987,1.10040,1.09950,1.10031,140\r\n";
                QFile replacement(dir.File("exports/EURUSD60.csv.part"));
                QVERIFY(replacement.open(QIODevice::WriteOnly));
                replacement.write(content);
            }
            // Remove, then rename, puts a new file under the old name; the test then waits for the
            // path to be read and watched again.
            QVERIFY(QFile::remove(eurusd));
            QVERIFY(QFile::rename(dir.File("exports/EURUSD60.csv.part"), eurusd));
            // Wait until the row's last time differs from the one kept above.
            QTRY_VERIFY_WITH_TIMEOUT(window.Logic().Row(eurusd.toStdString())->LastTime != lastTime,
                                     FillTimeoutMs);
            QTRY_VERIFY(window.FileWatcher()->Watched().contains(eurusd));
            QTRY_VERIFY_WITH_TIMEOUT(Settled(window), FillTimeoutMs);

            // A double-click opens the row in a new workspace, calculated.
            const int row = window.Model()->RowOf(dir.Path("exports/EURUSD60.csv"));
            QVERIFY(row >= 0);
            const QModelIndex cell = window.Model()->index(row, static_cast<int>(TWatchColumn::Instrument));
            // The cell is scrolled into view and clicked, then double-clicked at its centre.
            window.Table()->scrollTo(cell);
            const QPoint at = window.Table()->visualRect(cell).center();
            QTest::mouseClick(window.Table()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(window.Table()->viewport(), Qt::LeftButton, {}, at);
            // A second workspace appears, last in the list.
            QTRY_COMPARE(windows.MainWindow->Workspaces().size(), 2);
            auto* workspace = qobject_cast<TWorkspaceWindow*>(windows.MainWindow->Workspaces().back());
            QVERIFY(workspace);
            // The new workspace's short probability matches the row's first horizon.
            QCOMPARE(workspace->Logic().Horizon(THorizon::Short).Texts.Probability,
                     window.Logic().Row(dir.Path("exports/EURUSD60.csv"))->Horizons[0]->Probability);

            // The export long enough for a record: a click on it opens the Backtest window of the
            // export with the record's settings and seed.
            const std::string longest = dir.Path("exports/backtest_eurusd_60.csv");
            // The record is computed after the row. The test waits until it is Done, then until
            // the model makes the short record cell a link.
            QTRY_VERIFY_WITH_TIMEOUT(window.Logic().Row(longest)->Record.State == TWatchRecord::TState::Done,
                                     FillTimeoutMs);
            QTRY_VERIFY(window.Model()->IsRecordLink(window.Model()->index(
                window.Model()->RowOf(longest), static_cast<int>(TWatchColumn::ShortRecord))));
            const QModelIndex record = window.Model()->index(window.Model()->RowOf(longest),
                                                             static_cast<int>(TWatchColumn::ShortRecord));
            window.Table()->scrollTo(record);
            QTest::mouseClick(window.Table()->viewport(), Qt::LeftButton, {},
                              window.Table()->visualRect(record).center());
            // Only direct children of the main window are searched.
            const QList<TBacktestWindow*> backtests =
                windows.MainWindow->findChildren<TBacktestWindow*>(Qt::FindDirectChildrenOnly);
            QCOMPARE(backtests.size(), 1);
            QCOMPARE(backtests.front()->windowTitle(), QString("Backtest - backtest_eurusd_60.csv"));
            // The backtest opens with the row's seed and 200 bars.
            QCOMPARE(backtests.front()->Logic().SeedEdit(),
                     std::to_string(window.Logic().Row(longest)->Settings->Seed));
            QCOMPARE(backtests.front()->Logic().BarsEdit(), std::string("200"));
            // It opens on its way to the record's results, not empty.
            QVERIFY(backtests.front()->Logic().Running() || backtests.front()->Logic().Result());
        }
        // The next start watches the list again, its window in front; a file named at start
        // still goes into the workspace the start made.
        TKestrovaWindows again;
        // A fresh set of windows, with no drop, opens the watchlist at start with its five rows
        // and puts it in front.
        QCOMPARE(WatchlistWindows(again).size(), 1);
        QTRY_COMPARE(WatchlistWindows(again).front()->Logic().AllRows(), 5u);
        QCOMPARE(again.MainWindow->MdiArea()->activeSubWindow()->widget(), WatchlistWindows(again).front());
        // A file opened at start goes into the workspace the start made instead of a new one: the
        // count stays 1 and the caption names the file.
        again.MainWindow->OpenFiles({dir.File("exports/USDJPY1440.csv")});
        QCOMPARE(again.MainWindow->Workspaces().size(), 1);
        QCOMPARE(qobject_cast<TWorkspaceWindow*>(again.MainWindow->ActiveWorkspace())->Logic().Caption,
                 std::string("Calculate - USDJPY1440.csv"));
    }

    // Column choices are kept between windows, names that read alike get their file in brackets,
    // and the left columns stay in view while the table scrolls.
    void theInstrumentStaysAtTheLeftOfACompactTableThatNamesFilesReadingTheSame() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        // Both windows use the same list file with no cache, so the second sees the first's column
        // choices.
        const auto config = [&] {
            TWatchlistConfig c;
            c.ListFile = dir.Path("watchlist.json");
            c.UseCache = false;
            return c;
        };
        {
            // The first window lives in this block and has ended before the second is built.
            TWatchlistWindow window(config());
            // At first the levels, the predictions, the time of the update and the seed are left out.
            for (int c = 0; c < WatchColumnCount; ++c)
                QCOMPARE(window.Table()->isColumnHidden(c),
                         !TWatchlistWindow::ShownAtFirst(static_cast<TWatchColumn>(c)));
            // At first the seed is hidden and the short record is shown.
            QVERIFY(window.Table()->isColumnHidden(static_cast<int>(TWatchColumn::Seed)));
            QVERIFY(!window.Table()->isColumnHidden(static_cast<int>(TWatchColumn::ShortRecord)));
            // The header's menu shows the seed and takes the close off; the choice is kept.
            window.SetColumnShown(static_cast<int>(TWatchColumn::Seed), true);
            window.SetColumnShown(static_cast<int>(TWatchColumn::Close), false);
            window.SetColumnShown(static_cast<int>(TWatchColumn::Instrument), false); // frozen: stays
            QVERIFY(!window.Table()->isColumnHidden(static_cast<int>(TWatchColumn::Instrument)));
        }
        // A second window over the same list keeps the seed shown and the close hidden.
        TWatchlistWindow window(config());
        QVERIFY(!window.Table()->isColumnHidden(static_cast<int>(TWatchColumn::Seed)));
        QVERIFY(window.Table()->isColumnHidden(static_cast<int>(TWatchColumn::Close)));
        window.SetColumnShown(static_cast<int>(TWatchColumn::ShortPredicted), true);
        window.SetColumnShown(static_cast<int>(TWatchColumn::LongTakeProfit), true);

        // Two exports of one instrument and time frame name their files; another does not.
        std::vector<TWatchRow> rows = {Row("/x/EURUSD60.csv", "EURUSD", TTimeFrame::H1),
                                       Row("/x/eurusd_h1.csv", "EURUSD", TTimeFrame::H1),
                                       Row("/x/EURUSD1440.csv", "EURUSD", TTimeFrame::D1)};
        // The second row is in error with a message longer than any state name.
        rows[1].State = TWatchState::Error;
        rows[1].Error =
            "Cannot read /a/very/long/path/of/the/export/that/would/widen/the/column/eurusd_h1.csv";
        // Rows 0 and 1 share EURUSD H1 and show their file names in brackets; row 2 is D1 and
        // shows the instrument alone.
        window.Model()->SetRows(rows, WatchFilesNamedTwice(rows));
        const auto text = [&](int row, TWatchColumn column, int role = Qt::DisplayRole) {
            return window.Model()->index(row, static_cast<int>(column)).data(role).toString();
        };
        QCOMPARE(text(0, TWatchColumn::Instrument), QString("EURUSD (EURUSD60.csv)"));
        QCOMPARE(text(1, TWatchColumn::Instrument), QString("EURUSD (eurusd_h1.csv)"));
        QCOMPARE(text(2, TWatchColumn::Instrument), QString("EURUSD"));
        // The state's whole text is its tooltip.
        QVERIFY(
            text(1, TWatchColumn::State, Qt::ToolTipRole).startsWith(QString::fromStdString(rows[1].Error)));

        // A narrow window: the table scrolls sideways, the instrument and time frame stay in view.
        window.resize(520, 400);
        // The window is shown narrow, then Refresh fits the columns and the rows are set again.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.Refresh(); // fits the columns as rows arriving do
        window.Model()->SetRows(rows, WatchFilesNamedTwice(rows));
        // The frozen table lies over the left columns and shows only the first FrozenColumns.
        QTableView* frozen = window.FrozenTable();
        QVERIFY(frozen->isVisible());
        for (int c = 0; c < WatchColumnCount; ++c)
            QCOMPARE(frozen->isColumnHidden(c), c >= TWatchlistWindow::FrozenColumns);
        QTableView* table = window.Table();
        QVERIFY(table->horizontalScrollBar()->maximum() > 0);
        // Scrolled fully right, the frozen view still sits at the frame's edge, one pixel wider
        // than the first two columns together.
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        QCOMPARE(frozen->x(), table->frameWidth());
        QCOMPARE(frozen->columnWidth(0), table->columnWidth(0));
        QCOMPARE(frozen->width(), table->columnWidth(0) + table->columnWidth(1) + 1);
        // A point 5 pixels in on the first row hits row 0 in the instrument column.
        const QModelIndex first = frozen->indexAt(QPoint(5, frozen->rowViewportPosition(0) + 2));
        QCOMPARE(first.row(), 0);
        QCOMPARE(first.column(), static_cast<int>(TWatchColumn::Instrument));
        // The state column keeps the width of its longest state's name after an error.
        const int stateWidth = table->columnWidth(static_cast<int>(TWatchColumn::State));
        // The state column is at least as wide as "being written" and narrower than half the
        // error's text.
        QVERIFY(stateWidth >= table->fontMetrics().horizontalAdvance("being written"));
        QVERIFY(stateWidth <
                table->fontMetrics().horizontalAdvance(QString::fromStdString(rows[1].Error)) / 2);
        // Both views share one selection: a row picked in the frozen columns is the table's row.
        QCOMPARE(frozen->selectionModel(), table->selectionModel());
    }

    // The lots cell shows the size with its reason as the tip.
    void theLotsColumnShowsTheSizeWithItsReasonAsTheTip() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWatchlistConfig config;
        config.ListFile = dir.Path("watchlist.json");
        config.UseCache = false;
        TWatchlistWindow window(config);
        QVERIFY(!window.Table()->isColumnHidden(static_cast<int>(TWatchColumn::Lots)));
        const std::vector<TWatchRow> rows = {Row("/x/EURUSD60.csv", "EURUSD", TTimeFrame::H1),
                                             Row("/x/EURGBP60.csv", "EURGBP", TTimeFrame::H1)};
        // Per file: the text shown, the tooltip, and the size, which is empty when no size is
        // known.
        const std::map<std::string, TWatchLots> lots = {
            {"/x/EURUSD60.csv", {"0.2", "0.2 lots (risk 100.00 USD, pip value 10.00 USD)", 0.2}},
            {"/x/EURGBP60.csv", {"no size", "No rate of GBP against USD is known.", std::nullopt}}};
        // No files are named twice here.
        window.Model()->SetRows(rows, {}, lots);
        const auto cell = [&](int row, int role) {
            return window.Model()->index(row, static_cast<int>(TWatchColumn::Lots)).data(role);
        };
        QCOMPARE(cell(0, Qt::DisplayRole).toString(), QString("0.2"));
        QCOMPARE(cell(0, Qt::ToolTipRole).toString(),
                 QString("0.2 lots (risk 100.00 USD, pip value 10.00 USD)"));
        QCOMPARE(cell(1, Qt::DisplayRole).toString(), QString("no size"));
        QCOMPARE(cell(1, Qt::ToolTipRole).toString(), QString("No rate of GBP against USD is known."));
        QVERIFY(cell(1, Qt::ForegroundRole).isValid()); // greyed
    }

    // Without a notification service or tray, notices go to a banner in the window.
    void withoutANotificationServiceTheWindowShowsTheNotice() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWatchlistConfig config;
        config.ListFile = dir.Path("watchlist.json");
        config.UseCache = false;
        TWatchlistWindow window(config);
        window.show();
        // The banner stays hidden until a notice arrives.
        QVERIFY(!window.Banner()->isVisible());

        // The tick says which way a notice goes.
        const struct {
            TDesktopNotifier::TWay Way;
            const char* Tick;
        } ways[] = {{TDesktopNotifier::TWay::Service, "&Notifications (desktop)"},
                    {TDesktopNotifier::TWay::Tray, "&Notifications (tray)"},
                    {TDesktopNotifier::TWay::None, "&Notifications (in this window)"}};
        for (const auto& w : ways) {
            // SetAvailability takes a function returning the way. After each click the check box
            // text names that way.
            window.Notifier()->SetAvailability([way = w.Way] { return way; });
            window.NotificationsCheckBox()->click();
            QCOMPARE(window.NotificationsCheckBox()->text(), QString(w.Tick));
        }

        // No service and no tray: the notice stands in a banner of the window until closed.
        window.Logic().OnNotify(
            TWatchNotice{"EURUSD (eurusd_h1.csv): Buy", "Short term: No trade \u2192 Buy"});
        // With None as the last way, the notice goes to the banner as title, em dash and text, and
        // the notifier shows nothing.
        QVERIFY(window.Banner()->isVisible());
        QVERIFY(window.Banner()->text().startsWith(
            QString::fromUtf8("EURUSD (eurusd_h1.csv): Buy \u2014 Short term: No trade \u2192 Buy")));
        QCOMPARE(window.Notifier()->Shown(), 0);
        // The banner's close button hides it.
        window.findChild<QPushButton*>("CloseBannerButton")->click();
        QVERIFY(!window.Banner()->isVisible());
    }

    void escClosesTheWatchlist() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TKestrovaWindows windows;
        windows.MainWindow->show();
        // The main window is active before the watchlist opens inside it.
        QVERIFY(QTest::qWaitForWindowActive(windows.MainWindow));
        Trigger(windows, "WatchlistAction");
        TWatchlistWindow* window = WatchlistWindows(windows).front();
        window->Table()->setFocus();
        // Esc on the table closes the watchlist, which then leaves the main window's children.
        QTest::keyClick(window->Table(), Qt::Key_Escape);
        QTRY_COMPARE(WatchlistWindows(windows).size(), 0);
    }

    // Past MaxWatchedPaths, the watcher keeps only the folder and polls.
    void beyondThousandsOfFilesOnlyTheFoldersAreWatched() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TWatchlistLogic logic;
        TWatchFileWatcher watcher(logic);
        QDir(dir.File("")).mkpath(QStringLiteral("many"));
        // One folder plus MaxWatchedPaths + 1 empty files, one more path than the limit allows.
        std::vector<std::string> paths{dir.Path("many")};
        for (int i = 0; i <= TWatchFileWatcher::MaxWatchedPaths; ++i) {
            const QString file = dir.File(QStringLiteral("many/E%1.csv").arg(i));
            QFile(file).open(QIODevice::WriteOnly);
            paths.push_back(file.toStdString());
        }
        // The first three paths, the folder and two files, are each watched with no polling.
        watcher.SetPaths({paths.begin(), paths.begin() + 3});
        QVERIFY(!watcher.PollingOnly());
        QCOMPARE(watcher.Watched().size(), 3);
        watcher.SetPaths(paths);
        // With every path given, only the folder is watched and the watcher polls.
        QVERIFY(watcher.PollingOnly());
        QCOMPARE(watcher.Watched(), QStringList{dir.File("many")});
    }
};

QTEST_MAIN(WatchlistWindowTest)
#include "WatchlistWindowTest.moc"
