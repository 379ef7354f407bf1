#include "tools/ChartAxes.h"

namespace kestrova {

namespace {
constexpr TAxisKind AllAxes[] = {TAxisKind::Left, TAxisKind::Right, TAxisKind::Top, TAxisKind::Bottom};
}

TChartAxes::TChartAxes(std::function<TAxisRange(bool horizontal)> dataRange)
    : DataRange_(std::move(dataRange)) {}

TAxisRange TChartAxes::Range(TAxisKind axis) const {
    const TAxis& a = Axes_[Index(axis)];
    if (!a.Automatic) return a.Manual;
    return DataRange_ ? DataRange_(Horizontal(axis)) : TAxisRange{};
}

void TChartAxes::RememberBeforeZoom() {
    if (Zoomed_) return;
    for (TAxisKind axis : AllAxes) {
        TAxis& r = Remembered_[Index(axis)];
        r.Automatic = Automatic(axis);
        r.Manual = Range(axis);
    }
    Zoomed_ = true;
}

void TChartAxes::ZoomPercent(double percent) {
    std::array<TAxisRange, 4> next;
    for (TAxisKind axis : AllAxes) {
        TAxisRange r = Range(axis);
        double d = (r.Maximum - r.Minimum) * (percent - 100) * 0.01;
        next[Index(axis)] = {r.Minimum + d, r.Maximum - d};
    }
    RememberBeforeZoom();
    for (TAxisKind axis : AllAxes)
        Axes_[Index(axis)] = TAxis{false, next[Index(axis)]};
    Changed();
}

void TChartAxes::Shift(TAxisKind axis, double percent) {
    TAxisRange r = Range(axis);
    double m = -((r.Maximum - r.Minimum) / (100 / percent));
    Axes_[Index(axis)] = TAxis{false, {r.Minimum - m, r.Maximum - m}};
    Changed();
}

void TChartAxes::UndoZoom() {
    if (!Zoomed_) return;
    Axes_ = Remembered_;
    Zoomed_ = false;
    Changed();
}

void TChartAxes::ShowAll() {
    for (TAxis& axis : Axes_)
        axis = TAxis{};
    Zoomed_ = false;
    Changed();
}

void TChartAxes::ZoomTo(TAxisRange horizontal, TAxisRange vertical) {
    RememberBeforeZoom();
    for (TAxisKind axis : AllAxes)
        Axes_[Index(axis)] = TAxis{false, Horizontal(axis) ? horizontal : vertical};
    Changed();
}

void TChartAxes::SetRange(TAxisKind axis, TAxisRange range) {
    Axes_[Index(axis)] = TAxis{false, range};
    Changed();
}

void TChartAxes::Changed() {
    if (OnChange) OnChange();
}

} // namespace kestrova
