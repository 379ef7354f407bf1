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
#include "forms/ToolWorkspace.h"
#include "neural/NeuralNetExtended.h"
#include "prices/ExportDetection.h"
#include "prices/ExportSettings.h"
#include "prices/PriceFileReaders.h"
#include "signal/HorizonCalculation.h"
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

extern const char* const WorkspaceHelpTexts[8]; // the texts of the help balloons, by tag

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// What one column of the result area shows.
struct TResultColumn {
    bool ChartVisible = false;
    bool ProbabilityHelpVisible = false; // the help picture of the probability line (help tag 7)
    bool SignalVisible = false;
    bool ArrowVisible = false;
    std::optional<TSignalKind> SignalPicture; // kind whose signal picture was copied in (none yet)
    std::optional<TSignalKind> ArrowPicture;  // kind whose arrow was copied in
    std::optional<TSignalKind> LabelPicture;  // kind whose chart label was copied in
};

class TWorkspaceLogic : public TToolWorkspace {
public:
    // Creates the workspace on the time frame "15 Min" with that time frame's options, read from
    // (and stored back to) `options`: the program's options file unless told otherwise.
    explicit TWorkspaceLogic(TWorkspaceOptions& options = OptionsFileOfWorkspaces());
    ~TWorkspaceLogic() override;
    TWorkspaceLogic(const TWorkspaceLogic&) = delete;
    TWorkspaceLogic& operator=(const TWorkspaceLogic&) = delete;

    // ---- Inputs -------------------------------------------------------------------------
    // The twenty price fields by their number (1..20): 1..10 the short row, 11..20 the long row,
    // oldest first. Setting one runs PriceChanged when the text changes.
    const std::string& PriceText(int number) const;
    void SetPriceText(int number, const std::string& text);
    // The same by row and position 0..9.
    const std::string& ShortPrice(int i) const { return PriceText(1 + i); }
    const std::string& LongPrice(int i) const { return PriceText(11 + i); }
    void SetShortPrice(int i, const std::string& text) { SetPriceText(1 + i, text); }
    void SetLongPrice(int i, const std::string& text) { SetPriceText(11 + i, text); }

    const std::string& ShortAddText() const { return ShortAddText_; }
    void SetShortAddText(const std::string& text);
    const std::string& LongAddText() const { return LongAddText_; }
    void SetLongAddText(const std::string& text);

    int TimeFrame() const { return TimeFrame_; } // 0..6
    void SetTimeFrame(int index);                // runs ApplyTimeFrame
    int Currency() const { return Currency_; }   // 0..14
    void SetCurrency(int index);
    int Market() const { return Market_; }               // 0..5
    void SetMarket(int index);                           // runs ApplyMarket
    int DecimalsIndex() const { return DecimalsIndex_; } // 0..4, -1 before the first selection
    void SetDecimalsIndex(int index);                    // runs ApplyDecimals
    const std::string& StopLossText() const { return StopLossText_; }
    void SetStopLossText(const std::string& text);
    const std::string& TakeProfitText() const { return TakeProfitText_; }
    void SetTakeProfitText(const std::string& text);
    int LongTermMode() const { return Mode_; } // long-term input mode: ModeManual / ModeFromFile
    void SetLongTermMode(int index);           // runs ApplyLongTermMode

    // Long-term prices from a file, one text a line, oldest first.
    const TLineList& LongTermSource() const { return LongTermSource_; }

    // ---- The last calculation ------------------------------------------------------------
    int StopLossPips() const { return StopLossPips_; }
    int TakeProfitPips() const { return TakeProfitPips_; }
    int PipDivisor() const { return PipDivisor_; }
    const TVector& ShortSeries() const { return ShortSeries_; }
    const TVector& LongSeries() const { return LongSeries_; }
    // The chart series: the prices and the predicted price (short: 11 values, long: up to 51).
    const TVector& ShortChart() const { return ShortChart_; }
    const TVector& LongChart() const { return LongChart_; }
    bool ShortTermNoData() const { return ShortTermNoData_; }
    const std::string& PredictedShortText() const { return PredictedShortText_; }
    const std::string& PredictedLongText() const { return PredictedLongText_; }
    // "Buy 57.12% Sell 42.88%" of each horizon.
    const std::string& ShortProbabilityText() const { return ShortProbabilityText_; }
    const std::string& LongProbabilityText() const { return LongProbabilityText_; }
    // The percentages behind the probability texts as the last calculation computed them (single
    // precision, like the scores); workspace files keep only the texts.
    float ShortBuy() const { return ShortBuy_; }
    float ShortSell() const { return ShortSell_; }
    float LongBuy() const { return LongBuy_; }
    float LongSell() const { return LongSell_; }
    TNeuralNetExtended& ShortNetwork() { return ShortNetwork_; }
    TNeuralNetExtended& LongNetwork() { return LongNetwork_; }

    // Everything a workspace file keeps, and the workspace shown from such a document (what Load
    // of a ".SAV" does after reading it).
    TWorkspaceDocument Document() const;
    void ShowDocument(const TWorkspaceDocument& document);

    // ---- What the view shows -----------------------------------------------------------------
    std::string Caption = "Calculate";
    bool LongRowVisible = true;       // the ten long-row fields, the long add field and its "Add" picture
    bool FromFileBandVisible = false; // the "From File" band and its notice
    TPoint ModeSelectorPos{304, 112}; // 432, 139 on the band
    bool CurrencyVisible = true;
    TResultColumn ShortColumn;
    TResultColumn LongColumn;
    bool ProgressVisible = false;
    int ProgressPosition = 0;
    int ProgressMax = 10000;
    int BalloonTag = -1; // help balloon on show (0..7), -1 none
    // Said after Calculate when a row was incomplete: the balloon at the row's first empty field.
    struct TRowNotice {
        int Field = 0; // 1..20, 0: none on show
        std::string Title;
        std::string Text;
        bool operator==(const TRowNotice&) const = default;
    };
    TRowNotice IncompleteRowNotice;
    TPoint ClientSize{1000, 649};

    // ---- What an imported export told ---------------------------------------------------------
    // What the last export loaded told; none after typed prices or a workspace file.
    const std::optional<TExportDetection>& ExportDetection() const { return ExportDetection_; }
    // The settings the last export was imported with (ResolveExportSettings over what it told,
    // what was given and the options); none after typed prices or a workspace file.
    const std::optional<TExportSettings>& ImportSettings() const { return ImportSettings_; }
    // After an import that adopted the export's settings: what it took ("EURUSD, 1 Hour, 4
    // decimals (prices written with 5)") and the distances an ordinary row of it passes (else empty).
    std::string ImportNotice;
    std::string ImportWarning;

    // True while Calculate runs; commands that would disturb it are refused meanwhile.
    bool Calculating() const { return Calculating_; }

    // ---- Commands and change handling ------------------------------------------------------
    void Initialize();
    void PriceChanged();
    void AddShortPrice();
    void AddLongPrice();
    void ClearShortRow(); // clear the short row
    void ClearLongRow();  // clear the long row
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
    // Asks for a file name and writes the workspace; false when nothing was written.
    bool Save();
    void Calculate();
    void CalculateShortTermSignal();
    void CalculateLongTermSignal();
    void EpochPassed(TNeuralNetBP& sender);
    void AfterTeach(TNeuralNetBP& sender);
    void ShowOptions();            // Options
    void ShowHelp();               // Help file
    void ShowHelpBalloon(int tag); // help balloon of the picture with this tag
    // The user closes this window: with results that are not saved it asks "Do you want to save
    // data?" (Save, Discard, Cancel). True when the window may close: not while a calculation
    // runs, nor on Cancel or a save dialog cancelled. A save that fails throws, and the window
    // stays open with its results.
    bool Close();
    // Results calculated since the workspace was last saved or opened.
    bool HasUnsavedResults() const { return UnsavedResults_; }

    // ---- Result area ----------------------------------------------------------------------
    void ResetResults();
    void ShowResult(THorizon horizon, TSignalKind kind, const std::string& probability,
                    const std::string& predicted, const std::string& stopLoss, const std::string& takeProfit);

    // ---- Price files and workspace files ---------------------------------------------------
    void ImportPriceFile();
    // Reads a ".SAV" file into the workspace, then restores the result area when calculated.
    void ReadWorkspaceFile(const std::string& fileName);
    // Writes the workspace to fileName (Save after its dialog; kestrova-cli --save).
    void WriteWorkspaceFile(const std::string& fileName);

    // ---- TToolWorkspace -----------------------------------------------------------------------
    const std::vector<double>& LongPrices() const override { return LongPrices_; }
    bool LongTermNoData() const override { return LongTermNoData_; }
    int Decimals() const override { return Decimals_; }
    bool NotCalculated() const override { return NotCalculated_; }
    TSignalKind ShortSignalKind() const override { return ShortSignalKind_; }
    TSignalKind LongSignalKind() const override { return LongSignalKind_; }
    std::string CurrentPriceText() const override { return PriceText(10); }
    std::string StopLossShortText() const override { return StopLossShortText_; }
    std::string TakeProfitShortText() const override { return TakeProfitShortText_; }
    std::string StopLossLongText() const override { return StopLossLongText_; }
    std::string TakeProfitLongText() const override { return TakeProfitLongText_; }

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
    struct THorizonSetup;
    struct TPreparedHorizon;
    // The horizon's inputs and series, or none when its row is incomplete; the long term throws
    // when the loaded data holds too few prices.
    std::unique_ptr<TPreparedHorizon> PrepareShortTerm();
    std::unique_ptr<TPreparedHorizon> PrepareLongTerm();
    // Writes the horizon's sample file and builds its network, ready to teach.
    void PrepareTeaching(TPreparedHorizon& horizon);
    // Predicts the next price of a taught horizon and shows the signal.
    void Show(TPreparedHorizon& horizon);
    // Teaches the horizon's network on its series, predicts the next price and shows the signal.
    void TeachAndShow(TPreparedHorizon& horizon);
    // Both horizons, the long term taught on a second thread beside the short term.
    void TeachBothSideBySide(TPreparedHorizon& shortTerm, TPreparedHorizon& longTerm);
    void Changed();
    // The results on show were made with other parameters or prices: they go, and Calculate runs
    // again.
    void DropStaleResults();
    // The notice for the first row that is not complete, if any.
    void NoteIncompleteRow();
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

    TWorkspaceOptions& Options_;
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
    int StopLossPips_ = 0;
    int TakeProfitPips_ = 0;
    int Decimals_ = 4;
    int PipDivisor_ = 10000;
    TDecomposition Decomposition_;
    TVector ShortPrices_;
    TVector ShortSeries_;
    TVector ShortChart_;
    TVector LongPrices_;
    TVector LongSeries_;
    TVector LongChart_;
    TSignalKind ShortSignalKind_ = TSignalKind::Buy;
    TSignalKind LongSignalKind_ = TSignalKind::Buy;
    bool ShortTermNoData_ = true;
    bool LongTermNoData_ = true;
    bool NotCalculated_ = true;
    std::string StopLossShortText_;
    std::string TakeProfitShortText_;
    std::string PredictedShortText_;
    std::string StopLossLongText_;
    std::string TakeProfitLongText_;
    std::string PredictedLongText_;
    std::string ShortProbabilityText_;
    std::string LongProbabilityText_;
    float ShortBuy_ = 0;
    float ShortSell_ = 0;
    float LongBuy_ = 0;
    float LongSell_ = 0;
    TNeuralNetExtended ShortNetwork_;
    TNeuralNetExtended LongNetwork_;
    std::array<std::string, 20> PriceTexts_;
    std::string ShortAddText_;
    std::string LongAddText_;
    int TimeFrame_ = -1;
    int Currency_ = 0;
    int Market_ = 0;
    int DecimalsIndex_ = -1;
    std::string StopLossText_;
    std::string TakeProfitText_;
    int Mode_ = ModeManual;
    bool Calculating_ = false;
    bool UnsavedResults_ = false;
    TRandomSource Random_;
};

} // namespace kestrova
