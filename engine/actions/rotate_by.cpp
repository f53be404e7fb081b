/*
 * Adds a growing share of the turn to the rotation read at start.
 */
#include "engine/actions/rotate_by.h"

#include "engine/scene/node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    return autoreleased(new RotateBy(duration, deltaDegrees));
}

void RotateBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    // Starting at 350 with a delta of 90, it ends at 440.
    if (target_) target_->setRotation(start_ + delta_ * t);
}

} // namespace engine
