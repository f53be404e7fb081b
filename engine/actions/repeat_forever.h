// Runs an action again and again until stopped, restarting it (with fresh start values) each
// time and handing on the time left over, so it keeps exact phase.
#pragma once

#include "engine/actions/action.h"
#include "engine/actions/finite_time_action.h"
#include "engine/base/ref.h"

namespace engine {

class RepeatForever : public Action {
  public:
    // Null when `action` is null.
    static RepeatForever* create(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

  private:
    explicit RepeatForever(FiniteTimeAction* action) : inner_(action) {}

    RefPtr<FiniteTimeAction> inner_;
};

} // namespace engine
