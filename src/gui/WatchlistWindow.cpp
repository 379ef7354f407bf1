/*
 * Shows the watchlist logic as a sortable table with frozen first columns, a list of signal
 * changes, a status line with progress, and notices. TWatchlistModel holds copies of the logic's
 * rows, doubly named files and lots, and answers Qt's roles from them. Refresh pushes the logic's
 * state into the model, the changes list, the check boxes, the buttons and the file watcher. User
 * commands go through Run, which is RunCommand followed by Refresh, and the logic's Post and
 * PostLater reports come back to Run on this window's thread through queued calls.
 */
#include "gui/WatchlistWindow.h"

#include "base/UserPrompt.h"
#include "gui/Artwork.h"
#include "gui/CommandGuard.h"
#include "gui/DesktopNotifier.h"
#include "gui/QtText.h"
#include "gui/SignalPictures.h"
#include "gui/WatchFileWatcher.h"
#include "gui/WatchOverridesDialog.h"
#include "gui/WindowPlaces.h"

#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova::gui {

namespace {

// One side in pixels for the signal arrows, used both for the pictures and for the table's icon
// size.
constexpr int SignalPictureSide = 14;

// Out-of-range sections are clamped: -1 gives the first column, and anything past the end gives
// the last.
TWatchColumn ColumnAt(int section) {
    return static_cast<TWatchColumn>(std::clamp(section, 0, WatchColumnCount - 1));
}

// A column as the settings name it: its title on one line.
QString ColumnKey(int column) {
    // Newlines in the title become spaces. The result is both the column menu's text and the key
    // under which shown and hidden columns are saved, so a changed title loses its saved choice.
    return QString::fromLatin1(WatchColumnTitles[static_cast<std::size_t>(column)])
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

std::optional<THorizon> SignalHorizon(TWatchColumn column) {
    if (column == TWatchColumn::ShortSignal) return THorizon::Short;
    if (column == TWatchColumn::LongSignal) return THorizon::Long;
    return std::nullopt;
}

std::optional<THorizon> RecordHorizon(TWatchColumn column) {
    if (column == TWatchColumn::ShortRecord) return THorizon::Short;
    if (column == TWatchColumn::LongRecord) return THorizon::Long;
    return std::nullopt;
}

bool NumberColumn(TWatchColumn column) {
    switch (column) {
    case TWatchColumn::Close:
    case TWatchColumn::ShortPredicted:
    case TWatchColumn::ShortStopLoss:
    case TWatchColumn::ShortTakeProfit:
    case TWatchColumn::LongPredicted:
    case TWatchColumn::LongStopLoss:
    case TWatchColumn::LongTakeProfit:
    case TWatchColumn::Lots:
    case TWatchColumn::Seed:
        return true;
    default:
        return false;
    }
}

const QPixmap& KindPicture(TSignalKind kind) {
    // Built once on the first call. The array order relies on SignalKindCode giving 0 for Buy, 1
    // for Sell and 2 for NoTrade.
    static const QPixmap pictures[] = {
        Picture(ArrowPictureName(TSignalKind::Buy), QSize(SignalPictureSide, SignalPictureSide)),
        Picture(ArrowPictureName(TSignalKind::Sell), QSize(SignalPictureSide, SignalPictureSide)),
        Picture(ArrowPictureName(TSignalKind::NoTrade), QSize(SignalPictureSide, SignalPictureSide))};
    return pictures[SignalKindCode(kind)];
}

} // namespace

// ---- The model -------------------------------------------------------------------------------------

TWatchlistModel::TWatchlistModel(QObject* parent) : QAbstractTableModel(parent) {}

// Lots_ is always replaced. Rows and the named-twice set replace the old ones through a model
// reset only when the file sequence or that set differs, because a reset drops the view's
// selection.
void TWatchlistModel::SetRows(const std::vector<TWatchRow>& rows, const std::set<std::string>& namedTwice,
                              const std::map<std::string, TWatchLots>& lots) {
    Lots_ = lots;
    const bool sameFiles =
        namedTwice == NamedTwice_ && rows.size() == Rows_.size() &&
        std::equal(rows.begin(), rows.end(), Rows_.begin(),
                   [](const TWatchRow& a, const TWatchRow& b) { return a.File == b.File; });
    if (!sameFiles) {
        beginResetModel();
        Rows_ = rows;
        NamedTwice_ = namedTwice;
        endResetModel();
        return;
    }
    // The same rows in the same order: their cells change in place, the selection stays.
    Rows_ = rows;
    // One dataChanged over the whole grid. An empty list skips it, because index(-1, ...) would be
    // invalid.
    if (!Rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, WatchColumnCount - 1));
}

// An out-of-range row, such as the -1 of an invalid current index, gives the empty string, which
// callers take as no file.
std::string TWatchlistModel::FileAt(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return Rows_[static_cast<std::size_t>(row)].File;
}

// A linear search by file; -1 when the file is not listed.
int TWatchlistModel::RowOf(const std::string& file) const {
    for (std::size_t i = 0; i < Rows_.size(); ++i)
        if (Rows_[i].File == file) return static_cast<int>(i);
    return -1;
}

// A flat table: a valid parent has no rows or columns.
int TWatchlistModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

int TWatchlistModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : WatchColumnCount;
}

// A file without lots gets a static empty value, so the returned reference stays valid.
const TWatchLots& TWatchlistModel::LotsOf(const TWatchRow& row) const {
    static const TWatchLots none;
    const auto lots = Lots_.find(row.File);
    return lots == Lots_.end() ? none : lots->second;
}

bool TWatchlistModel::IsRecordLink(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return false;
    const TWatchRow& row = Rows_[static_cast<std::size_t>(index.row())];
    // A record cell is a link only when the row has settings and its record for that horizon is
    // done.
    return RecordHorizon(ColumnAt(index.column())) && row.Settings &&
           row.Record.State == TWatchRecord::TState::Done;
}

QVariant TWatchlistModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TWatchRow& row = Rows_[static_cast<std::size_t>(index.row())];
    const TWatchColumn column = ColumnAt(index.column());
    const std::optional<THorizon> signal = SignalHorizon(column);
    // `changed` holds only in a signal column whose horizon has a ChangedFrom kind; it drives the
    // bold font, the yellow background and the tooltip's first line.
    const bool changed = signal && row.ChangedFrom[static_cast<std::size_t>(*signal)].has_value();
    switch (role) {
    case Qt::DisplayRole:
        if (column == TWatchColumn::Instrument)
            return Q(WatchShownName(WatchRowName(row), row.File, NamedTwice_.contains(row.File)));
        if (column == TWatchColumn::Lots) return Q(LotsOf(row).Text);
        return Q(WatchCellText(row, column));
    case Qt::DecorationRole:
        // Only the two signal columns carry an arrow, and only when WatchSignalKind gives a kind.
        if (signal)
            if (const std::optional<TSignalKind> kind = WatchSignalKind(row, *signal))
                return KindPicture(*kind);
        return {};
    case Qt::ToolTipRole: {
        // A lots cell with its own tip shows that tip alone, instead of the row details.
        if (column == TWatchColumn::Lots && !LotsOf(row).Tip.empty()) return Q(LotsOf(row).Tip);
        QString tip = Q(WatchRowDetails(row));
        // The state and record columns are narrow: their whole text (an error, why there is no
        // record) leads the tip.
        if (column == TWatchColumn::State || RecordHorizon(column))
            tip = Q(WatchCellText(row, column)) + QStringLiteral("\n\n") + tip;
        // The prefixes stack from the top: the link line, then "Changed from", then the cell text,
        // then the details.
        if (changed)
            tip = QStringLiteral("Changed from %1\n")
                      .arg(QString::fromLatin1(
                          SignalKindName(*row.ChangedFrom[static_cast<std::size_t>(*signal)]))) +
                  tip;
        if (IsRecordLink(index)) tip = QStringLiteral("Click to open the backtest of this record\n") + tip;
        return tip;
    }
    case Qt::TextAlignmentRole:
        // Numbers are right-aligned so their digits line up; every other column is left-aligned.
        return QVariant::fromValue(NumberColumn(column) ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        // A cell can be both bold (changed) and underlined (a record link).
        if (changed || IsRecordLink(index)) {
            QFont font;
            font.setBold(changed);
            font.setUnderline(IsRecordLink(index));
            return font;
        }
        return {};
    case Qt::BackgroundRole:
        if (changed) return QColor(0xff, 0xe8, 0x9c);
        return {};
    case Qt::ForegroundRole:
        // The first matching case wins: an error state is red, a link is blue, any other state
        // that is not up to date is grey, and a lots cell without lots or with zero lots is grey.
        if (column == TWatchColumn::State && row.State == TWatchState::Error) return QColor(0xc0, 0x1c, 0x28);
        if (IsRecordLink(index)) return QColor(0x1f, 0x5f, 0xb0);
        if (column == TWatchColumn::State && row.State != TWatchState::UpToDate)
            return QColor(0x6b, 0x77, 0x85);
        if (column == TWatchColumn::Lots && LotsOf(row).Lots.value_or(0) == 0)
            return QColor(0x6b, 0x77, 0x85);
        return {};
    default:
        return {};
    }
}

// Only horizontal headers have data; only the record, seed and lots columns carry a tooltip.
QVariant TWatchlistModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= WatchColumnCount) return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(WatchColumnTitles[static_cast<std::size_t>(section)]);
    if (role == Qt::ToolTipRole) {
        const TWatchColumn column = ColumnAt(section);
        if (RecordHorizon(column))
            return QStringLiteral(
                "Walk-forward backtest of the last rows: win rate with its 95% interval, "
                "average pips a trade and the verdict, an edge only when it holds across the whole list");
        if (column == TWatchColumn::Seed)
            return QStringLiteral("The seed of the calculation, derived from the export's prices");
        if (column == TWatchColumn::Lots)
            return QStringLiteral("The lots the stop loss allows at the account's risk (Options), for a Buy "
                                  "or Sell; the tooltip of a cell says why a row has no size");
    }
    return {};
}

// ---- The window ------------------------------------------------------------------------------------

TWatchlistWindow::TWatchlistWindow(TWatchlistConfig config, QWidget* parent)
    : QWidget(parent), Logic_(std::move(config)) {
    setObjectName(QStringLiteral("WatchlistWindow"));
    setWindowTitle(QString::fromLatin1(TWatchlistLogic::Caption));
    setWindowIcon(PictureIcon(QStringLiteral("tool_watchlist")));
    setAcceptDrops(true);
    resize(1000, 560);

    // The order of building matters. The command row comes first because Refresh reads its check
    // boxes and buttons. The table comes before the frozen view, which shares its model and
    // selection. The changes list is built before it goes into the splitter.
    auto* layout = new QVBoxLayout(this);
    BuildCommands(*layout);
    // A notification the desktop cannot show stands here until it is closed.
    BannerRow_ = new QWidget(this);
    BannerRow_->setObjectName(QStringLiteral("NotificationBannerRow"));
    BannerRow_->setAutoFillBackground(true);
    QPalette banner = BannerRow_->palette();
    banner.setColor(QPalette::Window, QColor(0xff, 0xf1, 0xb8));
    banner.setColor(QPalette::WindowText, QColor(0x3b, 0x2f, 0x00));
    BannerRow_->setPalette(banner);
    auto* bannerLayout = new QHBoxLayout(BannerRow_);
    bannerLayout->setContentsMargins(8, 4, 4, 4);
    Banner_ = new QLabel(BannerRow_);
    Banner_->setObjectName(QStringLiteral("NotificationBanner"));
    Banner_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bannerLayout->addWidget(Banner_, 1);
    auto* closeBanner = new QPushButton(QStringLiteral("Close"), BannerRow_);
    closeBanner->setObjectName(QStringLiteral("CloseBannerButton"));
    closeBanner->setFlat(true);
    connect(closeBanner, &QPushButton::clicked, BannerRow_, &QWidget::hide);
    bannerLayout->addWidget(closeBanner);
    BannerRow_->hide();
    layout->addWidget(BannerRow_);
    BuildTable();
    BuildFrozenColumns();
    BuildEvents();
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("WatchlistSplitter"));
    split->addWidget(Table_);
    auto* eventsPanel = new QWidget(this);
    auto* eventsLayout = new QVBoxLayout(eventsPanel);
    eventsLayout->setContentsMargins(0, 0, 0, 0);
    eventsLayout->setSpacing(2);
    eventsLayout->addWidget(new QLabel(QStringLiteral("Signal changes"), eventsPanel));
    eventsLayout->addWidget(Events_);
    split->addWidget(eventsPanel);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    // Starting heights of the table and the changes list; a resize shares the change 4 to 1.
    split->setSizes({400, 120});
    layout->addWidget(split, 1);

    auto* statusRow = new QHBoxLayout;
    Status_ = new QLabel(this);
    Status_->setObjectName(QStringLiteral("StatusLabel"));
    statusRow->addWidget(Status_, 1);
    Progress_ = new QProgressBar(this);
    Progress_->setObjectName(QStringLiteral("ProgressBar"));
    Progress_->setMinimumWidth(240);
    Progress_->setMaximumWidth(300);
    Progress_->setTextVisible(true);
    statusRow->addWidget(Progress_);
    layout->addLayout(statusRow);

    // Both exist before ShowNotificationWay and the first Refresh, which use them.
    Notifier_ = new TDesktopNotifier(this);
    Watcher_ = new TWatchFileWatcher(Logic_, this);

    // The engine's reports come from its workers; they run here, on this window's thread. A report
    // still queued when the window goes is dropped with it.
    Logic_.Post = [this](std::function<void()> report) {
        QMetaObject::invokeMethod(
            this, [this, report = std::move(report)] { Run(report); }, Qt::QueuedConnection);
    };
    Logic_.PostLater = [this](std::function<void()> report) {
        QMetaObject::invokeMethod(
            this,
            [this, report = std::move(report)] {
                // Queued to this thread, then delayed another RefreshPauseMs. The timer's context
                // is this window, so a pending report goes with the window.
                QTimer::singleShot(RefreshPauseMs, this, [this, report] { Run(report); });
            },
            Qt::QueuedConnection);
    };
    Logic_.OnChange = [this] { Refresh(); };
    Logic_.OnNotify = [this](const TWatchNotice& notice) { ShowNotice(notice); };
    ShowNotificationWay();
    Refresh();
}

// Cleared so that later changes and notices from the logic do not reach a destroyed window.
TWatchlistWindow::~TWatchlistWindow() {
    Logic_.OnChange = nullptr;
    Logic_.OnNotify = nullptr;
}

// Runs through Run, so whatever the logic reads at start is shown at once.
void TWatchlistWindow::Start() {
    Run([this] { Logic_.Start(); });
}

void TWatchlistWindow::BuildCommands(QVBoxLayout& layout) {
    auto* row = new QHBoxLayout;
    // Each button runs its handler on this window and is added to the command row in call order.
    const auto button = [&](const char* objectName, const QString& text, const QString& tip,
                            void (TWatchlistWindow::*handler)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, handler);
        row->addWidget(b);
        return b;
    };
    button("AddFilesButton", QStringLiteral("Add &Files..."), QStringLiteral("Watch price exports"),
           &TWatchlistWindow::AddFiles);
    button("AddFolderButton", QStringLiteral("Add F&older..."),
           QStringLiteral("Watch every price export of a folder, and those that appear in it later"),
           &TWatchlistWindow::AddFolder);
    RemoveButton_ =
        button("RemoveButton", QStringLiteral("&Remove"),
               QStringLiteral("Stop watching the selected exports"), &TWatchlistWindow::RemoveSelected);
    SettingsButton_ = button("SettingsButton", QStringLiteral("&Settings..."),
                             QStringLiteral("Time frame, decimals and distances of the selected export"),
                             &TWatchlistWindow::EditSettings);
    row->addSpacing(16);
    BuySellOnly_ = new QCheckBox(QStringLiteral("&Buy/Sell only"), this);
    BuySellOnly_->setObjectName(QStringLiteral("BuySellOnlyCheckBox"));
    BuySellOnly_->setToolTip(QStringLiteral("Show only the exports with a Buy or Sell signal"));
    // The logic is told first, then Refresh sets the check from the logic under a signal blocker,
    // so this handler does not run again.
    connect(BuySellOnly_, &QCheckBox::toggled, this,
            [this](bool on) { Run([&] { Logic_.SetBuySellOnly(on); }); });
    row->addWidget(BuySellOnly_);
    Notifications_ = new QCheckBox(QStringLiteral("&Notifications"), this);
    Notifications_->setObjectName(QStringLiteral("NotificationsCheckBox"));
    Notifications_->setToolTip(QStringLiteral("A desktop notification when a signal changes"));
    connect(Notifications_, &QCheckBox::toggled, this, [this](bool on) {
        // The desktop may have gained or lost its service since: the tick says the way now.
        Notifier_->Probe();
        // The label and tooltip show the current way before the logic takes the new setting.
        ShowNotificationWay();
        Run([&] { Logic_.SetNotifications(on); });
    });
    row->addWidget(Notifications_);
    row->addStretch(1);
    layout.addLayout(row);
}

void TWatchlistWindow::BuildTable() {
    Model_ = new TWatchlistModel(this);
    Table_ = new QTableView(this);
    Table_->setObjectName(QStringLiteral("WatchlistTable"));
    Table_->setModel(Model_);
    Table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table_->setAlternatingRowColors(true);
    Table_->setWordWrap(false);
    Table_->setIconSize(QSize(SignalPictureSide, SignalPictureSide));
    Table_->verticalHeader()->setVisible(false);
    Table_->verticalHeader()->setDefaultSectionSize(Table_->fontMetrics().height() + 8);
    QHeaderView* header = Table_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    // The logic sorts; ShowRows sets the sort indicator from the logic's column and order rather
    // than from the header's own state.
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int section) { Run([&] { Logic_.SortBy(ColumnAt(section)); }); });
    // The header's menu chooses the columns; the choice is kept for the next time.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this,
            [this, header](const QPoint& at) { ShowColumnMenu(header->mapToGlobal(at)); });
    // A column listed as shown is shown, and a column listed as hidden is hidden. A column in
    // neither list, such as one the settings have never seen, falls back to ShownAtFirst.
    const QStringList shown = TWindowPlaces::Value(QStringLiteral("Watchlist/ShownColumns")).toStringList();
    const QStringList hidden = TWindowPlaces::Value(QStringLiteral("Watchlist/HiddenColumns")).toStringList();
    for (int c = FrozenColumns; c < WatchColumnCount; ++c) {
        const QString key = ColumnKey(c);
        ColumnsShown_[static_cast<std::size_t>(c)] =
            shown.contains(key) || (!hidden.contains(key) && ShownAtFirst(ColumnAt(c)));
    }
    // Hidden columns are applied again after every model reset.
    connect(Model_, &QAbstractItemModel::modelReset, this, [this] { ApplyColumns(); });
    connect(Table_, &QTableView::doubleClicked, this, &TWatchlistWindow::RowActivated);
    connect(Table_, &QTableView::clicked, this, &TWatchlistWindow::CellClicked);
    // Every selected file is acknowledged. ShowRows blocks the selection model while it restores
    // the selection, so a new order does not acknowledge rows by itself.
    connect(Table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Looking at a changed row takes its mark off.
        const std::vector<std::string> files = SelectedFiles();
        Run([&] {
            for (const std::string& file : files)
                Logic_.Acknowledge(file);
        });
    });

    const auto action = [&](const char* objectName, const QString& text,
                            void (TWatchlistWindow::*handler)()) {
        auto* a = new QAction(text, Table_);
        a->setObjectName(QString::fromLatin1(objectName));
        connect(a, &QAction::triggered, this, handler);
        Table_->addAction(a);
        return a;
    };
    action("OpenInWorkspaceAction", QStringLiteral("Open in a Workspace"),
           &TWatchlistWindow::OpenSelectedInWorkspace);
    action("OpenRecordAction", QStringLiteral("Open the Record in the Backtest"),
           &TWatchlistWindow::OpenSelectedRecord);
    action("SettingsAction", QStringLiteral("Settings..."), &TWatchlistWindow::EditSettings);
    QAction* remove = action("RemoveAction", QStringLiteral("Remove"), &TWatchlistWindow::RemoveSelected);
    // Delete removes only while the table itself has focus; the frozen view never takes focus.
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    Table_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The predicted, stop loss, take profit, updated and seed columns start hidden; every other column
// starts shown.
bool TWatchlistWindow::ShownAtFirst(TWatchColumn column) {
    switch (column) {
    case TWatchColumn::ShortPredicted:
    case TWatchColumn::ShortStopLoss:
    case TWatchColumn::ShortTakeProfit:
    case TWatchColumn::LongPredicted:
    case TWatchColumn::LongStopLoss:
    case TWatchColumn::LongTakeProfit:
    case TWatchColumn::UpdatedAt:
    case TWatchColumn::Seed:
        return false;
    default:
        return true;
    }
}

// Lists only the columns past the frozen ones, ticked when shown. Each toggle applies and is saved
// at once, while the menu is open.
void TWatchlistWindow::ShowColumnMenu(const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ColumnsMenu"));
    for (int c = FrozenColumns; c < WatchColumnCount; ++c) {
        QAction* action = menu.addAction(ColumnKey(c));
        action->setObjectName(QStringLiteral("ShowColumn%1").arg(c));
        action->setCheckable(true);
        action->setChecked(!Table_->isColumnHidden(c));
        connect(action, &QAction::toggled, this, [this, c](bool on) { SetColumnShown(c, on); });
    }
    menu.exec(at);
}

void TWatchlistWindow::SetColumnShown(int column, bool shown) {
    // The frozen columns and out-of-range columns cannot be hidden, and are ignored.
    if (column < FrozenColumns || column >= WatchColumnCount) return;
    ColumnsShown_[static_cast<std::size_t>(column)] = shown;
    ApplyColumns();
    QStringList shownKeys, hiddenKeys;
    for (int c = FrozenColumns; c < WatchColumnCount; ++c)
        (ColumnsShown_[static_cast<std::size_t>(c)] ? shownKeys : hiddenKeys) << ColumnKey(c);
    // Both lists are saved, so a column the user hid stays hidden even when its default is to be
    // shown.
    TWindowPlaces::SetValue(QStringLiteral("Watchlist/ShownColumns"), shownKeys);
    TWindowPlaces::SetValue(QStringLiteral("Watchlist/HiddenColumns"), hiddenKeys);
    PlaceFrozenColumns();
}

void TWatchlistWindow::ApplyColumns() {
    for (int c = 0; c < WatchColumnCount; ++c) {
        const bool shown = ColumnsShown_[static_cast<std::size_t>(c)];
        // The table follows ColumnsShown_, and only a column whose state differs is touched.
        if (Table_->isColumnHidden(c) == shown) Table_->setColumnHidden(c, !shown);
        // The frozen view shows only the first FrozenColumns columns and hides the rest.
        if (Frozen_ && Frozen_->isColumnHidden(c) != (c >= FrozenColumns))
            Frozen_->setColumnHidden(c, c >= FrozenColumns);
    }
    PlaceFrozenColumns();
}

void TWatchlistWindow::BuildFrozenColumns() {
    // The instrument and the time frame stay at the left while the table scrolls sideways: a
    // second view of the same rows and selection lies over the table's first columns.
    Frozen_ = new QTableView(Table_);
    Frozen_->setObjectName(QStringLiteral("FrozenColumnsTable"));
    Frozen_->setModel(Model_);
    // One selection model for both views, so a row selected in either shows as selected in both.
    Frozen_->setSelectionModel(Table_->selectionModel());
    Frozen_->setSelectionBehavior(QAbstractItemView::SelectRows);
    Frozen_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Frozen_->setAlternatingRowColors(true);
    Frozen_->setWordWrap(false);
    // Without focus, keys and the Delete shortcut stay with the table.
    Frozen_->setFocusPolicy(Qt::NoFocus);
    Frozen_->verticalHeader()->hide();
    Frozen_->verticalHeader()->setDefaultSectionSize(Table_->verticalHeader()->defaultSectionSize());
    Frozen_->horizontalHeader()->setSectionsClickable(true);
    Frozen_->horizontalHeader()->setHighlightSections(false);
    Frozen_->horizontalHeader()->setSortIndicatorShown(true);
    // The frozen view has no scroll bars of its own; its vertical position is tied to the table's
    // below.
    Frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Frozen_->setVerticalScrollMode(Table_->verticalScrollMode());
    Frozen_->setStyleSheet(
        QStringLiteral("QTableView { border: none; border-right: 1px solid palette(mid); }"));
    ApplyColumns();
    Frozen_->addActions(Table_->actions());
    Frozen_->setContextMenuPolicy(Qt::ActionsContextMenu);
    Frozen_->show();

    connect(Frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { Run([&] { Logic_.SortBy(ColumnAt(section)); }); });
    connect(Frozen_, &QTableView::doubleClicked, this, &TWatchlistWindow::RowActivated);
    connect(Frozen_, &QTableView::clicked, this, &TWatchlistWindow::CellClicked);
    // When the user resizes one of the table's frozen columns, the frozen view's column takes the
    // same width and the view is resized to match.
    connect(Table_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section < FrozenColumns) {
                    Frozen_->setColumnWidth(section, size);
                    PlaceFrozenColumns();
                }
            });
    // Each bar sets the other. QAbstractSlider::setValue emits only when the value changes, so the
    // pair settles after one round.
    connect(Frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, Table_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(Table_->verticalScrollBar(), &QAbstractSlider::valueChanged, Frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // The table's resizes and shows reach eventFilter, which places the frozen view again.
    Table_->installEventFilter(this);
    PlaceFrozenColumns();
}

// The overlay is as wide as the frozen columns plus 1 px for its right border, and as tall as the
// header and viewport, so the horizontal scroll bar stays uncovered. It sits inside the table's
// frame.
void TWatchlistWindow::PlaceFrozenColumns() {
    if (!Frozen_) return;
    int width = 0;
    for (int c = 0; c < FrozenColumns; ++c) {
        if (Frozen_->columnWidth(c) != Table_->columnWidth(c))
            Frozen_->setColumnWidth(c, Table_->columnWidth(c));
        width += Table_->columnWidth(c);
    }
    Frozen_->horizontalHeader()->setFixedHeight(Table_->horizontalHeader()->height());
    Frozen_->setGeometry(Table_->frameWidth(), Table_->frameWidth(), width + 1,
                         Table_->viewport()->height() + Table_->horizontalHeader()->height());
}

bool TWatchlistWindow::eventFilter(QObject* watched, QEvent* event) {
    // The event goes on to the base class, so the table handles it as usual.
    if (watched == Table_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        PlaceFrozenColumns();
    return QWidget::eventFilter(watched, event);
}

void TWatchlistWindow::ShowNotificationWay() {
    const TDesktopNotifier::TWay way = Notifier_->Way();
    Notifications_->setText(QStringLiteral("&Notifications (%1)").arg(TDesktopNotifier::WayName(way)));
    Notifications_->setToolTip(
        way == TDesktopNotifier::TWay::Service
            ? QStringLiteral("A desktop notification when a signal changes")
        : way == TDesktopNotifier::TWay::Tray
            ? QStringLiteral(
                  "A message of the tray icon when a signal changes (no desktop notification service)")
            : QStringLiteral("A banner in this window when a signal changes: the desktop has no notification "
                             "service and no tray"));
}

void TWatchlistWindow::ShowNotice(const TWatchNotice& notice) {
    // Show reports the way it used, and the check box label is updated to match.
    const TDesktopNotifier::TWay way = Notifier_->Show(Q(notice.Title), Q(notice.Text));
    ShowNotificationWay();
    // When the desktop showed the notice, nothing else is needed.
    if (way != TDesktopNotifier::TWay::None) return;
    // Nowhere on the desktop to show it: a banner here, and its line in the changes list marked.
    Banner_->setText(QStringLiteral("%1 \u2014 %2 (%3)")
                         .arg(Q(notice.Title), Q(notice.Text),
                              Q(Logic_.Events().empty() ? std::string() : Logic_.Events().front().Time)));
    // The banner shows the notice with the newest change's time, or empty brackets when the
    // changes list is empty.
    BannerRow_->show();
    if (!Logic_.Events().empty()) {
        const TWatchEventLine& line = Logic_.Events().front();
        // The newest line's key (time, file, horizon and change joined) is remembered, so
        // ShowEvents draws that line bold each time it rebuilds.
        NotifiedHere_.insert(line.Time + line.File + line.Horizon + line.Change);
        ShownEventsTop_.clear(); // shown again with its mark
    }
}

void TWatchlistWindow::BuildEvents() {
    Events_ = new QTreeWidget(this);
    Events_->setObjectName(QStringLiteral("EventList"));
    Events_->setRootIsDecorated(false);
    Events_->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Instrument"), QStringLiteral("Horizon"),
                              QStringLiteral("Change")});
    Events_->setColumnWidth(0, 140);
    Events_->setColumnWidth(1, 120);
    Events_->setColumnWidth(2, 100);
}

// Refresh follows every command, whatever RunCommand returns.
void TWatchlistWindow::Run(const std::function<void()>& handler) {
    RunCommand(handler);
    Refresh();
}

std::vector<std::string> TWatchlistWindow::SelectedFiles() const {
    std::vector<std::string> files;
    // selectedRows gives one index per fully selected row, so each file comes once.
    for (const QModelIndex& index : Table_->selectionModel()->selectedRows())
        files.push_back(Model_->FileAt(index.row()));
    return files;
}

void TWatchlistWindow::Refresh() {
    ShowRows();
    ShowEvents();
    {
        // The checks follow the logic without firing their toggled handlers.
        const QSignalBlocker blockBuySell(BuySellOnly_);
        const QSignalBlocker blockNotifications(Notifications_);
        BuySellOnly_->setChecked(Logic_.BuySellOnly());
        Notifications_->setChecked(Logic_.Notifications());
    }
    const bool selected = Table_->selectionModel()->hasSelection();
    RemoveButton_->setEnabled(selected);
    SettingsButton_->setEnabled(selected);
    Status_->setText(Q(Logic_.StatusText()));
    // A folder that cannot be read is an error of the list: the line says so in red.
    QPalette statusColors = palette();
    if (!Logic_.FolderErrors().empty()) statusColors.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
    Status_->setPalette(statusColors);
    const int total = Logic_.ProgressTotal();
    // The bar shows only while work is under way: for example, a total of 12 with 12 done hides
    // it, and a total of 0 also hides it.
    const bool busy = total > 0 && Logic_.ProgressDone() < total;
    Progress_->setVisible(busy);
    if (busy) {
        Progress_->setRange(0, total);
        Progress_->setValue(Logic_.ProgressDone());
        Progress_->setFormat(Q(Logic_.ProgressText()));
    }
    // The watcher is told only when the logic's paths differ from those last given.
    if (std::vector<std::string> paths = Logic_.WatchedPaths(); paths != WatchedPaths_) {
        Watcher_->SetPaths(paths);
        WatchedPaths_ = std::move(paths);
    }
    // Rescheduled on every refresh, since any command may change when the next poll is due.
    Watcher_->ScheduleNextPoll();
}

void TWatchlistWindow::ShowRows() {
    // The selection is kept by file across a new order or new rows.
    const std::vector<std::string> selected = SelectedFiles();
    // Taken before SetRows, while the model's rows still match the view.
    const std::string current = Model_->FileAt(Table_->currentIndex().row());
    // Compares the file sequences before the model changes. SetRows resets the model only when the
    // files change, and the selection must be rebuilt only then.
    const bool reordered =
        Logic_.Rows().size() != Model_->Rows().size() ||
        !std::equal(Logic_.Rows().begin(), Logic_.Rows().end(), Model_->Rows().begin(),
                    [](const TWatchRow& a, const TWatchRow& b) { return a.File == b.File; });
    {
        // Blocked so the rebuilt selection does not acknowledge the rows it selects.
        const QSignalBlocker block(Table_->selectionModel());
        Model_->SetRows(Logic_.Rows(), Logic_.FilesNamedTwice(), Logic_.AllLots());
        if (reordered) {
            QItemSelection selection;
            for (const std::string& file : selected)
                if (const int row = Model_->RowOf(file); row >= 0)
                    selection.select(Model_->index(row, 0), Model_->index(row, WatchColumnCount - 1));
            Table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
            // The current row moves with its file and keeps the selection as it was set.
            if (const int row = Model_->RowOf(current); row >= 0)
                Table_->selectionModel()->setCurrentIndex(Model_->index(row, 0),
                                                          QItemSelectionModel::NoUpdate);
        }
    }
    QHeaderView* header = Table_->horizontalHeader();
    // Both headers show the logic's sort, so the indicator looks the same over the frozen columns.
    header->setSortIndicator(static_cast<int>(Logic_.SortColumn()),
                             Logic_.SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    Frozen_->horizontalHeader()->setSortIndicator(static_cast<int>(Logic_.SortColumn()),
                                                  Logic_.SortAscending() ? Qt::AscendingOrder
                                                                         : Qt::DescendingOrder);
    // Columns fit their texts whenever rows, results, records or marks arrive; in between, the widths the
    // user gave them stay.
    long long filled = Model_->rowCount();
    // A fingerprint of what widens cells: 1 per row, 1000 per row with settings, 1000000 per done
    // record and 10^9 per marked row. For example, 3 rows, 2 with settings and 1 done give 3 +
    // 2000 + 1000000 = 1002003.
    for (const TWatchRow& row : Model_->Rows())
        filled += (row.Settings ? 1000 : 0) + (row.Record.State == TWatchRecord::TState::Done ? 1000000 : 0) +
                  (row.ChangedFrom[0] || row.ChangedFrom[1] ? 1000000000LL : 0); // marks are bold
    // Widths are refitted only when the fingerprint changes, so refreshes that change only values
    // keep the widths the user set.
    if (filled != FittedFor_) {
        FittedFor_ = filled;
        static constexpr int MaxAutoWidth = 420;
        // Every column is fitted to its contents, then capped at 420 px.
        Table_->resizeColumnsToContents();
        for (int c = 0; c < WatchColumnCount; ++c)
            if (header->sectionSize(c) > MaxAutoWidth) header->resizeSection(c, MaxAutoWidth);
        const int progressWidth =
            Table_->fontMetrics().horizontalAdvance(QStringLiteral("calculating 200/200")) + 12;
        // A record's progress fits while it runs; a record is as wide as its figures and verdict,
        // a longer reason why there is none is elided (its tooltip holds it).
        const int recordWidth = Table_->fontMetrics().horizontalAdvance(
                                    QStringLiteral("48% (41-55%), -0.8 pips, no evidence of an edge")) +
                                16;
        // Record columns are held between the width of a progress text and the width of a full
        // record text; longer texts are elided.
        for (TWatchColumn c : {TWatchColumn::ShortRecord, TWatchColumn::LongRecord}) {
            const int width = header->sectionSize(static_cast<int>(c));
            header->resizeSection(static_cast<int>(c), std::clamp(width, progressWidth, recordWidth));
        }
        // The state column holds its longest state's name; an error's whole text is elided, and
        // its tooltip holds it, so that one error does not widen the table.
        int stateWidth = 0;
        // Measured from every state name, so the column keeps one width whichever states are
        // shown.
        for (const TWatchState state : {TWatchState::Waiting, TWatchState::Writing, TWatchState::Calculating,
                                        TWatchState::UpToDate, TWatchState::Error})
            stateWidth =
                std::max(stateWidth,
                         Table_->fontMetrics().horizontalAdvance(QString::fromLatin1(WatchStateName(state))));
        header->resizeSection(static_cast<int>(TWatchColumn::State), stateWidth + 16);
        PlaceFrozenColumns();
    }
}

void TWatchlistWindow::ShowEvents() {
    const auto& events = Logic_.Events();
    const std::string top = events.empty() ? std::string()
                                           : events.front().Time + events.front().File +
                                                 events.front().Horizon + events.front().Change;
    // The list is rebuilt only when the number of lines or the newest line changes; ShowNotice
    // clears ShownEventsTop_ to force a rebuild.
    if (events.size() == ShownEvents_ && top == ShownEventsTop_) return;
    ShownEvents_ = events.size();
    ShownEventsTop_ = top;
    Events_->clear();
    QList<QTreeWidgetItem*> items;
    for (const TWatchEventLine& line : events) {
        auto* item = new QTreeWidgetItem({Q(line.Time), Q(line.Instrument), Q(line.Horizon), Q(line.Change)});
        item->setToolTip(1, Q(line.File));
        // Lines that were notified only in the banner are bold in every column, with a tooltip
        // saying why.
        if (NotifiedHere_.contains(line.Time + line.File + line.Horizon + line.Change)) {
            QFont bold = item->font(3);
            bold.setBold(true);
            for (int c = 0; c < 4; ++c) {
                item->setFont(c, bold);
                item->setToolTip(c, QStringLiteral("Notified here: the desktop has no notification service"));
            }
        }
        items << item;
    }
    Events_->addTopLevelItems(items);
    // The newest change is at the top: in view.
    Events_->scrollToTop();
}

void TWatchlistWindow::AddFiles() {
    Run([this] { Logic_.AddFiles(); });
}

void TWatchlistWindow::AddFolder() {
    Run([this] { Logic_.AddFolder(); });
}

// Removes each selected export. A file that belongs to a watched folder, and is not also watched
// on its own, asks once per folder whether the whole folder goes. Yes removes the folder, so the
// later files of that folder have no row and are skipped. No removes the files one by one.
void TWatchlistWindow::RemoveSelected() {
    const std::vector<std::string> files = SelectedFiles();
    // With nothing selected there is nothing to do, and no Refresh is run.
    if (files.empty()) return;
    Run([&] {
        // A file of a watched folder: the user says whether the folder goes too.
        std::vector<std::string> foldersAsked;
        for (const std::string& file : files) {
            // A folder source owns a file whose path starts with the folder's path followed by
            // "/".
            const auto folder =
                std::find_if(Logic_.Sources().begin(), Logic_.Sources().end(), [&](const TWatchSource& s) {
                    return s.Folder && file.starts_with(s.Path + "/");
                });
            const bool ownSource =
                std::any_of(Logic_.Sources().begin(), Logic_.Sources().end(),
                            [&](const TWatchSource& s) { return !s.Folder && s.Path == file; });
            // A file under no watched folder, or one watched on its own as well, is removed by
            // itself.
            if (folder == Logic_.Sources().end() || ownSource) {
                Logic_.Remove(file);
                continue;
            }
            const std::string path = folder->Path;
            if (std::find(foldersAsked.begin(), foldersAsked.end(), path) != foldersAsked.end()) {
                // The folder was already asked about: the file is removed only if its row still
                // exists, because a Yes has already removed it with the folder.
                if (Logic_.Row(file)) Logic_.Remove(file);
                continue;
            }
            foldersAsked.push_back(path);
            if (AskYesNo(TWatchlistLogic::Caption,
                         "The export belongs to the watched folder " + path +
                             ".\nStop watching the whole folder? (No leaves out only the selected exports.)",
                         TMsgIcon::Question))
                Logic_.RemoveFolder(path);
            else
                Logic_.Remove(file);
        }
    });
}

void TWatchlistWindow::EditSettings() {
    const std::vector<std::string> files = SelectedFiles();
    if (files.empty()) return;
    // The form comes from the first selected file, and the accepted overrides are applied to every
    // selected file.
    TWatchOverridesDialog dialog(Logic_.OverridesForm(files.front()), this);
    if (dialog.exec() != QDialog::Accepted) return;
    Run([&] {
        for (const std::string& file : files)
            Logic_.SetOverrides(file, dialog.Overrides());
    });
}

void TWatchlistWindow::OpenSelectedInWorkspace() {
    // Opens the current row, which may differ from the selection; an invalid current index gives
    // an empty file, and nothing happens.
    const std::string file = Model_->FileAt(Table_->currentIndex().row());
    if (!file.empty()) Run([&] { Logic_.OpenInWorkspace(file); });
}

void TWatchlistWindow::OpenSelectedRecord() {
    const std::string file = Model_->FileAt(Table_->currentIndex().row());
    if (!file.empty()) Run([&] { Logic_.OpenRecord(file); });
}

void TWatchlistWindow::OptionsChanged() {
    Run([this] { Logic_.OptionsChanged(); });
}

void TWatchlistWindow::RowActivated(const QModelIndex& index) {
    // The first click of the double-click already opened the record through CellClicked, so the
    // row is not opened in a workspace as well.
    if (Model_->IsRecordLink(index)) return; // the click opened the record already
    const std::string file = Model_->FileAt(index.row());
    if (!file.empty()) Run([&] { Logic_.OpenInWorkspace(file); });
}

void TWatchlistWindow::CellClicked(const QModelIndex& index) {
    const std::string file = Model_->FileAt(index.row());
    // The clicked row's file is acknowledged, and a click on a record link opens that record.
    Run([&] {
        Logic_.Acknowledge(file);
        if (Model_->IsRecordLink(index)) Logic_.OpenRecord(file);
    });
}

void TWatchlistWindow::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is accepted when at least one URL is a local file; others are ignored.
    if (event->mimeData()->hasUrls()) {
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
    }
    event->ignore();
}

void TWatchlistWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    // Only local files are passed on; the other URLs of a mixed drop are dropped.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    // A drop with no local file is refused, and nothing is run.
    if (paths.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Run([&] { Logic_.AddPaths(paths); });
}

} // namespace kestrova::gui
