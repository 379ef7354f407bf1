// A bar or pie chart of a few named values, as data: each item with its label, position, value and
// colour, and the text the chart writes on it. The money manager's three charts are of this kind;
// the view draws them and shows the mark and legend texts given here.
#pragma once

#include "base/ChartSeries.h"
#include "base/ValueFormat.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrova {

struct TChartItem {
    std::string Label;
    double X = 0;
    double Value = 0;
    TRgb Color;
    bool operator==(const TChartItem&) const = default;
};

enum class TItemChartKind { Bars, Pie };

class TItemChart {
public:
    explicit TItemChart(TItemChartKind kind, bool legendListsValues = false)
        : Kind(kind), LegendListsValues(legendListsValues) {}

    const TItemChartKind Kind;
    // The legend shows each item's value before its label ("400 Risk"); otherwise only the label.
    const bool LegendListsValues;

    const std::vector<TChartItem>& Items() const { return Items_; }
    std::size_t Count() const { return Items_.size(); }
    double Total() const;

    // How values are written (bar marks and legend).
    const std::string& ValueFormat() const { return ValueFormat_; }
    void SetValueFormat(std::string picture);

    void Clear();
    void Add(std::string label, double x, double value, TRgb color);

    // The text on the item: its value in ValueFormat for bars, its share of the total in "##0%"
    // for pie slices.
    std::string MarkText(std::size_t index) const;
    std::string ValueText(std::size_t index) const;
    std::string LegendText(std::size_t index) const;

    // Called after every change.
    std::function<void()> OnChange;

private:
    void Changed();

    std::vector<TChartItem> Items_;
    std::string ValueFormat_{DefaultValuePicture};
};

} // namespace kestrova
