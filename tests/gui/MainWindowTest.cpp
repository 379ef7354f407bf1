#include "GuiTestSupport.h"

#include "app/OptionsStore.h"
#include "base/Errors.h"
#include "base/ScriptedPrompt.h"
#include "gui/AboutBox.h"
#include "gui/MainWindow.h"
#include "gui/OptionsDialogView.h"
#include "gui/WorkspaceCommands.h"
#include "forms/ToolLinks.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

using namespace kestrova;
using namespace kestrova::gui;

namespace {

// A stand-in workspace that records the commands the main window passes on.
class TFakeWorkspace : public QWidget, public TWorkspaceCommands {
public:
    TFakeWorkspace(int id, QStringList* log) : Id_(id), Log_(log) {
        setWindowTitle("Calculate");
        resize(300, 200);
    }
    void Load() override { Record("Load"); }
    void Save() override {
        Record("Save");
        if (FailSave) throw EWriteError("/nowhere/x.SAV");
    }
    void ClearAll() override { Record("Clear"); }
    void ApplyTimeFrame() override { Record("TimeFrame"); }
    bool FailSave = false;

private:
    void Record(const char* what) { *Log_ << QString("%1:%2").arg(what).arg(Id_); }
    int Id_;
    QStringList* Log_;
};

QAction* Action(TForm1& w, const char* name) {
    return w.findChild<QAction*>(name);
}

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
    int Made = 0;

    void Install(TForm1& w) {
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
        TForm1 w;
        QCOMPARE(w.windowTitle(), QString("Kestrova"));
        QCOMPARE(w.size(), QSize(1036, 765));
        QVERIFY(qobject_cast<QMdiArea*>(w.centralWidget()));

        QStringList menus;
        for (QAction* a : w.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, QStringList({"File", "Managers", "Analyse", "Options", "Window", "Help"}));
        const QList<QAction*> bar = w.menuBar()->actions();
        QCOMPARE(Texts(bar[0]->menu()->actions()),
                 QStringList({"New", "Open...", "Save...", "Clear", "-", "Exit"}));
        QCOMPARE(Texts(bar[1]->menu()->actions()), QStringList({"Money Manager"}));
        QCOMPARE(Texts(bar[2]->menu()->actions()),
                 QStringList({"Support / Resistance Levels", "Backtest..."}));
        QCOMPARE(Texts(bar[3]->menu()->actions()), QStringList({"Options..."}));
        QCOMPARE(Texts(bar[4]->menu()->actions()), QStringList({"Cascade"}));
        QCOMPARE(Texts(bar[5]->menu()->actions()),
                 QStringList({"Detailed Instructions...", "-", "Copyrights"}));

        const struct {
            const char* Name;
            const char* Keys;
        } shortcuts[] = {{"new1", "Ctrl+N"}, {"Open1", "Ctrl+O"}, {"Save1", "Ctrl+S"}, {"Options2", "Ctrl+P"},
                         {"Clear1", ""},     {"Exit1", ""},       {"Copyrights1", ""}};
        for (const auto& s : shortcuts)
            QCOMPARE(Action(w, s.Name)->shortcut(), QKeySequence(s.Keys));
        for (const char* name : {"MoneyManager1", "Lines1", "Backtest1", "Cascade1", "DetailedInstructions1"})
            QVERIFY2(Action(w, name), name);

        QToolBar* tools = w.findChild<QToolBar*>();
        QVERIFY(tools);
        QStringList tips;
        for (QAction* a : tools->actions())
            tips << (a->isSeparator() ? "-" : a->toolTip());
        QCOMPARE(tips, QStringList({"New", "Open Existing", "Save", "-", "Money Manager",
                                    "Support&Resistance Lines", "Backtest", "-", "Detailed Instruction"}));
        for (QAction* a : tools->actions())
            QVERIFY(a->isSeparator() || !a->icon().isNull());
    }

    void workspaceCommandsWaitForAWorkspaceFactory() {
        TScriptedPrompt prompt;
        TForm1 w;
        QVERIFY(!Action(w, "new1")->isEnabled());
        QVERIFY(!Action(w, "Open1")->isEnabled());
        QVERIFY(!Action(w, "MoneyManager1")->isEnabled());
        QVERIFY(!Action(w, "Lines1")->isEnabled());
        Action(w, "Save1")->trigger();
        Action(w, "Clear1")->trigger();
        QVERIFY(Log.isEmpty());
        Install(w);
        QVERIFY(Action(w, "new1")->isEnabled());
        QVERIFY(Action(w, "Open1")->isEnabled());
    }

    void newOpenSaveClearActOnTheActiveWorkspace() {
        TScriptedPrompt prompt;
        TForm1 w;
        Install(w);
        w.show();

        Action(w, "Open1")->trigger(); // no workspace yet: New first, then Load in it
        QCOMPARE(w.Workspaces().size(), 1);
        QCOMPARE(Log, QStringList({"Load:1"}));

        Action(w, "new1")->trigger();
        Action(w, "new1")->trigger();
        QCOMPARE(w.Workspaces().size(), 3);
        QCOMPARE(w.ActiveWorkspace(), w.Workspaces()[2]);
        for (QWidget* ws : w.Workspaces())
            QCOMPARE(ws->windowTitle(), QString("Calculate"));

        w.MdiArea()->setActiveSubWindow(w.MdiArea()->subWindowList()[1]);
        Action(w, "Save1")->trigger();
        Action(w, "Clear1")->trigger();
        Action(w, "Open1")->trigger();
        QCOMPARE(Log, QStringList({"Load:1", "Save:2", "Clear:2", "Load:2"}));

        for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
            sub->close();
        QTest::qWait(1);
        QCOMPARE(w.Workspaces().size(), 0);
        Log.clear();
        Action(w, "Save1")->trigger();
        Action(w, "Clear1")->trigger();
        QVERIFY(Log.isEmpty());
    }

    void anErrorEndingACommandGoesToTheErrorBox() {
        TScriptedPrompt prompt;
        TForm1 w;
        w.SetWorkspaceFactory([this] {
            auto* ws = new TFakeWorkspace(++Made, &Log);
            ws->FailSave = true;
            return ws;
        });
        w.show();
        Action(w, "new1")->trigger();
        Action(w, "Save1")->trigger();
        QCOMPARE(prompt.Shown.size(), size_t(1));
        QCOMPARE(prompt.Shown[0].Kind, std::string("error"));
        QCOMPARE(prompt.Shown[0].Text, std::string("Unable to write to /nowhere/x.SAV"));
        Action(w, "Clear1")->trigger(); // the program goes on
        QCOMPARE(Log, QStringList({"Save:1", "Clear:1"}));
    }

    void cascadeArrangesTheWorkspaces() {
        TScriptedPrompt prompt;
        TForm1 w;
        Install(w);
        w.show();
        for (int i = 0; i < 3; ++i)
            Action(w, "new1")->trigger();
        for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
            sub->move(5, 5);
        Action(w, "Cascade1")->trigger();
        QList<QPoint> corners;
        for (QMdiSubWindow* sub : w.MdiArea()->subWindowList(QMdiArea::StackingOrder))
            corners << sub->pos();
        QCOMPARE(corners.size(), 3);
        QVERIFY(corners[0].x() < corners[1].x() && corners[1].x() < corners[2].x());
        QVERIFY(corners[0].y() < corners[1].y() && corners[1].y() < corners[2].y());
    }

    void optionsRunsTheDialogThenReappliesInOrder() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TForm1 w;
        Install(w);
        int refreshes = 0;
        SetMoneyManagerRefresh([&] {
            Log << "MoneyManager";
            ++refreshes;
        });
        w.show();
        for (int i = 0; i < 3; ++i)
            Action(w, "new1")->trigger();
        w.MdiArea()->setActiveSubWindow(w.MdiArea()->subWindowList()[0]);

        bool seen = false;
        test::WhenModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<TOptionsDialogView*>(modal);
            seen = dlg != nullptr;
            if (!dlg) return modal->close(), void();
            QCOMPARE(dlg->windowTitle(), QString("Options"));
            dlg->findChild<QComboBox*>("ComboBox1")->setCurrentIndex(1);
            QTest::mouseClick(dlg->findChild<QPushButton*>("Button4"), Qt::LeftButton);
            QTest::keyClick(dlg, Qt::Key_Escape); // closing by Cancel still re-applies
        });
        Action(w, "Options2")->trigger();
        SetMoneyManagerRefresh(nullptr);
        QVERIFY(seen);
        QCOMPARE(ReadTimeFrameParams(0).Decimals, 2);
        QCOMPARE(Log, QStringList({"TimeFrame:1", "TimeFrame:2", "TimeFrame:3", "MoneyManager"}));
        QCOMPARE(refreshes, 1);
    }

    // The help file beside the executable when it is there, else the bundled manual, else nothing.
    void detailedInstructionsOpensTheHelpFileOrTheManual() {
        test::TGuiTempDir dir;
        TScriptedPrompt prompt;
        TForm1 w;
        auto opened = [&]() -> std::string {
            prompt.Shown.clear();
            Action(w, "DetailedInstructions1")->trigger();
            if (prompt.Shown.size() != 1 || prompt.Shown[0].Kind != "desktop") return "(not one file opened)";
            return prompt.Shown[0].Text;
        };
        Action(w, "DetailedInstructions1")->trigger();
        QVERIFY(prompt.Shown.empty());

        auto touch = [&](const QString& name) {
            QFile file(dir.File(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        };
        QVERIFY(QDir(dir.File(QString())).mkpath("manual"));
        touch("manual/index.html");
        QCOMPARE(opened(), dir.Path("manual/index.html"));
        touch("kestrovahelp.chm");
        QCOMPARE(opened(), dir.Path("kestrovahelp.chm"));
    }

    void copyrightsShowsTheAboutBox() {
        TScriptedPrompt prompt;
        TForm1 w;
        w.show();
        QString title, version, text, site;
        QSize size;
        QColor normal, hover, left;
        bool underlined = false, okIsDefault = false;
        test::WhenModal([&](QWidget* modal) {
            auto* about = qobject_cast<TFrmAbout*>(modal);
            if (!about) return modal->close(), void();
            title = about->windowTitle();
            size = about->size();
            version = about->findChild<QLabel*>("Label2")->text();
            text = about->findChild<QLabel*>("Label3")->text();
            auto* link = about->findChild<TLinkLabel*>("Label4");
            site = link->text();
            underlined = link->font().underline();
            normal = link->palette().color(QPalette::WindowText);
            link->Label4MouseEnter();
            hover = link->palette().color(QPalette::WindowText);
            link->Label4MouseLeave();
            left = link->palette().color(QPalette::WindowText);
            QTest::mouseClick(link, Qt::LeftButton);
            auto* ok = about->findChild<QPushButton*>("Button1");
            okIsDefault = ok->isDefault();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        Action(w, "Copyrights1")->trigger();
        QCOMPARE(title, QString("Copyrights"));
        QCOMPARE(size, QSize(536, 404));
        QCOMPARE(version, QString("v.3.32"));
        QVERIFY(text.startsWith("Kestrova is a stand-alone program that generates signals"));
        QVERIFY(text.contains("Software generates \"Buy\", \"Sell\" and \"NoTrade\" signals"));
        QVERIFY(text.endsWith("such as Metatrader4."));
        QCOMPARE(site, QString(AboutWebAddress));
        QVERIFY(underlined);
        QCOMPARE(normal, QColor(Qt::blue));
        QCOMPARE(hover, QColor(Qt::red));
        QCOMPARE(left, QColor(Qt::blue));
        QVERIFY(okIsDefault);
        QCOMPARE(prompt.Shown.size(), size_t(1));
        QCOMPARE(prompt.Shown[0].Kind, std::string("desktop"));
        QCOMPARE(prompt.Shown[0].Text, std::string(AboutWebAddress));
    }

    void toolsAreShownTheirWay() {
        TScriptedPrompt prompt;
        TForm1 w;
        QWidget money;
        QDialog lines;
        w.SetMoneyManagerWindow(&money);
        w.SetSupportLinesWindow(&lines);
        QVERIFY(Action(w, "MoneyManager1")->isEnabled());
        QVERIFY(Action(w, "Lines1")->isEnabled());
        Action(w, "MoneyManager1")->trigger();
        QVERIFY(money.isVisible());
        QVERIFY(!money.isModal());
        bool modal = false;
        test::WhenModal([&](QWidget* m) {
            modal = m == &lines;
            m->close();
        });
        Action(w, "Lines1")->trigger();
        QVERIFY(modal);
    }

    void backtestOpensForTheActiveWorkspace() {
        TScriptedPrompt prompt;
        TForm1 w;
        Install(w);
        w.show();
        QList<QWidget*> asked;
        QVERIFY(!Action(w, "Backtest1")->isEnabled()); // no opener yet
        w.SetBacktestOpener([&](QWidget* workspace) { asked << workspace; });
        QVERIFY(!Action(w, "Backtest1")->isEnabled()); // no workspace yet
        Action(w, "new1")->trigger();
        Action(w, "new1")->trigger();
        QVERIFY(Action(w, "Backtest1")->isEnabled());
        w.MdiArea()->setActiveSubWindow(w.MdiArea()->subWindowList()[0]);
        Action(w, "Backtest1")->trigger();
        QCOMPARE(asked, QList<QWidget*>({w.Workspaces()[0]}));
        for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
            sub->close();
        QTest::qWait(1);
        QVERIFY(!Action(w, "Backtest1")->isEnabled());
    }

    void exitClosesTheMainWindow() {
        TScriptedPrompt prompt;
        TForm1 w;
        Install(w);
        w.show();
        Action(w, "new1")->trigger();
        QSignalSpy closed(&w, &TForm1::Closed);
        Action(w, "Exit1")->trigger();
        QCOMPARE(closed.count(), 1);
        QVERIFY(w.IsClosing());
        QVERIFY(!w.isVisible());
        QVERIFY(prompt.Shown.empty());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
