// Turns a node to a fixed angle the short way round (at most 180 degrees either way) from its
// rotation when the action starts, ending with exactly that angle.
#pragma once

#include "engine/actions/finite_time_action.h"

namespace engine {

class RotateTo : public FiniteTimeAction {
  public:
    static RotateTo* create(float duration, float degrees);

    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateTo(float duration, float degrees) : FiniteTimeAction(duration), end_(degrees) {}

    float end_;
    float start_ = 0;
    float delta_ = 0;
};

} // namespace engine
