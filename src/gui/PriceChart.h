// One price chart of a workspace's result area (short term or long term). Every repaint reads the
// chart series afresh and draws exactly what the chart geometry gives: the coloured segments with
// a 3-pixel pen and the signal label in the corner. It fills nothing, so the gridded chart
// background of the window's picture shows through.
#pragma once

#include "base/SignalKind.h"
#include "signal/ChartGeometry.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace kestrova::gui {

class TPriceChart : public QWidget {
    Q_OBJECT
public:
    // `series` gives the chart series, `labelKind` the signal kind whose label goes in the corner
    // (-1: none).
    TPriceChart(TChartKind kind, std::function<const TVector&()> series,
                std::function<std::optional<TSignalKind>()> labelKind, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TChartKind Kind_;
    std::function<const TVector&()> Series_;
    std::function<std::optional<TSignalKind>()> LabelKind_;
};

} // namespace kestrova::gui
