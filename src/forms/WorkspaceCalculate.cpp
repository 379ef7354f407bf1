// Calculate: for each horizon, the series is written as teaching windows, the horizon's network
// learns it, predicts the next price, and the weighted recent moves give the signal, its
// probabilities and its stop-loss and take-profit levels.
#include "forms/WorkspaceLogic.h"

#include "backtest/TeachBeside.h"
#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "forms/ToolLinks.h"
#include "prices/InputLimits.h"
#include "signal/HorizonCalculation.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrova {

namespace {

// The teaching-sample file of each horizon.
const char* SampleFileOf(THorizon horizon) {
    return horizon == THorizon::Short ? "1.txt" : "2.txt";
}

// The teaching-sample file of one horizon: written on creation, gone when the horizon is done,
// whether it ended normally or with an error. It lives only for the teaching, so it is written
// plainly, without the synced replace that the user's files get. Whatever stood under its name
// goes first and the file is created afresh, never opened through a link: a "1.txt" that links
// to a file elsewhere must not have that file overwritten.
//
// The network reads the samples back through the file's own descriptor, and the name is removed
// only while it still names this file: a second process calculating in the same folder may
// replace the file under the same name, and neither process ever reads the other's samples.
class TSampleFile {
public:
    TSampleFile(const std::string& name, const std::string& text) : Path_(InSampleFolder(name)) {
        ::unlink(Path_.c_str());
        Fd_ = ::open(Path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (Fd_ < 0) throw EWriteError(Path_);
        if (!WriteAll(text)) {
            Remove();
            throw EWriteError(Path_);
        }
    }
    ~TSampleFile() { Remove(); }
    TSampleFile(const TSampleFile&) = delete;
    TSampleFile& operator=(const TSampleFile&) = delete;
    const std::string& Path() const { return Path_; }

    // The whole file as it stands on the disk.
    std::string ReadBack() const {
        std::string text;
        char buffer[16384];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(Fd_, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw EInOutError::FromErrno(errno);
            if (n == 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
        return text;
    }

private:
    bool WriteAll(const std::string& text) const {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(Fd_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Removes the name (a link, not what it points to) while it still names this file; a folder
    // of that name stays.
    void Remove() {
        if (Fd_ < 0) return;
        struct stat mine {};
        struct stat named {};
        if (::fstat(Fd_, &mine) == 0 && ::lstat(Path_.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
            mine.st_ino == named.st_ino)
            ::unlink(Path_.c_str());
        ::close(Fd_);
        Fd_ = -1;
    }

    std::string Path_;
    int Fd_ = -1;
};

// The ten prices of a row as typed.
std::array<double, PricesPerRow> RowPrices(const TWorkspaceLogic& ws, THorizon horizon) {
    std::array<double, PricesPerRow> row{};
    for (int i = 0; i < PricesPerRow; ++i)
        row[static_cast<std::size_t>(i)] = ParsePrice(ws.PriceText(horizon, i));
    return row;
}

} // namespace

// While it lives the workspace counts as calculating; the commands that would disturb the
// networks or their data are refused meanwhile.
struct TWorkspaceLogic::TCalculatingScope {
    explicit TCalculatingScope(TWorkspaceLogic& ws) : Ws(ws), Was(ws.Calculating_) { ws.Calculating_ = true; }
    ~TCalculatingScope() { Ws.Calculating_ = Was; }
    TCalculatingScope(const TCalculatingScope&) = delete;
    TCalculatingScope& operator=(const TCalculatingScope&) = delete;
    TWorkspaceLogic& Ws;
    bool Was;
};

bool TWorkspaceLogic::RefuseWhileCalculating() {
    if (!Calculating_) return false;
    Changed(); // the view puts back what it showed before
    return true;
}

void TWorkspaceLogic::Calculate() {
    if (RefuseWhileCalculating()) return;
    if (!NotCalculated_) {
        ShowMessage("Information", "Signal was already calculated for this data", TMsgIcon::Information);
        return;
    }
    const int stopLoss = ParseInteger(StopLossText_);
    const int takeProfit = ParseInteger(TakeProfitText_);
    // The distances, the typed prices and the loaded prices a calculation reads, with the reason
    // every other road to a signal gives.
    std::vector<double> typed;
    for (const THorizon horizon : WorkspaceHorizons)
        for (int i = 0; i < PricesPerRow; ++i)
            if (const std::optional<double> price = TryParsePrice(PriceText(horizon, i)))
                typed.push_back(*price);
    std::string refusal = CalculationRefusal(stopLoss, takeProfit, typed);
    if (refusal.empty() && Mode_ == ModeFromFile) {
        const std::size_t count = LongTermSource_.Count();
        refusal = CalculationRefusal(stopLoss, takeProfit, LongTermSource_,
                                     count - std::min(count, MaxLongTermPrices));
    }
    if (!refusal.empty()) {
        ShowMessage("Input error", refusal, TMsgIcon::Error);
        return;
    }
    // What is stored now comes back as it is: the settings keep the sources they were shown with.
    const TSettingSources sources = Sources_;
    StoreSettings(stopLoss, takeProfit);
    ApplyTimeFrame();
    Sources_ = sources;
    ResetResults();

    {
        TCalculatingScope scope(*this);
        ProgressVisible = true;
        Changed();
        try {
            // Both rows complete: the two horizons are taught side by side. The long term's
            // draws start where the short term's end, which the counts alone tell, so the
            // results are those of teaching one after the other. A long term that cannot be
            // calculated fails after the short term is shown, as one after the other.
            std::unique_ptr<TPreparedHorizon> shortTerm = Prepare(THorizon::Short);
            std::unique_ptr<TPreparedHorizon> longTerm;
            std::exception_ptr longError;
            try {
                longTerm = Prepare(THorizon::Long);
            } catch (...) {
                longError = std::current_exception();
            }
            if (shortTerm && longTerm) {
                TeachBothSideBySide(*shortTerm, *longTerm);
            } else {
                if (shortTerm) TeachAndShow(*shortTerm);
                if (longError) std::rethrow_exception(longError);
                if (longTerm) TeachAndShow(*longTerm);
            }
        } catch (...) {
            ProgressVisible = false;
            Changed();
            throw;
        }
        ProgressVisible = false;
    }
    NotCalculated_ = false;
    UnsavedResults_ = true;
    NoteIncompleteRow();
    Changed();
}

struct TWorkspaceLogic::TPreparedHorizon {
    TNeuralNetExtended& Net;
    THorizonInputs Inputs;
    const TVector& Series;
    std::optional<TSampleFile> Sample;
    THorizonTeaching Teaching;
};

void TWorkspaceLogic::PrepareTeaching(TPreparedHorizon& h) {
    TNeuralNetExtended& net = h.Net;
    h.Teaching = PrepareHorizon(net, h.Inputs, h.Series, [&](const std::string& text) {
        h.Sample.emplace(SampleFileOf(h.Inputs.Horizon), text);
        net.SetSourceFileName(h.Sample->Path());
        ProgressPosition = 0;
        ProgressMax = TeachEpochs;
        if (OnProgress) OnProgress();
        return h.Sample->ReadBack();
    });
}

void TWorkspaceLogic::Show(TPreparedHorizon& h) {
    const THorizonResult r = FinishHorizon(h.Net, h.Inputs, h.Teaching);
    TWorkspaceHorizon& shown = Row(h.Inputs.Horizon);
    shown.Chart = r.Chart;
    shown.Kind = r.Decision.Kind;
    shown.Scores = r.Decision.Scores;
    ShowResult(h.Inputs.Horizon, r.Decision.Kind, r.Texts);
    h.Sample.reset();
}

void TWorkspaceLogic::TeachAndShow(TPreparedHorizon& h) {
    TNeuralNetExtended& net = h.Net;
    PrepareTeaching(h);
    net.Random() = Random_;
    net.Teach();
    Show(h);
    Random_ = net.Random();
}

void TWorkspaceLogic::TeachBothSideBySide(TPreparedHorizon& shortTerm, TPreparedHorizon& longTerm) {
    TNeuralNetExtended& shortNet = shortTerm.Net;
    TNeuralNetExtended& longNet = longTerm.Net;
    PrepareTeaching(shortTerm);
    PrepareTeaching(longTerm);
    // The draws can be skipped only when nothing but the epoch count ends the teaching.
    if (!shortNet.StopsOnlyAtEpochCount()) {
        for (TPreparedHorizon* h : {&shortTerm, &longTerm}) {
            h->Net.Random() = Random_;
            h->Net.Teach();
            Show(*h);
            Random_ = h->Net.Random();
        }
        return;
    }
    shortNet.Random() = Random_;
    longNet.Random() = Random_;
    SkipHorizonDraws(shortNet, longNet.Random());

    // With a fixed seed, the long term's pattern orders are drawn here, on this thread, before the
    // short term is taught: the long term's own thread then only teaches, taking each epoch's order
    // from the feed (or drawing it itself while the feed is behind, at the start). A source that
    // follows the clock is seeded anew when the teaching starts, so its orders cannot be known
    // before.
    const bool drawAhead = longNet.Random().Fixed();
    TRandomSource firstEpoch = longNet.Random();
    TOrderFeed feed(longNet.PatternCount(), drawAhead ? longNet.SkipDrawsBeforeFirstEpoch(firstEpoch) : 0);
    struct TFed {
        TNeuralNetBP& Net;
        ~TFed() { Net.SetOrderFeed(nullptr); }
    } fed{longNet};
    if (drawAhead) longNet.SetOrderFeed(&feed);

    // The progress bar goes on with the long term's epochs until it is taught, and ends on its
    // last epoch, as when the long term is taught after the short term.
    const TNotifyEvent afterTeach = longNet.OnAfterTeach;
    TeachBeside(
        longNet,
        [&] {
            feed.Draw(firstEpoch);
            shortNet.Teach();
            Show(shortTerm);
        },
        [&](int epoch) {
            if (epoch == ProgressPosition) return;
            ProgressPosition = epoch;
            if (OnProgress) OnProgress();
        },
        [] { Prompt().ProcessEvents(); });
    if (afterTeach) afterTeach(longNet);
    Show(longTerm);
    Random_ = longNet.Random();
}

std::unique_ptr<TWorkspaceLogic::TPreparedHorizon> TWorkspaceLogic::Prepare(THorizon horizon) {
    TWorkspaceHorizon& h = Row(horizon);
    if (!RowComplete(horizon)) {
        h.NoData = true;
        return nullptr;
    }
    h.NoData = false;

    std::array<double, PricesPerRow> row{};
    if (horizon == THorizon::Short) {
        row = RowPrices(*this, horizon);
        h.Prices.assign(row.begin(), row.end());
        h.Series = HorizonSeries(horizon, h.Prices, &Decomposition_);
    } else {
        TakeLongTermPrices();
        h.Chart.resize(h.Prices.size() + 1);
        if (TChartSeries* series = SupportPriceSeries()) series->Assign(h.Prices);
        h.Series = HorizonSeries(horizon, h.Prices);
        row = RowPrices(*this, horizon);
    }
    return std::unique_ptr<TPreparedHorizon>(
        new TPreparedHorizon{Network(horizon),
                             InputsOfRow(horizon, row, h.Prices, ParseInteger(StopLossText_),
                                         ParseInteger(TakeProfitText_), Decimals_, PipDivisor_),
                             h.Series,
                             {},
                             {}});
}

void TWorkspaceLogic::TakeLongTermPrices() {
    TWorkspaceHorizon& h = Row(THorizon::Long);
    if (LongTermSource_.Empty()) {
        for (int i = 0; i < PricesPerRow; ++i)
            LongTermSource_.Add(PriceText(THorizon::Short, i));
    }
    if (Mode_ == ModeFromFile) {
        const std::size_t count = LongTermSource_.Count();
        const std::size_t n = std::min(MaxLongTermPrices, count);
        if (n < MinLongTermPrices) {
            h.NoData = true;
            throw EKestrovaError("The long-term signal needs at least " + FormatInt(MinLongTermPrices) +
                                 " prices; the loaded data holds only " +
                                 FormatInt(static_cast<long long>(n)) + ".");
        }
        h.Prices.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            h.Prices[i] = ParsePrice(LongTermSource_[count - n + i]);
            if (std::string refusal = PriceRefusal(h.Prices[i]); !refusal.empty()) {
                h.NoData = true;
                throw EKestrovaError(refusal);
            }
        }
    } else {
        h.Prices.resize(PricesPerRow);
        for (int i = 0; i < PricesPerRow; ++i)
            h.Prices[static_cast<std::size_t>(i)] = ParsePrice(PriceText(THorizon::Long, i));
    }
}

void TWorkspaceLogic::CalculateSignal(THorizon horizon) {
    TCalculatingScope scope(*this);
    if (std::unique_ptr<TPreparedHorizon> h = Prepare(horizon)) TeachAndShow(*h);
}

void TWorkspaceLogic::EpochPassed(TNeuralNetBP& sender) {
    ProgressPosition = sender.CurrentEpoch();
    if (OnProgress) OnProgress();
    Prompt().ProcessEvents();
}

void TWorkspaceLogic::AfterTeach(TNeuralNetBP&) {
    Network(THorizon::Short).SetStopTeach(true);
}

} // namespace kestrova
