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

void TfrmNeuralNetExtend::ResetResults() {
    ClientSize = {1000, 649};
    PredictedPriceShortStaticText.clear();
    StopLossShortStaticText.clear();
    TakeProfitShortStaticText.clear();
    PredictedPriceLongStaticText.clear();
    StopLossLongStaticText.clear();
    TakeProfitLongStaticText.clear();
    Label1.clear();
    Label2.clear();
    HideColumn(ShortColumn);
    HideColumn(LongColumn);
    Changed();
}

void TfrmNeuralNetExtend::ShowResult(THorizon horizon, TSignalKind kind, const std::string& probability,
                                     const std::string& predicted, const std::string& stopLoss,
                                     const std::string& takeProfit) {
    const bool isShort = horizon == THorizon::Short;
    TResultColumn& column = isShort ? ShortColumn : LongColumn;
    column.SignalPicture = kind;
    column.ArrowPicture = kind;
    column.LabelPicture = kind;
    (isShort ? Label1 : Label2) = probability;
    (isShort ? PredictedPriceShortStaticText : PredictedPriceLongStaticText) = predicted;
    if (kind != TSignalKind::NoTrade) {
        (isShort ? StopLossShortStaticText : StopLossLongStaticText) = stopLoss;
        (isShort ? TakeProfitShortStaticText : TakeProfitLongStaticText) = takeProfit;
    }
    column.ChartVisible = true;
    column.ProbabilityHelpVisible = true;
    column.SignalVisible = true;
    column.ArrowVisible = true;
    Changed();
}

} // namespace kestrova
