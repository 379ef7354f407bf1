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

QSpinBox* SpinField(const char* name, const TSpinEdit& edit, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(edit.MinValue, edit.MaxValue);
    spin->setSingleStep(1);
    return spin;
}

} // namespace

TSetLinesPeriodWindow::TSetLinesPeriodWindow(TFrmSetLinesPeriod& logic, QWidget* parent)
    : QDialog(parent), Logic_(logic) {
    setObjectName(QStringLiteral("FrmSetLinesPeriod"));
    setWindowTitle(QString::fromLatin1(TFrmSetLinesPeriod::Caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    setFixedSize(TFrmSetLinesPeriod::ClientWidth, TFrmSetLinesPeriod::ClientHeight);
    setModal(true);

    Start_ = SpinField("SpinEdit1", Logic_.SpinEdit1(), this);
    End_ = SpinField("SpinEdit2", Logic_.SpinEdit2(), this);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(14);
    fields->addWidget(new QLabel(QString::fromLatin1(TFrmSetLinesPeriod::StartLabel), this), 0, 0);
    fields->addWidget(Start_, 0, 1);
    fields->addWidget(new QLabel(QString::fromLatin1(TFrmSetLinesPeriod::EndLabel), this), 1, 0);
    fields->addWidget(End_, 1, 1);

    auto* ok = new QPushButton(QString::fromLatin1(TFrmSetLinesPeriod::OkButton), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromLatin1(TFrmSetLinesPeriod::CancelButton), this);
    cancel->setObjectName(QStringLiteral("Button2"));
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
            [this] { Logic_.SetSpinEdit1Text(Start_->cleanText().toStdString()); });
    connect(End_, &QSpinBox::textChanged, this,
            [this] { Logic_.SetSpinEdit2Text(End_->cleanText().toStdString()); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    Logic_.OnChange = [this] { Refresh(); };
    Logic_.ModalRunner = [this](TFrmSetLinesPeriod&) {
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
    const QSignalBlocker b1(Start_), b2(End_);
    // What was typed stays as typed; a text that is no whole number shows the value it counts as.
    if (Start_->cleanText().toStdString() != Logic_.SpinEdit1().Text)
        Start_->setValue(Logic_.SpinEdit1().Value());
    if (End_->cleanText().toStdString() != Logic_.SpinEdit2().Text)
        End_->setValue(Logic_.SpinEdit2().Value());
}

} // namespace kestrova::gui
