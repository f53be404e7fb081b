#include "engine/core/transition_fade.h"

#include <cmath>

#include "engine/core/director.h"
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
        // Halfway through the first half, when the switch's work is done: the incoming scene's
        // drawings are made on the worker while the frames only copy the scene left, so its
        // first frame draws from them instead of resampling every picture.
        if (t >= 0.25f && !keptAhead_ && inScene_ && !canvas.isClipped() &&
            canvas.colorMask() == kColorMaskAll && parentToTarget == AffineTransform::identity()) {
            keptAhead_ = true;
            canvas.beginKeepingAhead();
            inScene_->visit(canvas, parentToTarget);
            canvas.endKeepingAhead();
        }
    } else if (shown) {
        drawInScene(canvas, parentToTarget);
    } else {
        canvas.clear(0, 0, 0, 1);
    }
    auto alpha = static_cast<std::uint8_t>(std::lround(std::clamp(veil, 0.0f, 1.0f) * 255));
    if (alpha == 0) return;
    Size size = getContentSize();
    canvas.fillRect(Rect(0, 0, size.width, size.height), parentToTarget,
                    argb(255, red_, green_, blue_), alpha);
}

void TransitionFade::drawInScene(Canvas& canvas, const AffineTransform& parentToTarget) {
    const Image& target = canvas.target();
    bool whole = !canvas.isClipped() && canvas.colorMask() == kColorMaskAll;
    std::uint64_t generation = Director::shared().renderingGeneration();
    // Only what the whole target shows through the director's transform is tracked and kept.
    bool tracked = whole && parentToTarget == AffineTransform::identity();
    bool still =
        tracked && inDamage_.collect(inScene_.get(), target.width(), target.height()).empty();
    KeptInScene& kept = keptIn_;
    if (still && kept.valid && kept.picture.width() == target.width() &&
        kept.picture.height() == target.height() && kept.transform == parentToTarget &&
        kept.generation == generation) {
        // Opaque (drawn over black), so the canvas copies it in place of what is under it.
        canvas.drawImage(kept.picture, AffineTransform::identity());
        return;
    }
    canvas.clear(0, 0, 0, 1);
    inScene_->visit(canvas, parentToTarget);
    ++inSceneDrawings_;
    // Another canvas's drawing changes nothing of what is tracked and kept for the director's.
    if (!tracked) return;
    kept.valid = false;
    // Kept once the scene has stood still since the frame before, which drew it too (so the
    // canvas has seen its pictures twice and keeps their drawings): one that moves on every frame
    // is never copied for nothing.
    if (!still) return;
    if (kept.picture.empty()) kept.picture = takeOutScenePicture();
    kept.picture = target; // Into that memory when it is the same size: nothing is allocated.
    kept = {std::move(kept.picture), true, parentToTarget, generation};
}

} // namespace engine
