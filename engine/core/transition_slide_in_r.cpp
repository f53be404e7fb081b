/*
 * Slides the incoming scene over the outgoing one by an offset that shrinks with progress, in
 * whole target pixels where the transform allows, else as a plain translation.
 */
#include "engine/core/transition_slide_in_r.h"

#include <cmath>

namespace engine {

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
    return autoreleased(new TransitionSlideInR, [&](auto& transition) {
        return transition.initWithDuration(duration, scene);
    });
}

float TransitionSlideInR::incomingOffset() const {
    return getContentSize().width * (1 - getProgress());
}

std::optional<int> TransitionSlideInR::incomingShift(const AffineTransform& parentToTarget) const {
    // Written as a negation so that a NaN scale is refused too.
    if (parentToTarget.b != 0 || parentToTarget.c != 0 || !(parentToTarget.a > 0))
        return std::nullopt;
    // Width 800, progress 0.25 and scale 2 give 600 * 2 = 1200 pixels.
    return static_cast<int>(std::lround(incomingOffset() * parentToTarget.a));
}

void TransitionSlideInR::visit(Canvas& canvas, const AffineTransform& parentToTarget) {
    // Has to come first: it paints the whole target and would cover the incoming scene.
    visitOutScene(canvas, parentToTarget);
    if (!inScene_) return;
    if (std::optional<int> pixels = incomingShift(parentToTarget)) {
        visitInScene(canvas, parentToTarget, *pixels);
        return;
    }
    inScene_->visit(canvas,
                    parentToTarget.after(AffineTransform::translation(incomingOffset(), 0)));
}

} // namespace engine
