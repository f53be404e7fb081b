#include "engine/actions/delay_time.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime(duration);
    action->autorelease();
    return action;
}

} // namespace engine
