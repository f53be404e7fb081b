#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/scene/node.h"

namespace engine {

struct Scheduler::Entry {
    Node* target;
    std::string key;
    Callback callback;
    double interval;
    double due;          // Accumulated time at which the next call is due.
    double elapsed = 0;  // Time accumulated while the node was running.
    double lastCall = 0; // `elapsed` at the previous call (for the callback's argument).
    unsigned callsLeft;  // kRepeatForever never counts down.
    bool removed = false;
    bool fresh = true; // Added during the current update; starts at the next one.
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Node* target, Callback callback, const std::string& key, float interval,
                         unsigned repeat, float delay) {
    if (!target || !callback) return;
    unschedule(target, key);
    auto entry = std::make_shared<Entry>();
    entry->target = target;
    entry->key = key;
    entry->callback = std::move(callback);
    entry->interval = interval < 0 ? 0 : interval;
    entry->due = delay > 0 ? delay : entry->interval;
    entry->callsLeft = repeat == kRepeatForever ? kRepeatForever : repeat + 1;
    entry->fresh = updating_;
    entries_.push_back(std::move(entry));
}

void Scheduler::scheduleOnce(Node* target, Callback callback, float delay, const std::string& key) {
    if (!target || !callback) return;
    schedule(target, std::move(callback), key, 0, 0, delay > 0 ? delay : 0);
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (auto& e : entries_) {
        if (!e->removed && e->target == target && e->key == key) e->removed = true;
    }
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (auto& e : entries_) {
        if (e->target == target) e->removed = true;
    }
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        return !e->removed && e->target == target && e->key == key;
    });
}

void Scheduler::removeAll() {
    for (auto& e : entries_)
        e->removed = true;
    if (!updating_) entries_.clear();
}

std::size_t Scheduler::count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->removed; }));
}

void Scheduler::compact() {
    std::erase_if(entries_, [](const auto& e) { return e->removed; });
}

void Scheduler::update(float dt) {
    if (updating_) return;
    updating_ = true;
    for (auto& e : entries_)
        e->fresh = false;
    // A snapshot keeps each entry alive through its own callback, whatever the callback changes.
    std::vector<std::shared_ptr<Entry>> snapshot = entries_;
    Director& director = Director::shared();
    for (auto& e : snapshot) {
        if (e->removed || e->fresh || !e->target->isRunning()) continue;
        e->elapsed += dt;
        // An interval shorter than a tick fires at most once per tick, never in a burst.
        if (e->elapsed + kEpsilon < e->due) continue;
        RefPtr<Node> target(e->target);
        if (!director.mayCallBack("scheduled callback", target.get())) continue;
        float sinceLast = static_cast<float>(e->elapsed - e->lastCall);
        e->lastCall = e->elapsed;
        if (e->callsLeft != kRepeatForever && --e->callsLeft == 0) {
            e->removed = true;
        } else {
            e->due = std::max(e->due + e->interval, e->elapsed + (e->interval > 0 ? 0 : dt));
        }
        // Moved out before the call, so replacing this key from inside the callback is safe.
        Callback callback = e->callback;
        callback(sinceLast);
    }
    updating_ = false;
    compact();
}

} // namespace engine
