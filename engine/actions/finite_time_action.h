// An action with a duration: it keeps its elapsed time (in double, so sequences end exactly on
// time) and maps it to a progress from 0 to 1 for update().
#pragma once

#include "engine/actions/action.h"

namespace engine {

class FiniteTimeAction : public Action {
  public:
    // Durations below this complete on their first step.
    static constexpr double kTinyDuration = 1e-6;
    // Durations are floats (0.3f is 0.3 + 1.2e-8), so the end counts as reached within 10 µs,
    // far below a tick.
    static constexpr double kEpsilon = 1e-5;

    float getDuration() const { return duration_; }
    double getElapsed() const { return elapsed_; }

    // Resets the elapsed time and reads the start values.
    void startWithTarget(Node* target) override;
    // Adds `dt` and calls update() with the progress, clamped to 1.
    void step(float dt) override;
    // The same with double precision; composite actions use it to hand on exact remainders.
    virtual void stepExact(double dt);
    bool isDone() const override;
    // The time this action still needs to finish (0 when done).
    double remaining() const;

    // Applies the state at progress `t` (0..1).
    virtual void update(float t) = 0;

  protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}

    float duration_;
    double elapsed_ = 0;
    bool firstStep_ = true;
};

} // namespace engine
