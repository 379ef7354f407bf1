// The small dialog of a watchlist row's own settings: the time frame and the decimals chosen
// from lists whose first item keeps what the export tells, the distances typed (empty: the
// options of the time frame). OK checks the distances and keeps the dialog open on a refusal.
#pragma once

#include "forms/WatchlistLogic.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace kestrova::gui {

class TWatchOverridesDialog : public QDialog {
    Q_OBJECT
public:
    TWatchOverridesDialog(const TWatchOverridesForm& form, QWidget* parent = nullptr);

    // The overrides of the fields once the dialog was accepted.
    const TWatchOverrides& Overrides() const { return Overrides_; }

    void accept() override;

private:
    TWatchOverridesForm Form_;
    TWatchOverrides Overrides_;
    QComboBox* TimeFrame_ = nullptr;
    QComboBox* Decimals_ = nullptr;
    QLineEdit* StopLoss_ = nullptr;
    QLineEdit* TakeProfit_ = nullptr;
};

} // namespace kestrova::gui
