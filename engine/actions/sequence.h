// Runs actions one after the other as a list of steps. Time left over when a step ends goes to
// the next step in the same tick, so the sequence ends exactly on time.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/finite_time_action.h"
#include "engine/base/ref.h"

namespace engine {

class Sequence : public FiniteTimeAction {
  public:
    // Null entries are skipped; an empty list gives an action that is done at once.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stepExact(double dt) override;
    bool isDone() const override;
    void stop() override;
    void update(float) override {}

  private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float duration);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

} // namespace engine
