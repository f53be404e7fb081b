/*
 * Works between two values fixed at creation, so it reads nothing at start.
 */
#include "engine/actions/progress_from_to.h"

#include "engine/scene/progress_timer.h"

namespace engine {

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return autoreleased(new ProgressFromTo(duration, fromPercentage, toPercentage));
}

void ProgressFromTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) {
        // From 20 to 80, t = 0.5 sets 50.
        timer->setPercentage(t >= 1 ? to_ : from_ + (to_ - from_) * t);
    }
}

} // namespace engine
