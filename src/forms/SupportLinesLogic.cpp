#include "forms/SupportLinesLogic.h"

#include "base/UserPrompt.h"
#include "base/ChartColors.h"
#include "forms/ToolLinks.h"
#include "forms/ToolWorkspace.h"
#include "base/ValueFormat.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

TFrmSupportLines* FrmSupportLines = nullptr;

const std::array<TToolPicture, 10> TFrmSupportLines::Pictures = {{
    {"BuildImage", "Build lines"},
    {"ZoomInImage", "Zoom In"},
    {"ZoomOutImage", "Zoom Out"},
    {"OriginalZoomImage", "Original zoom"},
    {"MoveUpImage", "Move up"},
    {"MoveDownImage", "Move down"},
    {"MoveLeftImage", "Move left"},
    {"MoveRightImage", "Move right"},
    {"ExitImage", "Close"},
    {"Image4", "Help"},
}};

const char* const TFrmSupportLines::NoDataText =
    "No data loaded. To build Support/Resistance levels you should first load\r\nthe price data into "
    "Kestrova using \"Load\" command from main menu";

const char* const TFrmSupportLines::HelpText =
    "Here you can automatically calculate and build trend line, support and resistance levels, zoom and "
    "pan the graph.\r\nPress Build Graph Button and set the calculation period.";

TFrmSupportLines::TFrmSupportLines()
    : Series_{TChartSeries("Price", ColorBlue), TChartSeries("Trend Line", ColorGreen),
              TChartSeries("Support Level", ColorRed), TChartSeries("Resistance Level", ColorViolet)},
      Axes_([this](bool horizontal) { return DataRange(horizontal); }) {
    for (auto& series : Series_)
        series.OnChange = [this] { Changed(); };
    Axes_.OnChange = [this] { Changed(); };
    FormCreate();
    SetSupportPriceSeries(&Series_[PriceSeries]);
}

TFrmSupportLines::~TFrmSupportLines() {
    if (SupportPriceSeries() == &Series_[PriceSeries]) SetSupportPriceSeries(nullptr);
    if (FrmSupportLines == this) FrmSupportLines = nullptr;
    if (FrmSetLinesPeriod == &PeriodDialog_) FrmSetLinesPeriod = nullptr;
}

TAxisRange TFrmSupportLines::DataRange(bool horizontal) const {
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
    if (room <= 0) room = range.Minimum == 0 ? 1 : std::abs(range.Minimum) * 0.01;
    return {range.Minimum - room, range.Maximum + room};
}

void TFrmSupportLines::HideHelpBalloon() {
    if (!HelpBalloon_.Visible) return;
    HelpBalloon_.Visible = false;
    Changed();
}

void TFrmSupportLines::FormCreate() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    for (auto& series : Series_)
        series.PenWidth = PenWidth;
    Changed();
}

void TFrmSupportLines::FormShow() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    Series_[TrendSeries].Clear();
    Series_[SupportSeries].Clear();
    Series_[ResistanceSeries].Clear();
    ToolButton7Click();
}

void TFrmSupportLines::Show() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    Visible_ = true;
    Changed();
    FormShow();
}

void TFrmSupportLines::SetPeriod1Click() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    TToolWorkspace* workspace = ActiveWorkspace();
    if (!workspace) {
        ShowMessage("Error", NoDataText, TMsgIcon::Error);
        return;
    }
    LeftAxisLabelFormat_ = DecimalsPicture(workspace->Decimals(), '0');
    Changed();
    if (workspace->LongTermNoData()) {
        ShowMessage("Error", NoDataText, TMsgIcon::Error);
        return;
    }
    if (PeriodDialog_.ShowModal() == TModalResult::OK) {
        StartPeriod_ = PeriodDialog_.SpinEdit1().Value();
        EndPeriod_ = PeriodDialog_.SpinEdit2().Value();
    }
    CalculateLines();
}

void TFrmSupportLines::CalculateLines() {
    TToolWorkspace* workspace = ActiveWorkspace();
    if (!workspace) return;
    TLinesFit fit = FitLines(workspace->LongPrices(), StartPeriod_, EndPeriod_);
    TChangeNotifier::TUpdateScope scope(Notifier_);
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

void TFrmSupportLines::ShiftAxis(TAxisKind axis, double percent) {
    Axes_.Shift(axis, percent);
}

void TFrmSupportLines::Button1Click() {
    Axes_.ZoomPercent(ZoomInPercent);
}
void TFrmSupportLines::Button2Click() {
    Axes_.ZoomPercent(ZoomOutPercent);
}
void TFrmSupportLines::ToolButton7Click() {
    Axes_.UndoZoom();
}

void TFrmSupportLines::ToolButton11Click() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    ShiftAxis(TAxisKind::Left, -MovePercent);
    ShiftAxis(TAxisKind::Right, -MovePercent);
}

void TFrmSupportLines::ToolButton12Click() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    ShiftAxis(TAxisKind::Left, MovePercent);
    ShiftAxis(TAxisKind::Right, MovePercent);
}

void TFrmSupportLines::ToolButton8Click() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    ShiftAxis(TAxisKind::Top, MovePercent);
    ShiftAxis(TAxisKind::Bottom, MovePercent);
}

void TFrmSupportLines::ToolButton9Click() {
    TChangeNotifier::TUpdateScope scope(Notifier_);
    ShiftAxis(TAxisKind::Top, -MovePercent);
    ShiftAxis(TAxisKind::Bottom, -MovePercent);
}

void TFrmSupportLines::Close1Click() {
    if (!Visible_) return;
    Visible_ = false;
    Changed();
}

void TFrmSupportLines::Image4Click() {
    HelpBalloon_ = THelpBalloon{true, "Image4", "Help", HelpText, HelpBalloonDisplayMs};
    Changed();
}

} // namespace kestrova
