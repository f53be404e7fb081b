/*
 * Turns tick times into progress: each step adds to the elapsed time, and its share of the
 * duration goes to the subclass's update().
 */
#include "engine/actions/finite_time_action.h"

#include <algorithm>

namespace engine {

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    // Keeps isDone() false until a step has run, so even an action of zero length gets its
    // update(1).
    firstStep_ = true;
}

void FiniteTimeAction::step(float dt) {
    stepExact(dt);
}

void FiniteTimeAction::stepExact(double dt) {
    if (firstStep_) {
        firstStep_ = false;
        elapsed_ = 0;
    }
    elapsed_ += dt;
    if (duration_ < kTinyDuration) {
        update(1);
        // Lifts a shorter step to the full duration, so remaining() returns 0 afterwards.
        elapsed_ = std::max(elapsed_, static_cast<double>(duration_));
        return;
    }
    double t = elapsed_ / duration_;
    // Within the epsilon of the end counts as the end, so update(1) lands exactly on time.
    if (elapsed_ + kEpsilon >= duration_) t = 1;
    update(static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

bool FiniteTimeAction::isDone() const {
    return !firstStep_ && elapsed_ + kEpsilon >= duration_;
}

double FiniteTimeAction::remaining() const {
    if (firstStep_) return duration_;
    return std::max(0.0, static_cast<double>(duration_) - elapsed_);
}

} // namespace engine
