/*
 * The program's main window: an MDI area that holds the workspace windows and at most one
 * watchlist, with menus and a toolbar whose AddAction handlers all run through RunCommand. Its
 * parts arrive through setters: factories for workspaces and the watchlist, the money manager and
 * support-lines windows, and the backtest opener. Each setter reruns UpdateActions, so an action
 * is enabled only once its part exists. Workspaces are reached as TWorkspaceCommands through a
 * dynamic_cast of a subwindow's widget. Places are restored when windows open and kept when they
 * close, and closeEvent asks a single question about every unsaved workspace.
 */
#include "gui/MainWindow.h"

#include "base/AppPaths.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "forms/ScreenResolution.h"
#include "forms/ToolLinks.h"
#include "gui/AboutBox.h"
#include "gui/Artwork.h"
#include "gui/CommandGuard.h"
#include "gui/HelpWindow.h"
#include "gui/OptionsDialogView.h"
#include "gui/RecentFiles.h"
#include "gui/WindowPlaces.h"
#include "gui/WorkspaceCommands.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace kestrova::gui {

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Kestrova"));
    setWindowIcon(PictureIcon(QStringLiteral("app_icon")));

    MdiArea_ = new QMdiArea(this);
    MdiArea_->setObjectName(QStringLiteral("MdiArea"));
    MdiArea_->setBackground(QColor(0x5b, 0x6b, 0x7d));
    MdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(MdiArea_);
    // A change of the active subwindow changes which workspace commands apply.
    connect(MdiArea_, &QMdiArea::subWindowActivated, this, [this] { UpdateActions(); });

    CreateActions();

    // The window is fitted to the screen first and a kept place restored afterwards, so a kept
    // place overrides the centred default; Restored_ tells showEvent whether to fit again.
    FitToScreen();
    Restored_ = TWindowPlaces::Restore(*this, QString::fromLatin1(PlaceKey));
    CheckScreenResolution();
}

void TMainWindow::FitToScreen() {
    const QSize wanted(1036, 765);
    QScreen* s = screen();
    if (!s) {
        resize(wanted);
        return;
    }
    const QRect area = s->availableGeometry();
    // The window system's frame is known once the window is on show; before that, room is left
    // for a title bar and borders, so that the status line is never below the screen's edge.
    QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    if (frame.height() <= 0) frame = TWindowPlaces::AssumedFrame;
    // Example: an available area of 1280x720 and a 10x40 frame bound the wanted size to 1036x680.
    // The outer size is 1046x720, so the window moves (1280 - 1046) / 2 = 117 pixels from the left
    // and 0 from the top. The minimum size hint wins even when it exceeds the screen.
    const QSize fitted = wanted.boundedTo(area.size() - frame).expandedTo(minimumSizeHint());
    resize(fitted);
    const QSize outer = fitted + frame;
    move(area.left() + std::max(0, (area.width() - outer.width()) / 2),
         area.top() + std::max(0, (area.height() - outer.height()) / 2));
}

void TMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs once, at the first show, when the real frame is known; skipped when a kept place was
    // restored.
    if (!Fitted_) {
        Fitted_ = true;
        if (!Restored_) FitToScreen();
    }
}

TMainWindow::~TMainWindow() {
    // Cuts the MDI area's connections to this window, so subwindowActivated, which can fire while
    // the children are torn down, no longer reaches UpdateActions once this object is being
    // destroyed.
    if (MdiArea_) MdiArea_->disconnect(this);
}

void TMainWindow::CheckScreenResolution() {
    const int dpi = WrongScreenResolution(PrimaryScreenDpi());
    // A non-zero result is a resolution the program warns about, and that value goes into the
    // message.
    if (dpi != 0) ShowMessage("Error", ResolutionMessage(dpi), TMsgIcon::Error);
}

TScreenDpi TMainWindow::PrimaryScreenDpi() {
    TScreenDpi dpi;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        dpi.LogicalDpi = s->logicalDotsPerInch();
        dpi.DevicePixelRatio = s->devicePixelRatio();
    }
    // Qt's own zoom of the whole interface, which it applies whether or not it scales to the screen.
    bool ok = false;
    // Text that is not a number, or a factor of zero or less, leaves the default UserScaleFactor.
    const double zoom = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (ok && zoom > 0) dpi.UserScaleFactor = zoom;
    return dpi;
}

std::string TMainWindow::HelpFilePath() {
    // ShowHelp opens this file when it exists and falls back to the HTML manual otherwise.
    return InExecutableDir("kestrovahelp.chm");
}

QAction* TMainWindow::AddAction(const char* objectName, const QString& text, void (TMainWindow::*handler)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(objectName));
    // Taking a member pointer lets every action share one wrapper that runs its handler inside
    // RunCommand.
    connect(action, &QAction::triggered, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    return action;
}

void TMainWindow::CreateActions() {
    QAction* newAction = AddAction("NewAction", QStringLiteral("&New"), &TMainWindow::NewWorkspace);
    newAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    newAction->setToolTip(QStringLiteral("New"));
    newAction->setIcon(PictureIcon(QStringLiteral("tool_new")));

    QAction* openAction = AddAction("OpenAction", QStringLiteral("&Open..."), &TMainWindow::OpenFile);
    openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    openAction->setToolTip(QStringLiteral("Open Existing"));
    openAction->setIcon(PictureIcon(QStringLiteral("tool_open")));

    QAction* saveAction = AddAction("SaveAction", QStringLiteral("&Save..."), &TMainWindow::SaveWorkspace);
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAction->setToolTip(QStringLiteral("Save"));
    saveAction->setIcon(PictureIcon(QStringLiteral("tool_save")));

    // A workspace's Save always asks for the file, so Save As is the same command under the name
    // the desktop's programs give it.
    QAction* saveAsAction =
        AddAction("SaveAsAction", QStringLiteral("Save &As..."), &TMainWindow::SaveWorkspace);
    saveAsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

    QAction* clearAction = AddAction("ClearAction", QStringLiteral("&Clear"), &TMainWindow::ClearWorkspace);
    QAction* exitAction = AddAction("ExitAction", QStringLiteral("E&xit"), &TMainWindow::Exit);
    exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QAction* moneyAction =
        AddAction("MoneyManagerAction", QStringLiteral("&Money Manager"), &TMainWindow::ShowMoneyManager);
    moneyAction->setToolTip(QStringLiteral("Money Manager"));
    moneyAction->setIcon(PictureIcon(QStringLiteral("tool_money")));

    QAction* linesAction = AddAction("SupportLinesAction", QStringLiteral("&Support / Resistance Levels"),
                                     &TMainWindow::ShowSupportLines);
    linesAction->setToolTip(QStringLiteral("Support&Resistance Lines"));
    linesAction->setIcon(PictureIcon(QStringLiteral("tool_lines")));

    QAction* backtestAction =
        AddAction("BacktestAction", QStringLiteral("&Backtest..."), &TMainWindow::ShowBacktest);
    backtestAction->setToolTip(QStringLiteral("Backtest"));
    backtestAction->setIcon(PictureIcon(QStringLiteral("tool_backtest")));

    QAction* optionsAction =
        AddAction("OptionsAction", QStringLiteral("&Options..."), &TMainWindow::ShowOptions);
    optionsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    optionsAction->setToolTip(QStringLiteral("Options"));
    optionsAction->setIcon(PictureIcon(QStringLiteral("tool_options")));

    QAction* fitAction = AddAction("FitDistancesAction", QStringLiteral("&Fit Distances to This Export"),
                                   &TMainWindow::FitDistances);
    fitAction->setToolTip(
        QStringLiteral("Stop loss and take profit from the export's volatility, kept for its "
                       "instrument"));

    QAction* watchlistAction =
        AddAction("WatchlistAction", QStringLiteral("&Watchlist"), &TMainWindow::ShowWatchlist);
    watchlistAction->setToolTip(QStringLiteral("Watchlist"));
    watchlistAction->setIcon(PictureIcon(QStringLiteral("tool_watchlist")));

    QAction* cascadeAction =
        AddAction("CascadeAction", QStringLiteral("&Cascade"), &TMainWindow::CascadeWindows);
    QAction* tileAction = AddAction("TileAction", QStringLiteral("&Tile"), &TMainWindow::TileWindows);
    QAction* nextAction =
        AddAction("NextWindowAction", QStringLiteral("&Next Window"), &TMainWindow::NextWindow);
    // Both shortcut pairs cycle through the subwindows, the watchlist included.
    nextAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)});
    QAction* previousAction =
        AddAction("PreviousWindowAction", QStringLiteral("&Previous Window"), &TMainWindow::PreviousWindow);
    previousAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});

    QAction* helpAction =
        AddAction("HelpAction", QStringLiteral("&Detailed Instructions..."), &TMainWindow::ShowHelp);
    helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    helpAction->setToolTip(QStringLiteral("Detailed Instruction"));
    helpAction->setIcon(PictureIcon(QStringLiteral("tool_help")));

    QAction* aboutAction = AddAction("AboutAction", QStringLiteral("&Copyrights"), &TMainWindow::ShowAbout);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(newAction);
    file->addAction(openAction);
    file->addAction(saveAction);
    file->addAction(saveAsAction);
    RecentMenu_ = file->addMenu(QStringLiteral("&Recent Files"));
    RecentMenu_->setObjectName(QStringLiteral("RecentFilesMenu"));
    connect(RecentMenu_, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    file->addAction(clearAction);
    file->addSeparator();
    file->addAction(exitAction);

    QMenu* managers = menuBar()->addMenu(QStringLiteral("&Managers"));
    managers->setObjectName(QStringLiteral("ManagersMenu"));
    managers->addAction(moneyAction);

    QMenu* analyse = menuBar()->addMenu(QStringLiteral("&Analyse"));
    analyse->setObjectName(QStringLiteral("AnalyseMenu"));
    analyse->addAction(linesAction);
    analyse->addAction(backtestAction);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("OptionsMenu"));
    options->addAction(optionsAction);
    options->addSeparator();
    options->addAction(fitAction);
    // Whether the active workspace shows an export changes inside it: asked when the menu opens.
    connect(options, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("WindowMenu"));
    window->addAction(watchlistAction);
    window->addSeparator();
    window->addAction(cascadeAction);
    window->addAction(tileAction);
    window->addSeparator();
    window->addAction(nextAction);
    window->addAction(previousAction);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addAction(helpAction);
    help->addSeparator();
    help->addAction(aboutAction);

    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar"));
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
    bar->addAction(watchlistAction);
    bar->addSeparator();
    bar->addAction(helpAction);

    // Sets the starting state; at this point no factory or window has been set, so every action
    // that needs one starts disabled.
    UpdateActions();
}

void TMainWindow::UpdateActions() {
    auto enable = [this](const char* name, bool on) {
        // Actions are found by their object name; a name with no action behind it does nothing.
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(on);
    };
    const bool workspaces = static_cast<bool>(WorkspaceFactory_);
    enable("NewAction", workspaces);
    enable("OpenAction", workspaces);
    enable("MoneyManagerAction", MoneyManager_ != nullptr);
    enable("SupportLinesAction", SupportLines_ != nullptr);
    // Backtest needs an opener and an active workspace, so it turns off while the watchlist is
    // active.
    enable("BacktestAction", BacktestOpener_ && ActiveWorkspace() != nullptr);
    enable("WatchlistAction", static_cast<bool>(WatchlistFactory_));
    const TWorkspaceCommands* workspace = ActiveCommands();
    enable("FitDistancesAction", workspace && workspace->CanFitDistances());
}

void TMainWindow::SetWorkspaceFactory(TWorkspaceFactory factory) {
    WorkspaceFactory_ = std::move(factory);
    UpdateActions();
}

void TMainWindow::SetMoneyManagerWindow(QWidget* window) {
    MoneyManager_ = window;
    UpdateActions();
}

void TMainWindow::SetSupportLinesWindow(QDialog* window) {
    SupportLines_ = window;
    UpdateActions();
}

void TMainWindow::SetBacktestOpener(TBacktestOpener opener) {
    BacktestOpener_ = std::move(opener);
    UpdateActions();
}

void TMainWindow::SetWatchlistFactory(TWatchlistFactory factory) {
    WatchlistFactory_ = std::move(factory);
    UpdateActions();
}

QWidget* TMainWindow::Watchlist() const {
    return Watchlist_ ? Watchlist_->widget() : nullptr;
}

QList<QWidget*> TMainWindow::Workspaces() const {
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : MdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget() && sub != Watchlist_) out << sub->widget();
    return out;
}

QWidget* TMainWindow::ActiveWorkspace() const {
    // The current child stays the active workspace also while the program is not the active
    // application.
    QMdiSubWindow* sub = MdiArea_->currentSubWindow();
    // While the watchlist is the current subwindow, there is no active workspace.
    return sub && sub != Watchlist_ ? sub->widget() : nullptr;
}

TWorkspaceCommands* TMainWindow::ActiveCommands() const {
    // Null when there is no active workspace or when its widget does not implement
    // TWorkspaceCommands.
    return dynamic_cast<TWorkspaceCommands*>(ActiveWorkspace());
}

void TMainWindow::NewWorkspace() {
    if (!WorkspaceFactory_) return;
    QWidget* workspace = WorkspaceFactory_();
    // The factory may return null, and then no window is added.
    if (!workspace) return;
    // The list is taken before adding, so PlaceNewChild steps from the window made before this
    // one.
    const QList<QMdiSubWindow*> before = MdiArea_->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow* sub =
        MdiArea_->addSubWindow(workspace, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    workspace->installEventFilter(this);
    // The size the last workspace had, else the one it asks for; within the area, so that its
    // foot is never cut off.
    TWindowPlaces::Restore(*sub, QStringLiteral("Workspace"));
    // Placing runs after Restore, so the cascade sets the position whatever Restore did, while the
    // kept size stays.
    PlaceNewChild(sub, before);
    if (MdiArea_->isVisible() && !sub->isMaximized()) {
        const QSize view = MdiArea_->viewport()->size();
        const QSize room(std::max(0, view.width() - sub->x()), std::max(0, view.height() - sub->y()));
        // Example: a 1000x700 viewport and a window at (24, 24) leave 976x676; the window only
        // shrinks to that room, never below its minimum size hint.
        sub->resize(sub->size().boundedTo(room).expandedTo(sub->minimumSizeHint()));
    }
    workspace->show();
    MdiArea_->setActiveSubWindow(sub);
}

void TMainWindow::PlaceNewChild(QMdiSubWindow* sub, const QList<QMdiSubWindow*>& before) {
    // Each new window one step down and right of the last one made; back to the corner when the
    // next step would leave too little of it in view.
    QPoint at(0, 0);
    if (!before.isEmpty()) {
        at = before.last()->pos() + QPoint(CascadeStep, CascadeStep);
        const QSize view = MdiArea_->viewport()->size();
        // The position resets to the corner when the next step would come within four steps of the
        // viewport's right or bottom edge.
        if (at.x() > view.width() - 4 * CascadeStep || at.y() > view.height() - 4 * CascadeStep)
            at = QPoint(0, 0);
    }
    sub->move(at);
}

void TMainWindow::ShowWatchlist() {
    if (!Watchlist_) {
        if (!WatchlistFactory_) return;
        QWidget* watchlist = WatchlistFactory_();
        if (!watchlist) return;
        const QList<QMdiSubWindow*> before = MdiArea_->subWindowList(QMdiArea::CreationOrder);
        Watchlist_ =
            MdiArea_->addSubWindow(watchlist, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                  Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        Watchlist_->setAttribute(Qt::WA_DeleteOnClose);
        Watchlist_->setWindowIcon(watchlist->windowIcon());
        PlaceNewChild(Watchlist_, before);
        // The size the window asks for, within the area once that is on show.
        QSize size = watchlist->size() + (Watchlist_->size() - Watchlist_->contentsRect().size());
        if (MdiArea_->isVisible()) {
            const QSize view = MdiArea_->viewport()->size();
            size = size.boundedTo(QSize(std::max(400, view.width() - Watchlist_->x()),
                                        std::max(300, view.height() - Watchlist_->y())));
        }
        Watchlist_->resize(size);
        // Esc closes the watchlist as it does the other tool windows; the list goes on being
        // watched when it is opened again.
        auto* close = new QAction(Watchlist_);
        close->setObjectName(QStringLiteral("CloseWatchlistAction"));
        close->setShortcut(QKeySequence(Qt::Key_Escape));
        // Esc acts only while the focus is inside the watchlist, so it does not close a workspace.
        close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(close, &QAction::triggered, Watchlist_, &QMdiSubWindow::close);
        Watchlist_->addAction(close);
        // The event filter keeps the watchlist's place under "Watchlist" when it closes.
        watchlist->installEventFilter(this);
        // Restore comes after the computed size, so a kept place wins over it.
        TWindowPlaces::Restore(*Watchlist_, QStringLiteral("Watchlist"));
        watchlist->show();
    }
    // An existing watchlist is brought back even when minimized or maximized.
    Watchlist_->showNormal();
    MdiArea_->setActiveSubWindow(Watchlist_);
}

void TMainWindow::OpenFile() {
    if (!ActiveWorkspace()) NewWorkspace();
    // Without a workspace factory, no workspace appears and Load is never called.
    if (TWorkspaceCommands* workspace = ActiveCommands()) workspace->Load();
}

void TMainWindow::OpenFiles(const QStringList& files) {
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The first file goes into the workspace the start made, also behind the watchlist.
        if (i == 0 && !ActiveWorkspace() && Workspaces().size() == 1)
            for (QMdiSubWindow* sub : MdiArea_->subWindowList())
                if (sub->widget() == Workspaces().front()) MdiArea_->setActiveSubWindow(sub);
        // Each further file gets a workspace of its own.
        if (i > 0 || !ActiveWorkspace()) NewWorkspace();
        LoadIntoActive(files[i]);
    }
}

void TMainWindow::OpenRecentFile(const QString& path) {
    if (!ActiveWorkspace()) NewWorkspace();
    LoadIntoActive(path);
}

void TMainWindow::LoadIntoActive(const QString& path) {
    TWorkspaceCommands* workspace = ActiveCommands();
    if (!workspace) return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The absolute path is noted as recent before Open runs; the lambda holds the workspace
    // pointer and its own copy of the path.
    TRecentFiles::Note(absolute);
    RunCommand([workspace, file = absolute.toStdString()] { workspace->Open(file); });
}

void TMainWindow::FillRecentMenu() {
    // Rebuilt each time the menu opens, so it always lists what TRecentFiles holds now.
    RecentMenu_->clear();
    const QStringList files = TRecentFiles::Files();
    for (qsizetype i = 0; i < files.size(); ++i) {
        QAction* action =
            RecentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
        action->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        action->setToolTip(files[i]);
        action->setStatusTip(files[i]);
        // Without a workspace factory, no workspace can be made to load into.
        action->setEnabled(static_cast<bool>(WorkspaceFactory_));
        connect(action, &QAction::triggered, this, [this, path = files[i]] { OpenRecentFile(path); });
    }
    if (files.isEmpty()) RecentMenu_->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

void TMainWindow::SaveWorkspace() {
    if (TWorkspaceCommands* workspace = ActiveCommands()) workspace->Save();
}

void TMainWindow::ClearWorkspace() {
    if (TWorkspaceCommands* workspace = ActiveCommands()) workspace->ClearAll();
}

void TMainWindow::FitDistances() {
    // Checked again here because the action's enabled state is refreshed only when a setter runs,
    // the active window changes or the Options menu opens.
    if (TWorkspaceCommands* workspace = ActiveCommands(); workspace && workspace->CanFitDistances())
        workspace->FitDistances();
}

void TMainWindow::Exit() {
    close();
}

void TMainWindow::ShowMoneyManager() {
    if (!MoneyManager_) return;
    MoneyManager_->show();
    MoneyManager_->raise();
    MoneyManager_->activateWindow();
}

void TMainWindow::ShowSupportLines() {
    // exec runs the dialog modally and returns only once it is closed.
    if (SupportLines_) SupportLines_->exec();
}

void TMainWindow::ShowBacktest() {
    if (QWidget* workspace = ActiveWorkspace(); workspace && BacktestOpener_) BacktestOpener_(workspace);
}

void TMainWindow::ShowOptions() {
    {
        // The dialog opens at the active workspace's time frame.
        std::optional<TTimeFrame> timeFrame;
        if (const TWorkspaceCommands* workspace = ActiveCommands())
            timeFrame = workspace->WorkspaceTimeFrame();
        // The block destroys the dialog before the windows reapply the options and OptionsSaved
        // goes out; both happen whatever the dialog's result.
        TOptionsDialogView dialog(this, timeFrame);
        dialog.exec();
    }
    ReapplyOptionsToWindows();
    emit OptionsSaved();
}

void TMainWindow::ReapplyOptionsToWindows() {
    for (QWidget* w : Workspaces())
        if (auto* workspace = dynamic_cast<TWorkspaceCommands*>(w)) workspace->ApplyTimeFrame();
    RefreshMoneyManager();
}

void TMainWindow::CascadeWindows() {
    MdiArea_->cascadeSubWindows();
}

void TMainWindow::TileWindows() {
    MdiArea_->tileSubWindows();
}

void TMainWindow::NextWindow() {
    MdiArea_->activateNextSubWindow();
}

void TMainWindow::PreviousWindow() {
    MdiArea_->activatePreviousSubWindow();
}

void TMainWindow::ShowHelp() {
    const std::string path = HelpFilePath();
    std::error_code error;
    // The error_code form does not throw, and an error counts as no file.
    if (std::filesystem::is_regular_file(path, error)) {
        Prompt().OpenWithDesktop(path);
        return;
    }
    // Without the help file: the user manual that comes with the program, in a window of its own.
    const std::string manual = ManualIndexPath();
    // An empty path means the manual was not found; the message gives both places, normalised,
    // relative to the executable.
    if (manual.empty()) {
        const auto place = [](const char* name) {
            return std::filesystem::path(InExecutableDir(name)).lexically_normal().string();
        };
        ShowMessage("Information",
                    "The user manual was not found. It is looked for in " + place("manual/index.html") +
                        " and " + place("../share/doc/kestrova/index.html") + ".",
                    TMsgIcon::Information);
        return;
    }
    // Made at the first request and reused afterwards; asking again shows it and brings it to the
    // front.
    if (!Help_) Help_ = new THelpWindow(QString::fromStdString(manual), this);
    Help_->show();
    Help_->raise();
    Help_->activateWindow();
}

void TMainWindow::ShowAbout() {
    TAboutBox about(this);
    about.exec();
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The watchlist and the workspaces keep their place whenever they close (a new workspace takes
    // the last one's size).
    if (event->type() == QEvent::Close)
        for (QMdiSubWindow* sub : MdiArea_->subWindowList())
            if (sub->widget() == watched)
                TWindowPlaces::Keep(*sub, sub == Watchlist_ ? QStringLiteral("Watchlist")
                                                            : QStringLiteral("Workspace"));
    return QMainWindow::eventFilter(watched, event);
}

std::string TMainWindow::UnsavedQuestion(const std::vector<std::string>& names) {
    // One name gives a sentence naming it; more give a count followed by one bulleted line per
    // workspace.
    if (names.size() == 1)
        return "The workspace \"" + names.front() +
               "\" has results that are not saved. Do you want to save data?";
    std::string text =
        FormatInt(static_cast<long long>(names.size())) + " workspaces have results that are not saved:";
    for (const std::string& name : names)
        text += "\n\u2022 " + name;
    return text + "\nDo you want to save data?";
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    // One question naming every workspace whose results are not saved; Cancel keeps the program
    // open.
    std::vector<TWorkspaceCommands*> unsaved;
    std::vector<std::string> names;
    QMdiSubWindow* first = nullptr;
    // Creation order sets the order of the names in the question and the order of saving.
    for (QMdiSubWindow* sub : MdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        if (sub == Watchlist_) continue;
        if (auto* workspace = dynamic_cast<TWorkspaceCommands*>(sub->widget());
            workspace && workspace->HasUnsavedResults()) {
            unsaved.push_back(workspace);
            names.push_back(sub->widget()->windowTitle().toStdString());
            if (!first) first = sub;
        }
    }
    if (!unsaved.empty()) {
        // The question stands over the workspace it is about, not over another one.
        if (unsaved.size() == 1 && first) MdiArea_->setActiveSubWindow(first);
        switch (AskSaveDiscardCancel("Information", UnsavedQuestion(names))) {
        case TMsgResult::Save:
            for (std::size_t i = 0; i < unsaved.size(); ++i) {
                // Each workspace is brought to the front before it saves, so its save dialog
                // stands over it. The first SaveResults that returns false keeps the program open;
                // workspaces saved before it stay saved.
                for (QMdiSubWindow* sub : MdiArea_->subWindowList())
                    if (dynamic_cast<TWorkspaceCommands*>(sub->widget()) == unsaved[i])
                        MdiArea_->setActiveSubWindow(sub);
                if (!unsaved[i]->SaveResults()) {
                    event->ignore();
                    return;
                }
            }
            break;
        case TMsgResult::Discard:
            break;
        // Cancel, and any answer other than Save or Discard, keeps the program open.
        default:
            event->ignore();
            return;
        }
    }
    // Reached only once closing goes ahead; places are kept after this point.
    Closing_ = true;
    TWindowPlaces::Keep(*this, QString::fromLatin1(PlaceKey));
    if (Watchlist_) TWindowPlaces::Keep(*Watchlist_, QStringLiteral("Watchlist"));
    // The tool windows still open keep their places too (the program ends without hiding them).
    if (MoneyManager_ && MoneyManager_->isVisible())
        TWindowPlaces::Keep(*MoneyManager_, QStringLiteral("MoneyManager"));
    if (Help_ && Help_->isVisible()) TWindowPlaces::Keep(*Help_, QStringLiteral("Help"));
    // The current workspace's place is kept as the size for the first workspace of the next run.
    if (QMdiSubWindow* sub = MdiArea_->currentSubWindow(); sub && sub != Watchlist_)
        TWindowPlaces::Keep(*sub, QStringLiteral("Workspace"));
    event->accept();
    // Closed is emitted only after the close is accepted.
    emit Closed();
}

} // namespace kestrova::gui
