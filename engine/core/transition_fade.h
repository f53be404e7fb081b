// A transition through a colour: the outgoing scene fades into the colour during the first half,
// the incoming scene out of it during the second half.
#pragma once

#include <cstdint>

#include "engine/core/damage_tracker.h"
#include "engine/core/transition_scene.h"

namespace engine {

class TransitionFade : public TransitionScene {
  public:
    // Through black. Null when `scene` is null.
    static TransitionFade* create(float duration, Scene* scene);
    // Through the colour (r, g, b), 0–255 each (white for the settings overlay's home button).
    static TransitionFade* create(float duration, Scene* scene, std::uint8_t r, std::uint8_t g,
                                  std::uint8_t b);

    void visit(Canvas& canvas, const AffineTransform& parentToTarget) override;
    // How many times the incoming scene itself was drawn (not copied from its kept picture).
    int inSceneDrawCount() const { return inSceneDrawings_; }

  private:
    // The incoming scene over black, over the whole target. While it stays as it was (nothing
    // in it moved or changed since the frame before, as a damage tracker sees it), it is copied
    // from a picture of its last drawing, kept in the memory of the scene left's picture (no
    // longer shown); the first two frames draw it, so the canvas keeps its drawings for the
    // frames after the transition. Another canvas, clipped or transformed, draws it afresh.
    void drawInScene(Canvas& canvas, const AffineTransform& parentToTarget);

    std::uint8_t red_ = 0, green_ = 0, blue_ = 0;
    DamageTracker inDamage_;
    struct KeptInScene {
        Image picture;
        bool valid = false;
        AffineTransform transform;
        std::uint64_t generation = 0;
    } keptIn_;
    int inSceneDrawings_ = 0;
    bool keptAhead_ = false;
};

} // namespace engine
