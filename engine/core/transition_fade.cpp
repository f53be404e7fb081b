#include "engine/core/transition_fade.h"

#include <cmath>

#include "engine/render/canvas.h"
#include "engine/render/image.h"

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, 0, 0, 0);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, std::uint8_t r, std::uint8_t g,
                                       std::uint8_t b) {
    return autoreleased(new TransitionFade, [&](TransitionFade& transition) {
        if (!transition.initWithDuration(duration, scene)) return false;
        transition.red_ = r;
        transition.green_ = g;
        transition.blue_ = b;
        return true;
    });
}

void TransitionFade::visit(Canvas& canvas, const AffineTransform& parentToTarget) {
    float t = getProgress();
    // First half: the old scene under a growing veil of colour; second half: the new scene as
    // the veil lifts.
    Scene* shown = t < 0.5f ? outScene_.get() : inScene_.get();
    float veil = t < 0.5f ? t * 2 : (1 - t) * 2;
    if (t < 0.5f) {
        visitOutScene(canvas, parentToTarget);
    } else {
        canvas.clear(0, 0, 0, 1);
        if (shown) shown->visit(canvas, parentToTarget);
    }
    auto alpha = static_cast<std::uint8_t>(std::lround(std::clamp(veil, 0.0f, 1.0f) * 255));
    if (alpha == 0) return;
    Size size = getContentSize();
    canvas.fillRect(Rect(0, 0, size.width, size.height), parentToTarget,
                    argb(255, red_, green_, blue_), alpha);
}

} // namespace engine
