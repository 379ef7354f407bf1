/*
 * Teaches a network on a jthread while the caller's work runs, then polls for the end of the
 * teaching. The network's three event handlers are saved first and replaced on the thread, and
 * TRestore's destructor requests a stop and joins the thread before putting them back, so they are
 * never restored while Teach may still call them. The epoch passes from the thread in an atomic,
 * the end in `done` under a mutex with a condition variable, and an error of the teaching in an
 * exception_ptr that is rethrown once everything is restored.
 */
#include "backtest/TeachBeside.h"

#include "base/Errors.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace kestrova {

void TeachBeside(TNeuralNetBP& beside, const std::function<void()>& here,
                 const std::function<void(int epoch)>& epochReached, const std::function<void()>& idle) {
    // The network's events run on its thread: they only pass its epoch on and stop it when the
    // work here fails. The caller's own handlers run on the calling thread.
    const TNotifyEvent epochPassed = beside.OnEpochPassed;
    const TEpochProgress epochProgress = beside.OnEpochProgress;
    const TNotifyEvent afterTeach = beside.OnAfterTeach;
    std::atomic<int> epoch{0};
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr error;
    {
        // The thread captures these locals by reference; they outlive it because the thread is
        // joined before the enclosing block ends.
        std::jthread thread([&](std::stop_token stop) {
            beside.OnEpochPassed = nullptr;
            // A stop request reaches the teaching only here: throwing from the progress handler
            // ends Teach, and the catch below keeps the exception.
            beside.OnEpochProgress = [&](int taught) {
                epoch.store(taught, std::memory_order_relaxed);
                if (stop.stop_requested()) throw EKestrovaError("The calculation was stopped.");
            };
            beside.OnAfterTeach = nullptr;
            try {
                beside.Teach();
            } catch (...) {
                error = std::current_exception();
            }
            // `done` is set whether Teach returned or threw, so the wait loop below always ends.
            std::lock_guard lock(doneLock);
            done = true;
            doneSignal.notify_all();
        });
        struct TRestore {
            TNeuralNetBP& Net;
            const TNotifyEvent& EpochPassed;
            const TEpochProgress& EpochProgress;
            const TNotifyEvent& AfterTeach;
            std::jthread& Thread;
            // Runs on every way out of the block, a throw from `here` or a callback included;
            // joining first means the handlers are swapped back only after the thread has
            // finished.
            ~TRestore() {
                Thread.request_stop();
                Thread.join();
                Net.OnEpochPassed = EpochPassed;
                Net.OnEpochProgress = EpochProgress;
                Net.OnAfterTeach = AfterTeach;
            }
        } restore{beside, epochPassed, epochProgress, afterTeach, thread};

        here();
        for (;;) {
            {
                std::unique_lock lock(doneLock);
                // Returns true as soon as `done` is set, otherwise after 20 ms, when progress is
                // reported and `idle` runs.
                if (doneSignal.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; })) break;
            }
            epochReached(epoch.load(std::memory_order_relaxed));
            idle();
        }
        // One last report after the end, so the final epoch is shown.
        epochReached(epoch.load(std::memory_order_relaxed));
    }
    // Read only after the join, so the thread no longer writes `error`.
    if (error) std::rethrow_exception(error);
}

} // namespace kestrova
