// The options dialog on screen: shows the state of TFrmOptions and passes the user's actions on.
#pragma once

#include "forms/OptionsLogic.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace kestrova::gui {

class TOptionsDialogView : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsDialogView(QWidget* parent = nullptr);

    TFrmOptions& Logic() { return Logic_; }

public slots:
    void reject() override;

private:
    void Refresh();

    TFrmOptions Logic_;
    QComboBox* TimeFrame_ = nullptr;
    QSpinBox* StopLoss_ = nullptr;
    QSpinBox* TakeProfit_ = nullptr;
    QComboBox* Decimals_ = nullptr;
};

} // namespace kestrova::gui
