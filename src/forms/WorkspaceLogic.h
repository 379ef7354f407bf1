// The "Calculate" workspace: one instrument's two price rows, its parameters, the two networks
// and the results of the last calculation. This is the window's whole logic; the Qt view only
// mirrors this state and forwards the user's actions to the handlers below.
//
// Setting a text or a selector index through a setter runs that control's change handling when
// the value really changes, whoever sets it (user, loader, calculation).
#pragma once

#include "base/Instruments.h"
#include "base/LineList.h"
#include "base/Random.h"
#include "base/TimeFrame.h"
#include "forms/ExportTimes.h"
#include "forms/ToolWorkspace.h"
#include "neural/NeuralNetExtended.h"
#include "prices/ExportDetection.h"
#include "prices/ExportSettings.h"
#include "prices/PriceFileReaders.h"
#include "signal/HorizonCalculation.h"
#include "signal/SignalScores.h"
#include "signal/Wavelets.h"
#include "workspace/WorkspaceDocument.h"
#include "workspace/WorkspaceOptions.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

// Long-term input modes (LongTermMode).
constexpr int ModeManual = 0;
constexpr int ModeFromFile = 1;

// The two horizons of a workspace, short term first.
inline constexpr std::array<THorizon, 2> WorkspaceHorizons{THorizon::Short, THorizon::Long};

// Prices in a row of a horizon; the last is the current price.
constexpr int PricesPerRow = 10;

// The decimals a workspace offers.
constexpr int MinDecimals = 1;
constexpr int MaxDecimals = 5;

// The help balloons of the workspace window, each behind its help picture.
enum class TWorkspaceBalloon {
    ShortRow,     // how to collect the ten closes
    LongRow,      // how to collect the ten peaks and valleys
    Parameters,   // time frame, currency and market
    PipDistances, // stop loss and take profit
    Decimals,
    AddPrice,
    Results,
    Probability, // under each result column
};

// The text of a help balloon; lines end with CR LF.
const char* WorkspaceHelpText(TWorkspaceBalloon balloon);

// What one column of the result area shows.
struct TResultColumn {
    bool SignalVisible = false; // the signal picture, its arrow and the help picture of the probability line
    bool ChartVisible = false;
    // The kind whose pictures were last put in (none yet); they stay while the column is hidden.
    std::optional<TSignalKind> Kind;
};

// One horizon of a workspace: its row as typed, and what the last calculation (or the workspace
// file the workspace came from) made of it.
struct TWorkspaceHorizon {
    std::array<std::string, PricesPerRow> PriceTexts; // oldest first; the last is the current price
    std::string AddText;                              // the price that Add puts at the end of the row
    TVector Prices;     // what the network learnt: the row, or up to fifty long-term prices of a file
    TVector Series;     // the series the network was taught
    TVector Chart;      // the prices and the predicted price (short: 11 values, long: up to 51)
    bool NoData = true; // the row was incomplete when last calculated or saved
    TSignalKind Kind = TSignalKind::Buy;
    // The percentages behind the probability text as the last calculation computed them (single
    // precision, like the scores); workspace files keep only the text.
    TSignalScores Scores;
    TSignalTexts Texts; // probability, predicted price and the levels, as the result column shows them
    TResultColumn Column;
};

// What a result column's chart writes beside its series: the time of each price (or, when the
// export told none, nothing: the chart counts the rows) and the levels of the signal on show.
struct TChartMarks {
    std::vector<long long> Times; // one per price of the chart but the predicted one, or empty
    long long Spacing = 0;        // minutes from one row to the next, when the times are known
    std::optional<double> Current, StopLoss, TakeProfit, Predicted;
    int Decimals = 4;
};

class TWorkspaceLogic : public TToolWorkspace {
public:
    // Creates the workspace on the time frame "15 Min" with that time frame's options, read from
    // (and stored back to) `options`: the program's options file unless told otherwise.
    explicit TWorkspaceLogic(TWorkspaceOptions& options = OptionsFileOfWorkspaces());
    ~TWorkspaceLogic() override;
    TWorkspaceLogic(const TWorkspaceLogic&) = delete;
    TWorkspaceLogic& operator=(const TWorkspaceLogic&) = delete;

    // ---- The two horizons -----------------------------------------------------------------------
    const TWorkspaceHorizon& Horizon(THorizon horizon) const { return Horizons_[Slot(horizon)]; }
    TNeuralNetExtended& Network(THorizon horizon) { return Networks_[Slot(horizon)]; }

    // ---- Inputs -------------------------------------------------------------------------
    // A price of a row by its position 0..9, oldest first (EListError outside). Setting one runs
    // PriceChanged when the text changes.
    const std::string& PriceText(THorizon row, int position) const;
    void SetPriceText(THorizon row, int position, const std::string& text);
    void SetAddText(THorizon row, const std::string& text);

    TTimeFrame TimeFrame() const { return TimeFrame_.value_or(TTimeFrame::M15); }
    void SetTimeFrame(TTimeFrame timeFrame);   // runs ApplyTimeFrame
    int Currency() const { return Currency_; } // 0..14
    void SetCurrency(int index);
    int Market() const { return Market_; } // 0..5
    void SetMarket(int index);             // runs ApplyMarket
    // The decimals of the prices, 1..5; the time frame brings the options' value.
    int Decimals() const override { return Decimals_; }
    void SetDecimals(int decimals); // runs ApplyDecimals; anything outside 1..5 changes nothing
    const std::string& StopLossText() const { return StopLossText_; }
    void SetStopLossText(const std::string& text);
    const std::string& TakeProfitText() const { return TakeProfitText_; }
    void SetTakeProfitText(const std::string& text);
    int LongTermMode() const { return Mode_; } // long-term input mode: ModeManual / ModeFromFile
    void SetLongTermMode(int index);           // runs ApplyLongTermMode

    // Long-term prices from a file, one text a line, oldest first.
    const TLineList& LongTermSource() const { return LongTermSource_; }
    // The times of the last rows of the export loaded, as far as it told them; empty after typed
    // prices or a workspace file.
    const TRowTimes& SourceTimes() const { return SourceTimes_; }
    // The chart of a result column: the times of its prices and its levels.
    TChartMarks ChartMarks(THorizon horizon) const;
    // The last closes of the export loaded, for the small chart of the "From File" band; empty
    // when no export is loaded.
    std::vector<double> BandCloses() const;

    // ---- The last calculation ------------------------------------------------------------
    int StopLossPips() const { return StopLossPips_; }
    int TakeProfitPips() const { return TakeProfitPips_; }
    int PipDivisor() const { return PipDivisor_; }

    // Everything a workspace file keeps, and the workspace shown from such a document (what Load
    // of a ".SAV" does after reading it).
    TWorkspaceDocument Document() const;
    void ShowDocument(const TWorkspaceDocument& document);

    // ---- What the view shows -----------------------------------------------------------------
    std::string Caption = "Calculate";
    bool LongRowVisible = true;       // the ten long-row fields, the long add field and its "Add" picture
    bool FromFileBandVisible = false; // the "From File" band and its notice
    bool ModeSelectorOnBand = false;  // the mode selector sits on the band once a file was chosen
    bool CurrencyVisible = true;
    bool ProgressVisible = false;
    int ProgressPosition = 0;
    int ProgressMax = 10000;
    std::optional<TWorkspaceBalloon> BalloonOnShow;
    // Said after Calculate when a row was incomplete: the balloon at the row's first empty price.
    struct TRowNotice {
        std::optional<THorizon> Row; // none: nothing on show
        int Position = 0;            // the first empty price of the row, 0..9
        std::string Title;
        std::string Text;
        bool operator==(const TRowNotice&) const = default;
    };
    TRowNotice IncompleteRowNotice;

    // ---- What an imported export told ---------------------------------------------------------
    // What the last export loaded told; none after typed prices or a workspace file.
    const std::optional<TExportDetection>& ExportDetection() const { return ExportDetection_; }
    // The settings the last export was imported with (ResolveExportSettings over what it told,
    // what was given and the options); none after typed prices or a workspace file.
    const std::optional<TExportSettings>& ImportSettings() const { return ImportSettings_; }
    // After an import that adopted the export's settings: what it took ("EURUSD, 1 Hour, 4
    // decimals (prices written with 5)") and the distances an ordinary row of it passes (else empty).
    std::string ImportNotice;
    // What does not fit in the settings on show for the export shown: distances below its median
    // move from one row to the next, a take profit rarely reached within the rows a trade is held,
    // its file name and rows disagreeing on the time frame. Recomputed on every change, so a
    // warning goes as soon as it no longer holds; empty without an export.
    std::string ImportWarning;

    // ---- The instrument and where the settings came from -----------------------------------------
    // The instrument the workspace shows: its export's ("XAUUSD"), or the one its workspace file
    // kept; empty for typed prices and while the long-term mode is "Manual".
    std::string InstrumentShown() const;
    // Where each setting on show came from; none: typed by the user.
    struct TSettingSources {
        std::optional<TSettingSource> TimeFrame, Decimals, StopLoss, TakeProfit;
    };
    const TSettingSources& SettingSources() const { return Sources_; }
    // The settings grouped by where they came from, "Time frame, decimals: export; distances:
    // fitted", while an export is shown; else empty.
    std::string SourcesNotice() const;
    // Fit distances to this export: the stop loss and take profit from the export's volatility, by
    // the rule of FitDistances, stored for the instrument. Offered while an export is shown.
    bool CanFitDistances() const;
    void FitDistancesToExport();

    // ---- Position size ------------------------------------------------------------------------
    // Beside a Buy or Sell of a workspace with an instrument: the lots its stop loss allows at the
    // account's risk ("0.54 lots, risk 100.00 USD"), or why there is no size ("set the account in
    // Options", the reason of SizePosition). Detail says it whole. Both empty for typed prices, a
    // No trade or no signal on show.
    struct TPositionNotice {
        std::string Text;
        std::string Detail;
        bool operator==(const TPositionNotice&) const = default;
    };
    TPositionNotice PositionNotice(THorizon horizon) const;

    // True while Calculate runs; commands that would disturb it are refused meanwhile.
    bool Calculating() const { return Calculating_; }

    // ---- Commands and change handling ------------------------------------------------------
    void Initialize();
    void PriceChanged();
    void AddPrice(THorizon row); // the add field's price at the end of the row, the oldest goes
    void ClearRow(THorizon row);
    void ClearAll();
    void ApplyTimeFrame();
    void ApplyDecimals();
    void ApplyMarket();
    void ApplyLongTermMode();
    void Load();
    // Load of a file named beforehand, without the open dialog: a workspace file, after which the
    // given settings are typed over its own; or a price export, read once and shown with the
    // settings resolved from what it tells, what is given and the options. column: who names
    // another price column for a row too short for it.
    void Open(const std::string& file, const TGivenSettings& given = {},
              const TColumnPrompt& column = TColumnPrompt::Ask);
    // Types the given settings as a user would: the time frame (bringing its options), the
    // decimals, the distances.
    void TypeSettings(const TGivenSettings& given);
    // Asks for a file name, proposing ProposedSaveName, and writes the workspace; false when
    // nothing was written.
    bool Save();
    // "EURUSD_H1.SAV": the instrument (the export's, else the currency chosen) and the time frame.
    std::string ProposedSaveName() const;
    void Calculate();
    // One horizon alone, as Calculate does it when the other row is incomplete.
    void CalculateSignal(THorizon horizon);
    void EpochPassed(TNeuralNetBP& sender);
    void AfterTeach(TNeuralNetBP& sender);
    void ShowOptions(); // Options
    void ShowHelp();    // Help file
    void ShowHelpBalloon(TWorkspaceBalloon balloon);
    // The user closes this window: with results that are not saved it asks "Do you want to save
    // data?" (Save, Discard, Cancel). True when the window may close: not while a calculation
    // runs, nor on Cancel or a save dialog cancelled. A save that fails throws, and the window
    // stays open with its results.
    bool Close();
    // Results calculated since the workspace was last saved or opened.
    bool HasUnsavedResults() const { return UnsavedResults_; }

    // ---- Result area ----------------------------------------------------------------------
    void ResetResults();
    // The levels of a No trade stay as they were.
    void ShowResult(THorizon horizon, TSignalKind kind, const TSignalTexts& texts);

    // ---- Price files and workspace files ---------------------------------------------------
    // All or nothing: a file that cannot be loaded leaves the workspace as it was (a first load's
    // band closes, as after a cancelled dialog) and the error is thrown on.
    void ImportPriceFile();
    // Reads a ".SAV" file into the workspace, then restores the result area when calculated.
    // A missing file ("File not found: PATH") or a folder ("'PATH' is a folder, not a workspace
    // file") is refused and the workspace left as it was.
    void ReadWorkspaceFile(const std::string& fileName);
    static TWorkspaceDocument OpenWorkspaceDocument(const std::string& fileName);
    // Writes the workspace to fileName (Save after its dialog; kestrova-cli --save).
    void WriteWorkspaceFile(const std::string& fileName);

    // ---- TToolWorkspace -----------------------------------------------------------------------
    const std::vector<double>& Prices(THorizon horizon) const override { return Horizon(horizon).Prices; }
    bool NoData(THorizon horizon) const override { return Horizon(horizon).NoData; }
    bool NotCalculated() const override { return NotCalculated_; }
    TSignalKind SignalKind(THorizon horizon) const override { return Horizon(horizon).Kind; }
    std::string CurrentPriceText() const override { return PriceText(THorizon::Short, PricesPerRow - 1); }
    std::string Instrument() const override { return InstrumentShown(); }
    std::string StopLossLevelText(THorizon horizon) const override { return Horizon(horizon).Texts.StopLoss; }
    std::string TakeProfitLevelText(THorizon horizon) const override {
        return Horizon(horizon).Texts.TakeProfit;
    }

    // ---- Hooks the host sets ---------------------------------------------------------------
    std::function<void()> OnChanged;        // state changed: the view refreshes
    std::function<void()> OnProgress;       // ProgressPosition moved (each epoch; no OnChanged)
    std::function<void()> OnOptionsRequest; // the Options picture: the main window's Options command
    std::function<void()> OnHelpRequest;    // the Help picture: the main window's help command

    // The random source of the workspace's calculations: one sequence runs through the short
    // term's and then the long term's draws, Calculate after Calculate. It follows the clock
    // unless given a fixed seed (kestrova-cli --seed, tests).
    TRandomSource& Random() { return Random_; }

private:
    struct TCalculatingScope;
    struct TPreparedHorizon;
    static std::size_t Slot(THorizon horizon) { return static_cast<std::size_t>(horizon); }
    TWorkspaceHorizon& Row(THorizon horizon) { return Horizons_[Slot(horizon)]; }
    // The horizon's inputs and series, or none when its row is incomplete; the long term throws
    // when the loaded data holds too few prices.
    std::unique_ptr<TPreparedHorizon> Prepare(THorizon horizon);
    // The long-term prices: the long row, or the last fifty prices of the loaded data.
    void TakeLongTermPrices();
    // Writes the horizon's sample file and builds its network, ready to teach.
    void PrepareTeaching(TPreparedHorizon& horizon);
    // Predicts the next price of a taught horizon and shows the signal.
    void Show(TPreparedHorizon& horizon);
    // Teaches the horizon's network on its series, predicts the next price and shows the signal.
    void TeachAndShow(TPreparedHorizon& horizon);
    // Both horizons, the long term taught beside the short term.
    void TeachBothSideBySide(TPreparedHorizon& shortTerm, TPreparedHorizon& longTerm);
    void Changed();
    // The results on show were made with other parameters or prices: they go, and Calculate runs
    // again.
    void DropStaleResults();
    // The notice for the first row that is not complete, if any.
    void NoteIncompleteRow();
    bool RowComplete(THorizon row) const;
    // Throws what FillFromSource would throw for these source lines (too few of them, a price
    // that is no number), before anything of the workspace changes.
    static void CheckLoadable(const TLineList& source);
    // Both rows from the last ten source lines, then the long-term prices and the chart from the
    // last fifty. A conversion error stops it where it happens.
    void FillFromSource();
    // Takes the resolved settings and the export's instrument where they differ, and says so in
    // ImportNotice and ImportWarning.
    void ApplyImportSettings(const TExportSettings& settings, const TExportDetection& detected);
    // What the workspace holds for its own time frame, and the options for the others: what an
    // import resolves its settings over.
    TTimeFrameParams ImportOptions(TTimeFrame timeFrame) const;
    // True (and the view is told to refresh) while a calculation runs: the caller stops.
    bool RefuseWhileCalculating();

    // Recomputes ImportWarning from the export's settings and the settings on show.
    void UpdateWarnings();
    // Where the time frame's distances and decimals just read came from.
    void NoteStoredSources(const std::string& instrument);
    // Stores the distances and decimals where they belong: the instrument's section when the
    // workspace shows an instrument's export, else the options of the time frame.
    void StoreSettings(int stopLoss, int takeProfit);
    TWorkspaceOptions& Options_;
    std::string Instrument_; // of the export shown or the workspace file read
    TSettingSources Sources_;
    bool Importing_ = false; // an export's settings are being applied
    std::optional<TExportDetection> ExportDetection_;
    std::optional<TExportSettings> ImportSettings_;
    // The file Open names, with its settings and column answer, while the import runs.
    struct TOpenRequest {
        std::string File;
        TGivenSettings Given;
        TColumnPrompt Column = TColumnPrompt::Ask;
    };
    std::optional<TOpenRequest> OpenRequest_;
    TLineList LongTermSource_;
    TRowTimes SourceTimes_;
    int StopLossPips_ = 0;
    int TakeProfitPips_ = 0;
    int Decimals_ = 0; // none chosen until the time frame first brings them
    int PipDivisor_ = 10000;
    TDecomposition Decomposition_;
    std::array<TWorkspaceHorizon, 2> Horizons_;
    std::array<TNeuralNetExtended, 2> Networks_;
    bool NotCalculated_ = true;
    std::optional<TTimeFrame> TimeFrame_;
    int Currency_ = 0;
    int Market_ = 0;
    std::string StopLossText_;
    std::string TakeProfitText_;
    int Mode_ = ModeManual;
    bool Calculating_ = false;
    bool UnsavedResults_ = false;
    TRandomSource Random_;
};

} // namespace kestrova
