#include "engine/base/background_work.h"

#include <algorithm>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/work_queue.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace engine {

namespace {
// Set on the worker thread: pausePoint() holds only there.
thread_local bool onTheWorker = false;
} // namespace

class BackgroundWork::Job {
  public:
    std::function<void()> work;
    std::function<void()> done;
    bool finished = false;  // Guarded by the owner's mutex.
    bool delivered = false; // Main thread only.
};

BackgroundWork& BackgroundWork::shared() {
    // The main-thread queue the worker posts to is made first, so it outlives the worker.
    MainThreadQueue::shared();
    static BackgroundWork work;
    return work;
}

BackgroundWork::BackgroundWork() = default;

BackgroundWork::~BackgroundWork() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
        idleQueue_.clear();
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Answers still waiting would come from a worker that is gone (the process is ending): no
    // job is left for a picture let go of later to wait for.
    MainThreadQueue::shared().clear();
}

BackgroundWork::Handle BackgroundWork::run(std::function<void()> work, std::function<void()> done) {
    return enqueue(std::move(work), std::move(done), Place::Last);
}

BackgroundWork::Handle BackgroundWork::runFirst(std::function<void()> work,
                                                std::function<void()> done) {
    return enqueue(std::move(work), std::move(done), Place::First);
}

BackgroundWork::Handle BackgroundWork::runWhenIdle(std::function<void()> work,
                                                   std::function<void()> done) {
    return enqueue(std::move(work), std::move(done), Place::WhenIdle);
}

void BackgroundWork::letGo(std::shared_ptr<void> what) {
    if (!what) return;
    runFirst([what = std::move(what)]() mutable { what.reset(); }, nullptr);
}

BackgroundWork::Handle BackgroundWork::enqueue(std::function<void()> work,
                                               std::function<void()> done, Place place) {
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->done = std::move(done);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        switch (place) {
        case Place::First:
            queue_.push_front(job);
            break;
        case Place::Last:
            queue_.push_back(job);
            break;
        case Place::WhenIdle:
            idleQueue_.push_back(job);
            break;
        }
        // Started on first use, so a process that never hands work over has no extra thread.
        if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    }
    changed_.notify_all();
    return job;
}

void BackgroundWork::lowerWorker() {
#if defined(__linux__)
    if (workerLowered_ || waiters_ > 0 || workerThreadId_ == 0) return;
    // Only what the frames leave: a nice level alone still lets a woken worker take a few
    // milliseconds of a tick on a shared core (a saved picture's encode did, right after the tap).
    sched_param idle{};
    auto id = static_cast<pid_t>(workerThreadId_);
    if (sched_setscheduler(id, SCHED_IDLE, &idle) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(id), 19);
    workerLowered_ = true;
#endif
}

void BackgroundWork::raiseWorker() {
#if defined(__linux__)
    if (!workerLowered_ || raiseRefused_) return;
    sched_param normal{};
    auto id = static_cast<pid_t>(workerThreadId_);
    if (sched_setscheduler(id, SCHED_OTHER, &normal) != 0 ||
        setpriority(PRIO_PROCESS, static_cast<id_t>(id), 0) != 0) {
        raiseRefused_ = true;
        log("BackgroundWork: the worker may not be raised while waited for; it stays low");
        return;
    }
    workerLowered_ = false;
#endif
}

void BackgroundWork::setMainThreadBusy(bool busy) {
    if (mainBusy_.load(std::memory_order_relaxed) == busy) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mainBusy_ = busy;
        if (busy) busySince_ = std::chrono::steady_clock::now();
    }
    if (!busy) changed_.notify_all();
}

void BackgroundWork::setLongestHold(std::chrono::milliseconds hold) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        longestHold_ = hold;
    }
    changed_.notify_all();
}

bool BackgroundWork::holdsBack() const {
    return mainBusy_ && waiters_ == 0 && !stopping_ &&
           std::chrono::steady_clock::now() < busySince_ + longestHold_;
}

void BackgroundWork::holdBack(std::unique_lock<std::mutex>& lock) {
    while (holdsBack())
        changed_.wait_until(lock, busySince_ + longestHold_);
}

void BackgroundWork::pausePoint() {
    if (!onTheWorker) return;
    BackgroundWork& work = shared();
    if (!work.mainBusy_.load(std::memory_order_relaxed)) return;
    std::unique_lock<std::mutex> lock(work.mutex_);
    work.holdBack(lock);
}

void BackgroundWork::workerLoop() {
    onTheWorker = true;
    std::unique_lock<std::mutex> lock(mutex_);
#if defined(__linux__)
    workerThreadId_ = static_cast<int>(gettid());
#endif
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty() || !idleQueue_.empty(); });
        if (stopping_) return;
        // Held back, a job may be withdrawn meanwhile: the queue is looked at again after.
        if (holdsBack()) {
            holdBack(lock);
            continue;
        }
        std::deque<Handle>& from = queue_.empty() ? idleQueue_ : queue_;
        Handle job = std::move(from.front());
        from.pop_front();
        lowerWorker();
        ++running_;
        lock.unlock();
        job->work();
        job->work = nullptr; // Lets go of what it captured.
        MainThreadQueue::shared().post([job] { deliver(job); });
        lock.lock();
        job->finished = true;
        --running_;
        changed_.notify_all();
    }
}

namespace {
// Main thread only, like every delivery.
const BackgroundWork::Job* deliveringNow = nullptr;
} // namespace

void BackgroundWork::deliver(const Handle& job) {
    if (job->delivered) return;
    job->delivered = true;
    // Moved out first: a `done` that holds the job's handle would otherwise keep itself alive.
    std::function<void()> done = std::move(job->done);
    job->done = nullptr;
    if (!done) return;
    const Job* outer = std::exchange(deliveringNow, job.get());
    done();
    deliveringNow = outer;
}

const BackgroundWork::Job* BackgroundWork::delivering() {
    return deliveringNow;
}

bool BackgroundWork::isDelivered(const Handle& job) {
    return !job || job->delivered;
}

template <typename Done>
void BackgroundWork::waitForWorker(std::unique_lock<std::mutex>& lock, Done done) {
    ++waiters_;
    raiseWorker();
    changed_.notify_all(); // A worker held back for the main thread goes on.
    changed_.wait(lock, done);
    --waiters_;
    lowerWorker();
}

void BackgroundWork::finishNow(const Handle& job) {
    settle(job, true);
}

void BackgroundWork::withdraw(const Handle& job) {
    settle(job, false);
}

void BackgroundWork::settle(const Handle& job, bool runQueued) {
    if (!job || job->delivered) return;
    bool runHere = false;
    std::function<void()> dropped; // Let go of outside the lock.
    {
        std::unique_lock<std::mutex> lock(mutex_);
        std::deque<Handle>* in = &queue_;
        auto queued = std::find(queue_.begin(), queue_.end(), job);
        if (queued == queue_.end()) {
            in = &idleQueue_;
            queued = std::find(idleQueue_.begin(), idleQueue_.end(), job);
        }
        if (queued != in->end()) {
            in->erase(queued);
            runHere = runQueued;
            if (!runQueued) {
                dropped = std::move(job->work);
                job->work = nullptr;
                job->finished = true;
            }
        } else {
            waitForWorker(lock, [&] { return job->finished; });
        }
    }
    if (runHere) {
        job->work();
        job->work = nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        job->finished = true;
    }
    deliver(job);
}

void BackgroundWork::setAwaitedEachTick(bool awaited) {
    std::lock_guard<std::mutex> lock(mutex_);
    awaited_ = awaited;
}

bool BackgroundWork::isAwaitedEachTick() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return awaited_;
}

void BackgroundWork::beforeTick() {
    if (isAwaitedEachTick()) waitForAll();
}

void BackgroundWork::waitForAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto idle = [this] { return queue_.empty() && idleQueue_.empty() && running_ == 0; };
    if (idle()) return;
    waitForWorker(lock, idle);
}

std::size_t BackgroundWork::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size() + idleQueue_.size() + static_cast<std::size_t>(running_);
}

} // namespace engine
