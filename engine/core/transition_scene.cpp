#include "engine/core/transition_scene.h"

#include <algorithm>

#include "engine/core/scheduler.h"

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

RefPtr<Scene> TransitionScene::finish() {
    outScene_.reset();
    elapsed_ = duration_;
    return std::move(inScene_);
}

} // namespace engine
