/*
 * Builds the autoreleased wait; its timing is all inherited.
 */
#include "engine/actions/delay_time.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration));
}

} // namespace engine
