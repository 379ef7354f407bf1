// The windows of a run, created at start in their order: the main window (which checks the screen
// resolution), one workspace, then the hidden support and resistance window, its period dialog
// and the money manager, which live for the whole run; the workspaces reach them through
// forms/ToolLinks.h, and the tools read the main window's active workspace. Backtest windows are
// made when first asked for, one per workspace, and belong to the main window. The watchlist
// window is made when first asked for, and at start (in front of the workspace) when the list
// kept from the last run holds exports.
#pragma once

namespace kestrova::gui {

class TMainWindow;
class TMoneyManagerWindow;
class TSetLinesPeriodWindow;
class TSupportLinesWindow;

class TKestrovaWindows {
public:
    TKestrovaWindows();
    ~TKestrovaWindows();
    TKestrovaWindows(const TKestrovaWindows&) = delete;
    TKestrovaWindows& operator=(const TKestrovaWindows&) = delete;

    // The main window owns the others (the period dialog belongs to the support and resistance window).
    TMainWindow* MainWindow = nullptr;
    TSupportLinesWindow* SupportLines = nullptr;
    TSetLinesPeriodWindow* SetLinesPeriod = nullptr;
    TMoneyManagerWindow* MoneyManager = nullptr;
};

} // namespace kestrova::gui
