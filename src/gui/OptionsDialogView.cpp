/*
 * Builds the options dialog's three tab pages and its button row, and ties every widget to the
 * TOptionsLogic the dialog holds. User edits go one way, into the logic's setters. The logic
 * answers through OnChange, which calls Refresh to rewrite every widget from the logic's state,
 * with signals blocked or edits filtered so the rewrite is not sent back as a new edit. The window
 * closes only when the logic calls OnClose, which turns the logic's modal result into Accepted or
 * Rejected. The pages must be built before the first Refresh, because Refresh dereferences every
 * widget pointer they set.
 */
#include "gui/OptionsDialogView.h"

#include "app/OptionsStore.h"
#include "base/NumberText.h"
#include "gui/CommandGuard.h"
#include "gui/QtText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>
#include <iterator>
#include <utility>

namespace kestrova::gui {

namespace {

// The spin box takes the full int range, so setValue in Refresh never clamps a whole number that
// fits an int. Accelerated stepping speeds up while an arrow is held.
QSpinBox* WholeNumberField(const char* name, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(INT_MIN, INT_MAX);
    spin->setSingleStep(1);
    spin->setAccelerated(true);
    return spin;
}

// With auto-default off, a button does not become the default when it takes the focus, so Enter
// keeps pressing only the button marked default (OK).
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

// The columns of the instruments' table, after the name.
constexpr TInstrumentField InstrumentColumns[] = {
    TInstrumentField::Decimals,      TInstrumentField::Cost,     TInstrumentField::ContractSize,
    TInstrumentField::QuoteCurrency, TInstrumentField::LotStep,  TInstrumentField::MinLot,
    TInstrumentField::MaxLot,        TInstrumentField::StopLoss, TInstrumentField::TakeProfit};

} // namespace

TOptionsDialogView::TOptionsDialogView(QWidget* parent, std::optional<TTimeFrame> timeFrame)
    : QDialog(parent) {
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(QStringLiteral("Options"));
    // The customize hint with only the title and close hints leaves out the minimize, maximize and
    // help buttons; the fixed size that follows makes the dialog non-resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(760, 360);

    // The distances page must stay at tab index 0, because the Defaults button is enabled only
    // while page 0 is current.
    Pages_ = new QTabWidget(this);
    Pages_->setObjectName(QStringLiteral("OptionsPages"));
    Pages_->addTab(BuildDistancesPage(), QStringLiteral("D&istances"));
    Pages_->addTab(BuildAccountPage(), QStringLiteral("A&ccount"));
    Pages_->addTab(BuildInstrumentsPage(), QStringLiteral("I&nstruments"));

    QPushButton* defaults = Button("DefaultsButton", QStringLiteral("&Defaults"), this);
    QPushButton* ok = Button("OkButton", QStringLiteral("OK"), this);
    ok->setDefault(true);
    QPushButton* apply = Button("ApplyButton", QStringLiteral("&Apply"), this);
    QPushButton* cancel = Button("CancelButton", QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    for (QPushButton* b : {ok, apply, cancel})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    layout->addWidget(Pages_, 1);
    layout->addLayout(buttons);

    // Any change the logic reports, whether from the user, Defaults, Apply or opening, redraws the
    // whole dialog.
    Logic_.OnChange = [this] { Refresh(); };
    Logic_.OnClose = [this] {
        // This calls QDialog::done directly rather than accept or reject, so the overridden
        // reject, which hands back to Logic_.Cancel, is not entered again.
        QDialog::done(Logic_.ModalResult() == TModalResult::OK ? Accepted : Rejected);
    };

    // Defaults are the built-in distances: offered on their page.
    connect(Pages_, &QTabWidget::currentChanged, defaults,
            [defaults](int page) { defaults->setEnabled(page == 0); });
    // Defaults, Apply and OK go through RunCommand. Cancel calls the logic directly.
    connect(defaults, &QPushButton::clicked, this,
            [this] { RunCommand([this] { Logic_.RestoreDefaults(); }); });
    connect(apply, &QPushButton::clicked, this, [this] { RunCommand([this] { Logic_.Apply(); }); });
    connect(ok, &QPushButton::clicked, this, [this] { RunCommand([this] { Logic_.ApplyAndClose(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { Logic_.Cancel(); });

    // The connections above are made before Open, so an OnChange raised while opening already
    // finds every widget built. A given time frame is chosen on both the distances page and the
    // instruments page.
    RunCommand([&] {
        Logic_.Open();
        if (timeFrame) {
            Logic_.SetTimeFrame(*timeFrame);
            Logic_.SetInstrumentTimeFrame(*timeFrame);
        }
    });
    // Fills the widgets even if the logic raised no OnChange while opening.
    Refresh();
}

QWidget* TOptionsDialogView::BuildDistancesPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("DistancesPage"));
    TimeFrame_ = new QComboBox(page);
    TimeFrame_->setObjectName(QStringLiteral("TimeFrameComboBox"));
    // Items follow the order of AllTimeFrames; TimeFrameIndex and TimeFrameAt convert between a
    // combo index and a time frame.
    for (const TTimeFrame frame : AllTimeFrames)
        TimeFrame_->addItem(Q(std::string(TimeFrameName(frame))));

    auto* frame = new QGroupBox(page);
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

    Decimals_ = new QComboBox(page);
    Decimals_->setObjectName(QStringLiteral("DecimalsComboBox"));
    // Entry i holds i+1 decimals: index 0 is 1 decimal, and SetDecimals below adds the 1 back.
    for (int i = 1; i <= TOptionsLogic::MaxDecimals; ++i)
        Decimals_->addItem(QString::number(i));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->addWidget(Buddy(QStringLiteral("&TimeFrame"), TimeFrame_, page), 0, 0);
    fields->addWidget(TimeFrame_, 0, 1);
    fields->addWidget(frame, 1, 0, 1, 2);
    fields->addWidget(Buddy(QStringLiteral("Deci&mals"), Decimals_, page), 2, 0);
    fields->addWidget(Decimals_, 2, 1);
    fields->setColumnStretch(2, 1);

    auto* note = new QLabel(QStringLiteral("Typed prices and instruments without settings of their own use "
                                           "these distances and decimals."),
                            page);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addStretch(1);

    // Only an index that TimeFrameAt turns into a time frame is passed on. Refresh blocks this
    // signal while it sets the index.
    connect(TimeFrame_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (const std::optional<TTimeFrame> frame = TimeFrameAt(index))
            RunCommand([&] { Logic_.SetTimeFrame(*frame); });
    });
    // textChanged fires on each keystroke and each arrow step. cleanText is the text without any
    // prefix or suffix, and it is sent as text so the logic does its own parsing.
    connect(StopLoss_, &QSpinBox::textChanged, this,
            [this] { Logic_.SetStopLossText(StopLoss_->cleanText().toStdString()); });
    connect(TakeProfit_, &QSpinBox::textChanged, this,
            [this] { Logic_.SetTakeProfitText(TakeProfit_->cleanText().toStdString()); });
    connect(Decimals_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Logic_.SetDecimals(index + 1); });
    return page;
}

QWidget* TOptionsDialogView::BuildAccountPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("AccountPage"));
    // The three account fields share one shape: a named line edit with a hint and a width capped
    // at 160.
    auto text = [page](const char* name, const QString& placeholder) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(placeholder);
        edit->setMaximumWidth(160);
        return edit;
    };
    AccountSize_ = text("AccountSizeField", QStringLiteral("e.g. 10000"));
    AccountCurrency_ = text("AccountCurrencyField", QStringLiteral("e.g. USD"));
    RiskPercent_ = text("RiskPercentField", QStringLiteral("e.g. 1"));
    auto* form = new QFormLayout;
    form->addRow(Buddy(QStringLiteral("Account &size"), AccountSize_, page), AccountSize_);
    form->addRow(Buddy(QStringLiteral("Account c&urrency"), AccountCurrency_, page), AccountCurrency_);
    form->addRow(Buddy(QStringLiteral("&Risk per trade (%)"), RiskPercent_, page), RiskPercent_);
    auto* note =
        new QLabel(QStringLiteral("With all three set, each Buy or Sell signal of a workspace that shows "
                                  "an instrument's export says the lots its stop loss allows at this "
                                  "risk. Leave them empty to size no positions."),
                   page);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch(1);
    // textEdited fires only on the user's own edits, not on setText, so Refresh can write these
    // fields without blocking their signals.
    connect(AccountSize_, &QLineEdit::textEdited, this,
            [this](const QString& t) { Logic_.SetAccountSizeText(t.toStdString()); });
    connect(AccountCurrency_, &QLineEdit::textEdited, this,
            [this](const QString& t) { Logic_.SetAccountCurrencyText(t.toStdString()); });
    connect(RiskPercent_, &QLineEdit::textEdited, this,
            [this](const QString& t) { Logic_.SetRiskPercentText(t.toStdString()); });
    return page;
}

QWidget* TOptionsDialogView::BuildInstrumentsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("InstrumentsPage"));
    InstrumentTimeFrame_ = new QComboBox(page);
    InstrumentTimeFrame_->setObjectName(QStringLiteral("InstrumentTimeFrameComboBox"));
    for (const TTimeFrame frame : AllTimeFrames)
        InstrumentTimeFrame_->addItem(Q(std::string(TimeFrameName(frame))));
    QPushButton* remove = Button("RemoveInstrumentButton", QStringLiteral("&Remove"), page);
    auto* top = new QHBoxLayout;
    top->addWidget(Buddy(QStringLiteral("Distances of the time &frame"), InstrumentTimeFrame_, page));
    top->addWidget(InstrumentTimeFrame_);
    top->addStretch(1);
    top->addWidget(remove);

    // One name column plus one column per InstrumentColumns entry, ten in all. The header labels
    // below must keep that order.
    Instruments_ = new QTableWidget(0, 1 + static_cast<int>(std::size(InstrumentColumns)), page);
    Instruments_->setObjectName(QStringLiteral("InstrumentsTable"));
    Instruments_->setHorizontalHeaderLabels({QStringLiteral("Instrument"), QStringLiteral("Decimals"),
                                             QStringLiteral("Cost (pips)"), QStringLiteral("Contract"),
                                             QStringLiteral("Quote"), QStringLiteral("Lot step"),
                                             QStringLiteral("Min lot"), QStringLiteral("Max lot"),
                                             QStringLiteral("Stop loss"), QStringLiteral("Take profit")});
    Instruments_->verticalHeader()->setVisible(false);
    Instruments_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Instruments_->setSelectionMode(QAbstractItemView::SingleSelection);
    Instruments_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The tool tip documents the logic's rule that an empty cell means the setting is not set.
    Instruments_->setToolTip(
        QStringLiteral("An empty cell is not set: the instrument takes what its name, its "
                       "export and the options tell."));
    NoInstruments_ =
        new QLabel(QStringLiteral("No instrument has settings of its own yet. A workspace that shows "
                                  "an instrument's export keeps its distances and decimals here once "
                                  "it calculates."),
                   page);
    NoInstruments_->setObjectName(QStringLiteral("NoInstrumentsNote"));
    NoInstruments_->setWordWrap(true);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(Instruments_, 1);
    layout->addWidget(NoInstruments_);

    connect(InstrumentTimeFrame_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (const std::optional<TTimeFrame> frame = TimeFrameAt(index))
            RunCommand([&] { Logic_.SetInstrumentTimeFrame(*frame); });
    });
    // Column 0 holds the read-only name, so only columns from 1 up are passed on, mapped to
    // InstrumentColumns[column - 1]; for example, column 8 maps to StopLoss. The table's row index
    // is used as the logic's row index, which holds because RefreshInstruments lays out rows in
    // the order of Logic_.Instruments(). RefreshInstruments blocks this signal while it fills the
    // cells.
    connect(Instruments_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const int column = item->column();
        if (column < 1) return;
        Logic_.SetInstrumentText(static_cast<std::size_t>(item->row()),
                                 InstrumentColumns[static_cast<std::size_t>(column - 1)],
                                 item->text().toStdString());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // currentRow is -1 when no row is current; then nothing is removed.
        const int row = Instruments_->currentRow();
        if (row >= 0) RunCommand([&] { Logic_.RemoveInstrument(static_cast<std::size_t>(row)); });
    });
    return page;
}

// Escape and the title bar's close button arrive here. The dialog does not close on its own; it
// closes only if the logic answers with OnClose.
void TOptionsDialogView::reject() {
    Logic_.Cancel();
}

void TOptionsDialogView::Refresh() {
    // Blocking these four widgets keeps the values written here from being sent back to the logic
    // as edits.
    const QSignalBlocker b1(TimeFrame_), b2(StopLoss_), b3(TakeProfit_), b4(Decimals_);
    TimeFrame_->setCurrentIndex(Logic_.TimeFrame() ? TimeFrameIndex(*Logic_.TimeFrame()) : -1);
    // Text that does not parse as a whole number shows as 0; the logic's text itself is left as it
    // is.
    StopLoss_->setValue(TryParseInteger(Logic_.StopLossText()).value_or(0));
    TakeProfit_->setValue(TryParseInteger(Logic_.TakeProfitText()).value_or(0));
    // No decimals set gives index -1, which leaves the combo box with no current item.
    Decimals_->setCurrentIndex(Logic_.Decimals().value_or(0) - 1);
    for (auto [edit, text] : {std::pair{AccountSize_, &Logic_.AccountSizeText()},
                              std::pair{AccountCurrency_, &Logic_.AccountCurrencyText()},
                              std::pair{RiskPercent_, &Logic_.RiskPercentText()}})
        if (edit->text() != Q(*text)) edit->setText(Q(*text));
    RefreshInstruments();
}

// Rebuilds every cell from the logic each time. setItem on a filled cell replaces the old item,
// and the table deletes it.
void TOptionsDialogView::RefreshInstruments() {
    const QSignalBlocker b1(Instruments_), b2(InstrumentTimeFrame_);
    InstrumentTimeFrame_->setCurrentIndex(TimeFrameIndex(Logic_.InstrumentTimeFrame()));
    const std::vector<TInstrumentRow>& rows = Logic_.Instruments();
    Instruments_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        auto* name = new QTableWidgetItem(Q(rows[r].Name));
        // Without the editable flag, the name cell can be selected but not typed into.
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        Instruments_->setItem(row, 0, name);
        for (std::size_t c = 0; c < std::size(InstrumentColumns); ++c)
            Instruments_->setItem(row, static_cast<int>(c) + 1,
                                  new QTableWidgetItem(Q(Logic_.InstrumentText(r, InstrumentColumns[c]))));
    }
    const QString frame = Q(std::string(TimeFrameName(Logic_.InstrumentTimeFrame())));
    // Header sections 8 and 9 are the stop loss and take profit columns (InstrumentColumns[7] and
    // [8]); their tips name the time frame whose distances they show.
    Instruments_->horizontalHeaderItem(8)->setToolTip(QStringLiteral("Stop loss of %1, pips").arg(frame));
    Instruments_->horizontalHeaderItem(9)->setToolTip(QStringLiteral("Take profit of %1, pips").arg(frame));
    // The explanatory note shows only while the logic lists no instruments.
    NoInstruments_->setVisible(rows.empty());
}

} // namespace kestrova::gui
