#include "gui/OptionsDialogView.h"

#include "app/OptionsStore.h"
#include "base/NumberText.h"
#include "gui/CommandGuard.h"
#include "gui/QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace kestrova::gui {

namespace {

QSpinBox* WholeNumberField(const char* name, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(INT_MIN, INT_MAX);
    spin->setSingleStep(1);
    spin->setAccelerated(true);
    return spin;
}

QPushButton* Button(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// A caption whose mnemonic moves the focus to its field.
QLabel* Buddy(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    return label;
}

} // namespace

TOptionsDialogView::TOptionsDialogView(QWidget* parent, std::optional<TTimeFrame> timeFrame)
    : QDialog(parent) {
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(329, 177);

    TimeFrame_ = new QComboBox(this);
    TimeFrame_->setObjectName(QStringLiteral("TimeFrameComboBox"));
    for (const TTimeFrame frame : AllTimeFrames)
        TimeFrame_->addItem(Q(std::string(TimeFrameName(frame))));

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("DistancesGroup"));
    StopLoss_ = WholeNumberField("StopLossSpinBox", frame);
    TakeProfit_ = WholeNumberField("TakeProfitSpinBox", frame);
    auto* frameLayout = new QGridLayout(frame);
    frameLayout->setContentsMargins(10, 6, 10, 8);
    frameLayout->setVerticalSpacing(2);
    frameLayout->addWidget(Buddy(QStringLiteral("Stop &loss"), StopLoss_, frame), 0, 0);
    frameLayout->addWidget(Buddy(QStringLiteral("Take &profit"), TakeProfit_, frame), 0, 1);
    frameLayout->addWidget(StopLoss_, 1, 0);
    frameLayout->addWidget(TakeProfit_, 1, 1);

    Decimals_ = new QComboBox(this);
    Decimals_->setObjectName(QStringLiteral("DecimalsComboBox"));
    for (int i = 1; i <= TOptionsLogic::MaxDecimals; ++i)
        Decimals_->addItem(QString::number(i));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->addWidget(Buddy(QStringLiteral("&TimeFrame"), TimeFrame_, this), 0, 0);
    fields->addWidget(TimeFrame_, 0, 1);
    fields->addWidget(frame, 1, 0, 1, 3);
    fields->addWidget(Buddy(QStringLiteral("Deci&mals"), Decimals_, this), 2, 0);
    fields->addWidget(Decimals_, 2, 1);
    fields->setColumnStretch(2, 1);

    QPushButton* defaults = Button("DefaultsButton", QStringLiteral("&Defaults"), this);
    QPushButton* ok = Button("OkButton", QStringLiteral("OK"), this);
    ok->setDefault(true);
    QPushButton* apply = Button("ApplyButton", QStringLiteral("&Apply"), this);
    QPushButton* cancel = Button("CancelButton", QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QPushButton* b : {defaults, ok, apply, cancel})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    Logic_.OnChange = [this] { Refresh(); };
    Logic_.OnClose = [this] {
        QDialog::done(Logic_.ModalResult() == TModalResult::OK ? Accepted : Rejected);
    };

    connect(TimeFrame_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (const std::optional<TTimeFrame> frame = TimeFrameAt(index))
            RunCommand([&] { Logic_.SetTimeFrame(*frame); });
    });
    connect(StopLoss_, &QSpinBox::textChanged, this,
            [this] { Logic_.SetStopLossText(StopLoss_->cleanText().toStdString()); });
    connect(TakeProfit_, &QSpinBox::textChanged, this,
            [this] { Logic_.SetTakeProfitText(TakeProfit_->cleanText().toStdString()); });
    connect(Decimals_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Logic_.SetDecimals(index + 1); });
    connect(defaults, &QPushButton::clicked, this,
            [this] { RunCommand([this] { Logic_.RestoreDefaults(); }); });
    connect(apply, &QPushButton::clicked, this, [this] { RunCommand([this] { Logic_.Apply(); }); });
    connect(ok, &QPushButton::clicked, this, [this] { RunCommand([this] { Logic_.ApplyAndClose(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { Logic_.Cancel(); });

    RunCommand([&] {
        Logic_.Open();
        if (timeFrame) Logic_.SetTimeFrame(*timeFrame);
    });
    Refresh();
}

void TOptionsDialogView::reject() {
    Logic_.Cancel();
}

void TOptionsDialogView::Refresh() {
    const QSignalBlocker b1(TimeFrame_), b2(StopLoss_), b3(TakeProfit_), b4(Decimals_);
    TimeFrame_->setCurrentIndex(Logic_.TimeFrame() ? TimeFrameIndex(*Logic_.TimeFrame()) : -1);
    StopLoss_->setValue(TryParseInteger(Logic_.StopLossText()).value_or(0));
    TakeProfit_->setValue(TryParseInteger(Logic_.TakeProfitText()).value_or(0));
    Decimals_->setCurrentIndex(Logic_.Decimals().value_or(0) - 1);
}

} // namespace kestrova::gui
