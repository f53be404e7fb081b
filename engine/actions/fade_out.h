// Fades a node out: its opacity goes from 255, whatever it was, to 0.
#pragma once

#include "engine/actions/finite_time_action.h"

namespace engine {

class FadeOut : public FiniteTimeAction {
  public:
    static FadeOut* create(float duration);

    void update(float t) override;

  private:
    explicit FadeOut(float duration) : FiniteTimeAction(duration) {}
};

} // namespace engine
