// Work handed to the engine's main thread from other threads (the HTTP worker) or the host.
// The director runs everything queued so far at the start of each tick, in order.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
  public:
    static MainThreadQueue& shared();

    // Safe from any thread.
    void post(std::function<void()> work);
    // Runs the work queued before this call; work posted while it runs waits for the next call.
    // Main thread only. Returns how many items ran.
    std::size_t runPending();
    std::size_t pendingCount() const;
    // Drops queued work without running it (shutdown, tests).
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

} // namespace engine
