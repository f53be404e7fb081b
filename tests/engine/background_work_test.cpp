#include "engine/base/background_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/base/work_queue.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#include "engine/core/director.h"

namespace engine {
namespace {

class BackgroundWorkTest : public ::testing::Test {
  protected:
    void TearDown() override { Director::shared().reset(); }

    // Keeps the worker busy with a job that writes 0 into `order` once released, so the jobs
    // given meanwhile queue up behind it.
    void holdTheWorker(std::vector<int>& order) {
        std::atomic<bool> started{false};
        BackgroundWork::shared().run(
            [&order, &started, this] {
                started = true;
                while (!released_.load())
                    std::this_thread::yield();
                order.push_back(0);
            },
            nullptr);
        while (!started.load())
            std::this_thread::yield();
    }
    void releaseTheWorker() { released_ = true; }

  private:
    std::atomic<bool> released_{false};
};

TEST_F(BackgroundWorkTest, WorkRunsOffTheMainThreadAndItsResultLandsOnTheNextTickInOrder) {
    std::vector<int> delivered;
    std::atomic<bool> offMain{true};
    const std::thread::id main = std::this_thread::get_id();
    for (int i = 0; i < 3; ++i)
        BackgroundWork::shared().run(
            [&offMain, main] {
                if (std::this_thread::get_id() == main) offMain = false;
            },
            [&delivered, i] { delivered.push_back(i); });
    EXPECT_TRUE(delivered.empty()) << "nothing is delivered outside a tick";
    Director::shared().tick();
    EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(offMain.load());
    EXPECT_EQ(BackgroundWork::shared().pendingCount(), 0u);
}

// Work the next frame waits for goes before the jobs still queued, not before the one under way.
TEST_F(BackgroundWorkTest, WorkRunFirstGoesBeforeTheQueuedJobs) {
    std::vector<int> order; // Written by the worker only, read after waitForAll.
    holdTheWorker(order);
    for (int i = 1; i <= 2; ++i)
        BackgroundWork::shared().run([&order, i] { order.push_back(i); }, nullptr);
    BackgroundWork::shared().runFirst([&order] { order.push_back(3); }, nullptr);
    releaseTheWorker();
    BackgroundWork::shared().waitForAll();
    EXPECT_EQ(order, (std::vector<int>{0, 3, 1, 2}));
    Director::shared().tick();
}

// What is let go is destroyed on the worker, ahead of the jobs queued, and never on the main
// thread while the worker is busy.
TEST_F(BackgroundWorkTest, WhatIsLetGoIsDestroyedOnTheWorkerBeforeTheQueuedJobs) {
    struct Noted {
        std::vector<int>& order;
        std::atomic<bool>& onMain;
        std::thread::id main;
        Noted(std::vector<int>& o, std::atomic<bool>& m)
            : order(o), onMain(m), main(std::this_thread::get_id()) {}
        Noted(const Noted&) = delete;
        ~Noted() {
            order.push_back(9);
            if (std::this_thread::get_id() == main) onMain = true;
        }
    };
    std::atomic<bool> onMain{false};
    std::vector<int> order; // Written by the worker only, read after waitForAll.
    holdTheWorker(order);
    BackgroundWork::shared().run([&order] { order.push_back(1); }, nullptr);
    auto noted = std::make_shared<Noted>(order, onMain);
    std::weak_ptr<Noted> watch = noted;
    BackgroundWork::shared().letGo(std::move(noted));
    EXPECT_FALSE(watch.expired()) << "kept until the worker gets to it";
    releaseTheWorker();
    BackgroundWork::shared().waitForAll();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(order, (std::vector<int>{0, 9, 1}));
    EXPECT_FALSE(onMain.load());
    BackgroundWork::shared().letGo(nullptr); // Nothing to let go: no job.
    EXPECT_EQ(BackgroundWork::shared().pendingCount(), 0u);
}

// Work that only saves time later waits until no other job is queued, also one given after it.
TEST_F(BackgroundWorkTest, WorkRunWhenIdleGoesAfterEveryOtherQueuedJob) {
    std::vector<int> order; // Written by the worker only, read after waitForAll.
    holdTheWorker(order);
    BackgroundWork::shared().runWhenIdle([&order] { order.push_back(1); }, nullptr);
    BackgroundWork::shared().runWhenIdle([&order] { order.push_back(2); }, nullptr);
    BackgroundWork::shared().run([&order] { order.push_back(3); }, nullptr);
    BackgroundWork::shared().runFirst([&order] { order.push_back(4); }, nullptr);
    EXPECT_EQ(BackgroundWork::shared().pendingCount(), 5u);
    releaseTheWorker();
    BackgroundWork::shared().waitForAll();
    EXPECT_EQ(order, (std::vector<int>{0, 4, 3, 1, 2}));
    Director::shared().tick();
}

TEST_F(BackgroundWorkTest, FinishNowDeliversAtOnceAndOnlyOnce) {
    int delivered = 0;
    std::atomic<bool> release{false};
    // The worker is held by a first job, so the second has not started when it is asked for.
    BackgroundWork::shared().run(
        [&release] {
            while (!release.load())
                std::this_thread::yield();
        },
        nullptr);
    int ranOn = 0;
    BackgroundWork::Handle second =
        BackgroundWork::shared().run([&ranOn] { ++ranOn; }, [&delivered] { ++delivered; });
    BackgroundWork::shared().finishNow(second);
    EXPECT_EQ(ranOn, 1);
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(BackgroundWork::isDelivered(second));
    release = true;
    Director::shared().tick();
    EXPECT_EQ(ranOn, 1) << "taken from the queue, it never runs twice";
    EXPECT_EQ(delivered, 1);
}

// A job withdrawn before it started never runs; one under way is waited for. Either way its
// answer comes at once, and only once.
TEST_F(BackgroundWorkTest, WithdrawDropsAJobNotStartedAndWaitsForOneUnderWay) {
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "under way" : "not started");
        std::atomic<bool> holding{false}, release{false};
        std::atomic<int> ran{0};
        int delivered = 0;
        auto hold = [&] {
            holding = true;
            while (!release.load())
                std::this_thread::yield();
        };
        BackgroundWork::Handle job;
        if (started) {
            job = BackgroundWork::shared().run(
                [&] {
                    hold();
                    ++ran;
                },
                [&delivered] { ++delivered; });
        } else {
            BackgroundWork::shared().run(hold, nullptr);
            job = BackgroundWork::shared().run([&ran] { ++ran; }, [&delivered] { ++delivered; });
        }
        while (!holding.load())
            std::this_thread::yield();
        std::thread releaser([&release] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
        BackgroundWork::shared().withdraw(job);
        EXPECT_EQ(ran.load(), started ? 1 : 0);
        EXPECT_EQ(delivered, 1);
        EXPECT_TRUE(BackgroundWork::isDelivered(job));
        releaser.join();
        Director::shared().tick();
        EXPECT_EQ(ran.load(), started ? 1 : 0) << "a withdrawn job never runs afterwards";
        EXPECT_EQ(delivered, 1);
    }
}

TEST_F(BackgroundWorkTest, AHostOnTheWallClockGetsResultsWhenTheyAreDone) {
    BackgroundWork::shared().setAwaitedEachTick(false);
    std::atomic<bool> release{false};
    bool delivered = false;
    BackgroundWork::shared().run(
        [&release] {
            while (!release.load())
                std::this_thread::yield();
        },
        [&delivered] { delivered = true; });
    Director::shared().tick();
    EXPECT_FALSE(delivered) << "the tick does not wait for it";
    release = true;
    BackgroundWork::shared().waitForAll();
    Director::shared().tick();
    EXPECT_TRUE(delivered);
}

// An answer can tell whose it is (the host's message order relies on it), also when it finishes
// another job from inside; outside an answer there is none.
TEST_F(BackgroundWorkTest, DeliveringNamesTheJobWhoseAnswerRuns) {
    EXPECT_EQ(BackgroundWork::delivering(), nullptr);
    BackgroundWork::Handle inner, outer;
    std::vector<const BackgroundWork::Job*> seen;
    inner =
        BackgroundWork::shared().run([] {}, [&] { seen.push_back(BackgroundWork::delivering()); });
    outer = BackgroundWork::shared().run([] {},
                                         [&] {
                                             seen.push_back(BackgroundWork::delivering());
                                             BackgroundWork::shared().finishNow(inner);
                                             seen.push_back(BackgroundWork::delivering());
                                         });
    BackgroundWork::shared().finishNow(outer);
    EXPECT_EQ(seen,
              (std::vector<const BackgroundWork::Job*>{outer.get(), inner.get(), outer.get()}));
    EXPECT_EQ(BackgroundWork::delivering(), nullptr);
}

#if defined(__linux__)
TEST_F(BackgroundWorkTest, TheWorkerRunsOnlyOnWhatTheMainThreadLeaves) {
    // On a core shared with the main thread, a worker of normal or merely nice priority is woken
    // into the middle of a tick; an idle-class one waits until the main thread sleeps.
    std::atomic<int> policy{-1};
    std::atomic<int> niceness{0};
    std::atomic<bool> ran{false};
    BackgroundWork::shared().run(
        [&] {
            policy = sched_getscheduler(0);
            niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
            ran = true;
        },
        nullptr);
    // Not waited for (a tick would wait for it, and a waited-for job runs at full priority).
    while (!ran.load())
        std::this_thread::yield();
    Director::shared().tick();
    EXPECT_TRUE(policy.load() == SCHED_IDLE || niceness.load() == 19)
        << "policy " << policy.load() << ", nice " << niceness.load();
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER) << "the main thread keeps its own class";
}

// Whether this process may move a thread back out of the idle class: privileged, or allowed
// nice 0 by its limit (phones give apps a nice limit of 40).
bool mayRaiseThreads() {
    rlimit limit{};
    return geteuid() == 0 || (getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur >= 20);
}

// The main thread waiting for a job would otherwise wait on a thread that gets no time at all
// while other work keeps every core busy (a demo run took 30 times as long beside one busy loop
// on its core), so the job it waits for runs at the main thread's priority until it is done.
// While the main thread ticks or draws, the worker starts nothing and holds at its pause points;
// a wait of the main thread, the end of the busy spell or a spell longer than the longest hold
// lets it go on.
TEST_F(BackgroundWorkTest, TheWorkerHoldsBackWhileTheMainThreadIsBusy) {
    using namespace std::chrono_literals;
    BackgroundWork& work = BackgroundWork::shared();
    work.setAwaitedEachTick(false);
    work.setLongestHold(1h);
    auto runningFor = [](std::chrono::milliseconds spell, const std::atomic<int>& step) {
        int seen = step.load();
        for (auto end = std::chrono::steady_clock::now() + spell;
             std::chrono::steady_clock::now() < end && step.load() == seen;)
            std::this_thread::sleep_for(1ms);
        return step.load();
    };

    std::atomic<int> step{0};
    work.setMainThreadBusy(true);
    BackgroundWork::Handle job = work.run([&step] { step = 1; }, nullptr);
    EXPECT_EQ(runningFor(20ms, step), 0) << "a job does not start while the main thread is busy";
    work.finishNow(job);
    EXPECT_EQ(step.load(), 1) << "the main thread waiting for it lets it run";

    // A job under way holds at its next pause point, and goes on once the spell ends.
    step = 0;
    std::atomic<bool> go{false};
    work.setMainThreadBusy(false);
    work.run(
        [&] {
            step = 1;
            while (!go.load())
                std::this_thread::yield();
            BackgroundWork::pausePoint();
            step = 2;
        },
        nullptr);
    while (step.load() != 1)
        std::this_thread::yield();
    work.setMainThreadBusy(true);
    go = true;
    EXPECT_EQ(runningFor(20ms, step), 1) << "held at its pause point";
    work.setMainThreadBusy(false);
    EXPECT_EQ(runningFor(10s, step), 2);
    BackgroundWork::pausePoint(); // Off the worker it never holds.

    // A spell longer than the longest hold no longer holds the worker back.
    step = 0;
    work.setMainThreadBusy(true);
    work.run([&step] { step = 1; }, nullptr);
    EXPECT_EQ(runningFor(20ms, step), 0);
    work.setLongestHold(0ms);
    EXPECT_EQ(runningFor(10s, step), 1);
    work.setMainThreadBusy(false);
    work.setLongestHold(BackgroundWork::kLongestHold);
    work.setAwaitedEachTick(true);
}

// Lowered again as soon as the wait ends, not only when it takes its next job: woken for that
// job at full priority, it took milliseconds of the next tick on a shared core before it
// lowered itself (a screen's decodes ahead, queued in the tick of its scene switch).
TEST_F(BackgroundWorkTest, AJobTheMainThreadWaitsForRunsAtFullPriority) {
    if (!mayRaiseThreads()) GTEST_SKIP() << "this process may not raise a thread's priority";
    for (bool viaFinishNow : {true, false}) {
        SCOPED_TRACE(viaFinishNow ? "finishNow" : "waitForAll");
        std::atomic<bool> started{false};
        std::atomic<pid_t> worker{0};
        std::atomic<int> lowered{-1};
        std::atomic<int> waitedFor{-1};
        BackgroundWork::Handle job = BackgroundWork::shared().run(
            [&] {
                worker = gettid();
                lowered = sched_getscheduler(0);
                started = true;
                // Until the main thread's wait has raised it, or long past any such wait.
                for (int i = 0; i < 2000 && sched_getscheduler(0) == SCHED_IDLE; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                waitedFor = sched_getscheduler(0);
            },
            nullptr);
        while (!started.load())
            std::this_thread::yield();
        if (viaFinishNow) {
            BackgroundWork::shared().finishNow(job);
        } else {
            BackgroundWork::shared().waitForAll();
        }
        EXPECT_EQ(lowered.load(), SCHED_IDLE) << "not waited for yet, it ran in the idle class";
        EXPECT_EQ(waitedFor.load(), SCHED_OTHER) << "it ran at full priority while waited for";
        EXPECT_EQ(sched_getscheduler(worker.load()), SCHED_IDLE)
            << "back in the idle class as soon as the wait ended, with nothing to do";
        Director::shared().tick();
    }
    // Once nothing waits, the next job runs in the idle class again.
    std::atomic<int> after{-1};
    BackgroundWork::shared().run([&] { after = sched_getscheduler(0); }, nullptr);
    while (after.load() == -1)
        std::this_thread::yield();
    EXPECT_EQ(after.load(), SCHED_IDLE);
}

#endif

} // namespace
} // namespace engine
