// The four axes of a line chart and the zoom and move commands over them, as state the view
// applies to its chart: each axis either follows the data (automatic) or shows a range of its
// own. A zoom remembers every axis as it was, so that "Original zoom" can give it back.
#pragma once

#include <array>
#include <functional>

namespace kestrova {

enum class TAxisKind { Left = 0, Right = 1, Top = 2, Bottom = 3 };

struct TAxisRange {
    double Minimum = 0;
    double Maximum = 0;
    bool operator==(const TAxisRange&) const = default;
};

class TChartAxes {
public:
    // dataRange(horizontal) gives the range of the data along x (true) or y (false); automatic
    // axes show it: the top and bottom axes along x, the left and right axes along y.
    explicit TChartAxes(std::function<TAxisRange(bool horizontal)> dataRange);

    static bool Horizontal(TAxisKind axis) { return axis == TAxisKind::Top || axis == TAxisKind::Bottom; }

    // The range on show.
    TAxisRange Range(TAxisKind axis) const;
    bool Automatic(TAxisKind axis) const { return Axes_[Index(axis)].Automatic; }
    // A zoom has been made since the last undo.
    bool Zoomed() const { return Zoomed_; }

    // Every axis [lo, hi] becomes [lo + d, hi - d] with d = (hi - lo) * (percent - 100) / 100:
    // 110 takes a tenth of the width off each end, 90 adds one.
    void ZoomPercent(double percent);
    // Both ends move by percent of the width, towards larger values for a positive percent.
    void Shift(TAxisKind axis, double percent);
    // Gives every axis back its range and automatic state from before the first zoom since the
    // last undo; nothing when there was no zoom.
    void UndoZoom();
    // Every axis follows the data again, whatever zooms and moves came before.
    void ShowAll();

    // The view's own mouse zoom (a zoom, undone by UndoZoom) and panning (a move, like Shift).
    void ZoomTo(TAxisRange horizontal, TAxisRange vertical);
    void SetRange(TAxisKind axis, TAxisRange range);

    // Called after every change.
    std::function<void()> OnChange;

private:
    struct TAxis {
        bool Automatic = true;
        TAxisRange Manual;
    };
    static std::size_t Index(TAxisKind axis) { return static_cast<std::size_t>(axis); }
    void RememberBeforeZoom();
    void Changed();

    std::function<TAxisRange(bool)> DataRange_;
    std::array<TAxis, 4> Axes_;
    std::array<TAxis, 4> Remembered_;
    bool Zoomed_ = false;
};

} // namespace kestrova
