// Changes a ProgressTimer's percentage from its value when the action starts to a fixed value.
// On any other node it does nothing.
#pragma once

#include "engine/actions/finite_time_action.h"

namespace engine {

class ProgressTo : public FiniteTimeAction {
  public:
    static ProgressTo* create(float duration, float percentage);

    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    ProgressTo(float duration, float percentage) : FiniteTimeAction(duration), end_(percentage) {}

    float start_ = 0;
    float end_;
};

} // namespace engine
