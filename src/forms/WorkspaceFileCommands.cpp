// The workspace's Save command, and the workspace as a workspace file's document: what Save
// writes and what Load of a ".SAV" shows.
#include "forms/WorkspaceLogic.h"

#include "signal/SignalScores.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"

#include <cerrno>
#include <sys/stat.h>
#include <type_traits>

namespace kestrova {

namespace {

constexpr std::size_t ShortSeriesLength = 11;

// Where a workspace file keeps each part of a horizon.
template <typename TDocument> struct TStoredHorizon {
    template <typename T> using TPart = std::conditional_t<std::is_const_v<TDocument>, const T&, T&>;
    TPart<std::array<std::string, PricesPerRow>> Prices;
    TPart<std::vector<double>> Chart;
    TPart<TSignalKind> Kind;
    TPart<std::string> StopLoss;
    TPart<std::string> TakeProfit;
    TPart<std::string> Predicted;
    TPart<std::string> Probability;
    TPart<bool> NoData;
};

template <typename TDocument> TStoredHorizon<TDocument> Stored(TDocument& d, THorizon horizon) {
    if (horizon == THorizon::Short)
        return {d.ShortPrices,     d.ShortChart,     d.ShortKind,        d.StopLossShort,
                d.TakeProfitShort, d.PredictedShort, d.ShortProbability, d.ShortTermNoData};
    return {d.LongPrices,     d.LongChart,     d.LongKind,        d.StopLossLong,
            d.TakeProfitLong, d.PredictedLong, d.LongProbability, d.LongTermNoData};
}

// A horizon of a calculated file: its pictures for the stored kind, as a fresh result shows them.
void RestoreColumn(TResultColumn& column, bool noData, TSignalKind kind, bool hasChart) {
    if (noData) {
        column.SignalVisible = false;
        column.ChartVisible = false;
        return;
    }
    column.Kind = kind;
    column.SignalVisible = true;
    column.ChartVisible = hasChart;
}

} // namespace

bool TWorkspaceLogic::Save() {
    if (RefuseWhileCalculating()) return false;
    if (!RowComplete(THorizon::Short) && !RowComplete(THorizon::Long)) {
        ShowMessage("Save information", "Please input or load the data before saving file",
                    TMsgIcon::Information);
        return false;
    }
    std::optional<std::string> chosen =
        Prompt().SaveFileNamed({{"SAV (Kestrova)", {"*.SAV"}}}, true, ProposedSaveName());
    if (!chosen) return false;
    std::string fileName = *chosen;
    // A name typed without an extension gets the one the open command needs to find it again.
    if (ExtensionOf(fileName).empty()) fileName += ".SAV";
    WriteWorkspaceFile(fileName);
    return true;
}

std::string TWorkspaceLogic::ProposedSaveName() const {
    // The instrument the export told, else the currency chosen, as a file name: "USDJPY_D1.SAV".
    std::string instrument;
    if (ImportSettings_ && ImportSettings_->Instrument) instrument = *ImportSettings_->Instrument;
    if (instrument.empty() && CurrencyVisible && Currency() >= 0 && Currency() < CurrencyCount - 1)
        instrument = CurrencyNames[Currency()];
    std::string name;
    for (const char c : instrument)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.')
            name += c;
    if (name.empty()) name = "Workspace";
    return name + "_" + std::string(TimeFrameCode(TimeFrame())) + ".SAV";
}

TWorkspaceDocument TWorkspaceLogic::Document() const {
    TWorkspaceDocument d;
    for (const THorizon horizon : WorkspaceHorizons) {
        const TWorkspaceHorizon& shown = Horizon(horizon);
        TStoredHorizon<TWorkspaceDocument> stored = Stored(d, horizon);
        stored.Prices = shown.PriceTexts;
        stored.Chart = shown.Chart;
        stored.Kind = shown.Kind;
        stored.StopLoss = shown.Texts.StopLoss;
        stored.TakeProfit = shown.Texts.TakeProfit;
        stored.Predicted = shown.Texts.Predicted;
        stored.Probability = shown.Texts.Probability;
        stored.NoData = !RowComplete(horizon);
    }
    // The file keeps the short row's add text under both rows' keys.
    d.ShortAddText = Horizon(THorizon::Short).AddText;
    d.LongRowAddText = Horizon(THorizon::Short).AddText;
    d.TimeFrame = TimeFrameIndex(TimeFrame());
    d.Decimals = Decimals_;
    d.Instrument = InstrumentShown();
    d.Market = Market();
    d.Currency = Currency();
    d.NotCalculated = NotCalculated_;
    return d;
}

void TWorkspaceLogic::WriteWorkspaceFile(const std::string& fileName) {
    const TWorkspaceDocument document = Document();
    Row(THorizon::Short).NoData = document.ShortTermNoData;
    Row(THorizon::Long).NoData = document.LongTermNoData;
    WriteWorkspaceDocument(document, fileName);
    UnsavedResults_ = false;
    Caption = "Calculate - " + FileNameOf(fileName);
    Changed();
}

TWorkspaceDocument TWorkspaceLogic::OpenWorkspaceDocument(const std::string& fileName) {
    // A name that leads nowhere, or to a folder, is said so rather than read as an empty workspace.
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) {
        const EInOutError e = EInOutError::FromErrno(errno);
        throw EInOutError(e.Code, std::string(e.what()) + ": " + fileName);
    }
    if (S_ISDIR(st.st_mode)) throw EKestrovaError("'" + fileName + "' is a folder, not a workspace file");
    return ReadWorkspaceDocument(fileName);
}

void TWorkspaceLogic::ReadWorkspaceFile(const std::string& fileName) {
    ShowDocument(OpenWorkspaceDocument(fileName));
}

void TWorkspaceLogic::ShowDocument(const TWorkspaceDocument& d) {
    for (const THorizon horizon : WorkspaceHorizons) {
        const TStoredHorizon<const TWorkspaceDocument> stored = Stored(d, horizon);
        for (int i = 0; i < PricesPerRow; ++i)
            SetPriceText(horizon, i, stored.Prices[static_cast<std::size_t>(i)]);
        // Both add texts of the file go to the short row's add field, the long row's last.
        SetAddText(THorizon::Short, horizon == THorizon::Short ? d.ShortAddText : d.LongRowAddText);
    }

    TVector& shortChart = Row(THorizon::Short).Chart;
    shortChart = d.ShortChart;
    shortChart.resize(ShortSeriesLength, 0.0);
    const TVector& longChart = Row(THorizon::Long).Chart = d.LongChart;
    LongTermSource_.Clear();
    for (std::size_t i = 0; i + 1 < longChart.size(); ++i)
        LongTermSource_.Add(FormatGeneral(longChart[i]));

    // The instrument the file keeps brings its own distances and decimals, as its export did.
    const bool instrumentChanged = Instrument_ != d.Instrument;
    Instrument_ = d.Instrument;
    if (const std::optional<TTimeFrame> timeFrame = TimeFrameAt(d.TimeFrame)) {
        if (*timeFrame != TimeFrame() || !instrumentChanged)
            SetTimeFrame(*timeFrame);
        else
            ApplyTimeFrame();
    }
    // The time frame brings the options' decimals; a file that keeps its own shows them.
    if (d.Decimals) SetDecimals(*d.Decimals);
    SetMarket(d.Market);
    SetCurrency(d.Currency);

    for (const THorizon horizon : WorkspaceHorizons) {
        const TStoredHorizon<const TWorkspaceDocument> stored = Stored(d, horizon);
        TWorkspaceHorizon& shown = Row(horizon);
        shown.Kind = stored.Kind;
        shown.Texts = {stored.Probability, stored.Predicted, stored.StopLoss, stored.TakeProfit};
        shown.Scores = ScoresOfProbabilityText(shown.Texts.Probability);
        shown.NoData = stored.NoData;
    }
    NotCalculated_ = d.NotCalculated;
    UnsavedResults_ = false;

    for (const THorizon horizon : WorkspaceHorizons) {
        TWorkspaceHorizon& shown = Row(horizon);
        if (!NotCalculated_) {
            RestoreColumn(shown.Column, shown.NoData, shown.Kind,
                          horizon == THorizon::Short || !shown.Chart.empty());
        } else {
            // Results of an earlier calculation do not belong to the prices just read.
            shown.Column.SignalVisible = false;
            shown.Column.ChartVisible = false;
        }
    }
    Changed();
}

} // namespace kestrova
