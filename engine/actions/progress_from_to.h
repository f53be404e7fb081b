// Changes a ProgressTimer's percentage from one fixed value to another. On any other node it
// does nothing.
#pragma once

#include "engine/actions/finite_time_action.h"

namespace engine {

class ProgressFromTo : public FiniteTimeAction {
  public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);

    void update(float t) override;

  private:
    ProgressFromTo(float duration, float from, float to)
        : FiniteTimeAction(duration), from_(from), to_(to) {}

    float from_;
    float to_;
};

} // namespace engine
