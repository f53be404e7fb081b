#include "engine/core/transition_scene.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/core/scheduler.h"
#include "engine/render/canvas.h"

namespace engine {

bool TransitionScene::initWithDuration(float duration, Scene* inScene) {
    if (!inScene || !Scene::init()) return false;
    duration_ = duration < 0 ? 0 : duration;
    inScene_ = inScene;
    return true;
}

float TransitionScene::getProgress() const {
    if (duration_ <= 0) return 1;
    return static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
}

bool TransitionScene::isFinished() const {
    return elapsed_ + Scheduler::kEpsilon >= duration_;
}

void TransitionScene::start(Scene* outScene) {
    outScene_ = outScene;
    elapsed_ = 0;
    // The incoming scene runs from the start of the transition; the outgoing one is only drawn.
    if (inScene_ && !inScene_->isRunning()) inScene_->onEnter();
}

void TransitionScene::advanceTime(double dt) {
    elapsed_ += dt;
}

void TransitionScene::visitOutScene(Canvas& canvas, const AffineTransform& parentToTarget) {
    if (!outScene_) return;
    const Image& target = canvas.target();
    std::uint64_t generation = Director::shared().renderingGeneration();
    KeptOutScene& kept = keptOut_;
    if (kept.picture.width() == target.width() && kept.picture.height() == target.height() &&
        kept.transform == parentToTarget && kept.generation == generation) {
        // Opaque (drawn over black), so the canvas copies it in place of what is under it.
        canvas.drawImage(kept.picture, AffineTransform::identity());
        return;
    }
    canvas.clear(0, 0, 0, 1);
    outScene_->visit(canvas, parentToTarget);
    ++outSceneDrawings_;
    // Only a drawing of the whole target, with every channel, is the picture to keep.
    if (!canvas.isClipped() && canvas.colorMask() == kColorMaskAll) {
        // The resampled drawings of the scene that was left are on the target now, so they go
        // before the copy is made: memory is better spent on the incoming scene, and the two
        // are never held together.
        Canvas::dropKeptDrawings();
        canvas.letGoOfDroppedDrawings();
        kept.picture = target;
        kept.transform = parentToTarget;
        kept.generation = generation;
    }
}

RefPtr<Scene> TransitionScene::finish() {
    keptOut_ = {};
    outScene_.reset();
    elapsed_ = duration_;
    return std::move(inScene_);
}

} // namespace engine
