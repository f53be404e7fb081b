/*
 * Sets opacity straight from progress, with no start value read.
 */
#include "engine/actions/fade_in.h"

#include <cmath>

#include "engine/scene/node.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration));
}

void FadeIn::update(float t) {
    // At t = 0.5, 127.5 rounds to 128.
    if (target_) target_->setOpacity(static_cast<std::uint8_t>(std::lround(255.0f * t)));
}

} // namespace engine
