// The "Calculate" workspace: one instrument's two price rows, its parameters, the two networks
// and the results of the last calculation. This is the window's whole logic; the Qt view only
// mirrors this state and forwards the user's actions to the handlers below.
//
// Setting a text or a selector index through a setter runs that control's change handling when
// the value really changes, whoever sets it (user, loader, calculation).
#pragma once

#include "base/LineList.h"
#include "base/Random.h"
#include "neural/NeuralNetExtended.h"
#include "signal/Wavelets.h"
#include "forms/ToolWorkspace.h"
#include "workspace/Instruments.h"
#include "signal/HorizonCalculation.h"

#include <array>
#include <optional>
#include <functional>
#include <memory>
#include <string>

namespace kestrova {

// Long-term input modes (ComboBox1).
constexpr int ModeManual = 0;
constexpr int ModeFromFile = 1;

extern const char* const WorkspaceHelpTexts[8];    // the texts of the help balloons, by tag

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// What one column of the result area shows.
struct TResultColumn {
    bool ChartVisible = false;           // PaintBox1 / PaintBox2
    bool ProbabilityHelpVisible = false; // Image30 / Image31 (help tag 7)
    bool SignalVisible = false;          // Image4 / Image5
    bool ArrowVisible = false;           // Image20 / Image21
    std::optional<TSignalKind> SignalPicture; // kind whose signal picture was copied in (none yet)
    std::optional<TSignalKind> ArrowPicture;  // kind whose arrow was copied in
    std::optional<TSignalKind> LabelPicture;  // kind whose chart label was copied in
};

class TfrmNeuralNetExtend : public TToolWorkspace {
public:
    // Creates the workspace and runs FormCreate (which reads, and writes, the options file).
    TfrmNeuralNetExtend();
    ~TfrmNeuralNetExtend() override;
    TfrmNeuralNetExtend(const TfrmNeuralNetExtend&) = delete;
    TfrmNeuralNetExtend& operator=(const TfrmNeuralNetExtend&) = delete;

    // ---- Inputs -------------------------------------------------------------------------
    // Price fields Edit1..Edit20 by their number (1..20): 1..10 the short row, 11..20 the long row,
    // oldest first. Setting one runs Edit1PropertiesChange when the text changes.
    const std::string& Edit(int number) const;
    void SetEdit(int number, const std::string& text);
    // The same by row and position 0..9.
    const std::string& ShortPrice(int i) const { return Edit(1 + i); }
    const std::string& LongPrice(int i) const { return Edit(11 + i); }
    void SetShortPrice(int i, const std::string& text) { SetEdit(1 + i, text); }
    void SetLongPrice(int i, const std::string& text) { SetEdit(11 + i, text); }

    const std::string& ShortTermAddEdit() const { return ShortTermAddEdit_; }
    void SetShortTermAddEdit(const std::string& text);
    const std::string& LongTermAddEdit() const { return LongTermAddEdit_; }
    void SetLongTermAddEdit(const std::string& text);

    int TimeFrameComboBox() const { return TimeFrame_; } // 0..6
    void SetTimeFrameComboBox(int index);                // runs TimeFrameComboBoxChange
    int CurrencyComboBox() const { return Currency_; }   // 0..14
    void SetCurrencyComboBox(int index);
    int MarketComboBox() const { return Market_; }        // 0..5
    void SetMarketComboBox(int index);                    // runs MarketComboBoxChange
    int DecimalComboBox() const { return DecimalIndex_; } // 0..4, -1 before the first selection
    void SetDecimalComboBox(int index);                   // runs DecimalComboBoxPropertiesChange
    const std::string& StopLossEdit() const { return StopLossEdit_; }
    void SetStopLossEdit(const std::string& text);
    const std::string& TakeProfitEdit() const { return TakeProfitEdit_; }
    void SetTakeProfitEdit(const std::string& text);
    int ComboBox1() const { return Mode_; } // long-term input mode: ModeManual / ModeFromFile
    void SetComboBox1(int index);           // runs ComboBox1PropertiesChange

    bool CheckBox1 = false;    // "Normalize signals": never shown, always false
    TLineList FLongTermSource; // long-term prices from a file, one text a line, oldest first

    // ---- Private state, under the names the rest of the program uses ----------------------
    int FStopLossPips = 0;
    int FTakeProfitPips = 0;
    int FDecimals = 4;
    int FPipDivisor = 10000;
    TDecomposition FDecomposition;
    TVector FShortPrices;
    TVector FShortSeries;
    TVector FSumSignal; // 11 values: ten short-term prices and the predicted price
    TVector FLongPrices;
    TVector FLongSeries;
    TVector FSumSignal2; // long-term prices and the predicted price
    TSignalKind FBuySell = TSignalKind::Buy;
    TSignalKind FBuySell2 = TSignalKind::Buy;
    bool FShortTermNoData = true;
    bool FLongTermNoData = true;
    bool FNotCalculated = true;

    // ---- Results --------------------------------------------------------------------------
    std::string StopLossShortStaticText;
    std::string TakeProfitShortStaticText;
    std::string PredictedPriceShortStaticText;
    std::string StopLossLongStaticText;
    std::string TakeProfitLongStaticText;
    std::string PredictedPriceLongStaticText;
    std::string Label1; // short-term probability line
    std::string Label2; // long-term probability line
    // The Buy and Sell percentages behind Label1 and Label2 as the last calculation computed them
    // (single precision, like the scores); workspace files keep only the texts.
    float ShortBuy = 0;
    float ShortSell = 0;
    float LongBuy = 0;
    float LongSell = 0;

    // ---- The two networks ------------------------------------------------------------------
    TNeuralNetExtended NeuralNetExtended;  // short term
    TNeuralNetExtended NeuralNetExtended1; // long term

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
    TPoint ClientSize{1000, 649};

    // True while Calculate runs; commands that would disturb it are refused meanwhile.
    bool Calculating() const { return Calculating_; }

    // ---- Commands and change handling ------------------------------------------------------
    void FormCreate();
    void Edit1PropertiesChange();
    void AddShortButtonClick();
    void AddLongButtonClick();
    void Image32Click(); // clear the short row
    void Image33Click(); // clear the long row
    void ClearButtonClick();
    void TimeFrameComboBoxChange();
    void DecimalComboBoxPropertiesChange();
    void MarketComboBoxChange();
    void ComboBox1PropertiesChange();
    void LoadButtonClick();
    void SaveButtonClick();
    void CalculateButtonClick();
    void CalculateShortTermSignal();
    void CalculateLongTermSignal();
    void NeuralNetExtendedEpochPassed(TNeuralNetBP& sender);
    void NeuralNetExtendedAfterTeach(TNeuralNetBP& sender);
    void Image10Click();        // Options
    void Image11Click();        // Help file
    void Image15Click(int tag); // help balloon of the picture with this tag
    // The user closes this window: asks "Do you want yo save data?" when calculated. The window
    // always closes afterwards (returns true), except while a calculation runs (returns false).
    // A save that fails throws, and the window stays open with its results.
    bool FormClose();

    // ---- Result area ----------------------------------------------------------------------
    void ResetResults();
    void ShowResult(THorizon horizon, TSignalKind kind, const std::string& probability, const std::string& predicted,
                    const std::string& stopLoss, const std::string& takeProfit);

    // ---- Price files and workspace files ---------------------------------------------------
    void ImportPriceFile();
    void ReadCsvPrices(const std::string& fileName);
    void ReadTxtPrices(const std::string& fileName);
    void ReadXmlPrices(const std::string& fileName);
    // Reads a ".SAV" file into the workspace, then restores the result area when calculated.
    void ReadWorkspaceFile(const std::string& fileName);
    // Writes the workspace to fileName (Save after its dialog; kestrova-cli --save).
    void WriteWorkspaceFile(const std::string& fileName);

    // ---- TToolWorkspace -----------------------------------------------------------------------
    const std::vector<double>& LongPrices() const override { return FLongPrices; }
    bool LongTermNoData() const override { return FLongTermNoData; }
    int Decimals() const override { return FDecimals; }
    bool NotCalculated() const override { return FNotCalculated; }
    TSignalKind ShortSignalKind() const override { return FBuySell; }
    TSignalKind LongSignalKind() const override { return FBuySell2; }
    std::string CurrentPriceText() const override { return Edit(10); }
    std::string StopLossShortText() const override { return StopLossShortStaticText; }
    std::string TakeProfitShortText() const override { return TakeProfitShortStaticText; }
    std::string StopLossLongText() const override { return StopLossLongStaticText; }
    std::string TakeProfitLongText() const override { return TakeProfitLongStaticText; }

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
    // True (and the view is told to refresh) while a calculation runs: the caller stops.
    bool RefuseWhileCalculating();

    std::array<std::string, 20> Edits_;
    std::string ShortTermAddEdit_;
    std::string LongTermAddEdit_;
    int TimeFrame_ = -1;
    int Currency_ = 0;
    int Market_ = 0;
    int DecimalIndex_ = -1;
    std::string StopLossEdit_;
    std::string TakeProfitEdit_;
    int Mode_ = ModeManual;
    bool Calculating_ = false;
    TRandomSource Random_;
};

} // namespace kestrova
