#include "gui/MainWindow.h"

#include "forms/ScreenResolution.h"
#include "base/AppPaths.h"
#include "base/UserPrompt.h"
#include "gui/AboutBox.h"
#include "gui/Artwork.h"
#include "gui/CommandGuard.h"
#include "gui/OptionsDialogView.h"
#include "gui/WorkspaceCommands.h"
#include "forms/ToolLinks.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include <filesystem>

namespace kestrova::gui {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kestrova"));
    setWindowIcon(PictureIcon(QStringLiteral("app_icon")));

    MdiArea_ = new QMdiArea(this);
    MdiArea_->setObjectName(QStringLiteral("MdiArea"));
    MdiArea_->setBackground(QColor(0x5b, 0x6b, 0x7d));
    MdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(MdiArea_);
    connect(MdiArea_, &QMdiArea::subWindowActivated, this, [this] { UpdateActions(); });

    CreateActions();

    resize(1036, 765);
    if (QScreen* s = screen()) {
        QRect area = s->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    FormCreate();
}

TForm1::~TForm1() {
    if (MdiArea_) MdiArea_->disconnect(this);
}

void TForm1::FormCreate() {
    const int dpi = WrongScreenResolution(PrimaryScreenDpi());
    if (dpi != 0) ShowMessage("Error", ResolutionMessage(dpi), TMsgIcon::Error);
}

TScreenDpi TForm1::PrimaryScreenDpi() {
    TScreenDpi dpi;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        dpi.LogicalDpi = s->logicalDotsPerInch();
        dpi.DevicePixelRatio = s->devicePixelRatio();
    }
    // Qt's own zoom of the whole interface, which it applies whether or not it scales to the screen.
    bool ok = false;
    const double zoom = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (ok && zoom > 0) dpi.UserScaleFactor = zoom;
    return dpi;
}

std::string TForm1::HelpFilePath() {
    return InExecutableDir("kestrovahelp.chm");
}

QAction* TForm1::AddAction(const char* objectName, const QString& text, void (TForm1::*handler)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(objectName));
    connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    return action;
}

void TForm1::CreateActions() {
    QAction* newAction = AddAction("new1", QStringLiteral("New"), &TForm1::new1Click);
    newAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    newAction->setToolTip(QStringLiteral("New"));
    newAction->setIcon(PictureIcon(QStringLiteral("tool_new")));

    QAction* openAction = AddAction("Open1", QStringLiteral("Open..."), &TForm1::Open1Click);
    openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    openAction->setToolTip(QStringLiteral("Open Existing"));
    openAction->setIcon(PictureIcon(QStringLiteral("tool_open")));

    QAction* saveAction = AddAction("Save1", QStringLiteral("Save..."), &TForm1::Save1Click);
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAction->setToolTip(QStringLiteral("Save"));
    saveAction->setIcon(PictureIcon(QStringLiteral("tool_save")));

    QAction* clearAction = AddAction("Clear1", QStringLiteral("Clear"), &TForm1::Clear1Click);
    QAction* exitAction = AddAction("Exit1", QStringLiteral("Exit"), &TForm1::Exit1Click);

    QAction* moneyAction =
        AddAction("MoneyManager1", QStringLiteral("Money Manager"), &TForm1::MoneyManager1Click);
    moneyAction->setToolTip(QStringLiteral("Money Manager"));
    moneyAction->setIcon(PictureIcon(QStringLiteral("tool_money")));

    QAction* linesAction =
        AddAction("Lines1", QStringLiteral("Support / Resistance Levels"), &TForm1::Lines1Click);
    linesAction->setToolTip(QStringLiteral("Support&Resistance Lines"));
    linesAction->setIcon(PictureIcon(QStringLiteral("tool_lines")));

    QAction* backtestAction = AddAction("Backtest1", QStringLiteral("Backtest..."), &TForm1::Backtest1Click);
    backtestAction->setToolTip(QStringLiteral("Backtest"));
    backtestAction->setIcon(PictureIcon(QStringLiteral("tool_backtest")));

    QAction* optionsAction = AddAction("Options2", QStringLiteral("Options..."), &TForm1::Options2Click);
    optionsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    optionsAction->setIcon(PictureIcon(QStringLiteral("tool_options")));

    QAction* cascadeAction = AddAction("Cascade1", QStringLiteral("Cascade"), &TForm1::Cascade1Click);

    QAction* helpAction = AddAction("DetailedInstructions1", QStringLiteral("Detailed Instructions..."),
                                    &TForm1::DetailedInstructions1Click);
    helpAction->setToolTip(QStringLiteral("Detailed Instruction"));
    helpAction->setIcon(PictureIcon(QStringLiteral("tool_help")));

    QAction* aboutAction = AddAction("Copyrights1", QStringLiteral("Copyrights"), &TForm1::Copyrights1Click);

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    file->addAction(newAction);
    file->addAction(openAction);
    file->addAction(saveAction);
    file->addAction(clearAction);
    file->addSeparator();
    file->addAction(exitAction);

    QMenu* managers = menuBar()->addMenu(QStringLiteral("Managers"));
    managers->setObjectName(QStringLiteral("Managers1"));
    managers->addAction(moneyAction);

    QMenu* analyse = menuBar()->addMenu(QStringLiteral("Analyse"));
    analyse->setObjectName(QStringLiteral("Analyse1"));
    analyse->addAction(linesAction);
    analyse->addAction(backtestAction);

    QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("Options1"));
    options->addAction(optionsAction);

    QMenu* window = menuBar()->addMenu(QStringLiteral("Window"));
    window->setObjectName(QStringLiteral("Window1"));
    window->addAction(cascadeAction);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    help->addAction(helpAction);
    help->addSeparator();
    help->addAction(aboutAction);

    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addAction(newAction);
    bar->addAction(openAction);
    bar->addAction(saveAction);
    bar->addSeparator();
    bar->addAction(moneyAction);
    bar->addAction(linesAction);
    bar->addAction(backtestAction);
    bar->addSeparator();
    bar->addAction(helpAction);

    UpdateActions();
}

void TForm1::UpdateActions() {
    auto enable = [this](const char* name, bool on) {
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(on);
    };
    const bool workspaces = static_cast<bool>(WorkspaceFactory_);
    enable("new1", workspaces);
    enable("Open1", workspaces);
    enable("MoneyManager1", MoneyManager_ != nullptr);
    enable("Lines1", SupportLines_ != nullptr);
    enable("Backtest1", BacktestOpener_ && ActiveWorkspace() != nullptr);
}

void TForm1::SetWorkspaceFactory(TWorkspaceFactory factory) {
    WorkspaceFactory_ = std::move(factory);
    UpdateActions();
}

void TForm1::SetMoneyManagerWindow(QWidget* window) {
    MoneyManager_ = window;
    UpdateActions();
}

void TForm1::SetSupportLinesWindow(QDialog* window) {
    SupportLines_ = window;
    UpdateActions();
}

void TForm1::SetBacktestOpener(TBacktestOpener opener) {
    BacktestOpener_ = std::move(opener);
    UpdateActions();
}

QList<QWidget*> TForm1::Workspaces() const {
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : MdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget()) out << sub->widget();
    return out;
}

QWidget* TForm1::ActiveWorkspace() const {
    // The current child stays the active workspace also while the program is not the active
    // application.
    QMdiSubWindow* sub = MdiArea_->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

TWorkspaceCommands* TForm1::ActiveCommands() const {
    return dynamic_cast<TWorkspaceCommands*>(ActiveWorkspace());
}

void TForm1::new1Click() {
    if (!WorkspaceFactory_) return;
    QWidget* workspace = WorkspaceFactory_();
    if (!workspace) return;
    QMdiSubWindow* sub =
        MdiArea_->addSubWindow(workspace, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    workspace->show();
    MdiArea_->setActiveSubWindow(sub);
}

void TForm1::Open1Click() {
    if (!ActiveWorkspace()) new1Click();
    if (TWorkspaceCommands* workspace = ActiveCommands()) workspace->Load();
}

void TForm1::Save1Click() {
    if (TWorkspaceCommands* workspace = ActiveCommands()) workspace->Save();
}

void TForm1::Clear1Click() {
    if (TWorkspaceCommands* workspace = ActiveCommands()) workspace->ClearAll();
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::MoneyManager1Click() {
    if (!MoneyManager_) return;
    MoneyManager_->show();
    MoneyManager_->raise();
    MoneyManager_->activateWindow();
}

void TForm1::Lines1Click() {
    if (SupportLines_) SupportLines_->exec();
}

void TForm1::Backtest1Click() {
    if (QWidget* workspace = ActiveWorkspace(); workspace && BacktestOpener_) BacktestOpener_(workspace);
}

void TForm1::Options2Click() {
    {
        TOptionsDialogView dialog(this);
        dialog.exec();
    }
    ReapplyOptionsToWindows();
}

void TForm1::ReapplyOptionsToWindows() {
    for (QWidget* w : Workspaces())
        if (auto* workspace = dynamic_cast<TWorkspaceCommands*>(w)) workspace->ApplyTimeFrame();
    RefreshMoneyManager();
}

void TForm1::Cascade1Click() {
    MdiArea_->cascadeSubWindows();
}

void TForm1::DetailedInstructions1Click() {
    const std::string path = HelpFilePath();
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        Prompt().OpenWithDesktop(path);
        return;
    }
    // Without the help file: the user manual that comes with the program, in the browser.
    const std::string manual = ManualIndexPath();
    if (!manual.empty()) Prompt().OpenWithDesktop(manual);
}

void TForm1::Copyrights1Click() {
    TFrmAbout about(this);
    about.exec();
}

void TForm1::closeEvent(QCloseEvent* event) {
    Closing_ = true;
    event->accept();
    emit Closed();
}

} // namespace kestrova::gui
