// Runs actions at the same time; done when the longest is done.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/finite_time_action.h"
#include "engine/base/ref.h"

namespace engine {

class Spawn : public FiniteTimeAction {
  public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stepExact(double dt) override;
    bool isDone() const override;
    void stop() override;
    // Does nothing, as stepExact advances the parts itself.
    void update(float) override {}

  private:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration);

    // Holds a reference to each part, which keeps them alive past the autorelease pool's drain.
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // Parallel to actions_: true once that part has finished and been stopped, until
    // startWithTarget clears it.
    std::vector<bool> finished_;
};

} // namespace engine
