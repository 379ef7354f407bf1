/*
 * Keeps the chart's items and value picture and calls OnChange after each real change; the text
 * methods work out mark, value and legend texts from the items each time they are asked.
 */
#include "base/ItemChart.h"

namespace kestrova {

double TItemChart::Total() const {
    double total = 0;
    for (const auto& item : Items_)
        total += item.Value;
    return total;
}

void TItemChart::SetValueFormat(std::string picture) {
    // An unchanged picture returns early, so OnChange fires only when something actually changes.
    if (picture == ValueFormat_) return;
    ValueFormat_ = std::move(picture);
    Changed();
}

void TItemChart::Clear() {
    // Clearing an empty chart changes nothing and raises no OnChange.
    if (Items_.empty()) return;
    Items_.clear();
    Changed();
}

void TItemChart::Add(std::string label, double x, double value, TRgb color) {
    Items_.push_back(TChartItem{std::move(label), x, value, color});
    Changed();
}

std::string TItemChart::ValueText(std::size_t index) const {
    return FormatValue(ValueFormat_, Items_.at(index).Value);
}

std::string TItemChart::MarkText(std::size_t index) const {
    if (Kind == TItemChartKind::Bars) return ValueText(index);
    double total = Total();
    // Items of 100 and 300 give a total of 400 and pie shares of 0.25 and 0.75; a zero total gives
    // share 0 instead of dividing by zero.
    double share = total == 0 ? 0 : Items_.at(index).Value / total;
    return FormatValue(PercentPicture, share);
}

std::string TItemChart::LegendText(std::size_t index) const {
    const auto& label = Items_.at(index).Label;
    return LegendListsValues ? ValueText(index) + " " + label : label;
}

void TItemChart::Changed() {
    if (OnChange) OnChange();
}

} // namespace kestrova
