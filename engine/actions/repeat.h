// Runs an action a fixed number of times in a row, restarting it (with fresh start values) each
// time and handing on the time left over, so the repeats keep exact phase.
#pragma once

#include "engine/actions/finite_time_action.h"
#include "engine/base/ref.h"

namespace engine {

class Repeat : public FiniteTimeAction {
  public:
    // Null when `action` is null.
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stepExact(double dt) override;
    bool isDone() const override;
    void stop() override;
    void update(float) override {}

  private:
    Repeat(FiniteTimeAction* action, unsigned times);

    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned completed_ = 0;
};

} // namespace engine
