// The support and resistance window on screen: the strip of picture buttons, the line chart of the
// four series of TFrmSupportLines with its price and position axes, and the help picture on the
// chart. Zooms are animated; the chart's own mouse zoom and panning go through the logic too, so
// "Original zoom" undoes them like the buttons' zooms.
#pragma once

#include "gui/BalloonMirror.h"
#include "forms/SupportLinesLogic.h"

#include <QDialog>

#include <array>
#include <functional>

class QChart;
class QLineSeries;
class QValueAxis;
class QVariantAnimation;

namespace kestrova::gui {

class TLinesChartView;

class TSupportLinesWindow : public QDialog {
    Q_OBJECT
public:
    explicit TSupportLinesWindow(QWidget* parent = nullptr);
    ~TSupportLinesWindow() override;

    TFrmSupportLines& Logic() { return Logic_; }
    QChart* Chart() const { return Chart_; }
    QLineSeries* Series(int index) const { return Series_.at(static_cast<std::size_t>(index)); }
    QValueAxis* PriceAxis() const { return PriceAxis_; }
    QValueAxis* PositionAxis() const { return PositionAxis_; }
    // The ranges the axes move to (where an animated zoom ends): positions, then prices.
    std::pair<TAxisRange, TAxisRange> TargetRanges() const;

    void Refresh();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void AddPicture(const TToolPicture& picture, const QString& drawing, QPoint at,
                    void (TFrmSupportLines::*handler)(), bool animated = false);
    void ApplyAxes();
    void SetShownRanges(TAxisRange positions, TAxisRange prices);

    TFrmSupportLines Logic_;
    QChart* Chart_ = nullptr;
    std::array<QLineSeries*, 4> Series_{};
    QValueAxis* PositionAxis_ = nullptr;
    QValueAxis* PriceAxis_ = nullptr;
    TLinesChartView* View_ = nullptr;
    QVariantAnimation* Zoom_ = nullptr;
    TAxisRange FromPositions_, FromPrices_, ToPositions_, ToPrices_;
    bool AnimateNext_ = false;
    bool Placed_ = false;
    TBalloonMirror Balloon_;
};

} // namespace kestrova::gui
