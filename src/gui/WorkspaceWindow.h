// The "Calculate" workspace window: the background picture with every price field, selector and
// picture of a workspace at its place, and the result area below. It shows the state of its
// TWorkspaceLogic and hands every action of the user to the matching handler; whatever the
// handler changes comes back through OnChanged and is shown again.
#pragma once

#include "forms/WorkspaceLogic.h"
#include "gui/WorkspaceCommands.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace kestrova::gui {

class TMainWindow;
class TPictureButton;
class TPriceChart;

class TWorkspaceWindow : public QWidget, public TWorkspaceCommands {
    Q_OBJECT
public:
    // The main window runs the Options and Help pictures and says when the whole program ends.
    explicit TWorkspaceWindow(TMainWindow* mainWindow = nullptr, QWidget* parent = nullptr);
    ~TWorkspaceWindow() override;

    TWorkspaceLogic& Logic() { return Logic_; }
    const TWorkspaceLogic& Logic() const { return Logic_; }

    // The main window's commands for the active workspace.
    void Load() override;
    void Open(const std::string& file) override;
    void Save() override;
    bool HasUnsavedResults() const override { return Logic_.HasUnsavedResults(); }
    bool SaveResults() override;
    void ClearAll() override;
    void ApplyTimeFrame() override;
    std::optional<TTimeFrame> WorkspaceTimeFrame() const override { return Logic_.TimeFrame(); }
    bool CanFitDistances() const override { return Logic_.CanFitDistances(); }
    void FitDistances() override;

    // Shows the logic's state in the widgets, without running any handler.
    void Refresh();

    // The designed size; the window may be larger (the charts take the room) or, down to its
    // minimum, smaller.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TColumn {
        QLabel* Signal = nullptr;
        QLabel* Arrow = nullptr;
        QLineEdit* StopLoss = nullptr;
        QLineEdit* TakeProfit = nullptr;
        QLabel* Predicted = nullptr;
        QLabel* Probability = nullptr;
        TPictureButton* ProbabilityHelp = nullptr;
        TPriceChart* Chart = nullptr;
        std::optional<TSignalKind> Kind; // the kind whose pictures are on show
    };

    void BuildInputs();
    void BuildResultArea();
    // Puts the inputs into layouts that follow the window: the heading, the cards of prices,
    // parameters and results with their captions; then the From File band over the long row.
    void LayOutInputs();
    void PlaceFromFileBand();
    // Keys for the commands that have a picture but no menu entry: F9 calculates.
    void AddKeys();
    void BuildColumn(TColumn& column, THorizon horizon);
    TPictureButton* AddPicture(const char* objectName, const QString& picture, const QString& tip, QPoint at,
                               std::function<void()> handler);
    TPictureButton* AddHelpPicture(const char* objectName, TWorkspaceBalloon balloon, QPoint at);
    // The field of a row's price at position 0..9.
    QLineEdit*& PriceField(THorizon row, int position);
    QLineEdit* AddEdit(const char* objectName, QRect at, std::function<void(const std::string&)> setter);
    QComboBox* AddSelector(const char* objectName, QRect at, const QStringList& items,
                           std::function<void(int)> setter);
    // Runs a handler as a user command: an error goes to the error box; the view shows what the
    // handler left behind.
    void Run(const std::function<void()>& handler);
    void RefreshColumn(TColumn& column, const TWorkspaceHorizon& horizon);
    // The sources line of the "From File" band, and the warnings below it.
    void BuildBandSources();
    void RefreshBandSources();
    // The size of a position under each result column.
    void BuildPositionNotices();
    void RefreshPositionNotices();
    void ShowProgress();

    TWorkspaceLogic Logic_;
    QPointer<TMainWindow> MainWindow_;
    TWorkspaceLogic::TRowNotice ShownNotice_; // the incomplete-row notice last shown
    QWidget* Panel_ = nullptr;                // the inputs and results at their drawn places
    QHBoxLayout* ChartRow_ = nullptr;         // the charts' cards, which take the rest of the window

    std::array<QLineEdit*, 2 * PricesPerRow> PriceFields_{};
    QLineEdit* ShortTermAdd_ = nullptr;
    QLineEdit* LongTermAdd_ = nullptr;
    TPictureButton* AddLong_ = nullptr;
    QComboBox* TimeFrame_ = nullptr;
    QComboBox* Currency_ = nullptr;
    QComboBox* Market_ = nullptr;
    QComboBox* Decimals_ = nullptr;
    QLineEdit* StopLoss_ = nullptr;
    QLineEdit* TakeProfit_ = nullptr;
    QComboBox* Mode_ = nullptr;
    QLabel* Band_ = nullptr;
    QLabel* Notice_ = nullptr;
    QLabel* ImportNotice_ = nullptr;     // what the last import took from the export
    QLabel* ImportWarning_ = nullptr;    // what does not fit in the settings for the export
    QLabel* Sources_ = nullptr;          // where each setting came from
    std::array<QLabel*, 2> Positions_{}; // the lots of each horizon's signal
    QProgressBar* Progress_ = nullptr;
    TColumn Short_;
    TColumn Long_;
};

} // namespace kestrova::gui
