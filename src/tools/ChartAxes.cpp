/*
 * Keeps an automatic-or-manual state for each of the four chart axes and applies the zoom, shift,
 * undo and show-all commands to it, each one ending in OnChange. The first zoom since the last
 * undo copies every axis into Remembered_ for UndoZoom. Also computes round tick steps, price tick
 * decimals, date labels from minutes since 1970, and which rows a time axis labels.
 */
#include "tools/ChartAxes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {
constexpr TAxisKind AllAxes[] = {TAxisKind::Left, TAxisKind::Right, TAxisKind::Top, TAxisKind::Bottom};
}

TChartAxes::TChartAxes(std::function<TAxisRange(bool horizontal)> dataRange)
    : DataRange_(std::move(dataRange)) {}

TAxisRange TChartAxes::Range(TAxisKind axis) const {
    const TAxis& a = Axes_[Index(axis)];
    // An automatic axis asks the data callback for its orientation. Without a callback it shows an
    // empty 0..0 range.
    if (!a.Automatic) return a.Manual;
    return DataRange_ ? DataRange_(Horizontal(axis)) : TAxisRange{};
}

void TChartAxes::RememberBeforeZoom() {
    // Only the first zoom since an undo or ShowAll records, so UndoZoom steps back past any number
    // of later zooms and shifts. Automatic axes are stored with their flag, so undo makes them
    // automatic again.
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
        // Example: [0, 100] at 110 gives d = 10 and [10, 90]; at 90, d = -10 and [-10, 110]. Every
        // axis becomes manual.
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
    // m is minus percent of the width, so subtracting it moves both ends up: [0, 100] shifted by
    // 10 becomes [10, 110]. A shift records no zoom state.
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

// ---- Round ticks ------------------------------------------------------------------------------

double TAxisTicks::Value(int i) const {
    const double scale = std::pow(10.0, Decimals);
    return std::round((First + Step * i) * scale) / scale;
}

namespace {

// Step m * 10^e with m in {1, 2, 5}: its decimals are those of 10^e.
struct TNiceStep {
    double Step;
    int Decimals;
};

TNiceStep NiceStepAt(int exponent, int mantissa) {
    const double step = mantissa * std::pow(10.0, exponent);
    // Example: exponent -2 with mantissa 5 gives 0.05 and 2 decimals. Exponents of zero or above
    // give no decimals.
    return {step, std::max(0, -exponent)};
}

TAxisTicks TicksWith(double low, double high, TNiceStep step) {
    TAxisTicks ticks;
    ticks.Step = step.Step;
    ticks.Decimals = step.Decimals;
    // The 1e-9 margins keep a tick that lies on an end of the range despite division error, such
    // as a low of 1.1 with step 0.1. Count is zero when no multiple falls inside. First is rounded
    // through Value(0).
    const double first = std::ceil(low / step.Step - 1e-9);
    const double last = std::floor(high / step.Step + 1e-9);
    ticks.First = first * step.Step;
    ticks.Count = last >= first ? static_cast<int>(last - first) + 1 : 0;
    ticks.First = ticks.Value(0);
    return ticks;
}

} // namespace

TAxisTicks NiceTicks(double low, double high, int minCount, int maxCount) {
    if (!std::isfinite(low) || !std::isfinite(high)) return {};
    if (high < low) std::swap(low, high);
    minCount = std::max(minCount, 1);
    maxCount = std::max(maxCount, minCount);
    if (high - low <= 0) {
        // No width: a range of about a thousandth of the value around it.
        const double around = std::max(std::abs(low) * 1e-3, 1e-9);
        low -= around;
        high += around;
    }
    // Start from a step of about the whole range and go down: 5, 2, 1 times each power of ten.
    const int top = static_cast<int>(std::ceil(std::log10(high - low))) + 1;
    TAxisTicks best;
    for (int exponent = top; exponent > top - 20; --exponent) {
        for (int mantissa : {5, 2, 1}) {
            const TAxisTicks ticks = TicksWith(low, high, NiceStepAt(exponent, mantissa));
            if (ticks.Count > maxCount) return best.Count > 0 ? best : ticks;
            best = ticks;
            if (ticks.Count >= minCount) return ticks;
        }
    }
    return best;
}

int PriceTickDecimals(const TAxisTicks& ticks, int pipDecimals) {
    if (ticks.Decimals == 0) return 0;
    return std::max(ticks.Decimals, pipDecimals);
}

namespace {

// Days since 1970-01-01 as a date of the proleptic Gregorian calendar.
struct TDate {
    long long Year;
    int Month; // 1..12
    int Day;   // 1..31
};

TDate DateOfDays(long long days) {
    // Shifts the epoch to 1 March of year 0 and splits the days into 400-year eras of 146097 days
    // by floor division. Years then run March to February, so January and February add one to the
    // year. Example: day 0 gives 1 January 1970.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shifted = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

} // namespace

std::string TimeTickText(long long minutes, long long spacing) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    constexpr long long MinutesADay = 1440;
    // This is floor division, so minute -1 is 31 Dec 1969 23:59. Example: 26113800 with spacing 60
    // gives "26 Aug 14:00".
    const long long days = minutes >= 0 ? minutes / MinutesADay : (minutes - MinutesADay + 1) / MinutesADay;
    const long long inDay = minutes - days * MinutesADay;
    const TDate date = DateOfDays(days);
    const char* month = months[date.Month - 1];
    if (spacing >= MinutesADay) return fmt::format("{} {} {}", date.Day, month, date.Year);
    return fmt::format("{} {} {:02}:{:02}", date.Day, month, inDay / 60, inDay % 60);
}

std::vector<std::size_t> LabelledRows(std::size_t count, double width, double labelWidth) {
    std::vector<std::size_t> rows;
    if (count == 0) return rows;
    // room is the pixel gap between neighbouring rows; wanted is the label width plus a quarter.
    // The first listed step that fits is taken, and beyond 100 the step doubles until it fits or
    // reaches count. Starting at (count - 1) % step always labels the last row. Example: 11 rows,
    // 500 px, 60 px labels give step 2 and rows 0, 2, ..., 10.
    const double room = count > 1 ? width / static_cast<double>(count - 1) : width;
    const double wanted = labelWidth * 1.25;
    static constexpr std::size_t Steps[] = {1,  2,  3,  4,  5,  6,  8,  10, 12, 15,
                                            20, 24, 25, 30, 40, 48, 50, 60, 100};
    std::size_t step = 1;
    for (std::size_t candidate : Steps) {
        step = candidate;
        if (room * static_cast<double>(candidate) >= wanted) break;
    }
    while (room * static_cast<double>(step) < wanted && step < count)
        step *= 2;
    for (std::size_t i = (count - 1) % step; i < count; i += step)
        rows.push_back(i);
    return rows;
}

} // namespace kestrova
