// The open command of a workspace: the user picks a price export or a workspace file, and the
// workspace is filled from it. An export's last ten prices go into both rows, its last fifty
// become the long-term prices and the support and resistance chart.
#include "forms/WorkspaceLogic.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/Text.h"
#include "base/UserPrompt.h"
#include "forms/ToolLinks.h"
#include "prices/PriceFileReaders.h"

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
    if (count < static_cast<long long>(RowLength))
        throw EListError(count - static_cast<long long>(RowLength));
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

    const std::string extension = UpperCaseAscii(ExtensionOf(fileName));
    if (extension == ".SAV") {
        ReadWorkspaceFile(fileName);
        return;
    }
    if (extension == ".CSV") {
        ReadCsvPrices(fileName);
    } else if (extension == ".XML") {
        ReadXmlPrices(fileName);
    } else if (extension == ".TXT") {
        ReadTxtPrices(fileName);
    } else {
        Changed();
        ShowMessage("Information", "Unsupported file format!", TMsgIcon::Information);
        return;
    }
    FillFromSource();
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
