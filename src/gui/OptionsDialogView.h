// The options dialog on screen: shows the state of TOptionsLogic and passes the user's actions on.
#pragma once

#include "forms/OptionsLogic.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QSpinBox;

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

    TOptionsLogic Logic_;
    QComboBox* TimeFrame_ = nullptr;
    QSpinBox* StopLoss_ = nullptr;
    QSpinBox* TakeProfit_ = nullptr;
    QComboBox* Decimals_ = nullptr;
};

} // namespace kestrova::gui
