/*
 * Ties a looping sound and an endless spin to the finger that holds a tool. The touch id stored by
 * grab lets dragging and release pick that finger out from others, and stop ends both effects and
 * clears the owner.
 */
#include "game/workshop/tool_grab.h"

#include "engine/actions/actions.h"
#include "game/core/helping.h"

namespace game {

void ToolGrab::grab(const engine::Touch& touch, engine::Node* tool, engine::Node* spinner) {
    // Ends any earlier grab first, because its loop and spin handles are overwritten below.
    stop();
    owner_ = touch.getId();
    offset_ = tool->getPosition() - touch.getLocation();
    loop_ = helping::playSoundInLoop(loopSound_);
    spinner_ = spinner;
    spin_ = engine::RepeatForever::create(engine::RotateBy::create(spinSeconds_, spinDegrees_));
    spinner->runAction(spin_.get());
}

bool ToolGrab::release(const std::vector<engine::Touch*>& touches) {
    for (const engine::Touch* touch : touches) {
        if (touch->getId() == owner_) {
            stop();
            return true;
        }
    }
    return false;
}

const engine::Touch* ToolGrab::dragging(const std::vector<engine::Touch*>& touches) const {
    for (const engine::Touch* touch : touches) {
        if (touch->getId() == owner_) return touch;
    }
    // Without the owner in the list, the first touch stands in for it.
    return touches.empty() ? nullptr : touches.front();
}

void ToolGrab::stop() {
    helping::pauseSoundInLoop(loop_);
    loop_ = 0;
    if (spinner_ && spin_) spinner_->stopAction(spin_.get());
    spin_.reset();
    spinner_.reset();
    owner_ = -1;
}

} // namespace game
