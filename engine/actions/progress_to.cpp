/*
 * Interpolates from the percentage found at start, checking the node's type both then and at each
 * update.
 */
#include "engine/actions/progress_to.h"

#include "engine/scene/progress_timer.h"

namespace engine {

ProgressTo* ProgressTo::create(float duration, float percentage) {
    return autoreleased(new ProgressTo(duration, percentage));
}

void ProgressTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // On another node type start_ keeps its old value, which update() then leaves unused.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) start_ = timer->getPercentage();
}

void ProgressTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) {
        timer->setPercentage(t >= 1 ? end_ : start_ + (end_ - start_) * t);
    }
}

} // namespace engine
