// The result area of a workspace: emptied before a calculation, filled one horizon at a time.
#include "forms/WorkspaceLogic.h"

namespace kestrova {

void TWorkspaceLogic::ResetResults() {
    for (TWorkspaceHorizon& horizon : Horizons_) {
        horizon.Texts = {};
        horizon.Column.SignalVisible = false;
        horizon.Column.ChartVisible = false;
    }
    Changed();
}

void TWorkspaceLogic::ShowResult(THorizon horizon, TSignalKind kind, const TSignalTexts& texts) {
    TWorkspaceHorizon& shown = Row(horizon);
    shown.Column.Kind = kind;
    shown.Texts.Probability = texts.Probability;
    shown.Texts.Predicted = texts.Predicted;
    if (kind != TSignalKind::NoTrade) {
        shown.Texts.StopLoss = texts.StopLoss;
        shown.Texts.TakeProfit = texts.TakeProfit;
    }
    shown.Column.SignalVisible = true;
    shown.Column.ChartVisible = true;
    Changed();
}

} // namespace kestrova
