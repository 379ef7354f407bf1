// The main window: a multiple-document frame with the menus and tool bar. It holds no data of its
// own; each command creates a window or passes on to the active workspace. Workspaces and the two
// side tools are handed to it at start (SetWorkspaceFactory, SetMoneyManagerWindow,
// SetSupportLinesWindow, SetBacktestOpener); their commands stay disabled until then.
#pragma once

#include "forms/ScreenResolution.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QDialog;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace kestrova::gui {

class THelpWindow;
class TWorkspaceCommands;

class TMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainWindow(QWidget* parent = nullptr);
    // The multiple-document area announces the loss of its last window while the base classes
    // destroy it; by then this window is gone, so it stops listening first.
    ~TMainWindow() override;

    // Makes a new workspace window; it must also be a TWorkspaceCommands.
    using TWorkspaceFactory = std::function<QWidget*()>;
    void SetWorkspaceFactory(TWorkspaceFactory factory);
    // The money manager, shown without blocking and kept on top; not owned.
    void SetMoneyManagerWindow(QWidget* window);
    // The support and resistance window, shown modally; not owned.
    void SetSupportLinesWindow(QDialog* window);
    // Shows the backtest of a workspace window (the active one, when there is one).
    using TBacktestOpener = std::function<void(QWidget* workspace)>;
    void SetBacktestOpener(TBacktestOpener opener);
    // Makes the watchlist window, the one of the program, when it is first shown.
    using TWatchlistFactory = std::function<QWidget*()>;
    void SetWatchlistFactory(TWatchlistFactory factory);
    // The watchlist window while it is open, else nullptr.
    QWidget* Watchlist() const;

    QMdiArea* MdiArea() const { return MdiArea_; }
    // The workspace windows in the order they were opened, and the active one (or nullptr; also
    // while the watchlist is the active window).
    QList<QWidget*> Workspaces() const;
    QWidget* ActiveWorkspace() const;

    // What the windows learn of the primary screen for the resolution check at start.
    static TScreenDpi PrimaryScreenDpi();
    // The help file beside the executable.
    static std::string HelpFilePath();

    // The files named when the program starts: each opens in a workspace of its own as File >
    // Open would with that file chosen, price exports and workspaces (.SAV) alike. The first
    // goes into the workspace the start made.
    void OpenFiles(const QStringList& files);
    // File > Recent Files: the file into the active workspace, as File > Open would.
    void OpenRecentFile(const QString& path);
    // Makes the Recent Files menu of the files noted (RecentFiles.h); the menu does so when it opens.
    void FillRecentMenu();

    // The quit question: one workspace by its name, several listed one a line.
    static std::string UnsavedQuestion(const std::vector<std::string>& names);
    // The group of the main window's place in the windows' settings.
    static constexpr const char* PlaceKey = "MainWindow";

    // True once the main window is closing: the workspaces then close without asking anything.
    bool IsClosing() const { return Closing_; }

public slots:
    void NewWorkspace();
    void OpenFile();
    void SaveWorkspace();
    void ClearWorkspace();
    // Fits the active workspace's distances to its export (Options menu); offered while it shows one.
    void FitDistances();
    void Exit();
    void ShowMoneyManager();
    void ShowSupportLines();
    void ShowBacktest();
    // Window > Watchlist: the watchlist window, made the first time, in front.
    void ShowWatchlist();
    void ShowOptions();
    void CascadeWindows();
    void TileWindows();
    void NextWindow();
    void PreviousWindow();
    void ShowHelp();
    void ShowAbout();

    // After the options dialog: every workspace re-reads the options of its time frame, in the
    // order they were opened, then the money manager refreshes.
    void ReapplyOptionsToWindows();

signals:
    // The main window has closed: the program ends.
    void Closed();
    // The options dialog has saved the options.
    void OptionsSaved();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CheckScreenResolution();
    // 1036 x 765 where the screen has room, else what its free area holds with the window's frame,
    // in the middle of it.
    void FitToScreen();
    void LoadIntoActive(const QString& path);
    void CreateActions();
    QAction* AddAction(const char* objectName, const QString& text, void (TMainWindow::*handler)());
    TWorkspaceCommands* ActiveCommands() const;
    void UpdateActions();
    // Places a new child window one step down and right of the last one made.
    void PlaceNewChild(QMdiSubWindow* sub, const QList<QMdiSubWindow*>& before);

    QMdiArea* MdiArea_ = nullptr;
    QPointer<THelpWindow> Help_;
    TWorkspaceFactory WorkspaceFactory_;
    QWidget* MoneyManager_ = nullptr;
    QDialog* SupportLines_ = nullptr;
    TBacktestOpener BacktestOpener_;
    TWatchlistFactory WatchlistFactory_;
    QPointer<QMdiSubWindow> Watchlist_;
    bool Closing_ = false;
    bool Fitted_ = false;
    bool Restored_ = false; // the window took the place it had when the program last ended
    QMenu* RecentMenu_ = nullptr;
    static constexpr int CascadeStep = 28;
};

} // namespace kestrova::gui
