// Fades a node in: its opacity goes from 0, whatever it was, to 255.
#pragma once

#include "engine/actions/finite_time_action.h"

namespace engine {

class FadeIn : public FiniteTimeAction {
  public:
    static FadeIn* create(float duration);

    void update(float t) override;

  private:
    explicit FadeIn(float duration) : FiniteTimeAction(duration) {}
};

} // namespace engine
