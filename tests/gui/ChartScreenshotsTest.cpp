// Screenshots of the workspace, Backtest and help windows for the manual. Made only when KESTROVA_SHOTS
// names a folder, under a virtual X screen of the size wanted:
//   KESTROVA_SHOTS=/tmp/shots xvfb-run -s "-screen 0 1366x768x24"
//   build/tests/gui/tests_gui_ChartScreenshotsTest
// Fixed seeds make the same pictures on every run.
#include "GuiTestSupport.h"

#include "app/AccountStore.h"
#include "base/ScriptedPrompt.h"
#include "gui/BacktestWindow.h"
#include "gui/HelpWindow.h"
#include "gui/MainWindow.h"
#include "gui/OptionsDialogView.h"
#include "gui/PictureButton.h"
#include "gui/StartUp.h"
#include "gui/WorkspaceWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// Ten minutes, the longest each run of the backtest may take to reach Done; the check polls, so a
// quick run ends the wait early.
constexpr int RunTimeoutMs = 600000;

// Empty while the variable is unset, and each slot then skips before it makes any window.
QString ShotFolder() {
    return qEnvironmentVariable("KESTROVA_SHOTS");
}

// The width of the primary screen joins each file name, so a 1366-wide screen gives "-1366" and
// shots taken on screens of other sizes sit side by side instead of replacing each other.
QString ScreenSuffix() {
    return QStringLiteral("-%1").arg(QGuiApplication::primaryScreen()->size().width());
}

// Pending layout and paint events are run first, so the grab shows the window as last changed; a
// shot named "workspace-new" on a 1366-wide screen goes to "<folder>/workspace-new-1366.png".
void Save(QWidget& window, const QString& name) {
    QApplication::processEvents();
    QVERIFY(window.grab().save(ShotFolder() + "/" + name + ScreenSuffix() + ".png"));
}

// The field is found by its object name; selecting its text first makes the typed keys replace
// what the field held instead of adding to it.
void Type(QWidget& window, const char* field, const QString& text) {
    auto* edit = window.findChild<QLineEdit*>(QString::fromLatin1(field));
    QVERIFY2(edit, field);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class ChartScreenshotsTest : public QObject {
    Q_OBJECT

private slots:
    // The empty workspace is made and dropped in a scope of its own, before the loaded ones.
    void workspaces() {
        if (ShotFolder().isEmpty()) QSKIP("KESTROVA_SHOTS names no folder");
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        {
            TWorkspaceWindow w;
            w.show();
            Save(w, QStringLiteral("workspace-new"));
        }
        for (const char* file : {"EURUSD60", "USDJPY1440", "XAUUSD_H1"}) {
            TWorkspaceWindow w;
            // The seed is fixed before loading, so every run draws the same random parts and the
            // pictures match.
            w.Logic().Random().SetFixedSeed(7);
            w.show();
            // The file name is queued before Load is clicked, since Load takes the prompt's next
            // file name.
            prompt.FileNames.push_back(std::string(KESTROVA_TEST_DATA "/") + file + ".csv");
            QTest::mouseClick(w.findChild<TPictureButton*>("LoadButton"), Qt::LeftButton);
            Save(w, QStringLiteral("workspace-loaded-") + file);
            QTest::mouseClick(w.findChild<TPictureButton*>("CalculateButton"), Qt::LeftButton);
            // Calculate must have produced results, or the next shot would show the loaded state
            // again.
            QVERIFY(!w.Logic().NotCalculated());
            Save(w, QStringLiteral("workspace-") + file);
            // Filling the screen, as a maximised window does: the charts take the room.
            const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
            // The free width and 48 pixels less than the free height: a free area of 1366x768
            // gives 1366x720.
            w.resize(room.width(), room.height() - 48);
            Save(w, QStringLiteral("workspace-wide-") + file);
        }
    }

    // A gold workspace with distances fitted to its export and the lots of its signals, and the
    // Options dialog's Instruments page that lists what it kept.
    void instruments() {
        if (ShotFolder().isEmpty()) QSKIP("KESTROVA_SHOTS names no folder");
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        // The account settings are written into the temporary folder before any workspace is made,
        // so all three read the same account.
        WriteAccountSettings({10000.0, std::string("USD"), 1.0});
        for (const char* file : {"EURUSD60", "USDJPY1440", "XAUUSD_H1"}) {
            TWorkspaceWindow w;
            w.Logic().Random().SetFixedSeed(7);
            w.show();
            prompt.FileNames.push_back(std::string(KESTROVA_TEST_DATA "/") + file + ".csv");
            QTest::mouseClick(w.findChild<TPictureButton*>("LoadButton"), Qt::LeftButton);
            // Distances are fitted after the file is loaded and before Calculate, so the results
            // use the fitted values.
            w.FitDistances();
            QTest::mouseClick(w.findChild<TPictureButton*>("CalculateButton"), Qt::LeftButton);
            QVERIFY(!w.Logic().NotCalculated());
            Save(w, QStringLiteral("instrument-") + file);
        }
        // The dialog is made after the loop, so its Instruments page lists what the three
        // workspaces kept; pages 2, 1 and 0 are shot in that order.
        TOptionsDialogView options(nullptr, TTimeFrame::H1);
        options.show();
        options.findChild<QTabWidget*>("OptionsPages")->setCurrentIndex(2);
        Save(options, "options-instruments");
        options.findChild<QTabWidget*>("OptionsPages")->setCurrentIndex(1);
        Save(options, "options-account");
        options.findChild<QTabWidget*>("OptionsPages")->setCurrentIndex(0);
        Save(options, "options-distances");
    }

    void backtest() {
        if (ShotFolder().isEmpty()) QSKIP("KESTROVA_SHOTS names no folder");
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TKestrovaWindows windows;
        windows.MainWindow->show();
        prompt.FileNames.push_back(KESTROVA_TEST_DATA "/backtest_eurusd_60.csv");
        // Open takes the queued file; Backtest then makes its window as a direct child of the main
        // window, and value(0) gives null when there is none, which the check catches.
        windows.MainWindow->findChild<QAction*>("OpenAction")->trigger();
        windows.MainWindow->findChild<QAction*>("BacktestAction")->trigger();
        TBacktestWindow* window =
            windows.MainWindow->findChildren<TBacktestWindow*>(Qt::FindDirectChildrenOnly).value(0);
        QVERIFY(window);
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        window->resize(room.width(), room.height() - 48);
        // A fixed bar count and seed make the same trades on every run.
        Type(*window, "BarsEdit", "120");
        Type(*window, "SeedEdit", "5");
        auto run = [&] {
            QTest::mouseClick(window->findChild<QPushButton*>("RunButton"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(window->Logic().State() == TBacktestState::Done, RunTimeoutMs);
        };
        run();
        Save(*window, "backtest-overlapping");
        // The fourth trade is selected, so the shot shows a picked trade.
        window->Trades()->selectRow(3);
        Save(*window, "backtest-picked");
        // The second run keeps one position at a time, to set beside the overlapping run.
        window->findChild<QCheckBox*>("OnePositionCheckBox")->setChecked(true);
        run();
        window->Trades()->selectRow(1);
        Save(*window, "backtest-one-position");
    }

    void helpViewer() {
        if (ShotFolder().isEmpty()) QSKIP("KESTROVA_SHOTS names no folder");
        // The manual two folders above the test data; cleanPath folds the ".." steps away.
        THelpWindow help(QDir::cleanPath(QStringLiteral(KESTROVA_TEST_DATA "/../../docs/manual/index.html")));
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        // At most 960 wide: a 1366-wide free area gives 960, an 800-wide one gives 800.
        help.resize(std::min(960, room.width()), room.height() - 48);
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        // The pauses let the page lay out before it is scrolled, and scroll before it is grabbed.
        QTest::qWait(300);
        help.Browser()->scrollToAnchor(QStringLiteral("import"));
        QTest::qWait(300);
        Save(help, QStringLiteral("help"));
    }
};

QTEST_MAIN(ChartScreenshotsTest)
#include "ChartScreenshotsTest.moc"
