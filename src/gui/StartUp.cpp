/*
 * Creates the run's windows in a fixed order and connects them through lambdas that capture the
 * main window pointer. The main window comes first because every later window is given it, or a
 * window made from it. The workspace factory is installed before the first NewWorkspace call. The
 * watchlist factory starts its window at once when the main window is visible, and otherwise on a
 * zero-delay timer.
 */
#include "gui/StartUp.h"

#include <QTimer>

#include "forms/ToolLinks.h"
#include "forms/ToolWorkspace.h"
#include "gui/BacktestWindow.h"
#include "gui/CommandGuard.h"
#include "gui/MainWindow.h"
#include "gui/MoneyManagerWindow.h"
#include "gui/SetLinesPeriodWindow.h"
#include "gui/SupportLinesWindow.h"
#include "gui/WatchlistWindow.h"
#include "gui/WorkspaceWindow.h"

namespace kestrova::gui {

TKestrovaWindows::TKestrovaWindows() {
    MainWindow = new TMainWindow;
    // The factory must be set before NewWorkspace runs below, since that call makes the first
    // workspace through it; each workspace is built with the captured main window.
    MainWindow->SetWorkspaceFactory([form = MainWindow]() -> QWidget* { return new TWorkspaceWindow(form); });
    RunCommand([this] { MainWindow->NewWorkspace(); });

    SupportLines = new TSupportLinesWindow(MainWindow);
    // The period dialog works on the support lines window's own logic (PeriodDialog). It is given
    // that window, whose destructor deletes such dialogs before anything else.
    SetLinesPeriod = new TSetLinesPeriodWindow(SupportLines->Logic().PeriodDialog(), SupportLines);
    MoneyManager = new TMoneyManagerWindow(MainWindow);
    MainWindow->SetSupportLinesWindow(SupportLines);
    MainWindow->SetMoneyManagerWindow(MoneyManager);
    MainWindow->SetBacktestOpener([form = MainWindow](QWidget* workspace) {
        // qobject_cast yields null for a widget that is not a TWorkspaceWindow, and the opener
        // then does nothing.
        if (auto* window = qobject_cast<TWorkspaceWindow*>(workspace))
            TBacktestWindow::ShowFor(*window, form);
    });

    MainWindow->SetWatchlistFactory([form = MainWindow]() -> QWidget* {
        auto* window = new TWatchlistWindow;
        TWatchlistLogic& logic = window->Logic();
        // Makes a workspace through the main window and hands its logic back, or null when the
        // active workspace is not a TWorkspaceWindow.
        logic.NewWorkspace = [form]() -> TWorkspaceLogic* {
            form->NewWorkspace();
            auto* workspace = qobject_cast<TWorkspaceWindow*>(form->ActiveWorkspace());
            return workspace ? &workspace->Logic() : nullptr;
        };
        logic.OpenBacktest = [form](const TBacktestExport& source) {
            TBacktestWindow::ShowFor(source, form);
        };
        // Each OptionsSaved of the main window reaches this watchlist window's OptionsChanged,
        // which reruns the logic's OptionsChanged.
        QObject::connect(form, &TMainWindow::OptionsSaved, window, &TWatchlistWindow::OptionsChanged);
        // At start the list is read once the main window is on show, so that a message about it
        // has a window to stand before.
        if (form->isVisible())
            window->Start();
        else
            QTimer::singleShot(0, window, [window] { window->Start(); });
        return window;
    });
    // A list kept from the last run is watched again from the start, its window in front.
    if (TWatchlistLogic::ListWanted()) RunCommand([this] { MainWindow->ShowWatchlist(); });

    // Tools get the active workspace's logic from this provider, or null when no workspace window
    // is active.
    SetActiveWorkspaceProvider([form = MainWindow]() -> TToolWorkspace* {
        auto* workspace = qobject_cast<TWorkspaceWindow*>(form->ActiveWorkspace());
        return workspace ? &workspace->Logic() : nullptr;
    });
}

TKestrovaWindows::~TKestrovaWindows() {
    // Cleared before the delete, so the provider's lambda, which holds the main window pointer,
    // never outlives that window.
    SetActiveWorkspaceProvider(nullptr);
    delete MainWindow;
}

} // namespace kestrova::gui
