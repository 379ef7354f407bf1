// The four axes of a line chart and the zoom and move commands over them, as state the view
// applies to its chart: each axis either follows the data (automatic) or shows a range of its
// own. A zoom remembers every axis as it was, so that "Original zoom" can give it back.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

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

// Round ticks over a range: a step of 1, 2 or 5 times a power of ten, every tick a whole
// multiple of the step (1.0950, 1.1000; 1570, 1575).
struct TAxisTicks {
    double First = 0; // the lowest tick inside the range
    double Step = 1;
    int Count = 0;    // ticks inside the range
    int Decimals = 0; // the fewest decimals that write every tick exactly
    // Tick i, rounded to the decimals so that 0.1 + 0.2 shows as 0.3.
    double Value(int i) const;
    bool operator==(const TAxisTicks&) const = default;
};

// The ticks with the largest step that still gives at least minCount ticks inside [low, high]
// and at most maxCount. A range of no width gets a step around its value.
TAxisTicks NiceTicks(double low, double high, int minCount, int maxCount);

// The decimals a price axis writes its ticks with: whole steps none (1570, 1575), fractions at
// least the pip decimals of the prices (1.0950, 1.1000) and as many as the step needs.
int PriceTickDecimals(const TAxisTicks& ticks, int pipDecimals);

// A row's time (minutes since 1970) as a time axis writes it: "26 Aug 14:00" for rows of less
// than a day (spacing in minutes), "26 Aug 2019" for days and longer.
std::string TimeTickText(long long minutes, long long spacing);

// The rows (indices 0..count-1) a time or row axis labels: every step-th row counted back from the
// last, so that labels of `labelWidth` pixels keep a gap between them along `width` pixels.
std::vector<std::size_t> LabelledRows(std::size_t count, double width, double labelWidth);

} // namespace kestrova
