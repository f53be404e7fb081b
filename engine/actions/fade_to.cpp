/*
 * Interpolates linearly between the opacity read at start and the requested one.
 */
#include "engine/actions/fade_to.h"

#include <cmath>

#include "engine/scene/node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}

void FadeTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float from = start_, to = end_;
    // Going from 200 to 100, t = 0.25 gives 200 - 25 = 175.
    float value = from + (to - from) * t;
    target_->setOpacity(static_cast<std::uint8_t>(std::lround(value)));
}

} // namespace engine
