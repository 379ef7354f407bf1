/*
 * Checks the main window's frame: its menus, shortcuts, toolbar and mnemonics, the place it keeps,
 * how sub-windows are arranged and stepped through, recent files, and how commands reach
 * workspaces, options, help, the about box, tools, backtest and exit. Workspaces are made by
 * TFakeWorkspace through SetWorkspaceFactory; each command it gets is added to the test's Log as
 * "command:id", ids counting up from 1 in order of making, so a test compares the Log to see which
 * workspace got which command and in what order. TScriptedPrompt answers dialogs and records each
 * message it is shown. init clears the Log and the count before every slot, and most slots use
 * TGuiTempDir so saved settings go to a temporary folder.
 */
#include "GuiTestSupport.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "base/Version.h"
#include "forms/ToolLinks.h"
#include "gui/AboutBox.h"
#include "gui/HelpWindow.h"
#include "gui/MainWindow.h"
#include "gui/OptionsDialogView.h"
#include "gui/RecentFiles.h"
#include "gui/WorkspaceCommands.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// A stand-in workspace that records the commands the main window passes on.
class TFakeWorkspace : public QWidget, public TWorkspaceCommands {
public:
    // The title matches what a new workspace is checked to have, so a test can see the main window
    // leaves it alone.
    TFakeWorkspace(int id, QStringList* log) : Id_(id), Log_(log) {
        setWindowTitle("Calculate");
        resize(300, 200);
    }
    // Loads as a workspace does: asks for the file and notes the answer.
    void Load() override {
        // With no file name queued in the prompt the result is empty and the entry reads just
        // "Load", as in "Load:1".
        const auto file = Prompt().OpenFile({{"All", {"*.*"}}});
        Record(file ? ("Load " + QFileInfo(QString::fromStdString(*file)).fileName()).toUtf8().constData()
                    : "Load");
    }
    void Open(const std::string& file) override {
        // A file given directly is recorded like one chosen in the dialog, so both paths compare
        // alike.
        Record(("Load " + QFileInfo(QString::fromStdString(file)).fileName()).toUtf8().constData());
    }
    void Save() override {
        Record("Save");
        // The entry is recorded before the throw, so the Log shows "Save" even when saving fails.
        if (FailSave) throw EWriteError("/nowhere/x.SAV");
    }
    void ClearAll() override { Record("Clear"); }
    void ApplyTimeFrame() override { Record("TimeFrame"); }
    // Unsaved decides whether the quit question names this workspace; SaveSucceeds is what
    // SaveResults reports.
    bool HasUnsavedResults() const override { return Unsaved; }
    bool SaveResults() override {
        Record("SaveResults");
        return SaveSucceeds;
    }
    bool FailSave = false;
    bool Unsaved = false;
    bool SaveSucceeds = true;

private:
    // Workspace 2 saving adds "Save:2".
    void Record(const char* what) { *Log_ << QString("%1:%2").arg(what).arg(Id_); }
    int Id_;
    QStringList* Log_;
};

// Null when no action has that object name.
QAction* Action(TMainWindow& w, const char* name) {
    return w.findChild<QAction*>(name);
}

// Separators appear as "-", so menu layouts compare as one list of strings.
QStringList Texts(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? "-" : a->text());
    return out;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    QStringList Log;
    // The factory raises Made before use, so the first workspace has id 1.
    int Made = 0;

    void Install(TMainWindow& w) {
        w.SetWorkspaceFactory([this] { return new TFakeWorkspace(++Made, &Log); });
    }

private slots:
    void init() {
        Log.clear();
        Made = 0;
    }

    void frameMenusAndToolBar() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TMainWindow w;
        QCOMPARE(w.windowTitle(), QString("Kestrova"));
        // The designed size where the screen has room, else what its free area holds with a frame
        // around it.
        const QRect area = w.screen()->availableGeometry();
        // The designed 1036x765 within the free area less 8x38 for the frame: a free area of
        // 1366x728 gives 1036x690.
        QCOMPARE(w.size(), QSize(1036, 765).boundedTo(area.size() - QSize(8, 38)));
        w.show();
        QVERIFY(area.contains(w.frameGeometry()));
        QVERIFY(qobject_cast<QMdiArea*>(w.centralWidget()));

        QStringList menus;
        for (QAction* a : w.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, QStringList({"&File", "&Managers", "&Analyse", "&Options", "&Window", "&Help"}));
        const QList<QAction*> bar = w.menuBar()->actions();
        QCOMPARE(Texts(bar[0]->menu()->actions()), QStringList({"&New", "&Open...", "&Save...", "Save &As...",
                                                                "&Recent Files", "&Clear", "-", "E&xit"}));
        QCOMPARE(Texts(bar[1]->menu()->actions()), QStringList({"&Money Manager"}));
        QCOMPARE(Texts(bar[2]->menu()->actions()),
                 QStringList({"&Support / Resistance Levels", "&Backtest..."}));
        QCOMPARE(Texts(bar[3]->menu()->actions()),
                 QStringList({"&Options...", "-", "&Fit Distances to This Export"}));
        QCOMPARE(Texts(bar[4]->menu()->actions()), QStringList({"&Watchlist", "-", "&Cascade", "&Tile", "-",
                                                                "&Next Window", "&Previous Window"}));
        QCOMPARE(Texts(bar[5]->menu()->actions()),
                 QStringList({"&Detailed Instructions...", "-", "&Copyrights"}));

        const struct {
            const char* Name;
            const char* Keys;
        } shortcuts[] = {{"NewAction", "Ctrl+N"},         {"OpenAction", "Ctrl+O"},
                         {"SaveAction", "Ctrl+S"},        {"SaveAsAction", "Ctrl+Shift+S"},
                         {"OptionsAction", "Ctrl+P"},     {"ClearAction", ""},
                         {"ExitAction", "Ctrl+Q"},        {"AboutAction", ""},
                         {"NextWindowAction", "Ctrl+F6"}, {"PreviousWindowAction", "Ctrl+Shift+F6"}};
        for (const auto& s : shortcuts)
            QCOMPARE(Action(w, s.Name)->shortcut(), QKeySequence(s.Keys));
        // These only need to exist under their names.
        for (const char* name : {"MoneyManagerAction", "SupportLinesAction", "BacktestAction",
                                 "WatchlistAction", "CascadeAction", "HelpAction"})
            QVERIFY2(Action(w, name), name);

        QToolBar* tools = w.findChild<QToolBar*>();
        QVERIFY(tools);
        QStringList tips;
        for (QAction* a : tools->actions())
            tips << (a->isSeparator() ? "-" : a->toolTip());
        // Separators in the toolbar show as "-"; each other action must have an icon.
        QCOMPARE(tips, QStringList({"New", "Open Existing", "Save", "-", "Money Manager",
                                    "Support&Resistance Lines", "Backtest", "Watchlist", "-",
                                    "Detailed Instruction"}));
        for (QAction* a : tools->actions())
            QVERIFY(a->isSeparator() || !a->icon().isNull());
    }

    void everyMenuAndCommandHasItsOwnMnemonicAndAltFOpensFile() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TMainWindow w;
        Install(w);
        // Within the menu bar and within each menu, every entry has a key of its own.
        const auto key = [](const QString& text) {
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
        };
        // Every entry other than a separator must have a key, and no two in one list may share it.
        const auto distinct = [&](const QList<QAction*>& actions, const QString& where) {
            QSet<QChar> keys;
            for (QAction* a : actions) {
                if (a->isSeparator()) continue;
                const QChar k = key(a->text());
                QVERIFY2(!k.isNull(), qPrintable(where + ": " + a->text()));
                QVERIFY2(!keys.contains(k), qPrintable(where + ": " + a->text()));
                keys.insert(k);
            }
        };
        distinct(w.menuBar()->actions(), "menu bar");
        for (QAction* menu : w.menuBar()->actions())
            distinct(menu->menu()->actions(), menu->text());

        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* file = w.findChild<QMenu*>("FileMenu");
        // Alt+F opens the File menu; within it N runs New, which makes one workspace and closes
        // the menu.
        QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        // Within the open menu the command's key runs it.
        QTest::keyClick(file, Qt::Key_N);
        QTRY_COMPARE(w.Workspaces().size(), 1);
        QVERIFY(!file->isVisible());
    }

    void theWindowKeepsItsPlaceAndFitsTheScreen() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // A place 40 right and 60 down from the free area's corner, 640x420.
        const QRect kept(area.left() + 40, area.top() + 60, 640, 420);
        {
            TMainWindow w;
            w.show();
            // Closing saves the place, and the next window made reads it back.
            w.setGeometry(kept);
            QVERIFY(w.close());
        }
        {
            TMainWindow w;
            w.show();
            QCOMPARE(w.geometry(), kept);
            // A place larger than the screen (kept on another one) is brought within it.
            w.setGeometry(QRect(area.topLeft() + QPoint(300, 200), area.size() + QSize(400, 300)));
            QVERIFY(w.close());
        }
        TMainWindow w;
        w.show();
        QVERIFY2(area.contains(w.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(w.frameGeometry().x())
                                                                  .arg(w.frameGeometry().y())
                                                                  .arg(w.frameGeometry().width())
                                                                  .arg(w.frameGeometry().height())));

        // A new workspace takes the size the last one had, within the area.
        Install(w);
        Action(w, "NewAction")->trigger();
        QMdiSubWindow* first = w.MdiArea()->subWindowList().front();
        // The size a workspace had when it closed becomes the size of the next new one.
        first->resize(420, 260);
        first->close();
        Action(w, "NewAction")->trigger();
        QCOMPARE(w.MdiArea()->subWindowList().front()->size(), QSize(420, 260));
    }

    void theQuitQuestionNamesEachUnsavedWorkspace() {
        // One unsaved workspace is named in a sentence of its own.
        QCOMPARE(
            TMainWindow::UnsavedQuestion({"Calculate - EURUSD_H1.SAV"}),
            std::string("The workspace \"Calculate - EURUSD_H1.SAV\" has results that are not saved. Do you "
                        "want to save data?"));
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TMainWindow w;
        Install(w);
        w.show();
        for (const char* title : {"Calculate - USDJPY1440.csv", "Calculate", "Calculate - XAUUSD_H1.csv"}) {
            Action(w, "NewAction")->trigger();
            auto* workspace = static_cast<TFakeWorkspace*>(w.ActiveWorkspace());
            workspace->setWindowTitle(title);
            // Only the two workspaces with a file in their title have unsaved results.
            workspace->Unsaved = std::string(title) != "Calculate";
        }
        // Answering Cancel keeps the window open; the question lists only the unsaved workspaces,
        // in order of making.
        prompt.Answers.push_back(TMsgResult::Cancel);
        QVERIFY(!w.close());
        QCOMPARE(prompt.Messages(), std::vector<std::string>{"2 workspaces have results that are not saved:\n"
                                                             "\u2022 Calculate - USDJPY1440.csv\n"
                                                             "\u2022 Calculate - XAUUSD_H1.csv\n"
                                                             "Do you want to save data?"});
    }

    void newWindowsCascadeAndTheWindowMenuTilesAndSteps() {
        TScriptedPrompt prompt;
        TMainWindow w;
        Install(w);
        w.show();
        for (int i = 0; i < 3; ++i)
            Action(w, "NewAction")->trigger();
        const QList<QMdiSubWindow*> subs = w.MdiArea()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(subs.size(), 3);
        // The first window sits at the corner and each next one moves by the same step, equal
        // across and down; the last one made is active.
        QCOMPARE(subs[0]->pos(), QPoint(0, 0));
        const QPoint step = subs[1]->pos() - subs[0]->pos();
        QVERIFY(step.x() > 0 && step.x() == step.y());
        QCOMPARE(subs[2]->pos() - subs[1]->pos(), step);
        QCOMPARE(w.MdiArea()->activeSubWindow(), subs[2]);

        // Next wraps from the last window to the first; Previous steps back.
        Action(w, "NextWindowAction")->trigger();
        QCOMPARE(w.MdiArea()->activeSubWindow(), subs[0]);
        Action(w, "NextWindowAction")->trigger();
        QCOMPARE(w.MdiArea()->activeSubWindow(), subs[1]);
        Action(w, "PreviousWindowAction")->trigger();
        QCOMPARE(w.MdiArea()->activeSubWindow(), subs[0]);

        Action(w, "TileAction")->trigger();
        // After Tile each window lies within the viewport and no two overlap.
        const QRect view = w.MdiArea()->viewport()->rect();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(view.contains(subs[i]->geometry()));
            for (int j = i + 1; j < 3; ++j)
                QVERIFY(!subs[i]->geometry().intersects(subs[j]->geometry()));
        }

        // A window larger than the area: the area scrolls to it.
        subs[0]->resize(view.width() + 300, view.height() + 200);
        QTRY_VERIFY(w.MdiArea()->horizontalScrollBar()->isVisible());
        QTRY_VERIFY(w.MdiArea()->verticalScrollBar()->isVisible());
    }

    void filesGivenAtStartAndRecentFilesOpenInWorkspaces() {
        test::TGuiTempDir dir;
        TScriptedPrompt scripted;
        // The recent-files prompt wraps the scripted one and becomes the program's prompt, so
        // chosen files are noted; the scripted prompt is put back at the end.
        TRecentFiles prompt(scripted);
        SetPrompt(&prompt);
        TMainWindow w;
        Install(w);
        // One workspace exists first, as after start: the first file loads into it and the second
        // into a new workspace, id 2.
        Action(w, "NewAction")->trigger(); // the workspace the start makes
        Log.clear();
        for (const char* name : {"EURUSD60.csv", "old.SAV"}) {
            QFile file(dir.File(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The files must exist, since the list drops files that are gone.
        w.OpenFiles({dir.File("EURUSD60.csv"), dir.File("old.SAV")});
        QCOMPARE(Log, QStringList({"Load EURUSD60.csv:1", "Load old.SAV:2"}));
        QCOMPARE(w.Workspaces().size(), 2);
        // Files given at start open without showing the open dialog.
        QVERIFY(scripted.Shown.empty() || scripted.Shown[0].Kind != "open"); // no dialog was shown

        // Files chosen in a dialog are noted too; the menu lists the newest first.
        scripted.FileNames.push_back(dir.Path("EURUSD60.csv"));
        Action(w, "OpenAction")->trigger();
        w.FillRecentMenu();
        auto* recent = w.findChild<QMenu*>("RecentFilesMenu");
        // The file chosen last is listed first; triggering the second entry loads old.SAV into the
        // existing workspace 2 and makes no new one.
        QCOMPARE(Texts(recent->actions()), QStringList({"&1 EURUSD60.csv", "&2 old.SAV"}));
        Log.clear();
        recent->actions()[1]->trigger();
        QCOMPARE(Log, QStringList({"Load old.SAV:2"}));

        // A file that is gone leaves the list.
        QVERIFY(QFile::remove(dir.File("old.SAV")));
        w.FillRecentMenu();
        QCOMPARE(Texts(recent->actions()), QStringList({"&1 EURUSD60.csv"}));
        SetPrompt(&scripted);
    }

    void workspaceCommandsWaitForAWorkspaceFactory() {
        TScriptedPrompt prompt;
        TMainWindow w;
        // Without a factory the workspace commands are disabled, and Save and Clear triggered
        // anyway record nothing.
        QVERIFY(!Action(w, "NewAction")->isEnabled());
        QVERIFY(!Action(w, "OpenAction")->isEnabled());
        QVERIFY(!Action(w, "MoneyManagerAction")->isEnabled());
        QVERIFY(!Action(w, "SupportLinesAction")->isEnabled());
        Action(w, "SaveAction")->trigger();
        Action(w, "ClearAction")->trigger();
        QVERIFY(Log.isEmpty());
        Install(w);
        QVERIFY(Action(w, "NewAction")->isEnabled());
        QVERIFY(Action(w, "OpenAction")->isEnabled());
    }

    void newOpenSaveClearActOnTheActiveWorkspace() {
        TScriptedPrompt prompt;
        TMainWindow w;
        Install(w);
        w.show();

        // Open with no workspace first makes one, then loads; no file is queued, so the entry is
        // plain "Load".
        Action(w, "OpenAction")->trigger(); // no workspace yet: New first, then Load in it
        QCOMPARE(w.Workspaces().size(), 1);
        QCOMPARE(Log, QStringList({"Load:1"}));

        Action(w, "NewAction")->trigger();
        Action(w, "NewAction")->trigger();
        QCOMPARE(w.Workspaces().size(), 3);
        QCOMPARE(w.ActiveWorkspace(), w.Workspaces()[2]);
        for (QWidget* ws : w.Workspaces())
            QCOMPARE(ws->windowTitle(), QString("Calculate"));

        // The second window in the list is workspace 2, so Save, Clear and Open all go to it.
        w.MdiArea()->setActiveSubWindow(w.MdiArea()->subWindowList()[1]);
        Action(w, "SaveAction")->trigger();
        Action(w, "ClearAction")->trigger();
        Action(w, "OpenAction")->trigger();
        QCOMPARE(Log, QStringList({"Load:1", "Save:2", "Clear:2", "Load:2"}));

        for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
            sub->close();
        // The event loop runs once so the closed windows leave the list before it is counted.
        QTest::qWait(1);
        QCOMPARE(w.Workspaces().size(), 0);
        Log.clear();
        Action(w, "SaveAction")->trigger();
        Action(w, "ClearAction")->trigger();
        // With no workspace left, Save and Clear do nothing.
        QVERIFY(Log.isEmpty());
    }

    void anErrorEndingACommandGoesToTheErrorBox() {
        TScriptedPrompt prompt;
        TMainWindow w;
        w.SetWorkspaceFactory([this] {
            auto* ws = new TFakeWorkspace(++Made, &Log);
            // Each workspace throws on Save; the error goes to the error box with its text, and
            // later commands still run.
            ws->FailSave = true;
            return ws;
        });
        w.show();
        Action(w, "NewAction")->trigger();
        Action(w, "SaveAction")->trigger();
        QCOMPARE(prompt.Shown.size(), size_t(1));
        QCOMPARE(prompt.Shown[0].Kind, std::string("error"));
        QCOMPARE(prompt.Shown[0].Text, std::string("Unable to write to /nowhere/x.SAV"));
        Action(w, "ClearAction")->trigger(); // the program goes on
        QCOMPARE(Log, QStringList({"Save:1", "Clear:1"}));
    }

    void cascadeArrangesTheWorkspaces() {
        TScriptedPrompt prompt;
        TMainWindow w;
        Install(w);
        w.show();
        for (int i = 0; i < 3; ++i)
            Action(w, "NewAction")->trigger();
        // All windows are moved to one place first, so Cascade has to spread them.
        for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
            sub->move(5, 5);
        Action(w, "CascadeAction")->trigger();
        QList<QPoint> corners;
        // In stacking order each window's corner lies further right and further down than the one
        // before.
        for (QMdiSubWindow* sub : w.MdiArea()->subWindowList(QMdiArea::StackingOrder))
            corners << sub->pos();
        QCOMPARE(corners.size(), 3);
        QVERIFY(corners[0].x() < corners[1].x() && corners[1].x() < corners[2].x());
        QVERIFY(corners[0].y() < corners[1].y() && corners[1].y() < corners[2].y());
    }

    void optionsRunsTheDialogThenReappliesInOrder() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TMainWindow w;
        Install(w);
        int refreshes = 0;
        // The refresh hook adds to the Log, so its place after the time-frame entries can be
        // checked.
        SetMoneyManagerRefresh([&] {
            Log << "MoneyManager";
            ++refreshes;
        });
        w.show();
        for (int i = 0; i < 3; ++i)
            Action(w, "NewAction")->trigger();
        // The first workspace is made active, yet all three are checked to be reapplied.
        w.MdiArea()->setActiveSubWindow(w.MdiArea()->subWindowList()[0]);

        bool seen = false;
        // The Options dialog gets a new Decimals choice, Apply, then Escape; any other modal
        // window is only closed, and seen stays false.
        test::WhenModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<TOptionsDialogView*>(modal);
            seen = dlg != nullptr;
            if (!dlg) return modal->close(), void();
            QCOMPARE(dlg->windowTitle(), QString("Options"));
            dlg->findChild<QComboBox*>("DecimalsComboBox")->setCurrentIndex(1);
            QTest::mouseClick(dlg->findChild<QPushButton*>("ApplyButton"), Qt::LeftButton);
            QTest::keyClick(dlg, Qt::Key_Escape); // closing by Cancel still re-applies
        });
        Action(w, "OptionsAction")->trigger();
        // The hook is cleared so later slots do not add to the Log.
        SetMoneyManagerRefresh(nullptr);
        QVERIFY(seen);
        // The applied choice was stored: M5 now reads 2 decimals.
        QCOMPARE(ReadTimeFrameParams(TTimeFrame::M5).Decimals, 2);
        // Each workspace reapplies its time frame in order of making, then the money manager
        // refreshes once.
        QCOMPARE(Log, QStringList({"TimeFrame:1", "TimeFrame:2", "TimeFrame:3", "MoneyManager"}));
        QCOMPARE(refreshes, 1);
    }

    // The help file beside the executable when it is there, else the manual in a help window of
    // the program, else a message naming where the manual was looked for.
    void detailedInstructionsShowsTheManualInAHelpWindow() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TMainWindow w;
        w.show();
        prompt.Shown.clear();
        // With no manual yet, an information message names where manual/index.html was looked for,
        // and no help window is made.
        Action(w, "HelpAction")->trigger();
        QCOMPARE(prompt.Shown.size(), size_t(1));
        QCOMPARE(prompt.Shown[0].Icon, TMsgIcon::Information);
        QVERIFY(prompt.Shown[0].Text.find(dir.Path("manual/index.html")) != std::string::npos);
        QVERIFY(!w.findChild<THelpWindow*>());

        auto write = [&](const QString& name, const QByteArray& text) {
            QFile file(dir.File(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        // A manual is made with a picture, a link to an anchor on a second page and a link out of
        // the manual.
        QVERIFY(QDir(dir.File(QString())).mkpath("manual/images"));
        write("manual/index.html",
              "<html><body><h1>Kestrova manual</h1><img src=\"images/dot.png\">"
              "<a href=\"second.html#part\">next</a> <a href=\"https://example.org/x\">out</a>"
              "</body></html>");
        write("manual/second.html", "<html><body><h2 id=\"part\">Second page</h2></body></html>");
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        QVERIFY(dot.save(dir.File("manual/images/dot.png")));

        prompt.Shown.clear();
        Action(w, "HelpAction")->trigger();
        auto* help = w.findChild<THelpWindow*>();
        QVERIFY(help && help->isVisible() && !help->isModal());
        QVERIFY(prompt.Shown.empty());
        QCOMPARE(help->CurrentPage(), dir.File("manual/index.html"));
        QVERIFY(help->Browser()->toPlainText().contains("Kestrova manual"));
        // The page's picture is loaded from beside it.
        const QVariant image =
            help->Browser()->document()->resource(QTextDocument::ImageResource, QUrl("images/dot.png"));
        QVERIFY(image.isValid());

        // A link into the manual stays in the window; one out of it goes to the desktop.
        emit help->Browser()->anchorClicked(QUrl("second.html#part"));
        QCOMPARE(help->CurrentPage(), dir.File("manual/second.html"));
        QVERIFY(help->Browser()->toPlainText().contains("Second page"));
        QVERIFY(prompt.Shown.empty());
        emit help->Browser()->anchorClicked(QUrl("https://example.org/x"));
        QCOMPARE(prompt.Shown.size(), size_t(1));
        QCOMPARE(prompt.Shown[0].Kind, std::string("desktop"));
        QCOMPARE(prompt.Shown[0].Text, std::string("https://example.org/x"));
        // Back returns to the page before.
        help->findChild<QPushButton*>("BackButton")->click();
        QCOMPARE(help->CurrentPage(), dir.File("manual/index.html"));

        prompt.Shown.clear();
        // The current page's path goes to the desktop.
        help->findChild<QPushButton*>("OpenInBrowserButton")->click();
        QCOMPARE(prompt.Shown.size(), size_t(1));
        QCOMPARE(prompt.Shown[0].Kind, std::string("desktop"));
        QCOMPARE(prompt.Shown[0].Text, dir.Path("manual/index.html"));

        // Asked again, the same window comes to the front.
        Action(w, "HelpAction")->trigger();
        // A second Help brings back the same window instead of making another.
        QCOMPARE(w.findChildren<THelpWindow*>().size(), 1);

        // An empty help file beside the executable takes over from the manual.
        write("kestrovahelp.chm", "");
        prompt.Shown.clear();
        Action(w, "HelpAction")->trigger();
        QCOMPARE(prompt.Shown.size(), size_t(1));
        QCOMPARE(prompt.Shown[0].Text, dir.Path("kestrovahelp.chm"));
    }

    void copyrightsShowsTheAboutBoxWithItsLicence() {
        TScriptedPrompt prompt;
        TMainWindow w;
        w.show();
        // The values are taken while the box is open, since it has closed when trigger returns.
        QString title, version, text, licenceLabel, licenceText;
        QStringList everyText;
        QSize size;
        bool okIsDefault = false;
        test::WhenModal([&](QWidget* modal) {
            auto* about = qobject_cast<TAboutBox*>(modal);
            if (!about) return modal->close(), void();
            title = about->windowTitle();
            size = about->size();
            version = about->findChild<QLabel*>("VersionLabel")->text();
            text = about->findChild<QLabel*>("AboutText")->text();
            licenceLabel = about->findChild<QLabel*>("LicenceLabel")->text();
            for (QLabel* label : about->findChildren<QLabel*>())
                everyText << label->text();
            // The licence handler is armed before the click, since the licence dialog opens
            // modally and the click returns only once it is closed.
            test::WhenModal([&](QWidget* licence) {
                licenceText = licence->findChild<QTextBrowser*>("LicenceText")->toPlainText();
                licence->close();
            });
            QTest::mouseClick(about->findChild<QPushButton*>("LicenceButton"), Qt::LeftButton);
            auto* ok = about->findChild<QPushButton*>("OkButton");
            // OK must be the default button, so Enter closes the box.
            okIsDefault = ok->isDefault();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        Action(w, "AboutAction")->trigger();
        QCOMPARE(title, QString("Copyrights"));
        QCOMPARE(size, QSize(536, 404));
        QCOMPARE(version, QString("v.") + QString::fromLatin1(ProgramVersion()));
        QVERIFY(text.startsWith("Kestrova is a stand-alone program that generates signals"));
        QVERIFY(text.endsWith("such as Metatrader4."));
        QVERIFY(licenceLabel.contains("GPL-3.0-or-later"));
        QVERIFY(licenceLabel.contains("Kestrova developers"));
        // No web address of the program's own: there is none to give.
        for (const QString& shown : everyText)
            QVERIFY2(!shown.contains("http") && !shown.contains("www."), qPrintable(shown));
        QVERIFY(licenceText.contains("GNU GENERAL PUBLIC LICENSE"));
        QVERIFY(licenceText.contains("Version 3, 29 June 2007"));
        QVERIFY(licenceText.contains("END OF TERMS AND CONDITIONS"));
        QVERIFY(okIsDefault);
        // The only message allowed is one starting with "Wrong screen resolution".
        QVERIFY(prompt.Shown.empty() || prompt.Shown[0].Text.starts_with("Wrong screen resolution"));
    }

    void toolsAreShownTheirWay() {
        TScriptedPrompt prompt;
        TMainWindow w;
        QWidget money;
        QDialog lines;
        // Setting the tool windows enables their commands; the money manager is shown without
        // blocking, the support lines dialog modally.
        w.SetMoneyManagerWindow(&money);
        w.SetSupportLinesWindow(&lines);
        QVERIFY(Action(w, "MoneyManagerAction")->isEnabled());
        QVERIFY(Action(w, "SupportLinesAction")->isEnabled());
        Action(w, "MoneyManagerAction")->trigger();
        QVERIFY(money.isVisible());
        QVERIFY(!money.isModal());
        bool modal = false;
        test::WhenModal([&](QWidget* m) {
            modal = m == &lines;
            m->close();
        });
        Action(w, "SupportLinesAction")->trigger();
        QVERIFY(modal);
    }

    void backtestOpensForTheActiveWorkspace() {
        TScriptedPrompt prompt;
        TMainWindow w;
        Install(w);
        w.show();
        QList<QWidget*> asked;
        // Backtest needs both an opener and a workspace; the opener gets the active workspace, and
        // once every workspace is closed the action turns off again.
        QVERIFY(!Action(w, "BacktestAction")->isEnabled()); // no opener yet
        w.SetBacktestOpener([&](QWidget* workspace) { asked << workspace; });
        QVERIFY(!Action(w, "BacktestAction")->isEnabled()); // no workspace yet
        Action(w, "NewAction")->trigger();
        Action(w, "NewAction")->trigger();
        QVERIFY(Action(w, "BacktestAction")->isEnabled());
        w.MdiArea()->setActiveSubWindow(w.MdiArea()->subWindowList()[0]);
        Action(w, "BacktestAction")->trigger();
        QCOMPARE(asked, QList<QWidget*>({w.Workspaces()[0]}));
        for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
            sub->close();
        QTest::qWait(1);
        QVERIFY(!Action(w, "BacktestAction")->isEnabled());
    }

    void exitClosesTheMainWindow() {
        TScriptedPrompt prompt;
        TMainWindow w;
        Install(w);
        w.show();
        Action(w, "NewAction")->trigger();
        // Exit emits Closed once and hides the window; no question is asked, since no workspace
        // has unsaved results.
        QSignalSpy closed(&w, &TMainWindow::Closed);
        Action(w, "ExitAction")->trigger();
        QCOMPARE(closed.count(), 1);
        QVERIFY(w.IsClosing());
        QVERIFY(!w.isVisible());
        QVERIFY(prompt.Shown.empty());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
