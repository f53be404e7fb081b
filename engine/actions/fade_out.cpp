/*
 * Sets opacity from the progress still to go.
 */
#include "engine/actions/fade_out.h"

#include <cmath>

#include "engine/scene/node.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration));
}

void FadeOut::update(float t) {
    // At t = 0.25, 191.25 rounds to 191.
    if (target_) target_->setOpacity(static_cast<std::uint8_t>(std::lround(255.0f * (1 - t))));
}

} // namespace engine
