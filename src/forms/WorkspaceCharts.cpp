// What the charts of a workspace show beside its prices: the times of the rows they come from and
// the levels of the signal, and the small chart of the "From File" band.
#include "forms/WorkspaceLogic.h"

#include "base/NumberText.h"

#include <algorithm>

namespace kestrova {

TChartMarks TWorkspaceLogic::ChartMarks(THorizon horizon) const {
    TChartMarks marks;
    const TWorkspaceHorizon& h = Horizon(horizon);
    marks.Decimals = Decimals_;
    if (h.Chart.size() >= 2) {
        marks.Current = h.Chart[h.Chart.size() - 2];
        marks.Predicted = h.Chart.back();
    }
    if (h.Kind != TSignalKind::NoTrade) {
        marks.StopLoss = TryParsePrice(h.Texts.StopLoss);
        marks.TakeProfit = TryParsePrice(h.Texts.TakeProfit);
    }

    // Times only for prices that are the export's last rows as loaded.
    const std::size_t count = LongTermSource_.Count();
    if (h.Chart.size() < 2 || !ExportDetection_ || Mode_ != ModeFromFile || SourceTimes_.Rows != count)
        return marks;
    const std::size_t prices = h.Chart.size() - 1;
    if (prices > count) return marks;
    for (std::size_t i = 0; i < prices; ++i) {
        const std::size_t row = count - prices + i;
        if (horizon == THorizon::Short) {
            const std::optional<double> close = TryParsePrice(LongTermSource_[row]);
            if (!close || FormatFixed(*close, Decimals_) != PriceText(THorizon::Short, static_cast<int>(i)))
                return marks;
        } else if (!(i < h.Prices.size() && TryParsePrice(LongTermSource_[row]) == h.Prices[i])) {
            return marks;
        }
    }
    for (std::size_t i = 0; i < prices; ++i) {
        const std::optional<long long> time = SourceTimes_.At(count - prices + i);
        if (!time) {
            marks.Times.clear();
            return marks;
        }
        marks.Times.push_back(*time);
    }
    marks.Spacing = SourceTimes_.Spacing;
    return marks;
}

std::vector<double> TWorkspaceLogic::BandCloses() const {
    std::vector<double> closes;
    if (!ExportDetection_) return closes;
    const std::size_t count = LongTermSource_.Count();
    for (std::size_t i = count - std::min(count, MaxLongTermPrices); i < count; ++i)
        if (const std::optional<double> close = TryParsePrice(LongTermSource_[i])) closes.push_back(*close);
    return closes;
}

} // namespace kestrova
