// Scales a node from its scale when the action starts to fixed x and y scales.
#pragma once

#include "engine/actions/finite_time_action.h"

namespace engine {

class ScaleTo : public FiniteTimeAction {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);

    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    ScaleTo(float duration, float sx, float sy)
        : FiniteTimeAction(duration), endX_(sx), endY_(sy) {}

    float startX_ = 1, startY_ = 1;
    float endX_, endY_;
};

} // namespace engine
