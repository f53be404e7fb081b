/*
 * Loops the inner action without a count, splitting each tick's time at the ends of rounds; it
 * never reports itself done, so it runs until removed.
 */
#include "engine/actions/repeat_forever.h"

namespace engine {

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) return nullptr;
    return autoreleased(new RepeatForever(action));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    double left = dt;
    for (;;) {
        double need = inner_->remaining();
        // With rounds of 0.4 s, a tick of 1 s finishes two and puts 0.2 s into the third.
        if (left + FiniteTimeAction::kEpsilon < need) {
            inner_->stepExact(left);
            return;
        }
        inner_->stepExact(need);
        inner_->stop();
        left = left > need ? left - need : 0;
        if (!targetCanStep()) return;
        inner_->startWithTarget(target_);
        // A round that takes no time runs once per tick rather than endlessly within one.
        if (inner_->getDuration() < FiniteTimeAction::kTinyDuration) return;
        // A remainder this small is dropped, and the restarted round gets its first step on the
        // next tick.
        if (left < FiniteTimeAction::kEpsilon) return;
    }
}

void RepeatForever::stop() {
    inner_->stop();
}

} // namespace engine
