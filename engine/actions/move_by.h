// Moves a node by a fixed offset from where it is when the action starts.
#pragma once

#include "engine/actions/finite_time_action.h"
#include "engine/base/geometry.h"

namespace engine {

class MoveBy : public FiniteTimeAction {
  public:
    static MoveBy* create(float duration, Point delta);

    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    MoveBy(float duration, Point delta) : FiniteTimeAction(duration), delta_(delta) {}

    Point start_;
    Point delta_;
};

} // namespace engine
