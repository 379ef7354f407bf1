// A chart series as data: title, colour, pen width and points. The windows draw it; the engine
// fills it (the support and resistance "Price" series is fed by the import and the long-term
// calculation of whichever workspace ran last).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrova {

struct TRgb {
    std::uint8_t R = 0, G = 0, B = 0;
    bool operator==(const TRgb&) const = default;
};

struct TChartPoint {
    double X = 0;
    double Y = 0;
    bool operator==(const TChartPoint&) const = default;
};

class TChartSeries {
public:
    TChartSeries() = default;
    TChartSeries(std::string title, TRgb color, int penWidth = 1)
        : Title(std::move(title)), Color(color), PenWidth(penWidth) {}

    std::string Title;
    TRgb Color;
    int PenWidth = 1;

    const std::vector<TChartPoint>& Points() const { return Points_; }
    std::size_t Count() const { return Points_.size(); }

    void Clear() {
        Points_.clear();
        Changed();
    }
    // Appends y at x = the number of points so far.
    void Add(double y) {
        Points_.push_back({static_cast<double>(Points_.size()), y});
        Changed();
    }
    void AddXY(double x, double y) {
        Points_.push_back({x, y});
        Changed();
    }
    // Replaces every point by ys at x = 0, 1, 2, ... with one notification.
    void Assign(const std::vector<double>& ys) {
        Points_.clear();
        Points_.reserve(ys.size());
        for (std::size_t i = 0; i < ys.size(); ++i)
            Points_.push_back({static_cast<double>(i), ys[i]});
        Changed();
    }

    // Called after every change (the view redraws).
    std::function<void()> OnChange;

private:
    void Changed() {
        if (OnChange) OnChange();
    }
    std::vector<TChartPoint> Points_;
};

} // namespace kestrova
