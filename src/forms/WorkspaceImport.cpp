// The open command of a workspace: the user picks a price export or a workspace file, and the
// workspace is filled from it. An export's last ten prices go into both rows, its last fifty
// become the long-term prices and the support and resistance chart; what the export tells of
// itself (time frame, decimals, instrument) is taken before the rows are written.
#include "forms/WorkspaceLogic.h"

#include "app/OptionsStore.h"
#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Text.h"
#include "base/UserPrompt.h"
#include "forms/ToolLinks.h"
#include "prices/PriceFileReaders.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace kestrova {

namespace {

constexpr std::size_t RowLength = 10;

// Runs the view's refresh however the command ends.
class TRefreshOnExit {
public:
    explicit TRefreshOnExit(const std::function<void()>& refresh) : Refresh_(refresh) {}
    ~TRefreshOnExit() {
        if (Refresh_) Refresh_();
    }
    TRefreshOnExit(const TRefreshOnExit&) = delete;
    TRefreshOnExit& operator=(const TRefreshOnExit&) = delete;

private:
    const std::function<void()>& Refresh_;
};

} // namespace

void TWorkspaceLogic::FillFromSource() {
    const TLineList& source = LongTermSource_;
    const long long count = static_cast<long long>(source.Count());
    if (count < static_cast<long long>(RowLength)) throw ETooFewPriceRows(source.Count());
    const std::size_t first = source.Count() - RowLength;
    for (std::size_t k = 0; k < RowLength; ++k) {
        const double price = ParsePrice(source[first + k]);
        SetPriceText(THorizon::Short, static_cast<int>(k), FormatFixed(price, Decimals_));
    }
    for (std::size_t k = 0; k < RowLength; ++k)
        SetPriceText(THorizon::Long, static_cast<int>(k), PriceText(THorizon::Short, static_cast<int>(k)));

    TWorkspaceHorizon& longTerm = Row(THorizon::Long);
    longTerm.NoData = false;
    const std::size_t n = std::min(source.Count(), MaxLongTermPrices);
    longTerm.Prices.resize(n);
    longTerm.Series.resize(n);
    longTerm.Chart.resize(n + 1);
    for (std::size_t i = 0; i < n; ++i)
        longTerm.Prices[i] = ParsePrice(source[source.Count() - n + i]);
    if (TChartSeries* series = SupportPriceSeries()) series->Assign(longTerm.Prices);
}

void TWorkspaceLogic::ImportPriceFile() {
    if (RefuseWhileCalculating()) return;
    TRefreshOnExit refresh(OnChanged);
    Caption = "Calculate";
    Changed();
    const std::optional<std::string> chosen = Prompt().OpenFile(PriceFileFilters());
    if (!chosen) {
        SetLongTermMode(ModeManual);
        return;
    }
    const std::string& fileName = *chosen;
    ModeSelectorOnBand = true;
    Caption = "Calculate - " + FileNameOf(fileName);
    LongTermSource_.Clear();
    DropStaleResults();
    ExportDetection_.reset();
    ImportNotice.clear();
    ImportWarning.clear();

    const std::string extension = UpperCaseAscii(ExtensionOf(fileName));
    if (extension == ".SAV") {
        ReadWorkspaceFile(fileName);
        return;
    }
    if (extension != ".CSV" && extension != ".XML" && extension != ".TXT") {
        Changed();
        ShowMessage("Information", "Unsupported file format!", TMsgIcon::Information);
        return;
    }
    try {
        if (extension == ".CSV") {
            ReadCsvPrices(fileName);
        } else if (extension == ".XML") {
            ReadXmlPrices(fileName);
        } else {
            ReadTxtPrices(fileName);
        }
    } catch (const EInOutError& e) {
        // "File not found" and its kin say which file.
        throw EInOutError(e.Code, std::string(e.what()) + ": " + fileName);
    }
    ExportDetection_ = DetectExport(fileName, LongTermSource_);
    if (AdoptExportSettings) AdoptDetected(*ExportDetection_);
    FillFromSource();
}

void TWorkspaceLogic::AdoptDetected(const TExportDetection& detected) {
    const TInstrument& instrument = detected.Instrument;
    // A time frame brings its distances and the options' decimals: the export's decimals after it.
    const std::optional<TTimeFrame> timeFrame =
        detected.TimeFrame ? TimeFrameAt(*detected.TimeFrame) : std::optional<TTimeFrame>();
    if (timeFrame && *timeFrame != TimeFrame_) SetTimeFrame(*timeFrame);
    if (detected.Decimals && *detected.Decimals != Decimals_) SetDecimals(*detected.Decimals);
    if (instrument.Market && *instrument.Market != Market_) SetMarket(*instrument.Market);
    if (instrument.Currency && *instrument.Currency != Currency_) SetCurrency(*instrument.Currency);

    std::vector<std::string> parts;
    if (!instrument.Symbol.empty()) parts.push_back(instrument.Symbol);
    parts.push_back(
        timeFrame ? std::string(TimeFrameName(*timeFrame))
                  : fmt::format("time frame not told by the export ({} kept)", TimeFrameName(TimeFrame())));
    parts.push_back(detected.Digits
                        ? fmt::format("{} decimals (prices written with {})", Decimals_, *detected.Digits)
                        : fmt::format("{} decimals", Decimals_));
    ImportNotice = fmt::format("{}", fmt::join(parts, ", "));

    const int stopLoss = TryParseInteger(StopLossText_).value_or(0);
    const int takeProfit = TryParseInteger(TakeProfitText_).value_or(0);
    const std::string stopWarning =
        DistanceWarning("stop loss", stopLoss, Decimals_, detected.TypicalMove, detected.Digits);
    const std::string takeWarning =
        DistanceWarning("take profit", takeProfit, Decimals_, detected.TypicalMove, detected.Digits);
    ImportWarning = stopWarning.empty() || takeWarning.empty() ? stopWarning + takeWarning
                                                               : stopWarning + " " + takeWarning;
    Changed();
}

void TWorkspaceLogic::ReadCsvPrices(const std::string& fileName) {
    ReadCsvPriceLines(fileName, LongTermSource_);
}

void TWorkspaceLogic::ReadTxtPrices(const std::string& fileName) {
    ReadTxtPriceLines(fileName, LongTermSource_);
}

void TWorkspaceLogic::ReadXmlPrices(const std::string& fileName) {
    ReadXmlPriceLines(fileName, LongTermSource_);
}

} // namespace kestrova
