// Calls a function with the action's node once, on its first step (it takes no time). The call
// is skipped, and counted as a stray callback, if the node is no longer running.
#pragma once

#include <functional>

#include "engine/actions/finite_time_action.h"

namespace engine {

class CallFuncN : public FiniteTimeAction {
  public:
    static CallFuncN* create(std::function<void(Node*)> function);

    void update(float t) override;

  private:
    explicit CallFuncN(std::function<void(Node*)> function)
        : FiniteTimeAction(0), function_(std::move(function)) {}

    std::function<void(Node*)> function_;
};

} // namespace engine
