// The Backtest window on screen: the parameters and the Run, Cancel and Export buttons at the
// top, the progress bar and the verdicts, then the equity curves beside the price chart with the
// trades of one strategy, and the statistics beside the trades below.
// It shows the state of its TBacktestLogic and forwards the user's actions to the handlers; the
// run's reports arrive on the job's thread and are queued over to this window's thread.
//
// Each workspace window has at most one backtest window; it stays open beside the workspaces and
// closing it cancels a run that is still going.
#pragma once

#include "forms/BacktestLogic.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCategoryAxis;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTableView;
class QTableWidget;

class QVBoxLayout;

namespace kestrova::gui {

class TWorkspaceWindow;

class TBacktestWindow : public QWidget {
    Q_OBJECT
public:
    explicit TBacktestWindow(QWidget* parent = nullptr);
    // Cancels a run still going and waits for it before any widget goes.
    ~TBacktestWindow() override;

    // Shows the backtest window of the workspace, made the first time (with parent as its owner),
    // and brings it to the front. None when the workspace has no export; the user was told why.
    static TBacktestWindow* ShowFor(TWorkspaceWindow& workspace, QWidget* parent);
    // The same for a price export read from its file with the settings given (a watchlist's
    // record): one window per file. None when the file cannot be read; the user was told why.
    static TBacktestWindow* ShowFor(const TBacktestExport& source, QWidget* parent);

    TBacktestLogic& Logic() { return Logic_; }
    // The workspace window it was opened for; nullptr once that has closed.
    TWorkspaceWindow* Workspace() const;
    QChart* Chart() const { return Chart_; }
    // The closes of the evaluated rows with the trades of the chosen strategy.
    QChart* PriceChart() const { return PriceChart_; }
    QLabel* Verdicts() const { return Verdicts_; }
    QTableWidget* Statistics() const { return Statistics_; }
    QTableView* Trades() const { return Trades_; }
    QStandardItemModel* TradesModel() const { return TradesModel_; }
    QChartView* PriceChartView() const { return PriceChartView_; }

    // The trade of the price chart's strategy picked in the table or on the chart: its entry,
    // exit, stop loss and take profit are drawn, the other entries faded.
    std::optional<TTrade> PickedTrade() const;
    // Picks the trade whose entry marker lies nearest the point of the price chart's view (within
    // a few pixels), and selects it in the table; false when none lies there.
    bool PickTradeNear(QPoint viewPoint);

    // Shows the logic's state in the widgets, without running any handler.
    void Refresh();

    // The short word under the parameters when a field refused what was typed, else hidden.
    QLabel* FieldHint() const { return FieldHint_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The parts of the window, built once by the constructor.
    void BuildParameters(QVBoxLayout& layout);
    void BuildSummary(QVBoxLayout& layout);
    QWidget* BuildCharts();
    QWidget* BuildTables();
    QLineEdit* AddEdit(const char* objectName, std::function<void(const std::string&)> setter);
    // A field that takes only a whole number (Count, Seed) or pips with up to three decimals.
    enum class TNumberField { Count, Seed, Pips };
    void AcceptOnly(QLineEdit& edit, TNumberField kind, const QString& caption);
    QComboBox* AddSelector(const char* objectName, const QStringList& items, std::function<void(int)> setter);
    void Run(const std::function<void()>& handler);
    void ShowResult();
    void ShowStatistics();
    void ShowEquity();
    void ShowPriceChart();
    void ShowVerdicts();
    // Keeps the window within the screen it is on.
    void FitScreen();
    // On show and in front, the first time fitted to the screen.
    void Present(bool made);
    void ShowTrades();
    // Labels a row axis from `first` to `last` with the rows' dates (or their numbers).
    void LabelRows(QCategoryAxis& axis, double first, double last, double width);
    // The picked trade becomes the one of the chart's strategy at the table's current row.
    void PickFromTable();
    // Selects the picked trade in the table.
    void SelectPickedInTable();

    TBacktestLogic Logic_;
    QPointer<TWorkspaceWindow> Workspace_;
    const TBacktestResult* ShownResult_ = nullptr;

    QLineEdit* Bars_ = nullptr;
    QLineEdit* Hold_ = nullptr;
    QComboBox* Horizon_ = nullptr;
    QComboBox* Decimals_ = nullptr;
    QLineEdit* StopLoss_ = nullptr;
    QLineEdit* TakeProfit_ = nullptr;
    QLineEdit* Seed_ = nullptr;
    QLineEdit* Cost_ = nullptr;
    QCheckBox* OnePosition_ = nullptr;
    QComboBox* ChartStrategy_ = nullptr;
    QChart* PriceChart_ = nullptr;
    QChartView* PriceChartView_ = nullptr;
    QLabel* Verdicts_ = nullptr;
    QPushButton* RunButton_ = nullptr;
    QPushButton* CancelButton_ = nullptr;
    QPushButton* ExportButton_ = nullptr;
    QProgressBar* Progress_ = nullptr;
    QLabel* Summary_ = nullptr;
    QLabel* FieldHint_ = nullptr;
    QChart* Chart_ = nullptr;
    QChartView* ChartView_ = nullptr;
    QTableWidget* Statistics_ = nullptr;
    QSplitter* StatisticsAndTrades_ = nullptr;
    bool StatisticsPlaced_ = false;
    QTableView* Trades_ = nullptr;
    QStandardItemModel* TradesModel_ = nullptr;
    std::optional<std::size_t> Picked_; // index into the price chart's trades
    bool Picking_ = false;              // the table and the chart follow each other once
};

} // namespace kestrova::gui
