#include "engine/core/transition_slide_in_r.h"

namespace engine {

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
    return autoreleased(new TransitionSlideInR, [&](auto& transition) {
        return transition.initWithDuration(duration, scene);
    });
}

float TransitionSlideInR::incomingOffset() const {
    return getContentSize().width * (1 - getProgress());
}

void TransitionSlideInR::visit(Canvas& canvas, const AffineTransform& parentToTarget) {
    visitOutScene(canvas, parentToTarget);
    if (inScene_) {
        inScene_->visit(canvas,
                        parentToTarget.after(AffineTransform::translation(incomingOffset(), 0)));
    }
}

} // namespace engine
