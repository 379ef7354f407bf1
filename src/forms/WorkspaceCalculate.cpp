// Calculate: for each horizon, the series is written as teaching windows, the horizon's network
// learns it, predicts the next price, and the weighted recent moves give the signal, its
// probabilities and its stop-loss and take-profit levels.
#include "forms/WorkspaceLogic.h"

#include "base/AppPaths.h"
#include "base/Errors.h"
#include "base/NumberText.h"
#include "base/UserPrompt.h"
#include "forms/ToolLinks.h"
#include "prices/InputLimits.h"
#include "signal/HorizonCalculation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kestrova {

namespace {

const char* const ShortSampleFile = "1.txt";
const char* const LongSampleFile = "2.txt";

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
std::array<double, 10> RowPrices(const TWorkspaceLogic& ws, int firstField) {
    std::array<double, 10> row{};
    for (int i = 0; i < 10; ++i)
        row[static_cast<std::size_t>(i)] = ParsePrice(ws.PriceText(firstField + i));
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
    std::string refusal = PipDistancesRefusal(stopLoss, takeProfit);
    for (int i = 1; i <= 20 && refusal.empty(); ++i)
        if (const std::optional<double> price = TryParsePrice(PriceText(i))) refusal = PriceRefusal(*price);
    if (!refusal.empty()) {
        ShowMessage("Input error", refusal, TMsgIcon::Error);
        return;
    }
    Options_.Store(TimeFrame_, stopLoss, takeProfit, DecimalsIndex_ + 1);
    ApplyTimeFrame();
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
            std::unique_ptr<TPreparedHorizon> shortTerm = PrepareShortTerm();
            std::unique_ptr<TPreparedHorizon> longTerm;
            std::exception_ptr longError;
            try {
                longTerm = PrepareLongTerm();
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
    ClientSize = {1000, 649};
    NotCalculated_ = false;
    UnsavedResults_ = true;
    NoteIncompleteRow();
    Changed();
}

// Where the workspace keeps a horizon's results.
struct TWorkspaceLogic::THorizonSetup {
    const char* SampleFile;
    TNeuralNetExtended& Net;
    TVector& Chart;    // ShortChart_ / LongChart_
    TSignalKind& Kind; // ShortSignalKind_ / LongSignalKind_
    float& Buy;
    float& Sell;
};

struct TWorkspaceLogic::TPreparedHorizon {
    THorizonSetup Setup;
    THorizonInputs Inputs;
    const TVector& Series;
    std::optional<TSampleFile> Sample;
    THorizonTeaching Teaching;
};

void TWorkspaceLogic::PrepareTeaching(TPreparedHorizon& h) {
    TNeuralNetExtended& net = h.Setup.Net;
    h.Teaching = PrepareHorizon(net, h.Inputs, h.Series, [&](const std::string& text) {
        h.Sample.emplace(h.Setup.SampleFile, text);
        net.SetSourceFileName(h.Sample->Path());
        ProgressPosition = 0;
        ProgressMax = TeachEpochs;
        if (OnProgress) OnProgress();
        return h.Sample->ReadBack();
    });
}

void TWorkspaceLogic::Show(TPreparedHorizon& h) {
    const THorizonResult r = FinishHorizon(h.Setup.Net, h.Inputs, h.Teaching);
    h.Setup.Chart = r.Chart;
    h.Setup.Kind = r.Decision.Kind;
    h.Setup.Buy = r.Decision.Scores.Buy;
    h.Setup.Sell = r.Decision.Scores.Sell;
    ShowResult(h.Inputs.Horizon, r.Decision.Kind, r.Texts.Probability, r.Texts.Predicted, r.Texts.StopLoss,
               r.Texts.TakeProfit);
    h.Sample.reset();
}

void TWorkspaceLogic::TeachAndShow(TPreparedHorizon& h) {
    TNeuralNetExtended& net = h.Setup.Net;
    PrepareTeaching(h);
    net.Random() = Random_;
    net.Teach();
    Show(h);
    Random_ = net.Random();
}

void TWorkspaceLogic::TeachBothSideBySide(TPreparedHorizon& shortTerm, TPreparedHorizon& longTerm) {
    TNeuralNetExtended& shortNet = shortTerm.Setup.Net;
    TNeuralNetExtended& longNet = longTerm.Setup.Net;
    PrepareTeaching(shortTerm);
    PrepareTeaching(longTerm);
    // The draws can be skipped only when nothing but the epoch count ends the teaching.
    if (!shortNet.StopsOnlyAtEpochCount()) {
        for (TPreparedHorizon* h : {&shortTerm, &longTerm}) {
            h->Setup.Net.Random() = Random_;
            h->Setup.Net.Teach();
            Show(*h);
            Random_ = h->Setup.Net.Random();
        }
        return;
    }
    shortNet.Random() = Random_;
    longNet.Random() = Random_;
    SkipHorizonDraws(shortNet, longNet.Random());

    // The long term's events run on its thread: they only pass its epoch on and stop it when
    // the short term fails. The workspace's own handlers run here, on this thread.
    const TNotifyEvent epochPassed = longNet.OnEpochPassed;
    const TNotifyEvent afterTeach = longNet.OnAfterTeach;
    std::atomic<int> longEpoch{0};
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool longDone = false;
    std::exception_ptr longError;
    {
        std::jthread longThread([&](std::stop_token stop) {
            longNet.OnEpochPassed = [&](TNeuralNetBP& net) {
                longEpoch.store(net.CurrentEpoch(), std::memory_order_relaxed);
                if (stop.stop_requested()) throw EKestrovaError("The calculation was stopped.");
            };
            longNet.OnAfterTeach = nullptr;
            try {
                longNet.Teach();
            } catch (...) {
                longError = std::current_exception();
            }
            std::lock_guard lock(doneLock);
            longDone = true;
            doneSignal.notify_all();
        });
        struct TRestore {
            TNeuralNetExtended& Net;
            const TNotifyEvent& EpochPassed;
            const TNotifyEvent& AfterTeach;
            std::jthread& Thread;
            ~TRestore() {
                Thread.request_stop();
                Thread.join();
                Net.OnEpochPassed = EpochPassed;
                Net.OnAfterTeach = AfterTeach;
            }
        } restore{longNet, epochPassed, afterTeach, longThread};

        shortNet.Teach();
        Show(shortTerm);
        // The progress bar goes on with the long term's epochs until it is taught, and ends on
        // its last epoch, as when the long term is taught after the short term.
        auto showLongEpoch = [&] {
            const int epoch = longEpoch.load(std::memory_order_relaxed);
            if (epoch == ProgressPosition) return;
            ProgressPosition = epoch;
            if (OnProgress) OnProgress();
        };
        for (;;) {
            {
                std::unique_lock lock(doneLock);
                if (doneSignal.wait_for(lock, std::chrono::milliseconds(20), [&] { return longDone; })) break;
            }
            showLongEpoch();
            Prompt().ProcessEvents();
        }
        showLongEpoch();
    }
    if (longError) std::rethrow_exception(longError);
    if (afterTeach) afterTeach(longNet);
    Show(longTerm);
    Random_ = longNet.Random();
}

std::unique_ptr<TWorkspaceLogic::TPreparedHorizon> TWorkspaceLogic::PrepareShortTerm() {
    for (int i = 1; i <= 10; ++i) {
        if (PriceText(i).empty()) {
            ShortTermNoData_ = true;
            return nullptr;
        }
    }
    ShortTermNoData_ = false;

    const std::array<double, 10> row = RowPrices(*this, 1);
    ShortPrices_.assign(row.begin(), row.end());
    ShortSeries_ = HorizonSeries(THorizon::Short, ShortPrices_, &Decomposition_);

    return std::unique_ptr<TPreparedHorizon>(new TPreparedHorizon{
        {ShortSampleFile, ShortNetwork_, ShortChart_, ShortSignalKind_, ShortBuy_, ShortSell_},
        InputsOfRow(THorizon::Short, row, ShortPrices_, ParseInteger(StopLossText_),
                    ParseInteger(TakeProfitText_), Decimals_, PipDivisor_),
        ShortSeries_,
        {},
        {}});
}

std::unique_ptr<TWorkspaceLogic::TPreparedHorizon> TWorkspaceLogic::PrepareLongTerm() {
    for (int i = 11; i <= 20; ++i) {
        if (PriceText(i).empty()) {
            LongTermNoData_ = true;
            return nullptr;
        }
    }
    LongTermNoData_ = false;

    if (LongTermSource_.Empty()) {
        for (int i = 1; i <= 10; ++i)
            LongTermSource_.Add(PriceText(i));
    }
    if (Mode_ == ModeFromFile) {
        const std::size_t count = LongTermSource_.Count();
        const std::size_t n = std::min(MaxLongTermPrices, count);
        if (n < MinLongTermPrices) {
            LongTermNoData_ = true;
            throw EKestrovaError("The long-term signal needs at least " + FormatInt(MinLongTermPrices) +
                                 " prices; the loaded data holds only " +
                                 FormatInt(static_cast<long long>(n)) + ".");
        }
        LongPrices_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            LongPrices_[i] = ParsePrice(LongTermSource_[count - n + i]);
            if (std::string refusal = PriceRefusal(LongPrices_[i]); !refusal.empty()) {
                LongTermNoData_ = true;
                throw EKestrovaError(refusal);
            }
        }
    } else {
        LongPrices_.resize(10);
        for (int i = 0; i < 10; ++i)
            LongPrices_[static_cast<std::size_t>(i)] = ParsePrice(PriceText(11 + i));
    }
    LongChart_.resize(LongPrices_.size() + 1);
    if (TChartSeries* series = SupportPriceSeries()) series->Assign(LongPrices_);
    LongSeries_ = HorizonSeries(THorizon::Long, LongPrices_);

    return std::unique_ptr<TPreparedHorizon>(new TPreparedHorizon{
        {LongSampleFile, LongNetwork_, LongChart_, LongSignalKind_, LongBuy_, LongSell_},
        InputsOfRow(THorizon::Long, RowPrices(*this, 11), LongPrices_, ParseInteger(StopLossText_),
                    ParseInteger(TakeProfitText_), Decimals_, PipDivisor_),
        LongSeries_,
        {},
        {}});
}

void TWorkspaceLogic::CalculateShortTermSignal() {
    TCalculatingScope scope(*this);
    if (std::unique_ptr<TPreparedHorizon> h = PrepareShortTerm()) TeachAndShow(*h);
}

void TWorkspaceLogic::CalculateLongTermSignal() {
    TCalculatingScope scope(*this);
    if (std::unique_ptr<TPreparedHorizon> h = PrepareLongTerm()) TeachAndShow(*h);
}

void TWorkspaceLogic::EpochPassed(TNeuralNetBP& sender) {
    ProgressPosition = sender.CurrentEpoch();
    if (OnProgress) OnProgress();
    Prompt().ProcessEvents();
}

void TWorkspaceLogic::AfterTeach(TNeuralNetBP&) {
    ShortNetwork_.SetStopTeach(true);
}

} // namespace kestrova
