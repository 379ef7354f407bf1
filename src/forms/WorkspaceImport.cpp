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

constexpr TPoint FromFileModeSelectorPos{432, 139};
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
        SetShortPrice(static_cast<int>(k), FormatFixed(price, Decimals_));
    }
    for (std::size_t k = 0; k < RowLength; ++k)
        SetLongPrice(static_cast<int>(k), ShortPrice(static_cast<int>(k)));

    LongTermNoData_ = false;
    const std::size_t n = std::min(source.Count(), MaxLongTermPrices);
    LongPrices_.resize(n);
    LongSeries_.resize(n);
    LongChart_.resize(n + 1);
    for (std::size_t i = 0; i < n; ++i)
        LongPrices_[i] = ParsePrice(source[source.Count() - n + i]);
    if (TChartSeries* series = SupportPriceSeries()) series->Assign(LongPrices_);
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
    ModeSelectorPos = FromFileModeSelectorPos;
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
    if (detected.TimeFrame && *detected.TimeFrame != TimeFrame_) SetTimeFrame(*detected.TimeFrame);
    if (detected.Decimals && *detected.Decimals != Decimals_) SetDecimalsIndex(*detected.Decimals - 1);
    if (instrument.Market && *instrument.Market != Market_) SetMarket(*instrument.Market);
    if (instrument.Currency && *instrument.Currency != Currency_) SetCurrency(*instrument.Currency);

    std::vector<std::string> parts;
    if (!instrument.Symbol.empty()) parts.push_back(instrument.Symbol);
    parts.push_back(detected.TimeFrame ? std::string(TimeFrameNames[*detected.TimeFrame])
                                       : fmt::format("time frame not told by the export ({} kept)",
                                                     TimeFrameNames[TimeFrame_]));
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
