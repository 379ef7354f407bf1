/*
 * Builds the workspace window, with a drawn panel of fixed height above two chart cards that share
 * the rest of the height. The panel holds the price rows, the parameter selectors and the result
 * fields. Each widget hands the user's edits to TWorkspaceLogic through Run, which calls
 * RunCommand with the handler and then Refresh. Refresh copies the logic's state back into the
 * widgets while the panel's signals are blocked, so that copying never loops back into a setter.
 * The constructor must create all widgets at their drawn coordinates before LayOutInputs finds
 * them by object name and moves them into layouts. The logic's hooks call back into Refresh and
 * ShowProgress, and the destructor clears them.
 */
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace kestrova::gui {

namespace {

// A text in a label of fixed size: as many of its words as fit, ending in "…" when some do not,
// and the whole text in the label's tooltip, so that nothing is lost mid-sentence.
void ShowWhole(QLabel& label, const QString& text) {
    // The label's current width and height are the room, so the label must be given its size
    // before this is called.
    const QFontMetrics metrics(label.font());
    const QRect room(0, 0, label.width(), label.height());
    auto fits = [&](const QString& shown) {
        // A candidate fits when its word-wrapped bounding box is no taller than the label.
        return metrics.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown).height() <=
               room.height();
    };
    QString shown = text;
    if (!fits(shown)) {
        QStringList words = text.split(QLatin1Char(' '));
        // Words are dropped from the end one at a time. When only the first word is left, it is
        // shown with "…" even if it still overflows.
        while (words.size() > 1) {
            words.removeLast();
            shown = words.join(QLatin1Char(' ')) + QChar(0x2026);
            if (fits(shown)) break;
        }
    }
    label.setText(shown);
    // The tooltip is set only when words were dropped, and it repeats the full text.
    label.setToolTip(shown == text ? QString() : text);
}

constexpr int FieldHeight = 22;
constexpr int PriceFieldWidth = 73;
// Both rows use a field 73 wide set 72 apart, so neighbouring fields share a border pixel. The
// field at position 9 spans 664 to 737.
constexpr int ShortRowTop = 88;
constexpr int LongRowTop = 136;
constexpr int ResultFieldWidth = 52;
constexpr int ResultFieldHeight = 19;
constexpr int ResultFontPixels = 11;
// Together with InputPanelHeight and ChartsMinimumHeight, this gives a minimum of 1000 by 502
// while the window opens at 1000 by 649.
constexpr QSize WindowSize{1000, 649};
// The inputs and results keep their places on the drawn panel at the top; the charts below follow
// the window's size.
constexpr int InputPanelHeight = 312;
constexpr int ChartsMinimumHeight = 190;
const QColor BaseColour(0xe8, 0xed, 0xf3);
// Where the long-term mode selector sits: above the long row, or on the "From File" band.
constexpr QPoint ModeSelectorAboveRow{304, 112};
// Refresh moves the selector between these two points as Logic_.ModeSelectorOnBand says.
constexpr QPoint ModeSelectorOnBand{432, 139};

const QString FromFileNotice = QStringLiteral(
    "Long Term price data (for peaks and valleys) is successfully loaded from file. To switch back to "
    "manual input please change here to \"Manual\"");

void ShowText(QLineEdit* edit, const std::string& text) {
    const QString wanted = Q(text);
    // The text is written only when it differs, so a field the user is typing in is not rewritten
    // and its cursor stays where it is.
    if (edit->text() != wanted) edit->setText(wanted);
}

// A result price shows whole however many digits it has: its font shrinks until the text fits the
// box (the box's usual 11 pixels for the prices most instruments have), and the tooltip repeats it.
void FitText(QWidget* box, const QString& text, int usualPixels) {
    QFont font = box->font();
    int pixels = usualPixels;
    // The font shrinks one pixel at a time and stops at the first size whose text fits within the
    // box width less 4. Example: a box 52 wide needs the text to be no wider than 48 pixels. If no
    // size down to 6 fits, the loop ends at 5 and that size is used.
    for (; pixels > 5; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= box->width() - 4) break;
    }
    font.setPixelSize(pixels);
    // The font is set only when it changed, so an unchanged result does not cause a relayout.
    if (box->font() != font) box->setFont(font);
    box->setToolTip(text);
}

void ShowIndex(QComboBox* box, int index) {
    // The index is set only when it differs, which avoids a redundant change signal.
    if (box->currentIndex() != index) box->setCurrentIndex(index);
}

// Turns the first count names of a Latin-1 table into selector items, keeping their order as the
// indexes.
QStringList Items(const char* const* names, int count) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::fromLatin1(names[i]);
    return items;
}

// One item for each frame in AllTimeFrames, in that order. The selector's indexes are turned back
// into frames by TimeFrameAt and into indexes by TimeFrameIndex.
QStringList TimeFrameItems() {
    QStringList items;
    for (const TTimeFrame frame : AllTimeFrames)
        items << Q(std::string(TimeFrameName(frame)));
    return items;
}

// A white rounded card with a faint shadow, filling the widget's rectangle; returns the card's
// outline.
QRectF PaintCard(QPainter& p, const QRect& area) {
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel insets put the 1-pixel border on pixel centres so the antialiased line stays
    // sharp.
    const QRectF card = QRectF(area).adjusted(0.5, 0.5, -1.5, -1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb7, 0xc3, 0xd0, 89));
    // The shadow is the same rounded shape moved 1 pixel down in a translucent grey. The white
    // card is drawn over it, so only its bottom edge shows.
    p.drawRoundedRect(card.translated(0, 1), 8, 8);
    p.setPen(QPen(QColor(0xd0, 0xd9, 0xe3), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 8, 8);
    return card;
}

// A chart's card: a white rounded panel with the chart's title and legend drawn at its top, the
// chart in the middle and the dark band of the probability line at its foot. Its layout gives
// the chart whatever room the card has.
class TChartCard : public QWidget {
public:
    TChartCard(const QString& title, QWidget* parent) : QWidget(parent), Title_(title) {}
    // HeadHeight is the top margin of the card's layout, so the chart starts below the title and
    // legend. FootHeight is the height of the dark band drawn at the bottom.
    static constexpr int HeadHeight = 46;
    static constexpr int FootHeight = 31;
    // A line of text under the title, across the head (the size of the signal's position).
    void SetHeadNote(QLabel* note) {
        HeadNote_ = note;
        PlaceHeadNote();
    }

protected:
    void resizeEvent(QResizeEvent*) override { PlaceHeadNote(); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF card = PaintCard(p, rect());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2b, 0x7d, 0xe9));
        // The small blue bar at the left of the title, the same mark that TCardTitle draws.
        p.drawRoundedRect(QRectF(10, 14, 3, 14), 1.5, 1.5);
        QFont bold = font();
        bold.setPixelSize(12);
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(QColor(0x1d, 0x2b, 0x3a));
        p.drawText(QPointF(18, 25), Title_);
        // The legend at the right: rise, fall, predicted.
        QFont small = font();
        small.setPixelSize(10);
        p.setFont(small);
        const struct {
            QColor Colour;
            const char* Text;
        } legend[] = {{QColor(0x5e, 0xaf, 0x2e), "rise"},
                      {QColor(0x30, 0x88, 0xed), "fall"},
                      {QColor(0xff, 0x00, 0x00), "predicted"}};
        // The three entries start 182 pixels from the right edge and are 58 pixels apart. Example:
        // at width 450 they begin at x 268, 326 and 384.
        qreal x = width() - 20 - 3 * 58 + 12;
        for (const auto& item : legend) {
            p.setPen(QPen(item.Colour, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x, 21), QPointF(x + 14, 21));
            p.setPen(QColor(0x5b, 0x6b, 0x7d));
            p.drawText(QPointF(x + 19, 25), QString::fromLatin1(item.Text));
            x += 58;
        }
        // The foot band of the probability line.
        const QRectF foot(card.left(), height() - 1.5 - FootHeight, card.width(), FootHeight);
        QLinearGradient shade(foot.topLeft(), foot.bottomLeft());
        shade.setColorAt(0, QColor(0x24, 0x35, 0x48));
        shade.setColorAt(1, QColor(0x1a, 0x28, 0x38));
        QPainterPath band;
        // The top corners are square. The bottom corners curve with radius 8 so the band follows
        // the card's rounded foot.
        band.moveTo(foot.topLeft());
        band.lineTo(foot.topRight());
        band.lineTo(foot.right(), foot.bottom() - 8);
        band.quadTo(foot.bottomRight(), QPointF(foot.right() - 8, foot.bottom()));
        band.lineTo(foot.left() + 8, foot.bottom());
        band.quadTo(foot.bottomLeft(), QPointF(foot.left(), foot.bottom() - 8));
        band.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawPath(band);
    }

private:
    void PlaceHeadNote() {
        // The note sits under the title with 18 pixels of margin at each side. The width is kept
        // at zero or more on a narrow card, and resizeEvent calls this again so the note follows
        // the card.
        if (HeadNote_) HeadNote_->setGeometry(18, 29, std::max(0, width() - 36), 16);
    }

    QString Title_;
    QLabel* HeadNote_ = nullptr;
};

// ---- The input panel's cards and captions -------------------------------------------------------

const QColor TitleColour(0x1d, 0x2b, 0x3a);
const QColor HintColour(0x5b, 0x6b, 0x7d);
const QColor AccentColour(0x2b, 0x7d, 0xe9);

// A caption of the input panel in the given size and colour; it takes no focus.
QLabel* Caption(const QString& text, QWidget* parent, int pixels, bool bold, const QColor& colour,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(text, parent);
    // The colour goes into the palette's WindowText role, which is the role a QLabel paints its
    // text in.
    QFont face = label->font();
    face.setPixelSize(pixels);
    face.setBold(bold);
    label->setFont(face);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(alignment);
    return label;
}

// A card's title: bold, with the blue mark at its left.
class TCardTitle : public QLabel {
public:
    TCardTitle(const QString& text, QWidget* parent) : QLabel(text, parent) {
        QFont face = font();
        face.setPixelSize(12);
        face.setBold(true);
        setFont(face);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, TitleColour);
        setPalette(palette);
        // The indent of 8 leaves room for the 3-pixel mark painted at the label's left.
        setIndent(8);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AccentColour);
        p.drawRoundedRect(QRectF(0, (height() - 14) / 2.0, 3, 14), 1.5, 1.5);
        // The painter is ended before QLabel paints its text, because QLabel opens its own painter
        // on the same widget.
        p.end();
        QLabel::paintEvent(event);
    }
};

// A thin upright line between groups of fields, dashed or solid, in the middle of its room.
class TRule : public QWidget {
public:
    TRule(bool dashed, QWidget* parent) : QWidget(parent), Dashed_(dashed) {
        // The rule lets clicks through to the fields it lies across.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QPen pen(Dashed_ ? QColor(0xd0, 0xd9, 0xe3) : QColor(0xe1, 0xe7, 0xee), 1);
        if (Dashed_) pen.setDashPattern({3, 3});
        p.setPen(pen);
        // Integer halving plus 0.5 puts the 1-pixel line on a pixel centre.
        const qreal x = width() / 2 + 0.5;
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    }

private:
    bool Dashed_;
};

// A white rounded card with a faint shadow, drawn under the fields that lie on it.
class TCard : public QWidget {
public:
    // Clicks on the card pass through to the fields drawn on it.
    explicit TCard(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        PaintCard(p, rect());
    }
};

// A card whose form keeps its own arrangement (a dense group of fields and pictures drawn at
// their places) and moves as one with the card: the card may grow, the form sits at its left or
// in its middle. The form's widgets are the panel's widgets whose corner lies in the drawn rect.
class TFormCard : public TCard {
public:
    TFormCard(QRect drawn, bool centred, QWidget* panel) : TCard(panel), Drawn_(drawn), Centred_(centred) {
        // The card takes as members every direct child of the panel whose top-left corner lies in
        // the drawn rect at this moment, with that position. It must therefore be created after
        // its members are placed at their drawn coordinates. The card itself starts at (0,0),
        // outside both drawn rects.
        for (QWidget* widget : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (widget != this && drawn.contains(widget->pos())) Members_.push_back({widget, widget->pos()});
        setMinimumSize(drawn.size());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The width may grow in the panel's layout, but the height stays that of the drawn form.
        setFixedHeight(drawn.height());
        // The card goes below the members so that the members it carries paint on top of it.
        lower();
    }

protected:
    void moveEvent(QMoveEvent*) override { Follow(); }
    void resizeEvent(QResizeEvent*) override { Follow(); }

private:
    void Follow() {
        QPoint corner = pos();
        // In centred mode the form moves right by half the extra width. Example: the results form
        // drawn at 554 with width 440, placed at x 600 with width 500, gets corner 630 and shift
        // 76, so a member drawn at 720 moves to 796.
        if (Centred_) corner.rx() += (width() - Drawn_.width()) / 2;
        const QPoint shift = corner - Drawn_.topLeft();
        for (const auto& [widget, at] : Members_)
            if (widget) widget->move(at + shift);
    }

    QRect Drawn_;
    bool Centred_;
    std::vector<std::pair<QPointer<QWidget>, QPoint>> Members_;
};

// Calls back whenever the watched widget changes size.
class TResizeWatch : public QObject {
public:
    // The watcher's parent is the watched widget, so it lives exactly as long as that widget.
    TResizeWatch(QWidget* watched, std::function<void()> resized)
        : QObject(watched), Resized_(std::move(resized)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Every Resize event calls back. Returning false lets the widget still handle the event.
        if (event->type() == QEvent::Resize) Resized_();
        return false;
    }

private:
    std::function<void()> Resized_;
};

// The From File band's picture at another width: its rounded ends and the file sign at its
// right stay as drawn, the plain middle stretches.
QPixmap StretchedBand(int width) {
    const QPixmap drawn = Picture(QStringLiteral("from_file_band"));
    const qreal ratio = drawn.devicePixelRatio();
    const QSizeF size = drawn.deviceIndependentSize();
    // A missing picture, or one already at the requested width, is returned as it is.
    if (drawn.isNull() || width == qRound(size.width())) return drawn;
    // These are the logical pixels kept unscaled at each end.
    constexpr qreal Left = 12, Right = 80;
    // The new width is in device pixels through the picture's ratio, and the height stays the
    // picture's own.
    QPixmap band(QSize(qRound(width * ratio), drawn.height()));
    band.setDevicePixelRatio(ratio);
    band.fill(Qt::transparent);
    QPainter p(&band);
    // Source rectangles are given in logical pixels and converted to the picture's device pixels.
    auto source = [&](qreal x, qreal w) { return QRectF(x * ratio, 0, w * ratio, drawn.height()); };
    p.drawPixmap(QRectF(0, 0, Left, size.height()), drawn, source(0, Left));
    // Only the middle is stretched. Example: a picture 994 wide shown 1194 wide draws its
    // 902-pixel middle across 1102 pixels.
    p.drawPixmap(QRectF(Left, 0, width - Left - Right, size.height()), drawn,
                 source(Left, size.width() - Left - Right));
    p.drawPixmap(QRectF(width - Right, 0, Right, size.height()), drawn, source(size.width() - Right, Right));
    return band;
}

} // namespace

TWorkspaceWindow::TWorkspaceWindow(TMainWindow* mainWindow, QWidget* parent)
    : QWidget(parent), MainWindow_(mainWindow) {
    setObjectName(QStringLiteral("WorkspaceWindow"));
    QFont face = font();
    face.setPixelSize(12);
    setFont(face);

    // The inputs and results on their drawn panel; the charts' cards below take the rest.
    Panel_ = new QWidget(this);
    Panel_->setObjectName(QStringLiteral("InputPanel"));
    Panel_->setFixedHeight(InputPanelHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_);
    ChartRow_ = new QHBoxLayout;
    ChartRow_->setContentsMargins(10, 1, 10, 4);
    ChartRow_->setSpacing(48);
    layout->addLayout(ChartRow_, 1);

    // BuildInputs creates the fields and the band, and BuildBandSources re-places the import
    // warning made there. BuildResultArea must make the chart cards before BuildPositionNotices
    // looks them up. LayOutInputs runs last because it finds the panel's widgets by name.
    BuildInputs();
    BuildBandSources();
    BuildResultArea();
    LayOutInputs();
    AddKeys();
    setMinimumSize(WindowSize.width(), InputPanelHeight + ChartsMinimumHeight);
    resize(WindowSize);

    // The hooks are set after every widget exists, because Refresh writes into all of them. The
    // call below shows the logic's initial state.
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
    // Clearing the hooks leaves the logic with no callback into this window.
    Logic_.OnChanged = nullptr;
    Logic_.OnProgress = nullptr;
    Logic_.OnOptionsRequest = nullptr;
    Logic_.OnHelpRequest = nullptr;
}

// ---- Building the window ------------------------------------------------------------------------

TPictureButton* TWorkspaceWindow::AddPicture(const char* objectName, const QString& picture,
                                             const QString& tip, QPoint at, std::function<void()> handler) {
    auto* button = new TPictureButton(picture, tip, Panel_);
    button->setObjectName(QString::fromLatin1(objectName));
    button->move(at);
    // The handler is moved into the slot, and a click goes through Run so the window refreshes
    // after the command.
    connect(button, &TPictureButton::clicked, this, [this, handler = std::move(handler)] { Run(handler); });
    return button;
}

TPictureButton* TWorkspaceWindow::AddHelpPicture(const char* objectName, TWorkspaceBalloon balloon,
                                                 QPoint at) {
    auto* button = new TPictureButton(QStringLiteral("small_help"), QStringLiteral("Help"), Panel_);
    button->setObjectName(QString::fromLatin1(objectName));
    button->move(at);
    connect(button, &TPictureButton::clicked, this, [this, button, balloon] {
        // The logic hears about the balloon first, through Run and its refresh, and then the help
        // text from WorkspaceHelpText is shown at the button.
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
    auto* edit = new QLineEdit(Panel_);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setGeometry(at);
    // Refresh blocks the panel's signals while it writes, so only the user's edits reach the
    // setter. The inner lambda captures text by reference, which is safe because Run calls it at
    // once.
    connect(edit, &QLineEdit::textChanged, this, [this, setter = std::move(setter)](const QString& text) {
        Run([&] { setter(text.toStdString()); });
    });
    return edit;
}

QComboBox* TWorkspaceWindow::AddSelector(const char* objectName, QRect at, const QStringList& items,
                                         std::function<void(int)> setter) {
    auto* box = new QComboBox(Panel_);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setEditable(false);
    box->addItems(items);
    // Adding items to an empty box selects the first one. Setting the index to -1 leaves nothing
    // chosen until Refresh shows the logic's value, and these changes come before the connect, so
    // the setter never sees them.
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
    // The fields are 72 pixels apart from x 16 and are named PriceField1 onwards. Pressing Return
    // in the add field adds a price, just as the Add picture does.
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
    Band_ = new QLabel(Panel_);
    Band_->setObjectName(QStringLiteral("FromFileBand"));
    Band_->setPixmap(Picture(QStringLiteral("from_file_band")));
    // The band lies over the long row, which sits at LongRowTop 136, between 111 and 175. The
    // widgets created below on the panel after it paint above it, since later siblings stack on
    // top.
    Band_->setGeometry(2, 111, 994, 64);
    // The export's last closes, faint behind what the import told.
    auto* closes = new TCloseSparkline([this] { return Logic_.BandCloses(); }, Band_);
    closes->setObjectName(QStringLiteral("FromFileCloses"));
    closes->setGeometry(558, 10, 324, 44);
    Notice_ = new QLabel(FromFileNotice, Panel_);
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
    ImportNotice_ = new QLabel(Panel_);
    ImportNotice_->setObjectName(QStringLiteral("ImportNotice"));
    ImportNotice_->setGeometry(545, 116, 375, 18);
    QFont bold = ImportNotice_->font();
    bold.setBold(true);
    ImportNotice_->setFont(bold);
    ImportNotice_->setPalette(white);
    // BuildBandSources and PlaceFromFileBand later move and resize this label.
    ImportWarning_ = new QLabel(Panel_);
    ImportWarning_->setObjectName(QStringLiteral("ImportWarning"));
    ImportWarning_->setGeometry(545, 134, 375, 40);
    ImportWarning_->setWordWrap(true);
    ImportWarning_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette yellow = ImportWarning_->palette();
    yellow.setColor(QPalette::WindowText, QColor(255, 226, 110));
    ImportWarning_->setPalette(yellow);
    // Item 0 is Manual and item 1 is From File, and the setter receives that index.
    Mode_ = AddSelector("LongTermModeSelector", {ModeSelectorAboveRow, QSize(97, FieldHeight)},
                        {QStringLiteral("Manual"), QStringLiteral("From File")},
                        [this](int index) { Logic_.SetLongTermMode(index); });

    // Parameters.
    TimeFrame_ =
        AddSelector("TimeFrameSelector", {120, 208, 97, FieldHeight}, TimeFrameItems(), [this](int index) {
            // An index with no time frame, such as -1 when nothing is selected, is ignored.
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

    // Refresh shows the bar only when Logic_.ProgressVisible is set, and ShowProgress keeps its
    // range and value.
    Progress_ = new QProgressBar(Panel_);
    Progress_->setObjectName(QStringLiteral("CalculationProgress"));
    Progress_->setGeometry(312, 280, 209, 17);
    Progress_->setTextVisible(false);
}

void TWorkspaceWindow::BuildResultArea() {
    AddHelpPicture("ResultHelpImage", TWorkspaceBalloon::Results, {648, 184});
    BuildColumn(Short_, THorizon::Short);
    BuildColumn(Long_, THorizon::Long);
    // This call must follow both columns, because it finds their chart cards by object name and
    // uses each cast without checking it.
    BuildPositionNotices();
}

void TWorkspaceWindow::BuildPositionNotices() {
    for (const THorizon horizon : WorkspaceHorizons) {
        const bool isShort = horizon == THorizon::Short;
        auto* card = dynamic_cast<TChartCard*>(findChild<QWidget*>(
            isShort ? QStringLiteral("ShortChartCard") : QStringLiteral("LongChartCard")));
        auto* note = new QLabel(card);
        note->setObjectName(isShort ? QStringLiteral("ShortPosition") : QStringLiteral("LongPosition"));
        QFont small = note->font();
        small.setPixelSize(11);
        small.setBold(true);
        note->setFont(small);
        QPalette ink = note->palette();
        ink.setColor(QPalette::WindowText, QColor(0x1f, 0x5f, 0xa8));
        note->setPalette(ink);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        card->SetHeadNote(note);
        // The note is stored at the slot given by the horizon's enum value.
        Positions_[static_cast<std::size_t>(horizon)] = note;
    }
}

void TWorkspaceWindow::RefreshPositionNotices() {
    for (const THorizon horizon : WorkspaceHorizons) {
        QLabel* note = Positions_[static_cast<std::size_t>(horizon)];
        const TWorkspaceLogic::TPositionNotice position = Logic_.PositionNotice(horizon);
        // A horizon with no position text hides its note. Otherwise the note is word-trimmed to
        // its width, and its tooltip becomes the detail line instead of the full text that
        // ShowWhole would put there.
        note->setVisible(!position.Text.empty());
        if (position.Text.empty()) continue;
        ShowWhole(*note, Q("Position: " + position.Text));
        note->setToolTip(Q(position.Detail));
    }
}

void TWorkspaceWindow::BuildBandSources() {
    // Under what the import took: where each setting came from; the warnings below, in a smaller hand.
    Sources_ = new QLabel(Panel_);
    Sources_->setObjectName(QStringLiteral("SettingSources"));
    // The sources line fills 132 to 147. To make room, the warning made in BuildInputs moves down
    // to 147 and shrinks to 28 pixels high, in the same 11-pixel font.
    Sources_->setGeometry(545, 132, 375, 15);
    QFont small = Sources_->font();
    small.setPixelSize(11);
    Sources_->setFont(small);
    QPalette pale = Sources_->palette();
    pale.setColor(QPalette::WindowText, QColor(0xdc, 0xe6, 0xf2));
    Sources_->setPalette(pale);
    ImportWarning_->setGeometry(545, 147, 375, 28);
    ImportWarning_->setFont(small);
}

void TWorkspaceWindow::RefreshBandSources() {
    // The sources line is shown only with the band, and all three texts are trimmed to their
    // current label widths.
    Sources_->setVisible(Logic_.FromFileBandVisible);
    ShowWhole(*Sources_, Q(Logic_.SourcesNotice()));
    ShowWhole(*ImportNotice_, Q(Logic_.ImportNotice));
    ShowWhole(*ImportWarning_, Q(Logic_.ImportWarning));
}

void TWorkspaceWindow::FitDistances() {
    // The call goes through Run so the panel shows the fitted distances afterwards.
    Run([this] { Logic_.FitDistancesToExport(); });
}

void TWorkspaceWindow::BuildColumn(TColumn& column, THorizon horizon) {
    const bool isShort = horizon == THorizon::Short;
    // The short column's result fields sit at x 656 and the long column's at x 872. The arrow and
    // signal picture sit to the right of each.
    const int field = isShort ? 656 : 872;
    auto name = [isShort](const char* shortName, const char* longName) {
        return QString::fromLatin1(isShort ? shortName : longName);
    };

    column.Arrow = new QLabel(Panel_);
    column.Arrow->setObjectName(name("ShortArrow", "LongArrow"));
    column.Arrow->setGeometry(isShort ? 720 : 936, 209, 39, 35);
    column.Signal = new QLabel(Panel_);
    column.Signal->setObjectName(name("ShortSignalPicture", "LongSignalPicture"));
    column.Signal->setGeometry(isShort ? 710 : 927, 246, 63, 56);

    auto resultField = [&](const QString& objectName, int top) {
        auto* edit = new QLineEdit(Panel_);
        edit->setObjectName(objectName);
        edit->setReadOnly(true);
        // Read-only and reached only by a click, so Tab skips these fields while their text can
        // still be selected.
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

    column.Predicted = new QLabel(Panel_);
    column.Predicted->setObjectName(name("ShortPredictedPrice", "LongPredictedPrice"));
    column.Predicted->setGeometry(field, 278, ResultFieldWidth, 18);
    column.Predicted->setAlignment(Qt::AlignCenter);
    QFont bold = column.Predicted->font();
    bold.setPixelSize(11);
    bold.setBold(true);
    column.Predicted->setFont(bold);

    // The card's parent is the window, not the panel, and it goes into ChartRow_ below the panel.
    // Refresh's signal blocking over the panel's children does not cover it.
    auto* card = new TChartCard(
        isShort ? QStringLiteral("Short term chart") : QStringLiteral("Long term chart"), this);
    card->setObjectName(name("ShortChartCard", "LongChartCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, TChartCard::HeadHeight, 2, 2);
    cardLayout->setSpacing(5);
    // The chart reads its data, kind and marks from the logic through these lambdas each time it
    // is asked, so the horizon's current values are drawn.
    column.Chart = new TPriceChart(
        isShort ? TChartKind::ShortTerm : TChartKind::LongTerm,
        [this, horizon]() -> const TVector& { return Logic_.Horizon(horizon).Chart; },
        [this, horizon] { return Logic_.Horizon(horizon).Column.Kind; }, card);
    column.Chart->SetMarks([this, horizon] { return Logic_.ChartMarks(horizon); });
    column.Chart->setObjectName(name("ShortChart", "LongChart"));
    column.Chart->setMinimumSize(200, 100);
    // Hidden before a result, it keeps its room: the probability line stays at the card's foot.
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setRetainSizeWhenHidden(true);
    column.Chart->setSizePolicy(expanding);
    auto* chartRow = new QHBoxLayout;
    chartRow->setContentsMargins(18, 0, 19, 0);
    chartRow->addWidget(column.Chart);
    cardLayout->addLayout(chartRow, 1);

    // The probability line on the card's foot band.
    auto* foot = new QWidget(card);
    // The foot is one pixel shorter than the painted band and sits at the layout's bottom, with a
    // 2-pixel margin, over that band.
    foot->setFixedHeight(TChartCard::FootHeight - 1);
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(8, 0, 8, 0);
    footRow->setSpacing(4);
    auto* caption = new QLabel(isShort ? QStringLiteral("Short Term Signal : Probability :")
                                       : QStringLiteral("Long Term Signal : Probability :"),
                               foot);
    caption->setObjectName(name("ShortProbabilityCaption", "LongProbabilityCaption"));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The minimum widths keep the captions from being squeezed so that the probability text starts
    // at a steady place.
    caption->setMinimumWidth(isShort ? 206 : 204);
    QFont captionFont = caption->font();
    captionFont.setPixelSize(11);
    caption->setFont(captionFont);
    QPalette pale = caption->palette();
    pale.setColor(QPalette::WindowText, QColor(0xc9, 0xd6, 0xe3));
    caption->setPalette(pale);
    footRow->addWidget(caption);

    column.Probability = new QLabel(foot);
    column.Probability->setObjectName(name("ShortProbability", "LongProbability"));
    column.Probability->setMinimumWidth(168);
    QFont italic = column.Probability->font();
    italic.setItalic(true);
    column.Probability->setFont(italic);
    QPalette white = column.Probability->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    column.Probability->setPalette(white);
    footRow->addWidget(column.Probability);

    column.ProbabilityHelp = new TPictureButton(QStringLiteral("small_help"), QStringLiteral("Help"), foot);
    column.ProbabilityHelp->setObjectName(name("ShortProbabilityHelpImage", "LongProbabilityHelpImage"));
    connect(column.ProbabilityHelp, &TPictureButton::clicked, this, [this, button = column.ProbabilityHelp] {
        Run([this] { Logic_.ShowHelpBalloon(TWorkspaceBalloon::Probability); });
        TBalloonHint::Show(button, QStringLiteral("Help"),
                           QString::fromLatin1(WorkspaceHelpText(TWorkspaceBalloon::Probability)));
    });
    footRow->addWidget(column.ProbabilityHelp);
    footRow->addStretch(1);
    cardLayout->addWidget(foot);

    // Both cards get stretch 1, so they share the row's width equally, with ChartRow_'s spacing of
    // 48 between them.
    ChartRow_->addWidget(card, 1);
}

// ---- Laying out the inputs ----------------------------------------------------------------------

void TWorkspaceWindow::LayOutInputs() {
    auto child = [this](const char* name) {
        QWidget* widget = Panel_->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        // The widget is fetched by name among the panel's direct children and gets its current
        // size as a fixed size, so the layout moves it but never stretches it. The name must have
        // been created beforehand.
        widget->setFixedSize(widget->size());
        return widget;
    };
    std::vector<QWidget*> captions;
    auto caption = [&](const QString& text, int pixels, bool bold, const QColor& colour, QRect at = {},
                       Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
        QLabel* label = Caption(text, Panel_, pixels, bold, colour, alignment);
        if (!at.isNull()) label->setGeometry(at);
        // Every caption is collected so that, at the end, it can be stacked under the From File
        // band.
        captions.push_back(label);
        return label;
    };

    // The heading: the program's name, then the commands' pictures.
    auto* header = new QHBoxLayout;
    // The left margin of 54 keeps the name clear of the logo that paintEvent draws from x 16 to
    // 44.
    header->setContentsMargins(54, 16, 16, 4);
    header->setSpacing(0);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    QLabel* name = caption(QStringLiteral("Kestrova"), 20, true, Qt::white);
    name->setFixedWidth(234);
    names->addWidget(name);
    names->addWidget(caption(QStringLiteral("neural signal workspace"), 10, false, QColor(0x9f, 0xb3, 0xc8)));
    names->addStretch(1);
    header->addLayout(names);
    for (const char* command : {"LoadButton", "SaveButton", "ClearButton", "OptionsPicture", "HelpPicture"})
        header->addWidget(child(command), 0, Qt::AlignTop);
    header->addStretch(1);

    // The card of prices: the two rows of ten fields share the width; the next price's field and
    // its Add picture stay at the right.
    auto* grid = new QGridLayout;
    // Columns 0 to 9 hold the price fields and stretch equally. Column 10 holds the dashed rule,
    // column 11 holds the next-price fields and their captions, and column 12 holds the Add and
    // help pictures. Row 0 is the short title, row 1 the short fields, row 2 the long title, row 3
    // the long fields and row 4 the position numbers.
    grid->setContentsMargins(10, 3, 72, 4);
    grid->setSpacing(0);
    for (int i = 0; i < PricesPerRow; ++i) {
        grid->setColumnStretch(i, 1);
        grid->setColumnMinimumWidth(i, 60);
        for (const THorizon row : WorkspaceHorizons) {
            QLineEdit* field = PriceField(row, i);
            field->setMinimumWidth(60);
            field->setFixedHeight(FieldHeight);
            grid->addWidget(field, row == THorizon::Short ? 1 : 3, i, Qt::AlignTop);
        }
        grid->addWidget(
            caption(QString::number(i + 1), 9, false, QColor(0x9a, 0xa8, 0xb7), {}, Qt::AlignCenter), 4, i);
    }
    for (const auto& [row, height] : {std::pair{0, 25}, {1, 23}, {2, 25}, {3, 23}, {4, 16}})
        grid->setRowMinimumHeight(row, height);
    auto* rule = new TRule(true, Panel_);
    rule->setFixedWidth(48);
    // The rule spans rows 1 to 3 in column 10, between the price fields and the next-price fields.
    grid->addWidget(rule, 1, 10, 3, 1);
    grid->setColumnMinimumWidth(11, 98);
    grid->setColumnMinimumWidth(12, 40);
    auto titleRow = [&](const QString& title, const char* help, const char* clear, int gap,
                        const QString& hint, int top) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, top, 0, 0);
        row->setSpacing(0);
        auto* label = new TCardTitle(title, Panel_);
        label->setFixedSize(185, 18);
        captions.push_back(label);
        row->addWidget(label, 0, Qt::AlignTop);
        row->addWidget(child(help), 0, Qt::AlignTop);
        row->addSpacing(8);
        row->addWidget(child(clear), 0, Qt::AlignTop);
        row->addSpacing(gap);
        QLabel* hintLabel = caption(hint, 10, false, HintColour);
        hintLabel->setFixedHeight(18);
        // An Ignored width lets a long hint be cut off instead of widening the whole grid.
        hintLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(hintLabel, 1, Qt::AlignTop);
        return row;
    };
    grid->addLayout(
        titleRow(QStringLiteral("Short term prices"), "ShortRowHelpImage", "ClearShortRowPicture", 11,
                 QStringLiteral("Step 1: the last 10 closing prices, oldest first; price 10 is the "
                                "current price"),
                 0),
        0, 0, 1, 11);
    // Room is left after the long row's Clear picture for the mode selector, which sits there
    // while the row is typed in.
    grid->addLayout(titleRow(QStringLiteral("Long term prices"), "LongRowHelpImage", "ClearLongRowPicture",
                             123, QStringLiteral("the last 10 important peaks and valleys, oldest first"), 2),
                    2, 0, 1, 11);
    for (const auto& [row, text] : {std::pair{0, "Next price"}, {2, "Next peak"}}) {
        QLabel* label = caption(QString::fromLatin1(text), 10, true, HintColour);
        label->setFixedHeight(row == 0 ? 18 : 20);
        grid->addWidget(label, row, 11, Qt::AlignLeft | Qt::AlignTop);
    }
    for (QLineEdit* add : {ShortTermAdd_, LongTermAdd_}) {
        add->setFixedSize(PriceFieldWidth, FieldHeight);
        grid->addWidget(add, add == ShortTermAdd_ ? 1 : 3, 11, Qt::AlignLeft | Qt::AlignTop);
    }
    grid->addWidget(child("AddShortButton"), 1, 12, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(child("AddHelpImage"), 2, 12, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(child("AddLongButton"), 3, 12, Qt::AlignLeft | Qt::AlignTop);
    auto* prices = new TCard(Panel_);
    prices->setObjectName(QStringLiteral("PricesCard"));
    prices->setFixedHeight(119);
    prices->lower();
    auto* pricesCell = new QGridLayout;
    pricesCell->setContentsMargins(6, 2, 6, 0);
    // The card and the grid share cell (0,0), so the card fills the grid's room behind it. lower()
    // keeps the card beneath the fields.
    pricesCell->addWidget(prices, 0, 0);
    pricesCell->addLayout(grid, 0, 0);

    // The cards of parameters and results keep their forms; their captions join them first.
    const QColor text = TitleColour;
    // These captions are placed at drawn coordinates inside the parameter and result rects before
    // the form cards exist, so the form cards take them as members.
    auto* step2 = new TCardTitle(QStringLiteral("Step 2: Set Parameters"), Panel_);
    step2->setGeometry(16, 187, 250, 18);
    captions.push_back(step2);
    caption(QStringLiteral("TimeFrame"), 11, false, text, {24, 208, 90, FieldHeight});
    caption(QStringLiteral("Currency"), 11, false, text, {24, 232, 90, FieldHeight});
    caption(QStringLiteral("Market"), 11, false, text, {24, 256, 90, FieldHeight});
    caption(QStringLiteral("Stop loss, pips"), 10, true, HintColour, {296, 203, 95, 14});
    caption(QStringLiteral("Take profit, pips"), 10, true, HintColour, {392, 203, 97, 14});
    caption(QStringLiteral("Decimals"), 10, true, HintColour, {490, 203, 58, 14});
    auto* parametersRule = new TRule(false, Panel_);
    parametersRule->setGeometry(252, 208, 9, 92);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    caption(QStringLiteral("Result signals"), 12, true, text, {694, 186, 160, 16});
    caption(QStringLiteral("Short term signal :"), 11, true, text, {560, 217, 156, 14}, right);
    caption(QStringLiteral("Long term signal :"), 11, true, text, {778, 217, 154, 14}, right);
    for (const auto& [left, end] : {std::pair{560, 652}, {778, 868}}) {
        caption(QStringLiteral("Stop Loss :"), 10, false, HintColour, {left, 238, end - left, 14}, right);
        caption(QStringLiteral("Take Profit :"), 10, false, HintColour, {left, 260, end - left, 14}, right);
        caption(QStringLiteral("Predicted price:"), 10, false, HintColour, {left, 282, end - left, 14},
                right);
    }
    auto* resultsRule = new TRule(false, Panel_);
    resultsRule->setGeometry(772, 232, 9, 70);
    // Each form card is created only now, after every widget in its rect, and captures those
    // widgets. The parameters card keeps its form at its left and the results card centres its
    // form.
    auto* parameters = new TFormCard({6, 182, 544, 127}, false, Panel_);
    parameters->setObjectName(QStringLiteral("ParametersCard"));
    auto* results = new TFormCard({554, 182, 440, 127}, true, Panel_);
    results->setObjectName(QStringLiteral("ResultsCard"));
    auto* lower = new QHBoxLayout;
    lower->setContentsMargins(6, 3, 6, 3);
    lower->setSpacing(4);
    // Stretch factors of 544 and 440 match the drawn widths, so extra width is split between the
    // two cards in that ratio.
    lower->addWidget(parameters, 544);
    lower->addWidget(results, 440);

    auto* panel = new QVBoxLayout(Panel_);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    panel->addLayout(header);
    panel->addLayout(pricesCell);
    panel->addLayout(lower);
    panel->addStretch(1);

    // The captions lie under the From File band, as the cards do.
    for (QWidget* label : captions)
        label->stackUnder(Band_);
    rule->stackUnder(Band_);
    // Each resize of the panel re-fits the band and its texts to the new width.
    new TResizeWatch(Panel_, [this] { PlaceFromFileBand(); });
}

void TWorkspaceWindow::PlaceFromFileBand() {
    // The band keeps 2 pixels at the left and 4 at the right, so a panel 1000 wide gives a band
    // 994 wide.
    const int width = Panel_->width() - 6;
    Band_->setGeometry(2, 111, width, 64);
    Band_->setPixmap(StretchedBand(width));
    // What the import told runs from the mode selector's right to the file sign; the export's last
    // closes sit at the right below the first line, beside the warning and never under a text.
    constexpr int TextLeft = 545;
    // The text stops 74 pixels short of the band's right end, which leaves room for the file sign.
    const int textRight = 2 + width - 74;
    // The sparkline takes a third of the text's run, clamped to between 100 and 324, and the
    // warning takes what is left less a 12-pixel gap. Example: with a band 994 wide, textRight is
    // 922, the sparkline is (922 - 545) / 3 = 125 wide and the warning is 377 - 125 - 12 = 240
    // wide.
    const int closesWidth = std::clamp((textRight - TextLeft) / 3, 100, 324);
    const int warningWidth = textRight - TextLeft - closesWidth - 12;
    // Under the first line: where each setting came from, then the warnings.
    ImportNotice_->setGeometry(TextLeft, 116, textRight - TextLeft, 18);
    // With a sources line, the warning moves below it and gets 28 pixels. Without one, it keeps
    // the first layout, at 134 with 40 pixels.
    if (Sources_) {
        Sources_->setGeometry(TextLeft, 132, textRight - TextLeft, 15);
        // The sources text is trimmed again because its label has just been resized.
        ShowWhole(*Sources_, Q(Logic_.SourcesNotice()));
        ImportWarning_->setGeometry(TextLeft, 147, warningWidth, 28);
    } else {
        ImportWarning_->setGeometry(TextLeft, 134, warningWidth, 40);
    }
    if (auto* closes = Band_->findChild<QWidget*>(QStringLiteral("FromFileCloses"))) {
        // Below the sources' line when there is one.
        const int top = Sources_ ? 37 : 25;
        // The sparkline is a child of the band, so these coordinates are relative to the band. It
        // runs from top to y 61 at the band's right end.
        closes->setGeometry(textRight - closesWidth - 2, top, closesWidth, 61 - top);
    }
    ShowWhole(*ImportWarning_, Q(Logic_.ImportWarning));
}

void TWorkspaceWindow::AddKeys() {
    auto* calculate = new QShortcut(QKeySequence(Qt::Key_F9), this);
    calculate->setObjectName(QStringLiteral("CalculateShortcut"));
    // WidgetWithChildrenShortcut makes F9 fire only while focus is inside this window, so each
    // workspace window calculates only its own workspace.
    calculate->setContext(Qt::WidgetWithChildrenShortcut);
    connect(calculate, &QShortcut::activated, this, [this] { Run([this] { Logic_.Calculate(); }); });
}

// ---- Showing the state --------------------------------------------------------------------------

void TWorkspaceWindow::Refresh() {
    // Only the panel's direct children are blocked, since they are the fields and selectors whose
    // change signals lead to setters. Each blocker is released when the vector goes out of scope
    // at the end.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject* child : Panel_->findChildren<QObject*>(Qt::FindDirectChildrenOnly))
        blockers.push_back(std::make_unique<QSignalBlocker>(child));

    setWindowTitle(Q(Logic_.Caption));

    for (const THorizon row : WorkspaceHorizons)
        for (int i = 0; i < PricesPerRow; ++i)
            ShowText(PriceField(row, i), Logic_.PriceText(row, i));
    ShowText(ShortTermAdd_, Logic_.Horizon(THorizon::Short).AddText);
    ShowText(LongTermAdd_, Logic_.Horizon(THorizon::Long).AddText);
    ShowText(StopLoss_, Logic_.StopLossText());
    ShowText(TakeProfit_, Logic_.TakeProfitText());
    // Each selector is given the index the logic's value maps to. The decimals box shows
    // Decimals() - 1, and the time frame goes through TimeFrameIndex.
    ShowIndex(TimeFrame_, TimeFrameIndex(Logic_.TimeFrame()));
    ShowIndex(Currency_, Logic_.Currency());
    ShowIndex(Market_, Logic_.Market());
    ShowIndex(Decimals_, Logic_.Decimals() - 1);
    ShowIndex(Mode_, Logic_.LongTermMode());
    Currency_->setVisible(Logic_.CurrencyVisible);

    // In From File mode the long row's fields, add field and Add picture are hidden, and the band
    // and its texts show in their place.
    for (int i = 0; i < PricesPerRow; ++i)
        PriceField(THorizon::Long, i)->setVisible(Logic_.LongRowVisible);
    LongTermAdd_->setVisible(Logic_.LongRowVisible);
    AddLong_->setVisible(Logic_.LongRowVisible);
    Band_->setVisible(Logic_.FromFileBandVisible);
    // The band is repainted so the sparkline inside it picks up new closes.
    Band_->update();
    Notice_->setVisible(Logic_.FromFileBandVisible);
    ImportNotice_->setVisible(Logic_.FromFileBandVisible);
    ImportWarning_->setVisible(Logic_.FromFileBandVisible);
    Mode_->move(Logic_.ModeSelectorOnBand ? ModeSelectorOnBand : ModeSelectorAboveRow);
    // The selector is raised each time so that it stays above the band whichever place it moves
    // to.
    Mode_->raise();

    Progress_->setVisible(Logic_.ProgressVisible);
    ShowProgress();

    // Calculate's word on an incomplete row, once, in a balloon at the row's first empty price.
    if (Logic_.IncompleteRowNotice != ShownNotice_) {
        // Keeping the notice last shown means the balloon appears once for each new notice. A
        // notice that arrives while the window is hidden is recorded but not shown.
        ShownNotice_ = Logic_.IncompleteRowNotice;
        if (ShownNotice_.Row && isVisible())
            TBalloonHint::Show(PriceField(*ShownNotice_.Row, ShownNotice_.Position), Q(ShownNotice_.Title),
                               Q(ShownNotice_.Text));
    }

    RefreshColumn(Short_, Logic_.Horizon(THorizon::Short));
    RefreshColumn(Long_, Logic_.Horizon(THorizon::Long));
    RefreshBandSources();
    RefreshPositionNotices();
}

void TWorkspaceWindow::RefreshColumn(TColumn& column, const TWorkspaceHorizon& horizon) {
    const TResultColumn& state = horizon.Column;
    const std::string& stopLoss = horizon.Texts.StopLoss;
    const std::string& takeProfit = horizon.Texts.TakeProfit;
    const std::string& predicted = horizon.Texts.Predicted;
    // The two pictures are loaded again only when the signal kind changes, and column.Kind caches
    // the kind last drawn. A kind that has gone away keeps the old pictures, and SignalVisible
    // decides whether they show.
    if (state.Kind && state.Kind != column.Kind) {
        column.Signal->setPixmap(Picture(SignalPictureName(*state.Kind)));
        column.Arrow->setPixmap(Picture(ArrowPictureName(*state.Kind)));
        column.Kind = state.Kind;
    }
    column.Signal->setVisible(state.SignalVisible);
    column.Arrow->setVisible(state.SignalVisible);
    ShowText(column.StopLoss, stopLoss);
    ShowText(column.TakeProfit, takeProfit);
    // The predicted price is a label, so its text is always set. The two read-only fields go
    // through ShowText.
    column.Predicted->setText(Q(predicted));
    FitText(column.StopLoss, Q(stopLoss), ResultFontPixels);
    FitText(column.TakeProfit, Q(takeProfit), ResultFontPixels);
    FitText(column.Predicted, Q(predicted), ResultFontPixels);
    column.Probability->setText(Q(horizon.Texts.Probability));
    column.ProbabilityHelp->setVisible(state.SignalVisible);
    column.Chart->setVisible(state.ChartVisible);
    // The chart is repainted on every refresh, because its data comes from the logic through
    // lambdas and has no change signal of its own.
    column.Chart->update();
}

void TWorkspaceWindow::ShowProgress() {
    // The range is reset only when the maximum changed. The position is then set each time.
    if (Progress_->maximum() != Logic_.ProgressMax) Progress_->setRange(0, Logic_.ProgressMax);
    Progress_->setValue(Logic_.ProgressPosition);
}

QSize TWorkspaceWindow::sizeHint() const {
    return WindowSize;
}

void TWorkspaceWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The base colour fills the whole window, and the chart cards paint over it.
    painter.fillRect(rect(), BaseColour);
    // The heading band runs the whole width; the drawn panel of the inputs and results lies on it.
    QLinearGradient head(0, 0, 0, 58);
    head.setColorAt(0, QColor(0x26, 0x38, 0x50));
    head.setColorAt(1, QColor(0x1a, 0x28, 0x38));
    painter.fillRect(QRect(0, 0, width(), 58), head);
    painter.fillRect(QRect(0, 58, width(), 1), QColor(0x0f, 0x1a, 0x26));
    // The program's mark left of its name: a rising line on a blue tile.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2b, 0x7d, 0xe9));
    painter.drawRoundedRect(QRectF(16, 15, 28, 28), 7, 7);
    painter.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The first polyline is the rising line, and the second is the arrowhead at its upper end.
    painter.drawPolyline(QPolygonF({{21, 35}, {27, 27}, {31, 31}, {39, 21}}));
    painter.drawPolyline(QPolygonF({{34, 21}, {39, 21}, {39, 26}}));
}

// ---- Commands ---------------------------------------------------------------------------------------

void TWorkspaceWindow::Run(const std::function<void()>& handler) {
    // Every panel command takes this path, and the refresh afterwards shows whatever the command
    // changed in the logic.
    RunCommand(handler);
    Refresh();
}

void TWorkspaceWindow::Load() {
    // The main window's commands call the logic directly. Unlike the panel's commands, they
    // neither go through RunCommand nor refresh the window here.
    Logic_.Load();
}

void TWorkspaceWindow::Open(const std::string& file) {
    Logic_.Open(file);
}

bool TWorkspaceWindow::SaveResults() {
    bool saved = false;
    // The result is taken from Logic_.Save inside RunCommand, so saved stays false if the handler
    // does not finish. The window is refreshed either way.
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
    // The logic decides whether the workspace may close. A refusal keeps the window open and shows
    // the logic's state.
    RunCommand([&] { closes = Logic_.Close(); });
    if (!closes) {
        event->ignore();
        Refresh();
        return;
    }
    // An open help balloon is hidden as the window closes.
    TBalloonHint::HideCurrent();
    event->accept();
}

} // namespace kestrova::gui
