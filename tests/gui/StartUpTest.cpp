/*
 * Starts the whole program's windows and checks how they behave, one case per slot. Each slot
 * builds a fresh TKestrovaWindows under a scripted prompt and shows the main window. It then works
 * the windows only through named actions, widgets found by object name, and simulated mouse and
 * key input. The helpers at the top trigger an action only when it exists and is enabled, pick a
 * workspace by its place in the main window's list, reach a price field by its number, type twenty
 * prices, or press Calculate. The scripted prompt answers every message box and file dialog, so a
 * test queues file names and answers before the step that asks, then reads back what was shown.
 * Each slot declares the folder, then the prompt, then the windows, so the windows are destroyed
 * first when the slot ends.
 */
#include "GuiTestSupport.h"

#include "app/OptionsStore.h"
#include "base/Random.h"
#include "base/ScriptedPrompt.h"
#include "forms/ToolWorkspace.h"
#include "gui/MainWindow.h"
#include "gui/MoneyManagerWindow.h"
#include "gui/OptionsDialogView.h"
#include "gui/PictureButton.h"
#include "gui/SetLinesPeriodWindow.h"
#include "gui/StartUp.h"
#include "gui/SupportLinesWindow.h"
#include "gui/WorkspaceWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// Looks the action up by object name under the main window. When it is missing or disabled,
// QVERIFY2 marks the test failed with the name as its message and returns from this helper only,
// so the calling slot carries on.
void Trigger(TKestrovaWindows& windows, const char* action) {
    auto* a = windows.MainWindow->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(a && a->isEnabled(), action);
    a->trigger();
}

// Workspaces() is read in the main window's own order. value() gives null for an index out of
// range, and qobject_cast gives null for a widget that is no TWorkspaceWindow.
TWorkspaceWindow* Workspace(TKestrovaWindows& windows, int index) {
    return qobject_cast<TWorkspaceWindow*>(windows.MainWindow->Workspaces().value(index));
}

// Price fields are named PriceField1, PriceField2 and so on; findChild gives null when no field
// has that number.
QLineEdit* Edit(QWidget* workspace, int number) {
    return workspace->findChild<QLineEdit*>(QStringLiteral("PriceField%1").arg(number));
}

// Types a price into each of the twenty fields as key clicks, so each field's own input handling
// runs. The two digits after 1.33 are n % 7 * 13 + n, padded to two places: n = 1 gives 1.3314, n
// = 7 gives 1.3307, and n = 20 gives 1.3398. No value goes past 98, so every price has four
// decimals.
void TypeRows(QWidget* workspace) {
    for (int n = 1; n <= 20; ++n)
        QTest::keyClicks(Edit(workspace, n),
                         QStringLiteral("1.33%1").arg(n % 7 * 13 + n, 2, 10, QLatin1Char('0')));
}

// Presses the workspace's CalculateButton picture with a left click.
void Calculate(QWidget* workspace) {
    QTest::mouseClick(workspace->findChild<TPictureButton*>("CalculateButton"), Qt::LeftButton);
}

} // namespace

// Each private slot is one test case that QTest runs in declaration order, and each slot builds
// its own windows.
class StartUpTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh start gives one visible workspace titled Calculate, with the three tool windows
    // built but hidden.
    void startsWithOneWorkspaceAndTheToolsHidden() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TKestrovaWindows windows;
        windows.MainWindow->show();
        QCOMPARE(windows.MainWindow->Workspaces().size(), 1);
        TWorkspaceWindow* workspace = Workspace(windows, 0);
        QVERIFY(workspace && workspace->isVisible());
        QCOMPARE(workspace->windowTitle(), QString("Calculate"));
        QCOMPARE(windows.MainWindow->MdiArea()->subWindowList().front()->windowTitle(), QString("Calculate"));
        QVERIFY(!windows.SupportLines->isVisible());
        QVERIFY(!windows.SetLinesPeriod->isVisible());
        QVERIFY(!windows.MoneyManager->isVisible());
        // The period window shows the very logic object the support lines logic owns, compared by
        // address, so the two windows share one period state.
        QCOMPARE(&windows.SetLinesPeriod->Logic(), &windows.SupportLines->Logic().PeriodDialog());
        // The shown workspace's logic is what the tools see as active, compared as a
        // TToolWorkspace pointer.
        QCOMPARE(ActiveWorkspace(), static_cast<TToolWorkspace*>(&workspace->Logic()));
        // New, Open and both tools can be used from the start.
        for (const char* action : {"NewAction", "OpenAction", "MoneyManagerAction", "SupportLinesAction"})
            QVERIFY2(windows.MainWindow->findChild<QAction*>(action)->isEnabled(), action);
        // The first workspace stored the decimals it read; nothing was asked.
        QCOMPARE(ReadTimeFrameParams(TTimeFrame::M15).Decimals, 4);
        // Only a screen resolution warning may have been shown at start; any other first message
        // fails the test.
        QVERIFY(prompt.Shown.empty() || prompt.Shown[0].Text.starts_with("Wrong screen resolution"));
    }

    // Two New commands make three workspaces, all titled Calculate, and the newest becomes active.
    void newCascadeClearAndOpenActOnTheActiveWorkspace() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TKestrovaWindows windows;
        windows.MainWindow->show();
        Trigger(windows, "NewAction");
        Trigger(windows, "NewAction");
        QCOMPARE(windows.MainWindow->Workspaces().size(), 3);
        for (QWidget* w : windows.MainWindow->Workspaces())
            QCOMPARE(w->windowTitle(), QString("Calculate"));
        TWorkspaceWindow* third = Workspace(windows, 2);
        QCOMPARE(ActiveWorkspace(), static_cast<TToolWorkspace*>(&third->Logic()));

        // Cascade steps each window right and down from the one made before it.
        Trigger(windows, "CascadeAction");
        // CreationOrder keeps subs indexed as the workspaces were made, whichever window is
        // active.
        const auto subs = windows.MainWindow->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        QVERIFY(subs[0]->pos().x() < subs[1]->pos().x() && subs[1]->pos().y() < subs[2]->pos().y());

        TypeRows(Workspace(windows, 0));
        TypeRows(third);
        // Clear acts only on the third workspace, the active one, so the first keeps its typed
        // prices.
        Trigger(windows, "ClearAction");
        QVERIFY(Edit(third, 1)->text().isEmpty() && Edit(third, 20)->text().isEmpty());
        QVERIFY(!Edit(Workspace(windows, 0), 20)->text().isEmpty());

        // Activating the second sub-window makes Open load into that workspace. The file name is
        // queued on the scripted prompt before the action, so the file dialog returns it.
        windows.MainWindow->MdiArea()->setActiveSubWindow(subs[1]);
        prompt.FileNames.push_back(KESTROVA_TEST_DATA "/import_metatrader_60.csv");
        Trigger(windows, "OpenAction");
        QCOMPARE(Workspace(windows, 1)->windowTitle(), QString("Calculate - import_metatrader_60.csv"));
        // The title gains the file's name, and field 10 shows 1.0819 from the imported file.
        QCOMPARE(Edit(Workspace(windows, 1), 10)->text(), QString("1.0819"));
        // The import fed the support and resistance chart.
        QCOMPARE(windows.SupportLines->Logic().Series(0).Count(), std::size_t(50));
    }

    // Options opened from one workspace are applied to every workspace and to the money manager,
    // while typed prices stay.
    void optionsReapplyToEveryWorkspaceAndTheMoneyManager() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TKestrovaWindows windows;
        windows.MainWindow->show();
        Trigger(windows, "NewAction");
        // The second workspace gets the time frame at index 0, so the two workspaces differ before
        // the options are applied.
        Workspace(windows, 1)->findChild<QComboBox*>("TimeFrameSelector")->setCurrentIndex(0);
        Edit(Workspace(windows, 0), 1)->setText("1.2345");
        auto* typed = Workspace(windows, 0)->findChild<QLineEdit*>("StopLossField");
        typed->setText("999"); // typed, never stored

        bool seen = false;
        // The handler for the next modal is registered before the click that opens the options
        // dialog.
        test::WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TOptionsDialogView*>(modal);
            seen = dialog != nullptr;
            // Any other modal is closed so the test cannot wait on it; seen then stays false and
            // the check below fails.
            if (!dialog) return modal->close(), void();
            dialog->findChild<QComboBox*>("DecimalsComboBox")->setCurrentIndex(1); // decimals 2
            QTest::mouseClick(dialog->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
        });
        QTest::mouseClick(Workspace(windows, 1)->findChild<TPictureButton*>("OptionsPicture"),
                          Qt::LeftButton);
        QVERIFY(seen);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(Workspace(windows, i)->findChild<QComboBox*>("DecimalsSelector")->currentText(),
                     QString("2"));
        // Applying the options rewrites the stop loss fields: the typed 999 becomes 30, and the
        // second workspace shows 15.
        QCOMPARE(typed->text(), QString("30"));
        QCOMPARE(Workspace(windows, 1)->findChild<QLineEdit*>("StopLossField")->text(), QString("15"));
        // Price field 1 keeps the 1.2345 typed before the options were applied.
        QCOMPARE(Edit(Workspace(windows, 0), 1)->text(), QString("1.2345"));
        // The money manager takes the new decimals as well.
        QCOMPARE(windows.MoneyManager->Logic().Decimals(), 2);
    }

    // The money manager opens as a modeless window kept on top, while the support lines window
    // runs modally with its period dialog nested inside it.
    void toolsOpenTheirWay() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TKestrovaWindows windows;
        windows.MainWindow->show();
        Trigger(windows, "MoneyManagerAction");
        QVERIFY(windows.MoneyManager->isVisible());
        QVERIFY(!windows.MoneyManager->isModal());
        QVERIFY(windows.MoneyManager->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(windows.MoneyManager->Logic().Visible());
        // Before any options change, the money manager shows 4 decimals.
        QCOMPARE(windows.MoneyManager->Logic().Decimals(), 4);

        // Support / Resistance Levels runs modally; a build takes the active workspace's prices.
        prompt.FileNames.push_back(KESTROVA_TEST_DATA "/import_metatrader_60.csv");
        // The import gives the support lines chart the prices its build needs.
        Trigger(windows, "OpenAction");
        bool built = false;
        // The outer handler answers the support lines window. It registers the inner handler for
        // the period dialog before clicking Build, which opens that dialog in turn.
        test::WhenModal([&](QWidget* modal) {
            if (modal != windows.SupportLines) return modal->close(), void();
            test::WhenModal([](QWidget* period) {
                QCOMPARE(period->windowTitle(), QString("Set Calculation Period"));
                QTest::mouseClick(period->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
            });
            QTest::mouseClick(modal->findChild<TPictureButton*>("BuildImage"), Qt::LeftButton);
            // After a build, series 1 holds exactly two points.
            built = windows.SupportLines->Logic().Series(1).Count() == 2;
            // Close inside the handler ends the modal run, so Trigger returns and the checks below
            // run.
            QTest::mouseClick(modal->findChild<TPictureButton*>("CloseImage"), Qt::LeftButton);
        });
        Trigger(windows, "SupportLinesAction");
        QVERIFY(built);
        // Once closed, neither the window nor its logic counts as visible.
        QVERIFY(!windows.SupportLines->isVisible());
        QVERIFY(!windows.SupportLines->Logic().Visible());
    }

    // With the tool focused, the money manager still reads the signal of the workspace behind it.
    void theMoneyManagerTakesTheSignalOfTheWorkspaceBehindIt() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TKestrovaWindows windows;
        windows.MainWindow->show();
        TWorkspaceWindow* workspace = Workspace(windows, 0);
        // A fixed seed makes the calculation repeatable, so the long term gives a trade.
        workspace->Logic().Random().SetFixedSeed(9);
        TypeRows(workspace);
        Calculate(workspace);
        Trigger(windows, "MoneyManagerAction");
        QApplication::setActiveWindow(windows.MoneyManager); // the tool has the focus now

        QTest::mouseClick(windows.MoneyManager->findChild<TPictureButton*>("NextImage"), Qt::LeftButton);
        windows.MoneyManager->findChild<QComboBox*>("PriceSourceComboBox")->setCurrentIndex(2); // "Long Term"
        const TWorkspaceLogic& ws = workspace->Logic();
        QVERIFY2(ws.Horizon(THorizon::Long).Kind != TSignalKind::NoTrade,
                 "the seed should give the long term a trade");
        auto* open = windows.MoneyManager->findChild<QLineEdit*>("OpenPriceField");
        // The open price is field 10's text; limit and stop are the long horizon's take profit and
        // stop loss texts.
        QCOMPARE(open->text(), Edit(workspace, 10)->text());
        QCOMPARE(windows.MoneyManager->findChild<QLineEdit*>("LimitPriceField")->text().toStdString(),
                 ws.Horizon(THorizon::Long).Texts.TakeProfit);
        QCOMPARE(windows.MoneyManager->findChild<QLineEdit*>("StopLossPriceField")->text().toStdString(),
                 ws.Horizon(THorizon::Long).Texts.StopLoss);
        // The open price comes from the workspace, so its field cannot be edited.
        QVERIFY(!open->isEnabled());
    }

    // Before any calculation, the money manager takes the workspace's typed prices and the example
    // distances.
    void theMoneyManagerOpensAtTheWorkspacesPricesNotTheExamples() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TKestrovaWindows windows;
        windows.MainWindow->show();
        TWorkspaceWindow* workspace = Workspace(windows, 0);
        // A USDJPY row typed, not calculated yet.
        for (int i = 0; i < 10; ++i)
            workspace->Logic().SetPriceText(THorizon::Short, i, std::to_string(101 + i) + ".86");
        // Two decimals suit the typed prices 101.86 to 110.86.
        workspace->Logic().SetDecimals(2);
        Trigger(windows, "MoneyManagerAction");
        const auto text = [&](const char* field) {
            return windows.MoneyManager->findChild<QLineEdit*>(field)->text();
        };
        // The last typed price, 101 + 9 = 110.86, is the open price.
        QCOMPARE(text("OpenPriceField"), QString("110.86"));
        QCOMPARE(text("LimitPriceField"), QString("111.86"));    // the example's 100 pips
        QCOMPARE(text("StopLossPriceField"), QString("110.36")); // and 50 pips, at two decimals
        // The price source stays at index 0.
        QCOMPARE(windows.MoneyManager->findChild<QComboBox*>("PriceSourceComboBox")->currentIndex(), 0);
    }

    // A workspace with results asks on its own close, and quitting asks once for all the
    // workspaces left.
    void closingAWorkspaceAsksAndTheProgramAsksOnceForAllThatAreNotSaved() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TKestrovaWindows windows;
        windows.MainWindow->show();
        Trigger(windows, "NewAction");
        for (int i = 0; i < 2; ++i) {
            // The same seed on both workspaces, then typed prices and Calculate, so each holds
            // unsaved results.
            Workspace(windows, i)->Logic().Random().SetFixedSeed(2);
            TypeRows(Workspace(windows, i));
            Calculate(Workspace(windows, i));
            QVERIFY(!Workspace(windows, i)->Logic().NotCalculated());
        }
        // Clears the messages so only the close's questions are counted.
        prompt.Shown.clear();

        // Discard is queued before the sub-window is closed, which is when the workspace asks.
        prompt.Answers.push_back(TMsgResult::Discard);
        windows.MainWindow->MdiArea()->subWindowList(QMdiArea::CreationOrder)[1]->close();
        // qWait(1) lets queued events run, so the closed workspace leaves the list.
        QTest::qWait(1);
        QCOMPARE(windows.MainWindow->Workspaces().size(), 1);
        QCOMPARE(prompt.Messages(), std::vector<std::string>{"Do you want to save data?"});

        // Quitting asks once for the workspaces left; Cancel keeps the program and its work.
        prompt.Shown.clear();
        prompt.Answers.push_back(TMsgResult::Cancel);
        // close() returns false when the close is refused, and IsClosing() stays false.
        QVERIFY(!windows.MainWindow->close());
        QVERIFY(!windows.MainWindow->IsClosing());
        QCOMPARE(windows.MainWindow->Workspaces().size(), 1);
        QCOMPARE(
            prompt.Messages(),
            std::vector<std::string>{
                "The workspace \"Calculate\" has results that are not saved. Do you want to save data?"});
        // The quit question offers Save, Discard and Cancel.
        QCOMPARE(prompt.Shown[0].Buttons, TMsgButtons::SaveDiscardCancel);

        prompt.Shown.clear();
        prompt.Answers.push_back(TMsgResult::Discard);
        // With Discard the main window closes and IsClosing() turns true.
        QVERIFY(windows.MainWindow->close());
        QVERIFY(windows.MainWindow->IsClosing());
        QCOMPARE(prompt.Shown.size(), std::size_t(1)); // no second question from the workspace
    }
};

// QTEST_MAIN makes the main function that builds the application and runs every slot. The moc file
// is included because the class is declared in this source file.
QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
