// Timed callbacks bound to nodes: repeating or one-shot, with interval, repeat count and delay.
// They advance only while their node is running and are removed when it is cleaned up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// Repeat count for callbacks that run until they are unscheduled.
inline constexpr unsigned kRepeatForever = 0xffffffffu;

// Time is kept per callback as a double sum of the tick lengths, and a callback is due once
// that sum reaches its due time less 10 µs (which absorbs the rounding of float delays: 0.3f is
// 0.3 + 1.2e-8). Over a game session this neither drifts nor misses a tick: a one-shot after
// 1.8 s fires on tick 108 at 60 Hz, 0.51 s on tick 31.
class Scheduler {
  public:
    using Callback = std::function<void(float)>;
    static constexpr double kEpsilon = 1e-5;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // See Node::schedule for the meaning of the arguments. An existing (target, key) entry is
    // replaced. A callback added while update() runs starts counting at the next update.
    void schedule(Node* target, Callback callback, const std::string& key, float interval,
                  unsigned repeat, float delay);
    void scheduleOnce(Node* target, Callback callback, float delay, const std::string& key);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    // Drops everything (tests, shutdown).
    void removeAll();
    std::size_t count() const;

    // Advances every callback whose node is running by `dt` and calls the due ones. A callback
    // may unschedule itself or others, or schedule new ones, while it runs.
    void update(float dt);

  private:
    struct Entry;
    void compact();
    std::vector<std::shared_ptr<Entry>> entries_;
    bool updating_ = false;
};

} // namespace engine
