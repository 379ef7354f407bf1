/*
 * A three-page money manager dialog: account and risk, the order's prices, then the results, each
 * page a background picture with edits, combo boxes, labels, picture buttons and a chart laid over
 * it. Each widget signal goes through Run, which hands a call on Logic_ to RunCommand and then
 * calls Refresh. Refresh copies the logic's texts, indexes, labels, page and help balloon back
 * into the widgets with their signals blocked, so those writes never re-enter the logic.
 * Logic_.OnChange also calls Refresh. On first show the window restores its saved place and seeds
 * the order's prices from the active workspace.
 */
#include "gui/MoneyManagerWindow.h"

#include "base/NumberText.h"
#include "base/ValueFormat.h"
#include "forms/ToolWorkspace.h"
#include "gui/Artwork.h"
#include "gui/CommandGuard.h"
#include "gui/ItemChartView.h"
#include "gui/PictureButton.h"
#include "gui/QtText.h"
#include "gui/WindowPlaces.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <memory>
#include <vector>

namespace kestrova::gui {

namespace {

// Geometry in pixels on the page pictures; ButtonTop is the top of the bottom row of picture
// buttons on all three pages.
constexpr int FieldLeft = 150;
constexpr int FieldWidth = 92;
constexpr int FieldHeight = 21;
constexpr int ButtonTop = 226;
// Each page's chart takes the same rectangle, to the right of the fields.
const QRect ChartArea(264, 48, 245, 165);
// Object names of the pages and of their charts, indexed by page number 0 to 2.
const char* const PageNames[] = {"AccountPage", "OrderPage", "ResultsPage"};
const char* const ChartNames[] = {"RiskChart", "PricesChart", "RiskRewardChart"};

// A field whose caption on the page picture has its baseline at `baseline`.
QRect FieldAt(int baseline) {
    // Example: baseline 107 gives a field at x 150 and y 92, 92 wide and 21 high.
    return QRect(FieldLeft, baseline - 15, FieldWidth, FieldHeight);
}

// The first page's rows stand closer: six of them share its card.
QRect AccountFieldAt(int baseline) {
    // Example: baseline 62 gives top 48 and height 20; with rows 22 apart this leaves a 2-pixel
    // gap, where FieldAt's rows stand 30 apart.
    return QRect(FieldLeft, baseline - 14, FieldWidth, FieldHeight - 1);
}

} // namespace

TMoneyManagerWindow::TMoneyManagerWindow(QWidget* parent)
    : QDialog(parent), Balloon_(this, [this] { Logic_.HideHelpBalloon(); }) {
    setObjectName(QStringLiteral("MoneyManagerWindow"));
    setWindowTitle(QStringLiteral("Money Manager"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    // The background pictures are sized to the window in AddPage, so the window cannot be resized.
    setFixedSize(521, 266);
    setModal(false);
    QFont face = font();
    face.setPixelSize(12);
    setFont(face);

    Pages_ = new QStackedWidget(this);
    Pages_->setObjectName(QStringLiteral("Pages"));
    Pages_->setGeometry(rect());
    // PageWidgets_ is filled before any field, label or button is made, since AddField and
    // AddLabel look their page up there.
    for (int i = 0; i < TMoneyManagerLogic::PageCount; ++i)
        PageWidgets_[static_cast<std::size_t>(i)] = AddPage(i);
    QWidget* page1 = PageWidgets_[0];
    QWidget* page2 = PageWidgets_[1];
    QWidget* page3 = PageWidgets_[2];

    // Page 1: account and risk, and the instrument whose pip value stands for a typed pip cost.
    Fields_[0] = AddField(TMoneyField::Account, AccountFieldAt(62));
    // Fields_ is indexed by the TMoneyField value: Refresh casts each index back to a field, so
    // every slot must hold that field's edit.
    Fields_[7] = AddField(TMoneyField::AccountCurrency, AccountFieldAt(84));
    Fields_[7]->setMaxLength(3);
    Fields_[7]->setToolTip(QStringLiteral("The account's currency: three letters (USD, EUR, GBP)"));
    Fields_[1] = AddField(TMoneyField::Risk, AccountFieldAt(106));
    Instrument_ = new QComboBox(page1);
    Instrument_->setObjectName(QStringLiteral("InstrumentComboBox"));
    Instrument_->setEditable(true);
    // Typed names are never added to the list; the list comes only from Logic_.InstrumentNames in
    // Refresh.
    Instrument_->setInsertPolicy(QComboBox::NoInsert);
    Instrument_->setGeometry(AccountFieldAt(128));
    Instrument_->lineEdit()->setObjectName(
        QString::fromLatin1(TMoneyManagerLogic::FieldName(TMoneyField::Instrument)));
    Instrument_->lineEdit()->setPlaceholderText(QStringLiteral("none"));
    Instrument_->setToolTip(QStringLiteral(
        "The instrument (EURUSD, XAUUSD): its contract size, quote currency, pip decimals and lot step from "
        "the instruments of the options, or what its name tells. Empty: the pip cost is typed."));
    // The combo's line edit takes the Instrument slot so Refresh writes and enables it like any
    // field; unlike AddField's edits, its text reaches the logic trimmed.
    Fields_[6] = Instrument_->lineEdit();
    connect(Instrument_->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        Run([&] { Logic_.SetText(TMoneyField::Instrument, text.trimmed().toStdString()); });
    });
    AccountType_ = new QComboBox(page1);
    AccountType_->setObjectName(QStringLiteral("AccountTypeComboBox"));
    for (const char* item : TMoneyManagerLogic::AccountTypes)
        AccountType_->addItem(QString::fromLatin1(item));
    AccountType_->setGeometry(AccountFieldAt(150));
    connect(AccountType_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Run([&] { Logic_.SetAccountTypeIndex(index); }); });
    Fields_[2] = AddField(TMoneyField::PipCost, AccountFieldAt(172));
    AddLabel(TMoneyLabel::RiskMoney, QRect(88, 189, 160, 24), 16, true, QColor(0xc0, 0x39, 0x2b));
    AddPicture(page1, "NextImage", QStringLiteral("mm_next"), QStringLiteral("Next"), {408, ButtonTop},
               &TMoneyManagerLogic::NextPage);

    // Page 2: the order's prices.
    Source_ = new QComboBox(page2);
    Source_->setObjectName(QStringLiteral("PriceSourceComboBox"));
    for (const char* item : TMoneyManagerLogic::PriceSources)
        Source_->addItem(QString::fromLatin1(item));
    Source_->setGeometry(FieldAt(67));
    connect(Source_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Run([&] { Logic_.SetPriceSourceIndex(index); }); });
    Fields_[3] = AddField(TMoneyField::OpenPrice, FieldAt(107));
    Fields_[4] = AddField(TMoneyField::LimitPrice, FieldAt(137));
    Fields_[5] = AddField(TMoneyField::StopLossPrice, FieldAt(167));
    // Back_ is kept because Refresh moves it to whichever page the logic names as BackPage.
    Back_ = AddPicture(page2, "BackImage", QStringLiteral("mm_back"), QStringLiteral("Back"), {9, ButtonTop},
                       &TMoneyManagerLogic::PreviousPage);
    AddPicture(page2, "CalculateImage", QStringLiteral("mm_calculate"), QStringLiteral("Calculate"),
               {408, ButtonTop}, &TMoneyManagerLogic::Calculate);
    auto* fromSignal = new QPushButton(QStringLiteral("From the workspace's signal"), page2);
    fromSignal->setObjectName(QStringLiteral("FromSignalButton"));
    fromSignal->setToolTip(QStringLiteral(
        "The instrument, the open price and the levels of the active workspace's Buy or Sell signal"));
    fromSignal->setGeometry(18, 182, 224, 26);
    connect(fromSignal, &QPushButton::clicked, this,
            [this] { Run([this] { Logic_.TakeWorkspaceSignal(); }); });

    // Page 3: the results.
    const QColor ink(0x1d, 0x2b, 0x3a);
    const TMoneyLabel results[] = {TMoneyLabel::RiskPips, TMoneyLabel::TradeRisk, TMoneyLabel::RewardPips,
                                   TMoneyLabel::TradeReward, TMoneyLabel::ProfitRatio};
    // Five result rows 22 apart from baseline 67; the fourth (TradeReward) sits at y 67 + 66 - 14
    // = 119.
    for (int i = 0; i < 5; ++i)
        AddLabel(results[i], QRect(150, 67 + 22 * i - 14, 92, 18), 12, true, ink);
    AddLabel(TMoneyLabel::LotsToTrade, QRect(150, 178, 92, 24), 16, true, QColor(0x1f, 0x5f, 0xbf));
    // Why there is no size, or why it is 0 or capped: between the buttons, wrapped.
    QLabel* reason =
        AddLabel(TMoneyLabel::SizeReason, QRect(112, 219, 182, 44), 10, false, QColor(0xa3, 0x2a, 0x1f));
    reason->setWordWrap(true);
    reason->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    AddPicture(page3, "ResetImage", QStringLiteral("mm_reset"), QStringLiteral("Reset"), {298, ButtonTop},
               &TMoneyManagerLogic::StartOver);
    AddPicture(page3, "FinishImage", QStringLiteral("mm_finish"), QStringLiteral("Finish"), {408, ButtonTop},
               &TMoneyManagerLogic::Finish);

    // One chart per page, each drawing a chart held by Logic_; page i also gets help button i.
    const TItemChart* charts[] = {&Logic_.RiskChart(), &Logic_.PricesChart(), &Logic_.RiskRewardChart()};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* chart = new TItemChartView(*charts[i], PageWidgets_[i]);
        chart->setObjectName(QString::fromLatin1(ChartNames[i]));
        chart->setGeometry(ChartArea);
        Charts_[i] = chart;
        AddHelpPicture(PageWidgets_[i], static_cast<int>(i));
    }

    // OnChange is set before the first Refresh, so the widgets start from the logic's state.
    Logic_.OnChange = [this] { Refresh(); };
    Refresh();
}

TMoneyManagerWindow::~TMoneyManagerWindow() {
    // The widgets outlive the logic by a moment; nothing they say then may reach it.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
    // Cleared so a change announced by the logic while the members are torn down no longer calls
    // Refresh.
    Logic_.OnChange = nullptr;
}

QWidget* TMoneyManagerWindow::AddPage(int index) {
    // Made without a parent; addWidget puts it into the stack, which then owns it.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(PageNames[static_cast<std::size_t>(index)]));
    auto* background = new QLabel(page);
    // Page index 0 shows the picture mm_page1, and so on.
    background->setPixmap(Picture(QStringLiteral("mm_page%1").arg(index + 1)));
    background->setGeometry(0, 0, width(), height());
    Pages_->addWidget(page);
    return page;
}

QLineEdit* TMoneyManagerWindow::AddField(TMoneyField field, QRect at) {
    // Each field goes on the page the logic assigns to it.
    auto* edit = new QLineEdit(PageWidgets_[static_cast<std::size_t>(TMoneyManagerLogic::FieldPage(field))]);
    edit->setObjectName(QString::fromLatin1(TMoneyManagerLogic::FieldName(field)));
    edit->setGeometry(at);
    connect(edit, &QLineEdit::textChanged, this,
            [this, field](const QString& text) { Run([&] { Logic_.SetText(field, text.toStdString()); }); });
    return edit;
}

QLabel* TMoneyManagerWindow::AddLabel(TMoneyLabel label, QRect at, int pixelSize, bool bold,
                                      const QColor& color) {
    // RiskMoney goes on page 1 and every other label on page 3, except SizeReason, which sits on
    // the dialog over the pages.
    QWidget* page = PageWidgets_[label == TMoneyLabel::RiskMoney ? 0 : 2];
    if (label == TMoneyLabel::SizeReason) page = this; // over the pages: page 1 shows it too
    auto* text = new QLabel(page);
    text->setObjectName(QString::fromLatin1(TMoneyManagerLogic::LabelName(label)));
    text->setGeometry(at);
    text->setAlignment(label == TMoneyLabel::RiskMoney ? Qt::AlignLeft | Qt::AlignVCenter
                                                       : Qt::AlignRight | Qt::AlignVCenter);
    QFont face = text->font();
    face.setPixelSize(pixelSize);
    face.setBold(bold);
    text->setFont(face);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, color);
    text->setPalette(palette);
    // Labels_ is indexed by TMoneyLabel, as Fields_ is by TMoneyField; Refresh relies on this.
    Labels_[static_cast<std::size_t>(label)] = text;
    return text;
}

TPictureButton* TMoneyManagerWindow::AddPicture(QWidget* page, const char* objectName, const QString& drawing,
                                                const QString& tip, QPoint at,
                                                void (TMoneyManagerLogic::*handler)()) {
    auto* button = new TPictureButton(drawing, tip, page);
    button->setObjectName(QString::fromLatin1(objectName));
    button->move(at);
    connect(button, &TPictureButton::clicked, this,
            [this, handler] { Run([this, handler] { (Logic_.*handler)(); }); });
    return button;
}

void TMoneyManagerWindow::AddHelpPicture(QWidget* page, int index) {
    auto* button = new TPictureButton(QStringLiteral("small_help"), QStringLiteral("Help"), page);
    button->setObjectName(
        QString::fromLatin1(TMoneyManagerLogic::HelpPictures[static_cast<std::size_t>(index)]));
    // Right-aligned with a 10-pixel margin for a 40-pixel button: x = 521 - 50 = 471.
    button->move(width() - 40 - 10, 9);
    connect(button, &TPictureButton::clicked, this,
            [this, index] { Run([&] { Logic_.ShowPageHelp(index); }); });
}

// Every command from a widget passes here, so the widgets are brought in line with the logic after
// each one.
void TMoneyManagerWindow::Run(const std::function<void()>& handler) {
    RunCommand(handler);
    Refresh();
}

void TMoneyManagerWindow::Refresh() {
    // Every child widget is blocked, so setText and setCurrentIndex below do not fire textChanged
    // or currentIndexChanged back into Run.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget* field : findChildren<QWidget*>())
        blockers.push_back(std::make_unique<QSignalBlocker>(field));

    for (std::size_t i = 0; i < Fields_.size(); ++i) {
        const auto field = static_cast<TMoneyField>(i);
        const QString text = Q(Logic_.Text(field));
        // Text is written only when it differs, so an edit being typed in keeps its cursor.
        if (Fields_[i]->text() != text) Fields_[i]->setText(text);
        Fields_[i]->setEnabled(Logic_.Enabled(field));
    }
    if (AccountType_->currentIndex() != Logic_.AccountTypeIndex())
        AccountType_->setCurrentIndex(Logic_.AccountTypeIndex());
    if (Source_->currentIndex() != Logic_.PriceSourceIndex())
        Source_->setCurrentIndex(Logic_.PriceSourceIndex());
    for (std::size_t i = 0; i < Labels_.size(); ++i)
        Labels_[i]->setText(Q(Logic_.LabelText(static_cast<TMoneyLabel>(i))));
    QLabel* reason = Labels_[static_cast<std::size_t>(TMoneyLabel::SizeReason)];
    reason->setToolTip(reason->text());
    reason->raise();
    Fields_[2]->setToolTip(
        Logic_.Sized() ? QStringLiteral("The instrument's pip value of one lot in the account's currency")
                       : QString());
    // The leading empty entry lets the user choose no instrument, which shows the "none"
    // placeholder.
    QStringList names{QString()};
    for (const std::string& name : Logic_.InstrumentNames())
        names << Q(name);
    QStringList listed;
    for (int i = 0; i < Instrument_->count(); ++i)
        listed << Instrument_->itemText(i);
    // Rebuilt only when the names change; clear() empties the edit text, so the typed text is put
    // back afterwards.
    if (listed != names) {
        const QString typed = Instrument_->currentText();
        Instrument_->clear();
        Instrument_->addItems(names);
        Instrument_->setEditText(typed);
    }
    for (TItemChartView* chart : Charts_)
        chart->update();

    QWidget* backPage = PageWidgets_[static_cast<std::size_t>(Logic_.BackPage())];
    if (Back_->parentWidget() != backPage) {
        // setParent hides a widget, so it must be shown again on its new page.
        Back_->setParent(backPage);
        Back_->show();
    }
    if (Pages_->currentIndex() != Logic_.PageIndex()) Pages_->setCurrentIndex(Logic_.PageIndex());

    // The logic has closed: the base reject hides the dialog without this class's reject, which
    // would call Logic_.Close again.
    if (!Logic_.Visible() && isVisible()) QDialog::reject();
    // Signals are released before the balloon and the price marks, since KeepPriceMarksInStep can
    // run a command whose effects must reach the logic.
    blockers.clear();
    Balloon_.Show(Logic_.HelpBalloon());
    KeepPriceMarksInStep();
}

void TMoneyManagerWindow::KeepPriceMarksInStep() {
    // The price bars write their values with as many decimals as the options file gives. Those
    // are read when the window is shown, after the bars were made; the bars are then made again
    // (as a change of a price would), so that 1.2000 does not read "1". Prices that are no
    // numbers wait for the user's next change, which reports them.
    const std::string picture = DecimalsPicture(Logic_.Decimals(), '#');
    // Remarking_ stops a second run while the command below is still underway; a chart whose
    // format already matches the decimals needs nothing.
    if (Remarking_ || Logic_.PricesChart().ValueFormat() == picture) return;
    for (TMoneyField field : {TMoneyField::OpenPrice, TMoneyField::LimitPrice, TMoneyField::StopLossPrice})
        if (!TryParsePrice(Logic_.Text(field))) return;
    Remarking_ = true;
    // RunCommand rather than Run, so this step does not itself call Refresh again.
    RunCommand([this] { Logic_.OrderFieldsChange(); });
    Remarking_ = false;
}

void TMoneyManagerWindow::reject() {
    // The title bar's close or Escape: the logic is told first, and the dialog is hidden here only
    // if Refresh has not already hidden it.
    if (Logic_.Visible()) Run([this] { Logic_.Close(); });
    if (isVisible()) QDialog::reject();
}

void TMoneyManagerWindow::showEvent(QShowEvent* event) {
    // The saved place is restored only on the first show, and centred on the screen's free area
    // when none is stored; KeepWhenHidden keeps it from then on.
    if (!Placed_) {
        if (!TWindowPlaces::Restore(*this, QStringLiteral("MoneyManager")))
            if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
        TWindowPlaces::KeepWhenHidden(*this, QStringLiteral("MoneyManager"));
        Placed_ = true;
    }
    QDialog::showEvent(event);
    // Only a logic that is not yet visible is shown, and the workspace's prices are taken within
    // that same command.
    if (!Logic_.Visible())
        Run([this] {
            Logic_.Show();
            TakeWorkspacePrices();
        });
}

void TMoneyManagerWindow::TakeWorkspacePrices() {
    // The order's prices are the active workspace's instrument, not the example's: its decimals,
    // its levels where it has a signal to trade, else its current price with the example's
    // distances. Prices the user typed for this workspace stay.
    const TToolWorkspace* workspace = ActiveWorkspace();
    if (!workspace) return;
    const std::string current = workspace->CurrentPriceText();
    const std::optional<double> price = TryParsePrice(current);
    if (!price) return;
    // The key joins the price text and the decimals, e.g. "1.2345/4"; when it matches the last one
    // taken, the user's typed prices are left as they are.
    const std::string from = current + "/" + std::to_string(workspace->Decimals());
    if (from == PricesFrom_) return;
    PricesFrom_ = from;
    // An empty instrument name leaves the logic's instrument unchanged.
    if (const std::string instrument = workspace->Instrument(); !instrument.empty())
        Logic_.SetText(TMoneyField::Instrument, instrument);
    Logic_.SetDecimals(workspace->Decimals());
    // The short horizon is checked before the long one; the first with data and a trade signal
    // sets the price source and returns, skipping the manual prices.
    if (!workspace->NotCalculated())
        for (const auto& [horizon, source] :
             {std::pair{THorizon::Short, SourceShortTerm}, std::pair{THorizon::Long, SourceLongTerm}})
            if (!workspace->NoData(horizon) && workspace->SignalKind(horizon) != TSignalKind::NoTrade) {
                Logic_.SetPriceSourceIndex(source);
                return;
            }
    Logic_.SetPriceSourceIndex(SourceManual);
    const int decimals = workspace->Decimals();
    // Example: with a PipMultiplier of 10000 a pip is 0.0001, so at price 1.2000 and 4 decimals,
    // 50 reward pips would put the limit at 1.2050; the stop lies ExampleRiskPips pips below.
    const double pip = 1.0 / Logic_.PipMultiplier();
    Logic_.SetText(TMoneyField::OpenPrice, current);
    Logic_.SetText(TMoneyField::LimitPrice, FormatFixed(*price + ExampleRewardPips * pip, decimals, 0));
    Logic_.SetText(TMoneyField::StopLossPrice, FormatFixed(*price - ExampleRiskPips * pip, decimals, 0));
}

} // namespace kestrova::gui
