/*
 * Interpolates from the position read at start to the fixed end.
 */
#include "engine/actions/move_to.h"

#include "engine/scene/node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, Point position) {
    return autoreleased(new MoveTo(duration, position));
}

void MoveTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    // Adding the scaled difference could miss the end by a rounding error, so the end itself is
    // set.
    if (t >= 1) {
        target_->setPosition(end_);
        return;
    }
    target_->setPosition(start_ + (end_ - start_) * t);
}

} // namespace engine
