/*
 * Copies the given form, shows its two lists and two distance edits, each with the value used now
 * beneath it, and on OK writes the fields back into the copy and asks it for the overrides. accept
 * closes the dialog only when that RunCommand call returns true; otherwise the dialog stays open
 * with what was typed.
 */
#include "gui/WatchOverridesDialog.h"

#include "gui/CommandGuard.h"
#include "gui/QtText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrova::gui {

TWatchOverridesDialog::TWatchOverridesDialog(const TWatchOverridesForm& form, QWidget* parent)
    : QDialog(parent), Form_(form) {
    setObjectName(QStringLiteral("WatchOverridesDialog"));
    setWindowTitle(Q(form.Title));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    // Each field with its caption (the field's buddy) and, below it, what is used now.
    const auto addRow = [&](const QString& caption, QWidget* field, const std::string& hint) {
        auto* row = new QVBoxLayout;
        row->setSpacing(1);
        row->addWidget(field);
        auto* now = new QLabel(Q(hint), this);
        now->setStyleSheet(QStringLiteral("color: #5f6b78;"));
        row->addWidget(now);
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        label->setMinimumWidth(label->sizeHint().width() + 6); // some styles clip the last letter
        fields->addRow(label, row);
    };
    TimeFrame_ = new QComboBox(this);
    TimeFrame_->setObjectName(QStringLiteral("TimeFrameComboBox"));
    for (const char* item : TWatchOverridesForm::TimeFrameItems)
        TimeFrame_->addItem(QString::fromLatin1(item));
    // The form's stored indices choose the items; index 0 is the first item of each list.
    TimeFrame_->setCurrentIndex(form.TimeFrameComboBox);
    addRow(QStringLiteral("&Time frame"), TimeFrame_, form.TimeFrameHint);
    Decimals_ = new QComboBox(this);
    Decimals_->setObjectName(QStringLiteral("DecimalsComboBox"));
    for (const char* item : TWatchOverridesForm::DecimalItems)
        Decimals_->addItem(QString::fromLatin1(item));
    Decimals_->setCurrentIndex(form.DecimalsComboBox);
    addRow(QStringLiteral("&Decimals"), Decimals_, form.DecimalsHint);
    StopLoss_ = new QLineEdit(Q(form.StopLossEdit), this);
    StopLoss_->setObjectName(QStringLiteral("StopLossEdit"));
    // The placeholder is shown while the edit is empty.
    StopLoss_->setPlaceholderText(QStringLiteral("from the options"));
    StopLoss_->setMinimumWidth(160);
    addRow(QStringLiteral("&Stop loss, pips"), StopLoss_, form.StopLossHint);
    TakeProfit_ = new QLineEdit(Q(form.TakeProfitEdit), this);
    TakeProfit_->setObjectName(QStringLiteral("TakeProfitEdit"));
    TakeProfit_->setPlaceholderText(QStringLiteral("from the options"));
    TakeProfit_->setMinimumWidth(160);
    addRow(QStringLiteral("T&ake profit, pips"), TakeProfit_, form.TakeProfitHint);
    layout->addLayout(fields);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TWatchOverridesDialog::accept() {
    // All four fields go into Form_ before Overrides runs, so it judges what is typed now.
    // Overrides_ changes only when that call completes.
    Form_.TimeFrameComboBox = TimeFrame_->currentIndex();
    Form_.DecimalsComboBox = Decimals_->currentIndex();
    Form_.StopLossEdit = StopLoss_->text().toStdString();
    Form_.TakeProfitEdit = TakeProfit_->text().toStdString();
    if (RunCommand([this] { Overrides_ = Form_.Overrides(); })) QDialog::accept();
}

} // namespace kestrova::gui
