/*
 * Interpolates x and y separately from the scales found at start.
 */
#include "engine/actions/scale_to.h"

#include "engine/scene/node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) {
    // One value serves both axes, so a node with unequal scales ends up with equal ones.
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleTo(duration, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // At the end the requested scale itself is set, free of rounding error.
    target_->setScaleX(t >= 1 ? endX_ : startX_ + (endX_ - startX_) * t);
    target_->setScaleY(t >= 1 ? endY_ : startY_ + (endY_ - startY_) * t);
}

} // namespace engine
