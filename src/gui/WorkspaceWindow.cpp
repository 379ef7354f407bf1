#include "gui/WorkspaceWindow.h"

#include "app/OptionsStore.h"
#include "gui/Artwork.h"
#include "gui/BalloonHint.h"
#include "gui/CommandGuard.h"
#include "gui/MainWindow.h"
#include "gui/PictureButton.h"
#include "gui/PriceChart.h"
#include "gui/QtText.h"
#include "gui/SignalPictures.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>

#include <memory>
#include <vector>

namespace kestrova::gui {

namespace {

constexpr int FieldHeight = 22;
constexpr int PriceFieldWidth = 73;
constexpr int ShortRowTop = 88;
constexpr int LongRowTop = 136;
constexpr int ResultFieldWidth = 52;
constexpr int ResultFieldHeight = 19;
constexpr int ResultFontPixels = 11;
constexpr QSize WindowSize{1000, 649};
// Where the long-term mode selector sits: above the long row, or on the "From File" band.
constexpr QPoint ModeSelectorAboveRow{304, 112};
constexpr QPoint ModeSelectorOnBand{432, 139};

const QString FromFileNotice = QStringLiteral(
    "Long Term price data (for peaks and valleys) is successfully loaded from file. To switch back to "
    "manual input please change here to \"Manual\"");

void ShowText(QLineEdit* edit, const std::string& text) {
    const QString wanted = Q(text);
    if (edit->text() != wanted) edit->setText(wanted);
}

// A result price shows whole however many digits it has: its font shrinks until the text fits the
// box (the box's usual 11 pixels for the prices most instruments have), and the tooltip repeats it.
void FitText(QWidget* box, const QString& text, int usualPixels) {
    QFont font = box->font();
    int pixels = usualPixels;
    for (; pixels > 5; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= box->width() - 4) break;
    }
    font.setPixelSize(pixels);
    if (box->font() != font) box->setFont(font);
    box->setToolTip(text);
}

void ShowIndex(QComboBox* box, int index) {
    if (box->currentIndex() != index) box->setCurrentIndex(index);
}

QStringList Items(const char* const* names, int count) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::fromLatin1(names[i]);
    return items;
}

QStringList TimeFrameItems() {
    QStringList items;
    for (const TTimeFrame frame : AllTimeFrames)
        items << Q(std::string(TimeFrameName(frame)));
    return items;
}

} // namespace

TWorkspaceWindow::TWorkspaceWindow(TMainWindow* mainWindow, QWidget* parent)
    : QWidget(parent), MainWindow_(mainWindow), Background_(Picture(QStringLiteral("workspace_background"))) {
    setObjectName(QStringLiteral("WorkspaceWindow"));
    QFont face = font();
    face.setPixelSize(12);
    setFont(face);
    setFixedSize(WindowSize);

    BuildInputs();
    BuildResultArea();

    Logic_.OnChanged = [this] { Refresh(); };
    Logic_.OnProgress = [this] { ShowProgress(); };
    Logic_.OnOptionsRequest = [this] {
        if (MainWindow_) MainWindow_->ShowOptions();
    };
    Logic_.OnHelpRequest = [this] {
        if (MainWindow_) MainWindow_->ShowHelp();
    };
    Refresh();
}

TWorkspaceWindow::~TWorkspaceWindow() {
    // The widgets outlive the logic by a moment; nothing they say then may reach it.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
    Logic_.OnChanged = nullptr;
    Logic_.OnProgress = nullptr;
    Logic_.OnOptionsRequest = nullptr;
    Logic_.OnHelpRequest = nullptr;
}

// ---- Building the window ------------------------------------------------------------------------

TPictureButton* TWorkspaceWindow::AddPicture(const char* objectName, const QString& picture,
                                             const QString& tip, QPoint at, std::function<void()> handler) {
    auto* button = new TPictureButton(picture, tip, this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->move(at);
    connect(button, &TPictureButton::clicked, this, [this, handler = std::move(handler)] { Run(handler); });
    return button;
}

TPictureButton* TWorkspaceWindow::AddHelpPicture(const char* objectName, TWorkspaceBalloon balloon,
                                                 QPoint at) {
    auto* button = new TPictureButton(QStringLiteral("small_help"), QStringLiteral("Help"), this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->move(at);
    connect(button, &TPictureButton::clicked, this, [this, button, balloon] {
        Run([this, balloon] { Logic_.ShowHelpBalloon(balloon); });
        TBalloonHint::Show(button, QStringLiteral("Help"), QString::fromLatin1(WorkspaceHelpText(balloon)));
    });
    return button;
}

QLineEdit*& TWorkspaceWindow::PriceField(THorizon row, int position) {
    // The fields are named by their place on the window: "PriceField1" .. "PriceField10" the
    // short row, "PriceField11" .. "PriceField20" the long row.
    return PriceFields_[static_cast<std::size_t>(row == THorizon::Short ? 0 : PricesPerRow) +
                        static_cast<std::size_t>(position)];
}

QLineEdit* TWorkspaceWindow::AddEdit(const char* objectName, QRect at,
                                     std::function<void(const std::string&)> setter) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setGeometry(at);
    connect(edit, &QLineEdit::textChanged, this, [this, setter = std::move(setter)](const QString& text) {
        Run([&] { setter(text.toStdString()); });
    });
    return edit;
}

QComboBox* TWorkspaceWindow::AddSelector(const char* objectName, QRect at, const QStringList& items,
                                         std::function<void(int)> setter) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setEditable(false);
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setGeometry(at);
    connect(box, &QComboBox::currentIndexChanged, this,
            [this, setter = std::move(setter)](int index) { Run([&] { setter(index); }); });
    return box;
}

void TWorkspaceWindow::BuildInputs() {
    AddPicture("LoadButton", QStringLiteral("button_load"), QStringLiteral("Load data from file"), {288, 16},
               [this] { Logic_.Load(); });
    AddPicture("SaveButton", QStringLiteral("button_save"), QStringLiteral("Save data to file"), {410, 16},
               [this] { Logic_.Save(); });
    AddPicture("ClearButton", QStringLiteral("button_clear"), QStringLiteral("Clear"), {530, 16},
               [this] { Logic_.ClearAll(); });
    AddPicture("OptionsPicture", QStringLiteral("button_options"), QStringLiteral("Options"), {650, 16},
               [this] { Logic_.ShowOptions(); });
    AddPicture("HelpPicture", QStringLiteral("button_help"), QStringLiteral("Help"), {772, 16},
               [this] { Logic_.ShowHelp(); });

    // Short row; the tab order follows the order of creation.
    AddHelpPicture("ShortRowHelpImage", TWorkspaceBalloon::ShortRow, {201, 63});
    AddPicture("ClearShortRowPicture", QStringLiteral("small_clear"), QStringLiteral("Clear"), {249, 63},
               [this] { Logic_.ClearRow(THorizon::Short); });
    for (int i = 0; i < PricesPerRow; ++i) {
        const QByteArray name = "PriceField" + QByteArray::number(i + 1);
        PriceField(THorizon::Short, i) =
            AddEdit(name.constData(), {16 + 72 * i, ShortRowTop, PriceFieldWidth, FieldHeight},
                    [this, i](const std::string& text) { Logic_.SetPriceText(THorizon::Short, i, text); });
    }
    ShortTermAdd_ = AddEdit("ShortAddField", {784, ShortRowTop, PriceFieldWidth, FieldHeight},
                            [this](const std::string& text) { Logic_.SetAddText(THorizon::Short, text); });
    connect(ShortTermAdd_, &QLineEdit::returnPressed, this,
            [this] { Run([this] { Logic_.AddPrice(THorizon::Short); }); });
    AddPicture("AddShortButton", QStringLiteral("button_add"), QStringLiteral("Add"), {882, 87},
               [this] { Logic_.AddPrice(THorizon::Short); });

    // Long row.
    AddHelpPicture("LongRowHelpImage", TWorkspaceBalloon::LongRow, {201, 113});
    AddPicture("ClearLongRowPicture", QStringLiteral("small_clear"), QStringLiteral("Clear"), {249, 113},
               [this] { Logic_.ClearRow(THorizon::Long); });
    AddHelpPicture("AddHelpImage", TWorkspaceBalloon::AddPrice, {880, 112});
    for (int i = 0; i < PricesPerRow; ++i) {
        const QByteArray name = "PriceField" + QByteArray::number(PricesPerRow + i + 1);
        PriceField(THorizon::Long, i) =
            AddEdit(name.constData(), {16 + 72 * i, LongRowTop, PriceFieldWidth, FieldHeight},
                    [this, i](const std::string& text) { Logic_.SetPriceText(THorizon::Long, i, text); });
    }
    LongTermAdd_ = AddEdit("LongAddField", {784, LongRowTop, PriceFieldWidth, FieldHeight},
                           [this](const std::string& text) { Logic_.SetAddText(THorizon::Long, text); });
    connect(LongTermAdd_, &QLineEdit::returnPressed, this,
            [this] { Run([this] { Logic_.AddPrice(THorizon::Long); }); });
    AddLong_ = AddPicture("AddLongButton", QStringLiteral("button_add"), QStringLiteral("Add"), {882, 135},
                          [this] { Logic_.AddPrice(THorizon::Long); });

    // The "From File" band covers the long row; the mode selector sits above it.
    Band_ = new QLabel(this);
    Band_->setObjectName(QStringLiteral("FromFileBand"));
    Band_->setPixmap(Picture(QStringLiteral("from_file_band")));
    Band_->setGeometry(2, 111, 994, 64);
    // The export's last closes, faint behind what the import told.
    auto* closes = new TCloseSparkline([this] { return Logic_.BandCloses(); }, Band_);
    closes->setObjectName(QStringLiteral("FromFileCloses"));
    closes->setGeometry(558, 10, 324, 44);
    Notice_ = new QLabel(FromFileNotice, this);
    Notice_->setObjectName(QStringLiteral("FromFileNotice"));
    Notice_->setGeometry(16, 124, 504, 34);
    Notice_->setWordWrap(true);
    Notice_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont italic = Notice_->font();
    italic.setItalic(true);
    Notice_->setFont(italic);
    QPalette white = Notice_->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Notice_->setPalette(white);
    // What the import took from the export, on the band right of the mode selector.
    ImportNotice_ = new QLabel(this);
    ImportNotice_->setObjectName(QStringLiteral("ImportNotice"));
    ImportNotice_->setGeometry(545, 116, 375, 18);
    QFont bold = ImportNotice_->font();
    bold.setBold(true);
    ImportNotice_->setFont(bold);
    ImportNotice_->setPalette(white);
    ImportWarning_ = new QLabel(this);
    ImportWarning_->setObjectName(QStringLiteral("ImportWarning"));
    ImportWarning_->setGeometry(545, 134, 375, 40);
    ImportWarning_->setWordWrap(true);
    ImportWarning_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette yellow = ImportWarning_->palette();
    yellow.setColor(QPalette::WindowText, QColor(255, 226, 110));
    ImportWarning_->setPalette(yellow);
    Mode_ = AddSelector("LongTermModeSelector", {ModeSelectorAboveRow, QSize(97, FieldHeight)},
                        {QStringLiteral("Manual"), QStringLiteral("From File")},
                        [this](int index) { Logic_.SetLongTermMode(index); });

    // Parameters.
    TimeFrame_ =
        AddSelector("TimeFrameSelector", {120, 208, 97, FieldHeight}, TimeFrameItems(), [this](int index) {
            if (const std::optional<TTimeFrame> frame = TimeFrameAt(index)) Logic_.SetTimeFrame(*frame);
        });
    Currency_ =
        AddSelector("CurrencySelector", {120, 232, 97, FieldHeight}, Items(CurrencyNames, CurrencyCount),
                    [this](int index) { Logic_.SetCurrency(index); });
    Market_ = AddSelector("MarketSelector", {120, 256, 97, FieldHeight}, Items(MarketNames, MarketCount),
                          [this](int index) { Logic_.SetMarket(index); });
    AddHelpPicture("ParametersHelpImage", TWorkspaceBalloon::Parameters, {145, 281});
    StopLoss_ = AddEdit("StopLossField", {296, 218, 73, FieldHeight},
                        [this](const std::string& text) { Logic_.SetStopLossText(text); });
    TakeProfit_ = AddEdit("TakeProfitField", {392, 218, 73, FieldHeight},
                          [this](const std::string& text) { Logic_.SetTakeProfitText(text); });
    Decimals_ = AddSelector("DecimalsSelector", {490, 218, 56, FieldHeight},
                            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                             QStringLiteral("4"), QStringLiteral("5")},
                            [this](int index) { Logic_.SetDecimals(index + 1); });
    AddHelpPicture("PipsHelpImage", TWorkspaceBalloon::PipDistances, {297, 249});
    AddHelpPicture("DecimalsHelpImage", TWorkspaceBalloon::Decimals, {500, 249});
    AddPicture("CalculateButton", QStringLiteral("button_calculate"), QStringLiteral("Calculate"), {344, 240},
               [this] { Logic_.Calculate(); });

    Progress_ = new QProgressBar(this);
    Progress_->setObjectName(QStringLiteral("CalculationProgress"));
    Progress_->setGeometry(312, 280, 209, 17);
    Progress_->setTextVisible(false);
}

void TWorkspaceWindow::BuildResultArea() {
    AddHelpPicture("ResultHelpImage", TWorkspaceBalloon::Results, {648, 184});
    BuildColumn(Short_, THorizon::Short);
    BuildColumn(Long_, THorizon::Long);
}

void TWorkspaceWindow::BuildColumn(TColumn& column, THorizon horizon) {
    const bool isShort = horizon == THorizon::Short;
    const int field = isShort ? 656 : 872;
    auto name = [isShort](const char* shortName, const char* longName) {
        return QString::fromLatin1(isShort ? shortName : longName);
    };

    column.Arrow = new QLabel(this);
    column.Arrow->setObjectName(name("ShortArrow", "LongArrow"));
    column.Arrow->setGeometry(isShort ? 720 : 936, 209, 39, 35);
    column.Signal = new QLabel(this);
    column.Signal->setObjectName(name("ShortSignalPicture", "LongSignalPicture"));
    column.Signal->setGeometry(isShort ? 710 : 927, 246, 63, 56);

    auto resultField = [&](const QString& objectName, int top) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(objectName);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setAlignment(Qt::AlignCenter);
        edit->setTextMargins(0, 0, 0, 0);
        QFont small = edit->font();
        small.setPixelSize(11);
        edit->setFont(small);
        edit->setGeometry(field, top, ResultFieldWidth, ResultFieldHeight);
        return edit;
    };
    column.StopLoss = resultField(name("ShortStopLoss", "LongStopLoss"), 234);
    column.TakeProfit = resultField(name("ShortTakeProfit", "LongTakeProfit"), 256);

    column.Predicted = new QLabel(this);
    column.Predicted->setObjectName(name("ShortPredictedPrice", "LongPredictedPrice"));
    column.Predicted->setGeometry(field, 278, ResultFieldWidth, 18);
    column.Predicted->setAlignment(Qt::AlignCenter);
    QFont bold = column.Predicted->font();
    bold.setPixelSize(11);
    bold.setBold(true);
    column.Predicted->setFont(bold);

    column.Chart = new TPriceChart(
        isShort ? TChartKind::ShortTerm : TChartKind::LongTerm,
        [this, horizon]() -> const TVector& { return Logic_.Horizon(horizon).Chart; },
        [this, horizon] { return Logic_.Horizon(horizon).Column.Kind; }, this);
    column.Chart->SetMarks([this, horizon] { return Logic_.ChartMarks(horizon); });
    column.Chart->setObjectName(name("ShortChart", "LongChart"));
    column.Chart->setGeometry(isShort ? 30 : 544, 360, 425, 249);

    column.Probability = new QLabel(this);
    column.Probability->setObjectName(name("ShortProbability", "LongProbability"));
    column.Probability->setGeometry(isShort ? 228 : 740, 620, 168, 18);
    QFont italic = column.Probability->font();
    italic.setItalic(true);
    column.Probability->setFont(italic);
    QPalette white = column.Probability->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    column.Probability->setPalette(white);

    column.ProbabilityHelp =
        AddHelpPicture(isShort ? "ShortProbabilityHelpImage" : "LongProbabilityHelpImage",
                       TWorkspaceBalloon::Probability, {isShort ? 400 : 912, 618});
}

// ---- Showing the state --------------------------------------------------------------------------

void TWorkspaceWindow::Refresh() {
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject* child : findChildren<QObject*>(Qt::FindDirectChildrenOnly))
        blockers.push_back(std::make_unique<QSignalBlocker>(child));

    setWindowTitle(Q(Logic_.Caption));

    for (const THorizon row : WorkspaceHorizons)
        for (int i = 0; i < PricesPerRow; ++i)
            ShowText(PriceField(row, i), Logic_.PriceText(row, i));
    ShowText(ShortTermAdd_, Logic_.Horizon(THorizon::Short).AddText);
    ShowText(LongTermAdd_, Logic_.Horizon(THorizon::Long).AddText);
    ShowText(StopLoss_, Logic_.StopLossText());
    ShowText(TakeProfit_, Logic_.TakeProfitText());
    ShowIndex(TimeFrame_, TimeFrameIndex(Logic_.TimeFrame()));
    ShowIndex(Currency_, Logic_.Currency());
    ShowIndex(Market_, Logic_.Market());
    ShowIndex(Decimals_, Logic_.Decimals() - 1);
    ShowIndex(Mode_, Logic_.LongTermMode());
    Currency_->setVisible(Logic_.CurrencyVisible);

    for (int i = 0; i < PricesPerRow; ++i)
        PriceField(THorizon::Long, i)->setVisible(Logic_.LongRowVisible);
    LongTermAdd_->setVisible(Logic_.LongRowVisible);
    AddLong_->setVisible(Logic_.LongRowVisible);
    Band_->setVisible(Logic_.FromFileBandVisible);
    Band_->update();
    Notice_->setVisible(Logic_.FromFileBandVisible);
    ImportNotice_->setVisible(Logic_.FromFileBandVisible);
    ImportWarning_->setVisible(Logic_.FromFileBandVisible);
    Mode_->move(Logic_.ModeSelectorOnBand ? ModeSelectorOnBand : ModeSelectorAboveRow);
    Mode_->raise();

    ImportNotice_->setText(Q(Logic_.ImportNotice));
    ImportWarning_->setText(Q(Logic_.ImportWarning));

    Progress_->setVisible(Logic_.ProgressVisible);
    ShowProgress();

    // Calculate's word on an incomplete row, once, in a balloon at the row's first empty price.
    if (Logic_.IncompleteRowNotice != ShownNotice_) {
        ShownNotice_ = Logic_.IncompleteRowNotice;
        if (ShownNotice_.Row && isVisible())
            TBalloonHint::Show(PriceField(*ShownNotice_.Row, ShownNotice_.Position), Q(ShownNotice_.Title),
                               Q(ShownNotice_.Text));
    }

    RefreshColumn(Short_, Logic_.Horizon(THorizon::Short));
    RefreshColumn(Long_, Logic_.Horizon(THorizon::Long));
}

void TWorkspaceWindow::RefreshColumn(TColumn& column, const TWorkspaceHorizon& horizon) {
    const TResultColumn& state = horizon.Column;
    const std::string& stopLoss = horizon.Texts.StopLoss;
    const std::string& takeProfit = horizon.Texts.TakeProfit;
    const std::string& predicted = horizon.Texts.Predicted;
    if (state.Kind && state.Kind != column.Kind) {
        column.Signal->setPixmap(Picture(SignalPictureName(*state.Kind)));
        column.Arrow->setPixmap(Picture(ArrowPictureName(*state.Kind)));
        column.Kind = state.Kind;
    }
    column.Signal->setVisible(state.SignalVisible);
    column.Arrow->setVisible(state.SignalVisible);
    ShowText(column.StopLoss, stopLoss);
    ShowText(column.TakeProfit, takeProfit);
    column.Predicted->setText(Q(predicted));
    FitText(column.StopLoss, Q(stopLoss), ResultFontPixels);
    FitText(column.TakeProfit, Q(takeProfit), ResultFontPixels);
    FitText(column.Predicted, Q(predicted), ResultFontPixels);
    column.Probability->setText(Q(horizon.Texts.Probability));
    column.ProbabilityHelp->setVisible(state.SignalVisible);
    column.Chart->setVisible(state.ChartVisible);
    column.Chart->update();
}

void TWorkspaceWindow::ShowProgress() {
    if (Progress_->maximum() != Logic_.ProgressMax) Progress_->setRange(0, Logic_.ProgressMax);
    Progress_->setValue(Logic_.ProgressPosition);
}

void TWorkspaceWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, 0), Background_);
}

// ---- Commands ---------------------------------------------------------------------------------------

void TWorkspaceWindow::Run(const std::function<void()>& handler) {
    RunCommand(handler);
    Refresh();
}

void TWorkspaceWindow::Load() {
    Logic_.Load();
}

void TWorkspaceWindow::Open(const std::string& file) {
    Logic_.Open(file);
}

bool TWorkspaceWindow::SaveResults() {
    bool saved = false;
    RunCommand([&] { saved = Logic_.Save(); });
    Refresh();
    return saved;
}

void TWorkspaceWindow::Save() {
    Logic_.Save();
}

void TWorkspaceWindow::ClearAll() {
    Logic_.ClearAll();
}

void TWorkspaceWindow::ApplyTimeFrame() {
    Logic_.ApplyTimeFrame();
}

void TWorkspaceWindow::closeEvent(QCloseEvent* event) {
    // When the whole program ends the workspaces close without a question.
    if (MainWindow_ && MainWindow_->IsClosing()) {
        event->accept();
        return;
    }
    bool closes = false;
    RunCommand([&] { closes = Logic_.Close(); });
    if (!closes) {
        event->ignore();
        Refresh();
        return;
    }
    TBalloonHint::HideCurrent();
    event->accept();
}

} // namespace kestrova::gui
