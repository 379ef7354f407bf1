// The backtest's own thread: what it reports, how it ends, and that it leaves no thread behind.
#include "backtest/BacktestJob.h"
#include "support/BacktestFingerprint.h"

#include "base/NumberText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

using namespace kestrova;

using kestrova::test::Fingerprint;

namespace {

// A zig-zag history with a slow rise under it: enough for rows to be evaluated and trades to open.
TLineList History(int rows) {
    TLineList history;
    for (int i = 0; i < rows; ++i)
        history.Add(FormatFixed(1.2 + 0.0004 * i + ((i * 7) % 11) * 0.0009, 5));
    return history;
}

TBacktestSettings Small(int bars) {
    TBacktestSettings s;
    s.Bars = bars;
    s.Hold = 5;
    s.Seed = 17;
    s.Threads = 2;
    return s;
}

// The threads of this process as the kernel lists them. One thread is started and joined first:
// a runtime that starts a thread of its own at a program's first thread (the thread sanitizer's)
// has then done so, and its thread is counted before as after.
std::size_t ThreadCount() {
    static const bool firstThreadStarted = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)firstThreadStarted;
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// True once the process is down to `count` threads. A joined thread has ended for the program,
// but the kernel may list it a little longer while it is reaped, so the count is waited for.
bool ThreadCountFallsTo(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ThreadCount() > count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Collects what a job reports, from its thread.
struct TReports {
    std::mutex Lock;
    std::condition_variable Ended;
    std::vector<TBacktestProgress> Progress;
    std::optional<TBacktestCompletion> Completion;

    void Attach(TBacktestJob& job) {
        job.OnProgress = [this](const TBacktestProgress& p) {
            std::lock_guard lock(Lock);
            Progress.push_back(p);
        };
        job.OnFinished = [this](const TBacktestCompletion& c) {
            std::lock_guard lock(Lock);
            Completion = c;
            Ended.notify_all();
        };
    }
};

// Every signal and trade of a result.
// A run of many minutes, were it let run.
constexpr int LongHistory = 2000, LongBars = 1500;

} // namespace

TEST(BacktestJobTest, ARunEndsWithTheResultOfADirectRunAndProgressOfEveryRow) {
    const TLineList history = History(80);
    const TBacktestSettings settings = Small(6);
    const TBacktestResult direct = RunBacktest(history, settings);

    TReports reports;
    TBacktestJob job;
    reports.Attach(job);
    job.Start(history, settings);
    job.Wait();
    EXPECT_FALSE(job.Running());

    ASSERT_TRUE(reports.Completion);
    EXPECT_EQ(reports.Completion->Outcome, TBacktestOutcome::Finished);
    ASSERT_TRUE(reports.Completion->Result);
    EXPECT_EQ(Fingerprint(*reports.Completion->Result), Fingerprint(direct));
    EXPECT_GE(reports.Completion->Seconds, 0.0);

    ASSERT_EQ(reports.Progress.size(), 6u);
    for (std::size_t i = 0; i < reports.Progress.size(); ++i) {
        EXPECT_EQ(reports.Progress[i].Done, static_cast<int>(i) + 1);
        EXPECT_EQ(reports.Progress[i].Total, 6);
        ASSERT_TRUE(reports.Progress[i].SecondsLeft);
    }
    EXPECT_EQ(*reports.Progress.back().SecondsLeft, 0.0);
}

TEST(BacktestJobTest, ACancelRightAfterTheStartEndsTheRunAtOnce) {
    const std::size_t threadsBefore = ThreadCount();
    TReports reports;
    TBacktestJob job;
    reports.Attach(job);
    job.Start(History(LongHistory), Small(LongBars));
    job.Cancel();
    {
        // A cancel that waited for the rows would take many minutes; this leaves room for a
        // loaded machine.
        std::unique_lock lock(reports.Lock);
        ASSERT_TRUE(reports.Ended.wait_for(lock, std::chrono::seconds(60),
                                           [&] { return reports.Completion.has_value(); }));
    }
    job.Wait();
    EXPECT_EQ(reports.Completion->Outcome, TBacktestOutcome::Cancelled);
    EXPECT_FALSE(reports.Completion->Result);
    EXPECT_TRUE(ThreadCountFallsTo(threadsBefore))
        << ThreadCount() << " threads, " << threadsBefore << " before";
}

TEST(BacktestJobTest, AFailureReportsTheEnginesMessage) {
    TLineList history = History(40);
    history.Add("1.2x");
    for (int i = 0; i < 12; ++i)
        history.Add("1.25");
    TReports reports;
    TBacktestJob job;
    reports.Attach(job);
    job.Start(history, Small(3));
    job.Wait();
    ASSERT_TRUE(reports.Completion);
    EXPECT_EQ(reports.Completion->Outcome, TBacktestOutcome::Failed);
    EXPECT_EQ(reports.Completion->Error, "'1.2x' is not a valid floating point value");
    EXPECT_TRUE(reports.Progress.empty());
}

TEST(BacktestJobTest, DestroyingAJobThatRunsCancelsItAndLeavesNoThread) {
    const std::size_t threadsBefore = ThreadCount();
    std::optional<TBacktestCompletion> completion;
    {
        TBacktestJob job;
        job.OnFinished = [&](const TBacktestCompletion& c) { completion = c; };
        job.Start(History(LongHistory), Small(LongBars));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(job.Running());
    }
    ASSERT_TRUE(completion);
    EXPECT_EQ(completion->Outcome, TBacktestOutcome::Cancelled);
    EXPECT_TRUE(ThreadCountFallsTo(threadsBefore))
        << ThreadCount() << " threads, " << threadsBefore << " before";
}

TEST(BacktestJobTest, StartingAgainReplacesTheRunGoingOn) {
    std::vector<TBacktestOutcome> outcomes;
    TBacktestJob job;
    job.OnFinished = [&](const TBacktestCompletion& c) { outcomes.push_back(c.Outcome); };
    job.Start(History(LongHistory), Small(LongBars));
    job.Start(History(80), Small(2));
    job.Wait();
    EXPECT_EQ(outcomes, (std::vector{TBacktestOutcome::Cancelled, TBacktestOutcome::Finished}));
}

TEST(BacktestJobTest, TimeLeftFollowsThePaceSoFar) {
    EXPECT_FALSE(SecondsLeftOf(0, 200, 3.0));
    EXPECT_DOUBLE_EQ(*SecondsLeftOf(50, 200, 10.0), 30.0);
    EXPECT_DOUBLE_EQ(*SecondsLeftOf(200, 200, 40.0), 0.0);
}
