// The backtest's own thread: runs the walk-forward, times it and reports how it ended.
#include "backtest/BacktestJob.h"

#include <exception>

namespace kestrova {

namespace {

// Measured on the steady clock, so changing the system clock while a run is going does not distort
// the elapsed time or the time left.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// Extrapolates from the average time per row so far. For example, 20 of 200 rows done in 30 s
// gives 1.5 s per row × 180 = 270 s. Once done reaches total, the answer is 0.
std::optional<double> SecondsLeftOf(int done, int total, double elapsed) {
    if (done <= 0 || total <= 0) return std::nullopt;
    if (done >= total) return 0.0;
    return elapsed / done * (total - done);
}

// The thread's lambda captures this, so the run must be stopped and joined before the members it
// uses are destroyed.
TBacktestJob::~TBacktestJob() {
    Cancel();
    Wait();
}

void TBacktestJob::Start(TLineList history, const TBacktestSettings& settings) {
    Cancel();
    Wait();
    // Set before the thread exists, so Running() is already true when Start returns.
    Running_ = true;
    Thread_ = std::jthread([this, history = std::move(history), settings](std::stop_token stop) {
        Run(stop, history, settings);
        // Cleared only after Run has returned, which includes the OnFinished call.
        Running_ = false;
    });
}

void TBacktestJob::Cancel() {
    Thread_.request_stop();
}

// Joining a thread that is not joinable throws, so Wait is guarded; this covers no run started yet
// and a second Wait.
void TBacktestJob::Wait() {
    if (Thread_.joinable()) Thread_.join();
}

void TBacktestJob::Run(std::stop_token stop, const TLineList& history, const TBacktestSettings& settings) {
    const auto start = std::chrono::steady_clock::now();
    TBacktestCompletion completion;
    try {
        TBacktestControl control;
        control.Stop = stop;
        control.OnProgress = [this, start](int done, int total) {
            if (!OnProgress) return;
            TBacktestProgress progress;
            progress.Done = done;
            progress.Total = total;
            progress.SecondsElapsed = SecondsSince(start);
            progress.SecondsLeft = SecondsLeftOf(done, total, progress.SecondsElapsed);
            OnProgress(progress);
        };
        // Catch clauses are tried in order, so the cancellation handler must stay ahead of the
        // general ones for a cancel not to be reported as a failure.
        completion.Result = std::make_shared<const TBacktestResult>(RunBacktest(history, settings, control));
    } catch (const EBacktestCancelled&) {
        completion.Outcome = TBacktestOutcome::Cancelled;
    } catch (const std::exception& e) {
        completion.Outcome = TBacktestOutcome::Failed;
        completion.Error = e.what();
    } catch (...) {
        completion.Outcome = TBacktestOutcome::Failed;
        completion.Error = "The backtest failed.";
    }
    // Recorded for every outcome, including failures and cancels.
    completion.Seconds = SecondsSince(start);
    // A cancel that came after the last row still counts: the caller has stopped waiting for it.
    if (completion.Outcome == TBacktestOutcome::Finished && stop.stop_requested()) {
        completion.Outcome = TBacktestOutcome::Cancelled;
        completion.Result.reset();
    }
    if (OnFinished) OnFinished(completion);
}

} // namespace kestrova
