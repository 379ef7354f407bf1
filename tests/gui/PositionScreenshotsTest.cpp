// Screenshots of the money manager sizing an instrument and of the watchlist's Lots column, for
// the manual. Made only when KESTROVA_SHOTS names a folder:
//   KESTROVA_SHOTS=/tmp/shots xvfb-run -a -s "-screen 0 1366x768x24"
//   build/tests/gui/tests_gui_PositionScreenshotsTest
#include "GuiTestSupport.h"

#include "../forms/FakeWorkspace.h"
#include "base/ScriptedPrompt.h"
#include "gui/MoneyManagerWindow.h"
#include "gui/PictureButton.h"
#include "gui/WatchlistWindow.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// Unset and empty both come back as an empty string, and every test then skips.
QString ShotFolder() {
    return qEnvironmentVariable("KESTROVA_SHOTS");
}

// Handles pending events first so that layout and painting reach the grab. A save that fails, for
// example into a folder that does not exist, fails the test.
void Save(QWidget& window, const QString& name) {
    QApplication::processEvents();
    QVERIFY(window.grab().save(ShotFolder() + "/" + name + ".png"));
}

// Looks up a widget of any type by object name, not only buttons. It must exist and be visible, or
// the test fails and reports the name.
void Click(QWidget& window, const char* name) {
    auto* button = window.findChild<QWidget*>(QString::fromLatin1(name));
    QVERIFY2(button && button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class PositionScreenshotsTest : public QObject {
    Q_OBJECT

private slots:
    void moneyManagerWithATypedPipCost() {
        if (ShotFolder().isEmpty()) QSKIP("KESTROVA_SHOTS names no folder");
        test::TGuiTempDir dir;
        // The scripted prompt records any messages the windows show, so nothing waits on a user
        // during the shot.
        TScriptedPrompt prompt;
        test::TFakeWorkspace workspace;
        // While the guard is in scope, the fake workspace is the active one, so the money manager
        // reads its price and signals.
        test::TActiveWorkspaceGuard active(&workspace);
        workspace.NotCalculated_ = false;
        workspace.CurrentPrice = "1.0819";
        workspace.Short = {TSignalKind::Sell, "1.0869", "1.0749"};
        workspace.Long.Kind = TSignalKind::NoTrade;
        TMoneyManagerWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QLineEdit*>("AccountField")->setText("5000");
        window.findChild<QLineEdit*>("RiskField")->setText("2");
        Save(window, "money-manager-1");
        Click(window, "NextImage");
        // The second shot is taken after one step to the next page.
        Save(window, "money-manager-2");
    }

    void moneyManager() {
        if (ShotFolder().isEmpty()) QSKIP("KESTROVA_SHOTS names no folder");
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        test::TFakeWorkspace workspace;
        test::TActiveWorkspaceGuard active(&workspace);
        workspace.InstrumentName = "EURUSD";
        workspace.NotCalculated_ = false;
        workspace.CurrentPrice = "1.0850";
        workspace.Short = {TSignalKind::Buy, "1.0830", "1.0880"};
        workspace.Long.Kind = TSignalKind::NoTrade;
        TMoneyManagerWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QLineEdit*>("RiskField")->setText("1");
        Click(window, "NextImage");
        Click(window, "FromSignalButton");
        // Stepping back after FromSignalButton makes the first saved shot the account page.
        Click(window, "BackImage");
        Save(window, "money-manager-account");
        Click(window, "NextImage");
        Save(window, "money-manager-order");
        Click(window, "CalculateImage");
        Save(window, "money-manager-instrument");
        // A cross without a rate: the reason instead of a size.
        Click(window, "BackImage");
        // Two Backs return to the page with the instrument box, where the typed EURGBP replaces
        // the current instrument.
        Click(window, "BackImage");
        window.findChild<QComboBox*>("InstrumentComboBox")->setEditText("EURGBP");
        Click(window, "NextImage");
        Click(window, "CalculateImage");
        Save(window, "money-manager-cross");
    }

    void watchlistLots() {
        if (ShotFolder().isEmpty()) QSKIP("KESTROVA_SHOTS names no folder");
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        const QString data = QStringLiteral(KESTROVA_TEST_DATA);
        QStringList files;
        // Each fixture is copied under the name given. The fourth reuses the EURUSD data as
        // EURGBP, which gives a row whose Lots cell has no size.
        for (const auto& [fixture, name] :
             {std::pair{"EURUSD60.csv", "EURUSD60.csv"}, std::pair{"USDJPY1440.csv", "USDJPY1440.csv"},
              std::pair{"XAUUSD_H1.csv", "XAUUSD_H1.csv"}, std::pair{"EURUSD60.csv", "EURGBP60.csv"}}) {
            QVERIFY(QFile::copy(data + "/" + fixture, dir.File(name)));
            files << dir.File(name);
        }
        TWatchlistConfig config;
        config.ListFile = dir.Path("watchlist.json");
        // With the cache and records off, the copied files are read for this run.
        config.UseCache = false;
        config.Records = false;
        // The account gives the Lots column a size to work from.
        config.Account = TAccount{10000, 1, "USD"};
        TWatchlistWindow window(config);
        window.resize(1000, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.Start();
        std::vector<std::string> paths;
        for (const QString& file : files)
            paths.push_back(file.toStdString());
        window.Logic().AddPaths(paths);
        // Waits up to 300000 ms for every row to be up to date. The size check also requires four
        // rows, because all_of is true for an empty list.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(window.Logic().Rows().begin(), window.Logic().Rows().end(),
                        [](const TWatchRow& r) { return r.State == TWatchState::UpToDate; }) &&
                window.Logic().Rows().size() == 4u,
            300000);
        // The records are not calculated here: their columns make room for the lots.
        window.SetColumnShown(static_cast<int>(TWatchColumn::ShortRecord), false);
        window.SetColumnShown(static_cast<int>(TWatchColumn::LongRecord), false);
        // The pause lets the hidden columns and the lots redraw before the grab.
        QTest::qWait(400);
        Save(window, "watchlist-lots");
        // The reason of a row without a size is its cell's tooltip.
        QCOMPARE(window.Logic().Lots(files[3].toStdString()).Text, std::string("no size"));
    }
};

QTEST_MAIN(PositionScreenshotsTest)
#include "PositionScreenshotsTest.moc"
