// A backtest run on a thread of its own, so that a window can start it, watch it and cancel it
// without waiting. Progress is reported from the run's worker threads and the end of the run from
// the job's thread, never from the thread that started it: a window hands both on to its own
// thread before it touches anything. Cancelling goes through the job thread's stop token.
#pragma once

#include "backtest/Backtest.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace kestrova {

struct TBacktestProgress {
    int Done = 0;
    int Total = 0;
    double SecondsElapsed = 0;
    std::optional<double> SecondsLeft; // at the pace so far; none before the first row is done
};

enum class TBacktestOutcome { Finished, Failed, Cancelled };

struct TBacktestCompletion {
    TBacktestOutcome Outcome = TBacktestOutcome::Finished;
    std::shared_ptr<const TBacktestResult> Result; // set when finished
    std::string Error;                             // the message when failed
    double Seconds = 0;                            // from start to end
};

// The time left when done of total rows took `elapsed` seconds; none before the first row.
std::optional<double> SecondsLeftOf(int done, int total, double elapsed);

class TBacktestJob {
public:
    // Set them before Start. OnProgress runs on the run's worker threads, one call at a time;
    // OnFinished runs on the job's thread as the last thing it does for a run, whichever way the
    // run ends, after every OnProgress call.
    std::function<void(const TBacktestProgress&)> OnProgress;
    std::function<void(const TBacktestCompletion&)> OnFinished;

    TBacktestJob() = default;
    // Cancels a run that is still going and waits for its thread.
    ~TBacktestJob();
    TBacktestJob(const TBacktestJob&) = delete;
    TBacktestJob& operator=(const TBacktestJob&) = delete;

    // Starts a run over its own copy of the history. A run still going is cancelled and waited
    // for first.
    void Start(TLineList history, const TBacktestSettings& settings);
    // Asks the run to stop; it then ends within one teaching epoch and reports Cancelled. Returns
    // at once.
    void Cancel();
    // Waits until the thread of the last run has ended.
    void Wait();
    // True from Start until the thread has ended.
    bool Running() const { return Running_.load(); }

private:
    void Run(std::stop_token stop, const TLineList& history, const TBacktestSettings& settings);

    std::atomic<bool> Running_{false};
    std::jthread Thread_;
};

} // namespace kestrova
