#include "engine/core/transition_scene.h"

#include <algorithm>
#include <optional>
#include <utility>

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
    if (!outScene_) {
        canvas.clear(0, 0, 0, 1);
        return;
    }
    const Image& target = canvas.target();
    std::uint64_t generation = Director::shared().renderingGeneration();
    KeptOutScene& kept = keptOut_;
    if (kept.picture.width() == target.width() && kept.picture.height() == target.height() &&
        kept.transform == parentToTarget && kept.generation == generation) {
        // Opaque (drawn over black), so the canvas copies it in place of what is under it.
        canvas.drawImage(kept.picture, AffineTransform::identity());
        return;
    }
    if (std::optional<PixelBox> drawnOver = partDrawnOver(canvas, parentToTarget)) {
        if (!drawnOver->empty()) {
            // The incoming scene's first frame drew over part of it (a robot on its way in from
            // the left): only that part is drawn again, then the target is kept.
            int h = target.height();
            canvas.setClip(Rect(
                static_cast<float>(drawnOver->x0), static_cast<float>(h - drawnOver->y1),
                static_cast<float>(drawnOver->width()), static_cast<float>(drawnOver->height())));
            canvas.clear(0, 0, 0, 1);
            outScene_->visit(canvas, parentToTarget);
            canvas.resetClip();
            ++outSceneDrawings_;
            letGoOfOutSceneDrawings(canvas);
            keepTarget(canvas, parentToTarget);
            return;
        }
        // The first frame leaves the target as it is; the next copies it while it is unchanged.
        if (!std::exchange(shownOut_.firstFrame, false)) keepTarget(canvas, parentToTarget);
        return;
    }
    canvas.clear(0, 0, 0, 1);
    outScene_->visit(canvas, parentToTarget);
    ++outSceneDrawings_;
    // Only a drawing of the whole target, with every channel, is the picture to keep.
    if (!canvas.isClipped() && canvas.colorMask() == kColorMaskAll) {
        letGoOfOutSceneDrawings(canvas);
        keepTarget(canvas, parentToTarget);
    }
}

void TransitionScene::takeTargetAsOutScene(Canvas& canvas, const AffineTransform& parentToTarget) {
    if (!outScene_ || canvas.isClipped() || canvas.colorMask() != kColorMaskAll) return;
    letGoOfOutSceneDrawings(canvas);
    const Image& target = canvas.target();
    shownOut_ = {&target,
                 target.width(),
                 target.height(),
                 target.changeStamp(),
                 parentToTarget,
                 Director::shared().renderingGeneration(),
                 true};
    keptOut_ = {};
    preparedPicture_.prepare(target.width(), target.height(), true);
}

std::optional<PixelBox>
TransitionScene::partDrawnOver(Canvas& canvas, const AffineTransform& parentToTarget) const {
    const Image& target = canvas.target();
    if (shownOut_.target != &target || shownOut_.width != target.width() ||
        shownOut_.height != target.height() || shownOut_.transform != parentToTarget ||
        shownOut_.generation != Director::shared().renderingGeneration() || canvas.isClipped() ||
        canvas.colorMask() != kColorMaskAll)
        return std::nullopt;
    return target.changedSince(shownOut_.stamp);
}

void TransitionScene::letGoOfOutSceneDrawings(Canvas& canvas) {
    // The resampled drawings of the scene that was left are on the target now, so they go before
    // the copy is made: memory is better spent on the incoming scene, and the two are never held
    // together. What is kept from now on is the incoming scene's, so the end keeps it.
    Canvas::dropKeptDrawings();
    canvas.letGoOfDroppedDrawings();
}

void TransitionScene::keepTarget(Canvas& canvas, const AffineTransform& parentToTarget) {
    const Image& target = canvas.target();
    Image picture = preparedPicture_.take(target.width(), target.height());
    shownOut_ = {};
    // Into the prepared memory, when there is some: the same size, so nothing is allocated.
    picture = target;
    keptOut_ = {std::move(picture), parentToTarget, Director::shared().renderingGeneration()};
}

Image TransitionScene::takeOutScenePicture() {
    Image picture = std::move(keptOut_.picture);
    keptOut_ = {};
    return picture;
}

std::optional<int> TransitionScene::incomingShift(const AffineTransform&) const {
    return std::nullopt;
}

void TransitionScene::visitInScene(Canvas& canvas, const AffineTransform& parentToTarget,
                                   int pixels) {
    if (!inScene_) return;
    const Image& target = canvas.target();
    canvas.watchForCover(PixelBox{pixels, 0, target.width(), target.height()}.intersect(
        PixelBox{0, 0, target.width(), target.height()}));
    bool keeps = canvas.keepsDrawings();
    canvas.setKeepsDrawings(false);
    canvas.setPixelShift(pixels, 0);
    inScene_->visit(canvas, parentToTarget);
    canvas.setPixelShift(0, 0);
    canvas.setKeepsDrawings(keeps);
    incomingHid_ = canvas.endCoverWatch();
}

RefPtr<Scene> TransitionScene::finish() {
    keptOut_ = {};
    shownOut_ = {};
    preparedPicture_.reset();
    outScene_.reset();
    elapsed_ = duration_;
    return std::move(inScene_);
}

} // namespace engine
