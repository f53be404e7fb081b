// A transition in which the incoming scene slides in from the right, from x = window width to
// x = 0, over the outgoing scene, which stays still.
#pragma once

#include "engine/core/transition_scene.h"

namespace engine {

class TransitionSlideInR : public TransitionScene {
  public:
    // Null when `scene` is null.
    static TransitionSlideInR* create(float duration, Scene* scene);

    // The incoming scene's horizontal offset at the current progress (drawing only: the scene's
    // own position does not change).
    float incomingOffset() const;

    // The offset in whole pixels of a target that is not turned; it is drawn there.
    std::optional<int> incomingShift(const AffineTransform& parentToTarget) const override;
    void visit(Canvas& canvas, const AffineTransform& parentToTarget) override;
};

} // namespace engine
