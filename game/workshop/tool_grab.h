// What a touch that grabs a rotary tool starts: the tool's looping sound and the spin of its
// turning part. Both belong to that touch: they end when it ends or is cancelled, or when a
// newer grab takes the tool over, so no loop or spin outlives the finger that started it.
#pragma once

#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/touch.h"
#include "engine/scene/node.h"

namespace game {

class ToolGrab {
  public:
    ToolGrab(const char* loopSound, float spinSeconds, float spinDegrees)
        : loopSound_(loopSound), spinSeconds_(spinSeconds), spinDegrees_(spinDegrees) {}

    // A touch began on the tool: whatever an earlier touch started ends, this touch's loop and
    // spin start, and the tool keeps the offset from the finger at which it was taken.
    void grab(const engine::Touch& touch, engine::Node* tool, engine::Node* spinner);
    // Touches ended or were cancelled: true, after ending the loop and spin, when the touch
    // that grabbed is among them.
    bool release(const std::vector<engine::Touch*>& touches);
    // Ends the loop and the spin, whoever started them (the tool leaves).
    void stop();
    // Where the tool goes for the finger at `location`.
    engine::Point follow(engine::Point location) const { return location + offset_; }
    // The touch of a moved set that drags the tool: the one that grabbed it when it is among
    // them (a second finger does not pull the tool away), else the first.
    const engine::Touch* dragging(const std::vector<engine::Touch*>& touches) const;
    // A touch holds the tool now.
    bool holding() const { return owner_ >= 0; }

  private:
    const char* loopSound_;
    float spinSeconds_;
    float spinDegrees_;
    int owner_ = -1;
    unsigned loop_ = 0;
    engine::RefPtr<engine::Node> spinner_;
    engine::RefPtr<engine::Action> spin_;
    engine::Point offset_;
};

} // namespace game
