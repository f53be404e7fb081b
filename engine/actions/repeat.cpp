/*
 * Drives the inner action round by round, splitting a tick's time wherever a round ends, and
 * counts the finished rounds to know when it is done.
 */
#include "engine/actions/repeat.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    return autoreleased(new Repeat(action, times));
}

// An enclosing sequence gets remaining() from this total, while isDone() here goes by the count of
// rounds.
Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : FiniteTimeAction(action->getDuration() * static_cast<float>(times)), inner_(action),
      times_(times) {}

void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    completed_ = 0;
    inner_->startWithTarget(target);
}

void Repeat::stepExact(double dt) {
    firstStep_ = false;
    elapsed_ += dt;
    double left = dt;
    while (completed_ < times_) {
        double need = inner_->remaining();
        // With rounds of 0.25 s, a tick of 0.6 s finishes two and gives 0.1 s to the third.
        if (left + kEpsilon < need) {
            inner_->stepExact(left);
            return;
        }
        inner_->stepExact(need);
        inner_->stop();
        ++completed_;
        left = left > need ? left - need : 0;
        if (!targetCanStep()) return;
        // The next round reads fresh start values (a rotate-by turns on from where it ended).
        if (completed_ < times_) inner_->startWithTarget(target_);
    }
}

bool Repeat::isDone() const {
    return !firstStep_ && completed_ >= times_;
}

void Repeat::stop() {
    // After the last round the inner action has already had its stop().
    if (completed_ < times_) inner_->stop();
}

} // namespace engine
