// One price chart of a workspace's result area (short term or long term), and the small chart of
// the closes on the "From File" band.
//
// The price chart draws the series as the chart geometry gives it (the coloured segments with a
// 3-pixel pen) in its plot area, with the price axis on the right: round ticks, and a tag for the
// current price, the stop loss, the take profit and the predicted price, each with its
// horizontal line across the plot. Below, the rows' times when the export told them, else their
// numbers. The signal's label sits in the corner of the plot where it covers no segment. Every
// repaint reads the series and the marks afresh.
#pragma once

#include "base/SignalKind.h"
#include "forms/WorkspaceLogic.h"
#include "signal/ChartGeometry.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kestrova::gui {

class TPriceChart : public QWidget {
    Q_OBJECT
public:
    // `series` gives the chart series, `labelKind` the signal kind whose label goes in the corner
    // (none: no label).
    TPriceChart(TChartKind kind, std::function<const TVector&()> series,
                std::function<std::optional<TSignalKind>()> labelKind, QWidget* parent = nullptr);

    // The times and levels written beside the series; without them the rows are counted and no
    // level is drawn.
    void SetMarks(std::function<TChartMarks()> marks);

    // Where the series is drawn: ChartGeometry over its size, placed at its top-left corner.
    QRect PlotArea() const;
    // The prices at the bottom and top lines of the geometry: the series and the levels.
    TSeriesRange ValueRange() const;
    // Where the signal's label is drawn, in the chart's coordinates; empty without a label.
    QRect LabelRect() const;

    enum class TLevel { Current, StopLoss, TakeProfit, Predicted };
    struct TLevelLine {
        TLevel Level;
        double Value = 0;
        int Y = 0;    // of the line, in the chart's coordinates
        QString Text; // of its tag on the price axis
        QRect Tag;    // where the tag is drawn
    };
    // The level lines on show, from the top down.
    std::vector<TLevelLine> LevelLines() const;
    // The texts below the plot with the x of the point each stands under.
    std::vector<std::pair<int, QString>> TimeLabels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TChartMarks Marks() const;
    int AxisWidth(const TChartMarks& marks) const;
    int AxisHeight() const;

    TChartKind Kind_;
    std::function<const TVector&()> Series_;
    std::function<std::optional<TSignalKind>()> LabelKind_;
    std::function<TChartMarks()> Marks_;
};

// The small chart of the "From File" band: the export's last closes as a faint line, or nothing.
class TCloseSparkline : public QWidget {
    Q_OBJECT
public:
    TCloseSparkline(std::function<std::vector<double>()> closes, QWidget* parent = nullptr);
    // The points drawn, in the widget's coordinates; none without closes.
    std::vector<QPointF> Points() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<std::vector<double>()> Closes_;
};

} // namespace kestrova::gui
