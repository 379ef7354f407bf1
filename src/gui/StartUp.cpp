#include "gui/StartUp.h"

#include "gui/BacktestWindow.h"
#include "gui/CommandGuard.h"
#include "gui/MainWindow.h"
#include "gui/MoneyManagerWindow.h"
#include "gui/SetLinesPeriodWindow.h"
#include "gui/SupportLinesWindow.h"
#include "gui/WorkspaceWindow.h"
#include "forms/ToolLinks.h"
#include "forms/ToolWorkspace.h"

namespace kestrova::gui {

TKestrovaWindows::TKestrovaWindows() {
    Form1 = new TForm1;
    Form1->SetWorkspaceFactory([form = Form1]() -> QWidget* { return new TWorkspaceWindow(form); });
    RunCommand([this] { Form1->new1Click(); });

    SupportLines = new TSupportLinesWindow(Form1);
    FrmSupportLines = &SupportLines->Logic();
    SetLinesPeriod = new TSetLinesPeriodWindow(SupportLines->Logic().PeriodDialog(), SupportLines);
    FrmSetLinesPeriod = &SetLinesPeriod->Logic();
    MoneyManager = new TMoneyManagerWindow(Form1);
    FrmMoneyManager = &MoneyManager->Logic();
    Form1->SetSupportLinesWindow(SupportLines);
    Form1->SetMoneyManagerWindow(MoneyManager);
    Form1->SetBacktestOpener([form = Form1](QWidget* workspace) {
        if (auto* window = qobject_cast<TWorkspaceWindow*>(workspace))
            TBacktestWindow::ShowFor(*window, form);
    });

    SetActiveWorkspaceProvider([form = Form1]() -> TToolWorkspace* {
        auto* workspace = qobject_cast<TWorkspaceWindow*>(form->ActiveWorkspace());
        return workspace ? &workspace->Logic() : nullptr;
    });
}

TKestrovaWindows::~TKestrovaWindows() {
    SetActiveWorkspaceProvider(nullptr);
    delete Form1;
    FrmSupportLines = nullptr;
    FrmSetLinesPeriod = nullptr;
    FrmMoneyManager = nullptr;
}

} // namespace kestrova::gui
