// The money manager on screen: a three-page wizard over TMoneyManagerLogic. Each page has its
// background picture with the captions, its fields, its chart and its picture buttons; the pages
// change only through the buttons. The window is not modal and stays on top of the others.
#pragma once

#include "forms/MoneyManagerLogic.h"
#include "gui/BalloonMirror.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace kestrova::gui {

class TItemChartView;
class TPictureButton;

class TMoneyManagerWindow : public QDialog {
    Q_OBJECT
public:
    explicit TMoneyManagerWindow(QWidget* parent = nullptr);
    ~TMoneyManagerWindow() override;

    TMoneyManagerLogic& Logic() { return Logic_; }
    QStackedWidget* Pages() const { return Pages_; }

    void Refresh();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* AddPage(int index);
    QLineEdit* AddField(TMoneyField field, QRect at);
    QLabel* AddLabel(TMoneyLabel label, QRect at, int pixelSize, bool bold, const QColor& color);
    TPictureButton* AddPicture(QWidget* page, const char* objectName, const QString& drawing,
                               const QString& tip, QPoint at, void (TMoneyManagerLogic::*handler)());
    void AddHelpPicture(QWidget* page, int index);
    void Run(const std::function<void()>& handler);
    void KeepPriceMarksInStep();
    // On show: the order's prices of the active workspace.
    void TakeWorkspacePrices();

    TMoneyManagerLogic Logic_;
    QStackedWidget* Pages_ = nullptr;
    std::array<QWidget*, 3> PageWidgets_{};
    std::array<QLineEdit*, 8> Fields_{};
    std::array<QLabel*, 8> Labels_{};
    QComboBox* AccountType_ = nullptr;
    QComboBox* Instrument_ = nullptr;
    QComboBox* Source_ = nullptr;
    std::array<TItemChartView*, 3> Charts_{};
    TPictureButton* Back_ = nullptr;
    bool Placed_ = false;
    // The current price and decimals of the workspace whose prices were last taken.
    std::string PricesFrom_;
    // The distances of the example order (1.2000, limit 1.2100, stop 1.1950) in pips.
    static constexpr int ExampleRewardPips = 100;
    static constexpr int ExampleRiskPips = 50;
    bool Remarking_ = false;
    TBalloonMirror Balloon_;
};

} // namespace kestrova::gui
