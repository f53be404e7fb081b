// Turns a node by a fixed angle (positive clockwise) from its rotation when the action starts;
// the rotation is not normalised, so repeated turns keep adding up.
#pragma once

#include "engine/actions/finite_time_action.h"

namespace engine {

class RotateBy : public FiniteTimeAction {
  public:
    static RotateBy* create(float duration, float deltaDegrees);

    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateBy(float duration, float delta) : FiniteTimeAction(duration), delta_(delta) {}

    float start_ = 0;
    float delta_;
};

} // namespace engine
