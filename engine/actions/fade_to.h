// Changes a node's opacity from its value when the action starts to a fixed value.
#pragma once

#include <cstdint>

#include "engine/actions/finite_time_action.h"

namespace engine {

class FadeTo : public FiniteTimeAction {
  public:
    static FadeTo* create(float duration, std::uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    FadeTo(float duration, std::uint8_t opacity) : FiniteTimeAction(duration), end_(opacity) {}

    std::uint8_t start_ = 0;
    std::uint8_t end_;
};

} // namespace engine
