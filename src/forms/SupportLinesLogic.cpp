/*
 * Holds the support and resistance window's state without any widgets: four chart series, axes
 * whose automatic ranges come from DataRange, the build period and the last fit. Each handler
 * changes that state inside a TChangeNotifier update scope, so a view's OnChange runs once per
 * handler. BuildLines asks the period dialog and then CalculateLines fits the three lines to the
 * active workspace's long-term prices, drawing each line as two points. The constructor registers
 * the Price series with SupportPriceSeries and the destructor withdraws it.
 */
#include "forms/SupportLinesLogic.h"

#include "base/ChartColors.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "base/ValueFormat.h"
#include "forms/ToolLinks.h"
#include "forms/ToolWorkspace.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

const std::array<TToolPicture, 10> TSupportLinesLogic::Pictures = {{
    {"BuildImage", "Build lines"},
    {"ZoomInImage", "Zoom In"},
    {"ZoomOutImage", "Zoom Out"},
    {"WholeChartImage", "Whole chart (1:1)"},
    {"HigherPricesImage", "Show higher prices"},
    {"LowerPricesImage", "Show lower prices"},
    {"OlderPricesImage", "Show older prices"},
    {"NewerPricesImage", "Show newer prices"},
    {"CloseImage", "Close"},
    {"HelpImage", "Help"},
}};

const char* const TSupportLinesLogic::NoDataText =
    "No data loaded. To build Support/Resistance levels you should first load\r\nthe price data into "
    "Kestrova using \"Load\" command from main menu";

const char* const TSupportLinesLogic::HelpText =
    "Here you can automatically calculate and build trend line, support and resistance levels, zoom and "
    "pan the graph.\r\nPress Build Graph Button and set the calculation period.";

// The axes get DataRange as their source, so an axis that follows the data is recalculated from
// the four series whenever it is asked for.
TSupportLinesLogic::TSupportLinesLogic()
    : Series_{TChartSeries("Price", ColorBlue), TChartSeries("Trend Line", ColorGreen),
              TChartSeries("Support Level", ColorRed), TChartSeries("Resistance Level", ColorViolet)},
      Axes_([this](bool horizontal) { return DataRange(horizontal); }) {
    // A series change, including a workspace feeding the registered Price series, reaches the view
    // through the window's own notifier.
    for (auto& series : Series_)
        series.OnChange = [this] { Changed(); };
    Axes_.OnChange = [this] { Changed(); };
    for (auto& series : Series_)
        series.PenWidth = PenWidth;
    SetSupportPriceSeries(&Series_[PriceSeries]);
}

TSupportLinesLogic::~TSupportLinesLogic() {
    // The registration is cleared only while it still points at this window's series, so a series
    // that another window registered since is left in place.
    if (SupportPriceSeries() == &Series_[PriceSeries]) SetSupportPriceSeries(nullptr);
}

// Spans the chosen coordinate over every point of all four series and widens it by the margin. For
// prices 1.1000..1.1100 the room is 0.0100 × 0.06 = 0.0006, giving 1.0994..1.1106.
TAxisRange TSupportLinesLogic::DataRange(bool horizontal) const {
    bool any = false;
    TAxisRange range;
    for (const auto& series : Series_) {
        for (const auto& point : series.Points()) {
            double v = horizontal ? point.X : point.Y;
            if (!any) {
                range = {v, v};
                any = true;
            } else {
                range.Minimum = std::min(range.Minimum, v);
                range.Maximum = std::max(range.Maximum, v);
            }
        }
    }
    double room = (range.Maximum - range.Minimum) * (horizontal ? PositionMargin : PriceMargin);
    // A zero span still needs a visible range: a single price of 1.2 gets 1 % of itself, 0.012,
    // giving 1.188..1.212, and a single 0 gets a room of 1.
    if (room <= 0) room = range.Minimum == 0 ? 1 : std::abs(range.Minimum) * 0.01;
    return {range.Minimum - room, range.Maximum + room};
}

void TSupportLinesLogic::HideHelpBalloon() {
    if (!HelpBalloon_.Visible) return;
    HelpBalloon_.Visible = false;
    Changed();
}

void TSupportLinesLogic::ClearLines() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    Series_[TrendSeries].Clear();
    Series_[SupportSeries].Clear();
    Series_[ResistanceSeries].Clear();
    ShowWholeChart();
}

void TSupportLinesLogic::Show() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    Visible_ = true;
    Changed();
    // ClearLines runs inside this scope, so showing the window, clearing the lines and resetting
    // the axes reach the view as one change.
    ClearLines();
}

void TSupportLinesLogic::BuildLines() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    TToolWorkspace* workspace = ActiveWorkspace();
    if (!workspace) {
        ShowMessage("Error", NoDataText, TMsgIcon::Error);
        return;
    }
    // The label picture and decimals are taken before the no-data check, so they follow the active
    // workspace even when no lines can be built.
    LeftAxisLabelFormat_ = DecimalsPicture(workspace->Decimals(), '0');
    LabelDecimals_ = workspace->Decimals();
    Changed();
    if (workspace->NoData(THorizon::Long)) {
        ShowMessage("Error", NoDataText, TMsgIcon::Error);
        return;
    }
    // When the dialog is not confirmed, the previous period stays and the lines are still
    // recalculated over it.
    if (PeriodDialog_.ShowModal() == TModalResult::OK) {
        StartPeriod_ = PeriodDialog_.Start().Value();
        EndPeriod_ = PeriodDialog_.End().Value();
    }
    CalculateLines();
}

void TSupportLinesLogic::CalculateLines() {
    TToolWorkspace* workspace = ActiveWorkspace();
    if (!workspace) return;
    // The fit runs before the update scope opens and before any series is cleared, so a fit that
    // throws leaves every series as it was.
    TLinesFit fit = FitLines(workspace->Prices(THorizon::Long), StartPeriod_, EndPeriod_);
    TChangeNotifier::TUpdateScope scope(Notifier_);
    // Fit.Start and fit.End serve both as positions on the chart and as indices into the fitted
    // arrays, so each line is drawn from its value at the first position to its value at the last.
    const auto s = static_cast<std::size_t>(fit.Start), e = static_cast<std::size_t>(fit.End);
    auto draw = [&](int index, const std::array<double, LinesPositions>& line) {
        TChartSeries& series = Series_[static_cast<std::size_t>(index)];
        series.Clear();
        series.AddXY(fit.Start, line[s]);
        series.AddXY(fit.End, line[e]);
    };
    draw(TrendSeries, fit.Trend);
    draw(SupportSeries, fit.Support);
    draw(ResistanceSeries, fit.Resistance);
    LastFit_ = fit;
}

void TSupportLinesLogic::ZoomIn() {
    Axes_.ZoomPercent(ZoomInPercent);
}
void TSupportLinesLogic::ZoomOut() {
    Axes_.ZoomPercent(ZoomOutPercent);
}
void TSupportLinesLogic::ShowWholeChart() {
    Axes_.ShowAll();
}

void TSupportLinesLogic::ShowHigher() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    Axes_.Shift(TAxisKind::Left, MovePercent);
    Axes_.Shift(TAxisKind::Right, MovePercent);
}

void TSupportLinesLogic::ShowLower() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    Axes_.Shift(TAxisKind::Left, -MovePercent);
    Axes_.Shift(TAxisKind::Right, -MovePercent);
}

// Positions count from the oldest price, so newer prices lie to the right.
void TSupportLinesLogic::ShowNewer() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    Axes_.Shift(TAxisKind::Top, MovePercent);
    Axes_.Shift(TAxisKind::Bottom, MovePercent);
}

void TSupportLinesLogic::ShowOlder() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    Axes_.Shift(TAxisKind::Top, -MovePercent);
    Axes_.Shift(TAxisKind::Bottom, -MovePercent);
}

std::vector<TSupportLinesLogic::TLineLabel> TSupportLinesLogic::LineLabels() const {
    std::vector<TLineLabel> labels;
    // Labels are produced in this order, resistance, trend, support, and a line that has not been
    // drawn is skipped.
    for (int index : {ResistanceSeries, TrendSeries, SupportSeries}) {
        const TChartSeries& series = Series_[static_cast<std::size_t>(index)];
        if (series.Points().empty()) continue;
        const double value = series.Points().back().Y;
        // A negative decimal count is clamped to 0; each label shows the value at the line's last
        // point.
        labels.push_back({index, value, FormatFixed(value, std::max(LabelDecimals_, 0), 0)});
    }
    return labels;
}

void TSupportLinesLogic::Close() {
    if (!Visible_) return;
    Visible_ = false;
    Changed();
}

void TSupportLinesLogic::ShowHelp() {
    // Each call replaces the whole balloon and makes it visible again, even when it was already on
    // show.
    HelpBalloon_ = THelpBalloon{true, "HelpImage", "Help", HelpText, HelpBalloonDisplayMs};
    Changed();
}

} // namespace kestrova
