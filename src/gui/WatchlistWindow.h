// The Watchlist window: the commands along the top, the table of the exports with their signals,
// records and states, the list of signal changes below it and a status line with the progress.
// It shows the state of its TWatchlistLogic and forwards the user's actions to it; the engine's
// reports arrive on its workers and are posted over to this window's thread, the refreshes of
// the rows gathered into one every RefreshPauseMs. One per program, a child of the main window's
// multiple-document area.
#pragma once

#include "forms/WatchlistLogic.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <map>
#include <set>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTreeWidget;
class QVBoxLayout;

namespace kestrova::gui {

class TDesktopNotifier;
class TWatchFileWatcher;

// The table's rows as the logic has them on show.
class TWatchlistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TWatchlistModel(QObject* parent = nullptr);

    // The rows, the files whose rows name their file beside the instrument, and the rows' lots.
    void SetRows(const std::vector<TWatchRow>& rows, const std::set<std::string>& namedTwice = {},
                 const std::map<std::string, TWatchLots>& lots = {});
    const std::vector<TWatchRow>& Rows() const { return Rows_; }
    // The file of a row of the table; empty when out of range.
    std::string FileAt(int row) const;
    int RowOf(const std::string& file) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The Lots column of a row (an empty text for a row that is not sized).
    const TWatchLots& LotsOf(const TWatchRow& row) const;
    // Whether a cell is a record that opens the Backtest window when clicked.
    bool IsRecordLink(const QModelIndex& index) const;

private:
    std::vector<TWatchRow> Rows_;
    std::set<std::string> NamedTwice_;
    std::map<std::string, TWatchLots> Lots_;
};

class TWatchlistWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int RefreshPauseMs = 150;

    // The logic is made with the given configuration; Start reads the list file.
    explicit TWatchlistWindow(TWatchlistConfig config = {}, QWidget* parent = nullptr);
    ~TWatchlistWindow() override;

    TWatchlistLogic& Logic() { return Logic_; }
    // Reads the list and starts watching (after the hooks of the logic are set).
    void Start();

    QTableView* Table() const { return Table_; }
    // The view of the frozen columns (instrument and time frame) that stays at the table's left.
    QTableView* FrozenTable() const { return Frozen_; }
    // The banner that shows a notification the desktop cannot show.
    QLabel* Banner() const { return Banner_; }
    QCheckBox* NotificationsCheckBox() const { return Notifications_; }
    // The columns shown at first; the others are chosen from the header's menu.
    static bool ShownAtFirst(TWatchColumn column);
    // Shows or hides a column as the header's menu does (the frozen ones stay); the choice is kept.
    void SetColumnShown(int column, bool shown);
    // How many columns at the left stay in view when the table scrolls sideways.
    static constexpr int FrozenColumns = 2;
    TWatchlistModel* Model() const { return Model_; }
    QTreeWidget* EventList() const { return Events_; }
    TWatchFileWatcher* FileWatcher() const { return Watcher_; }
    TDesktopNotifier* Notifier() const { return Notifier_; }
    // The files of the selected rows.
    std::vector<std::string> SelectedFiles() const;

    // Shows the logic's state in the widgets, without running any handler.
    void Refresh();

public slots:
    void AddFiles();
    void AddFolder();
    void RemoveSelected();
    void EditSettings();
    void OpenSelectedInWorkspace();
    void OpenSelectedRecord();
    // The options dialog saved: the time frames' options are read again.
    void OptionsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildCommands(QVBoxLayout& layout);
    void BuildTable();
    void BuildEvents();
    void Run(const std::function<void()>& handler);
    void ShowRows();
    void ShowEvents();
    void RowActivated(const QModelIndex& index);
    void CellClicked(const QModelIndex& index);
    void BuildFrozenColumns();
    void PlaceFrozenColumns();
    void ShowColumnMenu(const QPoint& at);
    void ShowNotice(const TWatchNotice& notice);
    // The columns chosen, on both views again (a new set of rows resets the views' columns).
    void ApplyColumns();
    void ShowNotificationWay();

    TWatchlistLogic Logic_;
    TWatchlistModel* Model_ = nullptr;
    QTableView* Table_ = nullptr;
    QTableView* Frozen_ = nullptr;
    std::vector<bool> ColumnsShown_ = std::vector<bool>(WatchColumnCount, true);
    QLabel* Banner_ = nullptr;
    QWidget* BannerRow_ = nullptr;
    std::set<std::string> NotifiedHere_; // event lines whose notice the window showed itself
    QTreeWidget* Events_ = nullptr;
    QCheckBox* BuySellOnly_ = nullptr;
    QCheckBox* Notifications_ = nullptr;
    QPushButton* RemoveButton_ = nullptr;
    QPushButton* SettingsButton_ = nullptr;
    QProgressBar* Progress_ = nullptr;
    QLabel* Status_ = nullptr;
    TWatchFileWatcher* Watcher_ = nullptr;
    TDesktopNotifier* Notifier_ = nullptr;
    std::size_t ShownEvents_ = 0;
    std::string ShownEventsTop_;
    std::vector<std::string> WatchedPaths_;
    long long FittedFor_ = -1; // what the column widths were fitted to: rows, results and records
};

} // namespace kestrova::gui
