/*
 * Places the node relative to a start position saved once per run.
 */
#include "engine/actions/move_by.h"

#include "engine/scene/node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, Point delta) {
    return autoreleased(new MoveBy(duration, delta));
}

void MoveBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    // Each update overwrites the position, so two such moves running at once do not add up.
    if (target_) target_->setPosition(start_ + delta_ * t);
}

} // namespace engine
