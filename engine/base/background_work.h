// Work taken off the main thread (pictures decoded ahead, saved pictures encoded) onto one worker
// thread of low priority; each job's result is handed back on the main thread, in order.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

class BackgroundWork {
  public:
    class Job;
    using Handle = std::shared_ptr<Job>;

    static BackgroundWork& shared();
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `work` on the worker, then `done` on the main thread at the start of the first tick
    // after `work` has finished (through MainThreadQueue). Jobs run in the order given. `work`
    // must touch nothing the main thread uses; it hands its result over in its own captures.
    Handle run(std::function<void()> work, std::function<void()> done);
    // As run, but before the jobs still queued (after the one under way): for work that the
    // next frame waits for, behind a queue of pictures decoded ahead.
    Handle runFirst(std::function<void()> work, std::function<void()> done);
    // Destroys `what` on the worker, ahead of the jobs queued: pictures freed there give their
    // pages back to the system (a screen's worth is 3-7 ms of munmap) without the main thread
    // waiting. For memory nothing uses any more, so a phone is not left holding it for long.
    void letGo(std::shared_ptr<void> what);
    // As run, but only once no job given by run or runFirst is waiting, whenever those were
    // given: for work that only saves time later (a drawing kept), which must not hold up
    // pictures decoded ahead for the next screen.
    Handle runWhenIdle(std::function<void()> work, std::function<void()> done);
    // Main thread: waits for `job` (running it here if the worker has not started it) and runs
    // its `done` now, unless that already ran. Later deliveries of it do nothing.
    void finishNow(const Handle& job);
    // Main thread: as finishNow, except that a job whose work has not started is taken off the
    // queue and its work never runs (its `done` still runs now): for work whose result is no
    // longer wanted or whose input is going away.
    void withdraw(const Handle& job);
    // Whether `job`'s `done` has run.
    static bool isDelivered(const Handle& job);
    // The job whose `done` is running now on the main thread (the innermost), or null.
    static const Job* delivering();

    // With the virtual clock (tests, headless runs: the default) each tick first waits for the
    // work handed over before it, so results always land on the first tick after they were
    // asked for and a run is the same every time. A host that follows the wall clock turns this
    // off: results then land on whichever tick follows their finish.
    void setAwaitedEachTick(bool awaited);
    bool isAwaitedEachTick() const;
    // The director's step at the start of each tick, before the main-thread queue runs.
    void beforeTick();
    // Waits until every job handed over has finished (not delivered).
    void waitForAll();
    // Main thread (the director, around each tick and each frame): while busy, the worker starts
    // no job and holds at its next pausePoint(). On a core it shares with the main thread the
    // scheduler still gives even an idle-class worker a slice of a few milliseconds now and then,
    // which landed in the middle of a frame. A main-thread wait lets the worker go on, and so
    // does a busy spell longer than the longest hold (kLongestHold unless a test set another;
    // a host that ticks without drawing).
    void setMainThreadBusy(bool busy);
    static constexpr std::chrono::milliseconds kLongestHold{25};
    // Tests make a hold last as long as they need.
    void setLongestHold(std::chrono::milliseconds hold);
    // Worker: returns once the main thread is not busy (see setMainThreadBusy); at once on any
    // other thread. Long jobs call it between pieces of their work (rows of a decode, bands).
    static void pausePoint();
    std::size_t pendingCount() const;

  private:
    BackgroundWork();
    enum class Place { First, Last, WhenIdle };
    Handle enqueue(std::function<void()> work, std::function<void()> done, Place place);
    // finishNow and withdraw: `runQueued` tells what becomes of a job still queued.
    void settle(const Handle& job, bool runQueued);
    void workerLoop();
    static void deliver(const Handle& job);
    // The worker runs in the idle class only while the main thread does not wait for it: a
    // waited-for job would otherwise get no time at all while other work keeps every core busy.
    // It is lowered again as soon as the wait ends: woken for more work at full priority, it
    // would take the next few milliseconds of a shared core. Both are called with mutex_ held.
    void lowerWorker();
    void raiseWorker();
    // Worker, with mutex_ held: whether it holds back for the main thread now, and the hold.
    bool holdsBack() const;
    void holdBack(std::unique_lock<std::mutex>& lock);
    // Main thread, with mutex_ held: waits until `done` holds, the worker raised meanwhile.
    template <typename Done> void waitForWorker(std::unique_lock<std::mutex>& lock, Done done);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Handle> queue_;
    std::deque<Handle> idleQueue_; // runWhenIdle's jobs, taken when queue_ is empty.
    int running_ = 0;
    bool stopping_ = false;
    bool awaited_ = true;
    int waiters_ = 0;        // Main-thread waits under way.
    int workerThreadId_ = 0; // The worker's kernel thread id, once it runs.
    bool workerLowered_ = false;
    bool raiseRefused_ = false;         // Not allowed back out of the idle class: stays there.
    std::atomic<bool> mainBusy_{false}; // Written under mutex_, read without it to skip it.
    std::chrono::steady_clock::time_point busySince_;
    std::chrono::milliseconds longestHold_ = kLongestHold;
    std::thread worker_;
};

} // namespace engine
