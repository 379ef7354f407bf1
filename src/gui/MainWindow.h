// The main window: a multiple-document frame with the menus and tool bar. It holds no data of its
// own; each command creates a window or passes on to the active workspace. Workspaces and the two
// side tools are handed to it at start (SetWorkspaceFactory, SetMoneyManagerWindow,
// SetSupportLinesWindow, SetBacktestOpener); their commands stay disabled until then.
#pragma once

#include "forms/ScreenResolution.h"

#include <QMainWindow>

#include <functional>
#include <string>

class QDialog;
class QMdiArea;
class QMdiSubWindow;

namespace kestrova::gui {

class TWorkspaceCommands;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    // The multiple-document area announces the loss of its last window while the base classes
    // destroy it; by then this window is gone, so it stops listening first.
    ~TForm1() override;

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

    QMdiArea* MdiArea() const { return MdiArea_; }
    // The workspace windows in the order they were opened, and the active one (or nullptr).
    QList<QWidget*> Workspaces() const;
    QWidget* ActiveWorkspace() const;

    // What the windows learn of the primary screen for the resolution check at start.
    static TScreenDpi PrimaryScreenDpi();
    // The help file beside the executable.
    static std::string HelpFilePath();

    // True once the main window is closing: the workspaces then close without asking anything.
    bool IsClosing() const { return Closing_; }

public slots:
    void new1Click();
    void Open1Click();
    void Save1Click();
    void Clear1Click();
    void Exit1Click();
    void MoneyManager1Click();
    void Lines1Click();
    void Backtest1Click();
    void Options2Click();
    void Cascade1Click();
    void DetailedInstructions1Click();
    void Copyrights1Click();

    // After the options dialog: every workspace re-reads the options of its time frame, in the
    // order they were opened, then the money manager refreshes.
    void ReapplyOptionsToWindows();

signals:
    // The main window has closed: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void CreateActions();
    QAction* AddAction(const char* objectName, const QString& text, void (TForm1::*handler)());
    TWorkspaceCommands* ActiveCommands() const;
    void UpdateActions();

    QMdiArea* MdiArea_ = nullptr;
    TWorkspaceFactory WorkspaceFactory_;
    QWidget* MoneyManager_ = nullptr;
    QDialog* SupportLines_ = nullptr;
    TBacktestOpener BacktestOpener_;
    bool Closing_ = false;
};

} // namespace kestrova::gui
