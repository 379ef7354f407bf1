// The options dialog on screen: shows the state of TOptionsLogic and passes the user's actions on.
// Three pages: the distances of each time frame, the account, the instruments.
#pragma once

#include "forms/OptionsLogic.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace kestrova::gui {

class TOptionsDialogView : public QDialog {
    Q_OBJECT
public:
    // Opens at the time frame given (the active workspace's), else at the first.
    explicit TOptionsDialogView(QWidget* parent = nullptr,
                                std::optional<TTimeFrame> timeFrame = std::nullopt);

    TOptionsLogic& Logic() { return Logic_; }

public slots:
    void reject() override;

private:
    void Refresh();
    QWidget* BuildDistancesPage();
    QWidget* BuildAccountPage();
    QWidget* BuildInstrumentsPage();
    void RefreshInstruments();

    TOptionsLogic Logic_;
    QComboBox* TimeFrame_ = nullptr;
    QSpinBox* StopLoss_ = nullptr;
    QSpinBox* TakeProfit_ = nullptr;
    QComboBox* Decimals_ = nullptr;
    QTabWidget* Pages_ = nullptr;
    QLineEdit* AccountSize_ = nullptr;
    QLineEdit* AccountCurrency_ = nullptr;
    QLineEdit* RiskPercent_ = nullptr;
    QComboBox* InstrumentTimeFrame_ = nullptr;
    QTableWidget* Instruments_ = nullptr;
    QLabel* NoInstruments_ = nullptr;
};

} // namespace kestrova::gui
