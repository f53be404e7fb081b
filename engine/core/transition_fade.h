// A transition through a colour: the outgoing scene fades into the colour during the first half,
// the incoming scene out of it during the second half.
#pragma once

#include <cstdint>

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

  private:
    std::uint8_t red_ = 0, green_ = 0, blue_ = 0;
};

} // namespace engine
