// Calculate: for each horizon, the series is written as teaching windows, the horizon's network
// learns it, predicts the next price, and the weighted recent moves give the signal, its
// probabilities and its stop-loss and take-profit levels.
#include "workspace/Workspace.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "signal/SignalScores.h"
#include "signal/TeachingSample.h"
#include "tools/ToolLinks.h"
#include "workspace/TimeFrameStore.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kestrova {

namespace {

constexpr int TeachEpochs = 10000;
constexpr std::size_t MaxLongTermPrices = 50;
const char* const ShortSampleFile = "1.txt";
const char* const LongSampleFile = "2.txt";

// The teaching-sample file of one horizon: written on creation, gone when the horizon is done,
// whether it ended normally or with an error. It lives only for the teaching, so it is written
// plainly, without the synced replace that the user's files get. Whatever stood under its name
// goes first and the file is created afresh, never opened through a link: a "1.txt" that links
// to a file elsewhere must not have that file overwritten.
class TSampleFile {
public:
    TSampleFile(const std::string& name, const TVector& series) : Path_(InSampleFolder(name)) {
        const std::string text = TeachingSampleText(series);
        Remove();
        const int fd = ::open(Path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) throw EWriteError(Path_);
        bool written = true;
        std::size_t done = 0;
        while (written && done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                written = false;
            else
                done += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0 || !written) {
            Remove();
            throw EWriteError(Path_);
        }
    }
    ~TSampleFile() { Remove(); }
    TSampleFile(const TSampleFile&) = delete;
    TSampleFile& operator=(const TSampleFile&) = delete;
    const std::string& Path() const { return Path_; }

private:
    // Removes the name only (a link, not what it points to); a folder of that name stays.
    void Remove() const { ::unlink(Path_.c_str()); }
    std::string Path_;
};

// Loads the sample file into the network, sets up four input fields and the output field,
// builds the 4-4-4-1 layers and teaches them.
void Teach(TNeuralNetExtended& net, const std::string& sampleFile) {
    net.SetSourceFileName(sampleFile);
    net.LoadSourceFile();
    net.Fields(4).SetFieldType(ftOutput);
    for (int i = 0; i < 5; ++i) {
        net.Fields(i).Alpha = 0.01;
        net.Fields(i).SetNormType(ntLogistic);
    }
    net.ClearNetwork();
    net.AddLayer(4);
    net.AddLayer(4);
    net.AddLayer(4);
    net.AddLayer(1);
    net.SetStopTeach(false);
    net.SetContinueTeach(false);
    net.TeachFromFields();
}

// The network's answer, in price units, for the four most recent prices as typed.
double Predict(TNeuralNetExtended& net, const TfrmNeuralNetExtend& ws, int firstQueryField) {
    TVectorFloat query(static_cast<std::size_t>(net.InputFieldCount()));
    for (std::size_t i = 0; i < query.size() && i < 4; ++i)
        query[i] = ParsePrice(ws.Edit(firstQueryField + static_cast<int>(i)));
    net.NormalizeAndCompute(query);
    return net.Output(0);
}

} // namespace

// While it lives the workspace counts as calculating; the commands that would disturb the
// networks or their data are refused meanwhile.
struct TfrmNeuralNetExtend::TCalculatingScope {
    explicit TCalculatingScope(TfrmNeuralNetExtend& ws) : Ws(ws), Was(ws.Calculating_) {
        ws.Calculating_ = true;
    }
    ~TCalculatingScope() { Ws.Calculating_ = Was; }
    TCalculatingScope(const TCalculatingScope&) = delete;
    TCalculatingScope& operator=(const TCalculatingScope&) = delete;
    TfrmNeuralNetExtend& Ws;
    bool Was;
};

bool TfrmNeuralNetExtend::RefuseWhileCalculating() {
    if (!Calculating_) return false;
    Changed(); // the view puts back what it showed before
    return true;
}

void TfrmNeuralNetExtend::CalculateButtonClick() {
    if (RefuseWhileCalculating()) return;
    if (!FNotCalculated) {
        ShowMessage("Information", "Signal was allready calculated for this data", TMsgIcon::Information);
        return;
    }
    const int stopLoss = ParseInteger(StopLossEdit_);
    const int takeProfit = ParseInteger(TakeProfitEdit_);
    StoreTimeFrameParams(TimeFrame_, stopLoss, takeProfit, DecimalIndex_ + 1);
    TimeFrameComboBoxChange();
    ResetResults();

    {
        TCalculatingScope scope(*this);
        ProgressVisible = true;
        Changed();
        try {
            CalculateShortTermSignal();
            CalculateLongTermSignal();
        } catch (...) {
            ProgressVisible = false;
            Changed();
            throw;
        }
        ProgressVisible = false;
    }
    ClientSize = {1000, 649};
    FNotCalculated = false;
    Changed();
}

// What differs between the two horizons.
struct TfrmNeuralNetExtend::THorizonSetup {
    THorizon Horizon;
    const char* SampleFile;
    TNeuralNetExtended& Net;
    int FirstQueryField; // the four most recent prices as typed: Edit7..Edit10 or Edit17..Edit20
    int CurrentPriceField;
    const TStepWeights& Weights;
    double DistanceFactor;
    TVector& Chart; // FSumSignal / FSumSignal2
    int& Kind;      // FBuySell / FBuySell2
    float& Buy;
    float& Sell;
};

void TfrmNeuralNetExtend::TeachAndShow(const THorizonSetup& h, const TVector& prices, const TVector& series) {
    TSampleFile sample(h.SampleFile, series);
    ProgressPosition = 0;
    ProgressMax = TeachEpochs;
    if (OnProgress) OnProgress();
    Teach(h.Net, sample.Path());
    const double predicted = Predict(h.Net, *this, h.FirstQueryField);

    h.Chart = prices;
    h.Chart.push_back(predicted);
    const TSignalScores scores = SignalScores(h.Chart, h.Weights);
    const TSignalDecision decision = DecideSignal(
        scores, h.Net.MaxTestErrorValue(), ParsePrice(Edit(h.CurrentPriceField)), ParseInteger(StopLossEdit_),
        ParseInteger(TakeProfitEdit_), h.DistanceFactor, FPipDivisor);
    h.Kind = decision.Kind;
    h.Buy = decision.Scores.Buy;
    h.Sell = decision.Scores.Sell;
    const TSignalTexts texts = SignalTexts(decision, predicted, FDecimals);
    ShowResult(h.Horizon, decision.Kind, texts.Probability, texts.Predicted, texts.StopLoss,
               texts.TakeProfit);
}

void TfrmNeuralNetExtend::CalculateShortTermSignal() {
    for (int i = 1; i <= 10; ++i) {
        if (Edit(i).empty()) {
            FShortTermNoData = true;
            return;
        }
    }
    FShortTermNoData = false;
    TCalculatingScope scope(*this);

    FShortPrices.resize(10);
    for (int i = 0; i < 10; ++i)
        FShortPrices[static_cast<std::size_t>(i)] = ParsePrice(Edit(i + 1));
    FDecomposition = Decompose(FShortPrices, 2, 2);
    FShortSeries = Denoise(FDecomposition);

    TeachAndShow({THorizon::Short, ShortSampleFile, NeuralNetExtended, 7, 10, ShortTermStepWeights,
                  ShortTermDistanceFactor, FSumSignal, FBuySell, ShortBuy, ShortSell},
                 FShortPrices, FShortSeries);
}

void TfrmNeuralNetExtend::CalculateLongTermSignal() {
    for (int i = 11; i <= 20; ++i) {
        if (Edit(i).empty()) {
            FLongTermNoData = true;
            return;
        }
    }
    FLongTermNoData = false;
    TCalculatingScope scope(*this);

    if (FLongTermSource.Empty()) {
        for (int i = 1; i <= 10; ++i)
            FLongTermSource.Add(Edit(i));
    }
    if (Mode_ == ModeFromFile) {
        const std::size_t count = FLongTermSource.Count();
        const std::size_t n = std::min(MaxLongTermPrices, count);
        if (n < SampleWindow) {
            FLongTermNoData = true;
            throw EKestrovaError("The long-term signal needs at least " + FormatInt(SampleWindow) +
                                 " prices; the loaded data holds only " +
                                 FormatInt(static_cast<long long>(n)) + ".");
        }
        FLongPrices.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            FLongPrices[i] = ParsePrice(FLongTermSource[count - n + i]);
    } else {
        FLongPrices.resize(10);
        for (int i = 0; i < 10; ++i)
            FLongPrices[static_cast<std::size_t>(i)] = ParsePrice(Edit(11 + i));
    }
    FSumSignal2.resize(FLongPrices.size() + 1);
    if (TChartSeries* series = SupportPriceSeries()) series->Assign(FLongPrices);
    FLongSeries = FLongPrices;

    TeachAndShow({THorizon::Long, LongSampleFile, NeuralNetExtended1, 17, 20, LongTermStepWeights,
                  LongTermDistanceFactor, FSumSignal2, FBuySell2, LongBuy, LongSell},
                 FLongPrices, FLongSeries);
}

void TfrmNeuralNetExtend::NeuralNetExtendedEpochPassed(TNeuralNetBP& sender) {
    ProgressPosition = sender.CurrentEpoch();
    if (OnProgress) OnProgress();
    Prompt().ProcessEvents();
}

void TfrmNeuralNetExtend::NeuralNetExtendedAfterTeach(TNeuralNetBP&) {
    NeuralNetExtended.SetStopTeach(true);
}

} // namespace kestrova
