// Moves a node in a straight line from where it is when the action starts to a fixed position.
#pragma once

#include "engine/actions/finite_time_action.h"
#include "engine/base/geometry.h"

namespace engine {

class MoveTo : public FiniteTimeAction {
  public:
    static MoveTo* create(float duration, Point position);

    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    MoveTo(float duration, Point position) : FiniteTimeAction(duration), end_(position) {}

    Point start_;
    Point end_;
};

} // namespace engine
