// The "Set Calculation Period" dialog on screen: two spin boxes over the period dialog's logic,
// "Ok" and "Cancel". It installs itself as the logic's modal run, so a build shows it and gets
// back how it closed.
#pragma once

#include "forms/LinesPeriodLogic.h"

#include <QDialog>

class QSpinBox;

namespace kestrova::gui {

class TSetLinesPeriodWindow : public QDialog {
    Q_OBJECT
public:
    TSetLinesPeriodWindow(TFrmSetLinesPeriod& logic, QWidget* parent = nullptr);
    ~TSetLinesPeriodWindow() override;

    TFrmSetLinesPeriod& Logic() { return Logic_; }

private:
    void Refresh();

    TFrmSetLinesPeriod& Logic_;
    QSpinBox* Start_ = nullptr;
    QSpinBox* End_ = nullptr;
};

} // namespace kestrova::gui
