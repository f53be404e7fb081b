// Waits; used inside sequences.
#pragma once

#include "engine/actions/finite_time_action.h"

namespace engine {

class DelayTime : public FiniteTimeAction {
  public:
    static DelayTime* create(float duration);

    // Empty because the wait shows only in isDone(), which stays false until the duration has
    // elapsed.
    void update(float) override {}

  private:
    explicit DelayTime(float duration) : FiniteTimeAction(duration) {}
};

} // namespace engine
