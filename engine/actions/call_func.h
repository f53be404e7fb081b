// Calls a function once, on its first step (it takes no time). The call is skipped, and counted
// as a stray callback, if its node is no longer running.
#pragma once

#include <functional>

#include "engine/actions/finite_time_action.h"

namespace engine {

class CallFunc : public FiniteTimeAction {
  public:
    static CallFunc* create(std::function<void()> function);

    void update(float t) override;

  private:
    explicit CallFunc(std::function<void()> function)
        : FiniteTimeAction(0), function_(std::move(function)) {}

    std::function<void()> function_;
};

} // namespace engine
