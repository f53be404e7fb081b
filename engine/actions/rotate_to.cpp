#include "engine/actions/rotate_to.h"

#include <cmath>

#include "engine/scene/node.h"

namespace engine {

RotateTo* RotateTo::create(float duration, float degrees) {
    return autoreleased(new RotateTo(duration, degrees));
}

void RotateTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getRotation();
    // The short way round: the turn is at most half a circle either way.
    float diff = std::fmod(end_ - start_, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    delta_ = diff;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // The turn ends on the asked-for angle itself (the same direction as start + delta), so the
    // node reads back the value it was turned to.
    target_->setRotation(t >= 1 ? end_ : start_ + delta_ * t);
}

} // namespace engine
