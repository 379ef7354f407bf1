// The workspace's Save command, and the workspace as a workspace file's document: what Save
// writes and what Load of a ".SAV" shows.
#include "forms/WorkspaceLogic.h"

#include "signal/SignalScores.h"

#include "base/AppPaths.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"

namespace kestrova {

namespace {

constexpr int RowLength = 10;
constexpr std::size_t ShortSeriesLength = 11;

bool RowComplete(const TWorkspaceLogic& ws, int firstField) {
    for (int i = 0; i < RowLength; ++i)
        if (ws.PriceText(firstField + i).empty()) return false;
    return true;
}

void HideColumn(TResultColumn& column) {
    column.ChartVisible = false;
    column.ProbabilityHelpVisible = false;
    column.SignalVisible = false;
    column.ArrowVisible = false;
}

// A horizon of a calculated file: its pictures for the stored kind, as a fresh result shows them.
void RestoreColumn(TResultColumn& column, bool noData, TSignalKind kind, bool hasChart) {
    if (noData) {
        HideColumn(column);
        return;
    }
    column.SignalPicture = kind;
    column.ArrowPicture = kind;
    column.LabelPicture = kind;
    column.ChartVisible = hasChart;
    column.ProbabilityHelpVisible = true;
    column.SignalVisible = true;
    column.ArrowVisible = true;
}

} // namespace

bool TWorkspaceLogic::Save() {
    if (RefuseWhileCalculating()) return false;
    if (!RowComplete(*this, 1) && !RowComplete(*this, 11)) {
        ShowMessage("Save information", "Please input or load the data before saving file",
                    TMsgIcon::Information);
        return false;
    }
    std::optional<std::string> chosen = Prompt().SaveFile({{"SAV (Kestrova)", {"*.SAV"}}}, true);
    if (!chosen) return false;
    std::string fileName = *chosen;
    // A name typed without an extension gets the one the open command needs to find it again.
    if (ExtensionOf(fileName).empty()) fileName += ".SAV";
    WriteWorkspaceFile(fileName);
    return true;
}

TWorkspaceDocument TWorkspaceLogic::Document() const {
    TWorkspaceDocument d;
    for (int i = 0; i < RowLength; ++i) {
        d.ShortPrices[static_cast<std::size_t>(i)] = ShortPrice(i);
        d.LongPrices[static_cast<std::size_t>(i)] = LongPrice(i);
    }
    d.ShortAddText = ShortAddText();
    d.LongRowAddText = ShortAddText();
    d.ShortChart = ShortChart_;
    d.LongChart = LongChart_;
    d.TimeFrame = TimeFrame();
    d.Decimals = Decimals_;
    d.Market = Market();
    d.Currency = Currency();
    d.ShortKind = ShortSignalKind_;
    d.LongKind = LongSignalKind_;
    d.StopLossShort = StopLossShortText_;
    d.TakeProfitShort = TakeProfitShortText_;
    d.PredictedShort = PredictedShortText_;
    d.StopLossLong = StopLossLongText_;
    d.TakeProfitLong = TakeProfitLongText_;
    d.PredictedLong = PredictedLongText_;
    d.ShortProbability = ShortProbabilityText_;
    d.LongProbability = LongProbabilityText_;
    d.ShortTermNoData = !RowComplete(*this, 1);
    d.LongTermNoData = !RowComplete(*this, 11);
    d.NotCalculated = NotCalculated_;
    return d;
}

void TWorkspaceLogic::WriteWorkspaceFile(const std::string& fileName) {
    const TWorkspaceDocument document = Document();
    ShortTermNoData_ = document.ShortTermNoData;
    LongTermNoData_ = document.LongTermNoData;
    WriteWorkspaceDocument(document, fileName);
    UnsavedResults_ = false;
    Caption = "Calculate - " + FileNameOf(fileName);
    Changed();
}

void TWorkspaceLogic::ReadWorkspaceFile(const std::string& fileName) {
    ShowDocument(ReadWorkspaceDocument(fileName));
}

void TWorkspaceLogic::ShowDocument(const TWorkspaceDocument& d) {
    for (int i = 0; i < RowLength; ++i)
        SetShortPrice(i, d.ShortPrices[static_cast<std::size_t>(i)]);
    SetShortAddText(d.ShortAddText);
    for (int i = 0; i < RowLength; ++i)
        SetLongPrice(i, d.LongPrices[static_cast<std::size_t>(i)]);
    SetShortAddText(d.LongRowAddText);

    ShortChart_ = d.ShortChart;
    ShortChart_.resize(ShortSeriesLength, 0.0);
    LongChart_ = d.LongChart;
    LongTermSource_.Clear();
    for (std::size_t i = 0; i + 1 < LongChart_.size(); ++i)
        LongTermSource_.Add(FormatGeneral(LongChart_[i]));

    SetTimeFrame(d.TimeFrame);
    // The time frame brings the options' decimals; a file that keeps its own shows them.
    if (d.Decimals) SetDecimalsIndex(*d.Decimals - 1);
    SetMarket(d.Market);
    SetCurrency(d.Currency);

    ShortSignalKind_ = d.ShortKind;
    LongSignalKind_ = d.LongKind;
    StopLossShortText_ = d.StopLossShort;
    TakeProfitShortText_ = d.TakeProfitShort;
    PredictedShortText_ = d.PredictedShort;
    StopLossLongText_ = d.StopLossLong;
    TakeProfitLongText_ = d.TakeProfitLong;
    PredictedLongText_ = d.PredictedLong;
    ShortProbabilityText_ = d.ShortProbability;
    LongProbabilityText_ = d.LongProbability;
    const TSignalScores shortScores = ScoresOfProbabilityText(ShortProbabilityText_);
    const TSignalScores longScores = ScoresOfProbabilityText(LongProbabilityText_);
    ShortBuy_ = shortScores.Buy;
    ShortSell_ = shortScores.Sell;
    LongBuy_ = longScores.Buy;
    LongSell_ = longScores.Sell;

    ShortTermNoData_ = d.ShortTermNoData;
    LongTermNoData_ = d.LongTermNoData;
    NotCalculated_ = d.NotCalculated;
    UnsavedResults_ = false;

    if (!NotCalculated_) {
        ClientSize = {1000, 649};
        RestoreColumn(ShortColumn, ShortTermNoData_, ShortSignalKind_, true);
        RestoreColumn(LongColumn, LongTermNoData_, LongSignalKind_, !LongChart_.empty());
    } else {
        // Results of an earlier calculation do not belong to the prices just read.
        HideColumn(ShortColumn);
        HideColumn(LongColumn);
    }
    Changed();
}

} // namespace kestrova
