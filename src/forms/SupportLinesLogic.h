// The support and resistance window as logic: the chart of a workspace's long-term prices with the
// trend, support and resistance lines over a chosen period, and the zoom and move commands. The
// view draws the four series and the axis ranges given here and forwards the pictures' clicks to
// the handlers; nothing here needs a window system, so a command-line program can build lines too
// (install a prompt, an active workspace and a scripted period dialog, then BuildLines).
//
// While it exists, its "Price" series is the one the workspaces feed (SupportPriceSeries()). The
// window hooks the OnChange of its four series itself; a view hooks the window's OnChange.
#pragma once

#include "base/ChartSeries.h"
#include "forms/ChangeNotifier.h"
#include "forms/LinesPeriodLogic.h"
#include "tools/ChartAxes.h"
#include "tools/LinesFit.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// A picture button of the window: its objectName and tool tip.
struct TToolPicture {
    const char* Name;
    const char* Hint;
};

class TSupportLinesLogic {
public:
    static constexpr int PriceSeries = 0, TrendSeries = 1, SupportSeries = 2, ResistanceSeries = 3;
    static constexpr int PenWidth = 3;
    // Zoom In takes a tenth of each axis off either end (80 % stays); Zoom Out adds an eighth of
    // the width at either end, which is 125 % of it, and so undoes one Zoom In exactly.
    static constexpr double ZoomInPercent = 110, ZoomOutPercent = 87.5, MovePercent = 10;
    // The strip's pictures left to right, then the help picture on the chart.
    static const std::array<TToolPicture, 10> Pictures;
    static const char* const NoDataText;
    static const char* const HelpText;

    // Creates the window and registers its "Price" series for the workspaces.
    TSupportLinesLogic();
    ~TSupportLinesLogic();
    TSupportLinesLogic(const TSupportLinesLogic&) = delete;
    TSupportLinesLogic& operator=(const TSupportLinesLogic&) = delete;

    // ---- What the view shows ---------------------------------------------------------------
    // Series 0..3: "Price", "Trend Line", "Support Level", "Resistance Level".
    const TChartSeries& Series(int index) const { return Series_.at(static_cast<std::size_t>(index)); }
    TChartSeries& Series(int index) { return Series_.at(static_cast<std::size_t>(index)); }
    const std::array<TChartSeries, 4>& AllSeries() const { return Series_; }

    // The range an axis shows, exactly as the chart draws it. An axis that follows the data keeps
    // a margin at each end, so that no line lies on the frame: 2 % of the positions' span, 6 % of
    // the prices' span (some room of its own for a single value). Zoom and move start from here.
    static constexpr double PositionMargin = 0.02, PriceMargin = 0.06;
    TAxisRange AxisRange(TAxisKind axis) const { return Axes_.Range(axis); }
    bool AxisAutomatic(TAxisKind axis) const { return Axes_.Automatic(axis); }
    bool Zoomed() const { return Axes_.Zoomed(); }
    // Picture of the price axis labels ("0.0000" for four decimals); empty until the first build
    // (the chart's own format).
    const std::string& LeftAxisLabelFormat() const { return LeftAxisLabelFormat_; }

    const THelpBalloon& HelpBalloon() const { return HelpBalloon_; }
    void HideHelpBalloon();

    bool Visible() const { return Visible_; }

    // ---- Period and lines --------------------------------------------------------------------
    // The period of the builds, kept from build to build for the whole run.
    int StartPeriod() const { return StartPeriod_; }
    int EndPeriod() const { return EndPeriod_; }
    TLinesPeriodLogic& PeriodDialog() { return PeriodDialog_; }
    // The fit of the last build that drew lines, with its sigma and work arrays.
    const std::optional<TLinesFit>& LastFit() const { return LastFit_; }

    // ---- Handlers ------------------------------------------------------------------------------
    // Shows the window (the view runs it modally): the three lines go and the whole chart shows.
    void Show();
    // "Build lines": the period dialog, then the lines over the period. Throws EMathError for a
    // period of fewer than two positions, before any series changes.
    void BuildLines();
    // Zoom In shows the middle 80 % of each axis; Zoom Out gives back exactly what one Zoom In took.
    void ZoomIn();
    void ZoomOut();
    // 1:1: the whole chart, after any zoom, move or panning.
    void ShowWholeChart();
    // The arrows move the view by a tenth of what is on show towards what they name.
    void ShowHigher();
    void ShowLower();
    void ShowOlder();
    void ShowNewer();
    void Close();
    void ShowHelp();

    // The chart's own mouse zoom and panning.
    void MouseZoom(TAxisRange horizontal, TAxisRange vertical) { Axes_.ZoomTo(horizontal, vertical); }
    void MousePan(TAxisKind axis, TAxisRange range) { Axes_.SetRange(axis, range); }

    // The value labels at the chart's right edge: resistance, trend and support where each line
    // ends, with the workspace's decimals; none before a build.
    struct TLineLabel {
        int SeriesIndex = 0;
        double Value = 0;
        std::string Text;
    };
    std::vector<TLineLabel> LineLabels() const;

private:
    TAxisRange DataRange(bool horizontal) const;
    // The three lines over the current period from the active workspace's long-term prices.
    void CalculateLines();
    void ClearLines();
    void Changed() { Notifier_.Changed(); }

    TChangeNotifier Notifier_;

public:
    // Runs once after each handler that changed what is on show (series, axes, balloon, format,
    // visibility), and after a workspace fed the "Price" series.
    std::function<void()>& OnChange{Notifier_.OnChange};

private:
    std::array<TChartSeries, 4> Series_;
    TChartAxes Axes_;
    TLinesPeriodLogic PeriodDialog_;
    std::string LeftAxisLabelFormat_;
    int LabelDecimals_ = 4;
    THelpBalloon HelpBalloon_;
    int StartPeriod_ = 0;
    int EndPeriod_ = 49;
    std::optional<TLinesFit> LastFit_;
    bool Visible_ = false;
};

} // namespace kestrova
