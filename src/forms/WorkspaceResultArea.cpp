// The result area of a workspace: emptied before a calculation, filled one horizon at a time.
#include "forms/WorkspaceLogic.h"

namespace kestrova {

namespace {

void HideColumn(TResultColumn& column) {
    column.ChartVisible = false;
    column.ProbabilityHelpVisible = false;
    column.SignalVisible = false;
    column.ArrowVisible = false;
}

} // namespace

void TWorkspaceLogic::ResetResults() {
    ClientSize = {1000, 649};
    PredictedShortText_.clear();
    StopLossShortText_.clear();
    TakeProfitShortText_.clear();
    PredictedLongText_.clear();
    StopLossLongText_.clear();
    TakeProfitLongText_.clear();
    ShortProbabilityText_.clear();
    LongProbabilityText_.clear();
    HideColumn(ShortColumn);
    HideColumn(LongColumn);
    Changed();
}

void TWorkspaceLogic::ShowResult(THorizon horizon, TSignalKind kind, const std::string& probability,
                                 const std::string& predicted, const std::string& stopLoss,
                                 const std::string& takeProfit) {
    const bool isShort = horizon == THorizon::Short;
    TResultColumn& column = isShort ? ShortColumn : LongColumn;
    column.SignalPicture = kind;
    column.ArrowPicture = kind;
    column.LabelPicture = kind;
    (isShort ? ShortProbabilityText_ : LongProbabilityText_) = probability;
    (isShort ? PredictedShortText_ : PredictedLongText_) = predicted;
    if (kind != TSignalKind::NoTrade) {
        (isShort ? StopLossShortText_ : StopLossLongText_) = stopLoss;
        (isShort ? TakeProfitShortText_ : TakeProfitLongText_) = takeProfit;
    }
    column.ChartVisible = true;
    column.ProbabilityHelpVisible = true;
    column.SignalVisible = true;
    column.ArrowVisible = true;
    Changed();
}

} // namespace kestrova
