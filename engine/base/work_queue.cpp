/*
 * Posted callables collect in a mutex-guarded vector until runPending() takes the whole batch and
 * runs it in posting order.
 */
#include "engine/base/work_queue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(work));
}

std::size_t MainThreadQueue::runPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The batch runs after the lock is released; a callable that posts again would otherwise
        // deadlock on mutex_.
        batch.swap(queue_);
    }
    for (auto& work : batch)
        work();
    return batch.size();
}

std::size_t MainThreadQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void MainThreadQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
}

} // namespace engine
