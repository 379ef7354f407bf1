/*
 * Builds the fixed-size modal period dialog and ties it to the logic both ways: spin box edits go
 * to the logic as text, and the logic's OnChange calls Refresh to push its values back. The
 * logic's ModalRunner is set to run this dialog with exec(), so it shows only when the logic asks,
 * and the destructor clears both hooks before the widgets go.
 */
#include "gui/SetLinesPeriodWindow.h"

#include "base/NumberText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kestrova::gui {

namespace {

// Range comes from the logic's field limits; the value is left for Refresh to set.
QSpinBox* SpinField(const char* name, const TSpinField& edit, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(edit.MinValue, edit.MaxValue);
    spin->setSingleStep(1);
    return spin;
}

} // namespace

TSetLinesPeriodWindow::TSetLinesPeriodWindow(TLinesPeriodLogic& logic, QWidget* parent)
    : QDialog(parent), Logic_(logic) {
    setObjectName(QStringLiteral("LinesPeriodDialog"));
    setWindowTitle(QString::fromLatin1(TLinesPeriodLogic::Caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    setFixedSize(257, 139);
    setModal(true);

    Start_ = SpinField("StartSpinBox", Logic_.Start(), this);
    End_ = SpinField("EndSpinBox", Logic_.End(), this);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(14);
    fields->addWidget(new QLabel(QString::fromLatin1(TLinesPeriodLogic::StartCaption), this), 0, 0);
    fields->addWidget(Start_, 0, 1);
    fields->addWidget(new QLabel(QString::fromLatin1(TLinesPeriodLogic::EndCaption), this), 1, 0);
    fields->addWidget(End_, 1, 1);

    auto* ok = new QPushButton(QString::fromLatin1(TLinesPeriodLogic::OkCaption), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromLatin1(TLinesPeriodLogic::CancelCaption), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(Start_, &QSpinBox::textChanged, this,
            [this] { Logic_.SetStartText(Start_->cleanText().toStdString()); });
    connect(End_, &QSpinBox::textChanged, this,
            [this] { Logic_.SetEndText(End_->cleanText().toStdString()); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Both hooks capture this, which is why the destructor resets them.
    Logic_.OnChange = [this] { Refresh(); };
    Logic_.ModalRunner = [this](TLinesPeriodLogic&) {
        // Refreshed before each exec so the fields show the logic's current values; focus and
        // select-all let typing replace the start value at once.
        Refresh();
        Start_->setFocus();
        Start_->selectAll();
        return exec() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
    };
    Refresh();
}

TSetLinesPeriodWindow::~TSetLinesPeriodWindow() {
    // The widgets outlive the logic by a moment; nothing they say then may reach it.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
    Logic_.OnChange = nullptr;
    Logic_.ModalRunner = nullptr;
}

void TSetLinesPeriodWindow::Refresh() {
    // Blocks textChanged while values are set, so Refresh does not feed back into the logic and
    // trigger OnChange again.
    const QSignalBlocker b1(Start_), b2(End_);
    // What was typed stays as typed; a text that is no whole number shows the value it counts as.
    if (Start_->cleanText().toStdString() != Logic_.Start().Text) Start_->setValue(Logic_.Start().Value());
    if (End_->cleanText().toStdString() != Logic_.End().Text) End_->setValue(Logic_.End().Value());
}

} // namespace kestrova::gui
