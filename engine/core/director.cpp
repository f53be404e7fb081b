#include "engine/core/director.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/base/background_work.h"
#include "engine/base/log.h"
#include "engine/base/work_queue.h"
#include "engine/core/notification_center.h"
#include "engine/core/transition_scene.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

namespace engine {

Director& Director::shared() {
    // Never destroyed: nodes released during static destruction still reach it safely.
    static Director* director = new Director;
    return *director;
}

void Director::setView(Size frameSize) {
    winSize_ = frameSize;
    hasView_ = true;
    TextureCache::shared().setFactor(TextureCache::factorForWindow(frameSize));
    dirty_ = true;
    drawnTarget_ = {};
}

void Director::setDamageTracking(bool enabled) {
    damageTracking_ = enabled;
    drawnTarget_ = {};
    damage_.forget();
}

Scene* Director::getRunningScene() const {
    if (auto* transition = dynamic_cast<TransitionScene*>(running_.get())) {
        return transition->getInScene();
    }
    return running_.get();
}

Scene* Director::getActiveScene() const {
    if (switchPending_) return nullptr;
    if (auto* transition = dynamic_cast<TransitionScene*>(running_.get())) {
        return transition->getInScene();
    }
    return running_.get();
}

bool Director::isInTransition() const {
    return dynamic_cast<TransitionScene*>(running_.get()) != nullptr;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logAt(LogLevel::Error, "runWithScene: no scene");
        return;
    }
    if (running_ || switchPending_) {
        replaceScene(scene);
        return;
    }
    running_ = scene;
    input_.clear();
    scene->onEnter();
    dirty_ = true;
}

void Director::leaveScene(Scene* scene) {
    if (!scene) return;
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) {
        // Leaving a transition leaves its incoming scene, which is the one that was running.
        if (Scene* in = transition->getInScene(); in && in->isRunning()) in->onExit();
        return;
    }
    if (scene->isRunning()) scene->onExit();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logAt(LogLevel::Error, "replaceScene: no scene");
        return;
    }
    if (!switchPending_) {
        // The running scene is left now, so nothing of it acts again, even later in this tick.
        input_.clear();
        leaveScene(running_.get());
    }
    pending_ = scene;
    switchPending_ = true;
    dirty_ = true;
}

void Director::finishTransition() {
    auto* transition = dynamic_cast<TransitionScene*>(running_.get());
    if (!transition) return;
    RefPtr<Scene> keep = running_;
    if (Scene* out = transition->getOutScene()) out->cleanup();
    running_ = transition->finish();
    dirty_ = true;
    // The drawings kept now are the incoming scene's: the scene left let go of its own when the
    // transition kept its picture (TransitionScene::visitOutScene).
    sceneLeft_ = true;
}

void Director::applyPendingScene() {
    if (auto* transition = dynamic_cast<TransitionScene*>(running_.get())) {
        if (!switchPending_) {
            transition->advanceTime(kTickSeconds);
            dirty_ = true;
            if (transition->isFinished()) finishTransition();
        }
    }
    if (!switchPending_) return;
    RefPtr<Scene> next = std::move(pending_);
    switchPending_ = false;
    RefPtr<Scene> old = running_;
    if (auto* transition = dynamic_cast<TransitionScene*>(old.get())) {
        // A replace during a transition ends it at once; its incoming scene is what is left.
        if (Scene* out = transition->getOutScene()) out->cleanup();
        old = transition->finish();
    }
    input_.clear();
    // What the screen left asked to keep ahead was for the screen after it, which this may not be.
    keptAhead_.clear();
    if (auto* transition = dynamic_cast<TransitionScene*>(next.get())) {
        running_ = next;
        transition->start(old.get());
    } else {
        if (old) old->cleanup();
        running_ = next;
        next->onEnter();
        sceneLeft_ = true;
        drawingsLeft_ = true;
    }
    dirty_ = true;
}

void Director::startAnimation() {
    animating_ = true;
    dirty_ = true;
}

void Director::tick() {
    if (!animating_) return;
    targetTime_ += kTickSeconds;
    step();
}

void Director::step() {
    // From here until the frame is drawn the worker holds back (BackgroundWork::setMainThreadBusy).
    BackgroundWork::shared().setMainThreadBusy(true);
    BackgroundWork::shared().beforeTick();
    MainThreadQueue::shared().runPending();
    scheduler_.update(static_cast<float>(kTickSeconds));
    actionManager_.update(static_cast<float>(kTickSeconds));
    applyPendingScene();
    ++ticks_;
    AutoreleasePool::shared().drain();
    if (sceneLeft_) {
        // The art of a screen that was left is not kept for the whole run: a phone has little
        // memory to spare.
        sceneLeft_ = false;
        TextureCache::shared().removeUnusedTextures();
        if (std::exchange(drawingsLeft_, false)) Canvas::dropKeptDrawings();
    }
    // Nothing to draw: no frame follows to end the busy spell (a listener that draws starts
    // another, and one that waits for the worker lets it work meanwhile).
    if (!dirty_) BackgroundWork::shared().setMainThreadBusy(false);
    if (tickListener_) tickListener_();
}

void Director::advance(double seconds) {
    if (!animating_) return;
    // Time asked for is kept apart from the clock, which runs ahead by up to a tick.
    targetTime_ += seconds;
    while (animating_ && totalTime() + Scheduler::kEpsilon < targetTime_) {
        step();
    }
    // Stopped on the way (the app went to the background): the rest of the time is dropped,
    // never replayed in a burst after the resume.
    if (!animating_) targetTime_ = totalTime();
}

namespace {

// Moves the pixels of `box` (rows from the top) left by `dx` columns.
void movePixelsLeft(Image& target, const PixelBox& box, int dx) {
    PixelBox to{box.x0 - dx, box.y0, box.x1 - dx, box.y1};
    if (to.empty()) return;
    std::uint32_t* pixels = target.pixelsToChange(to);
    for (int y = to.y0; y < to.y1; ++y) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * target.width();
        std::memmove(row + to.x0, row + box.x0, static_cast<std::size_t>(to.width()) * 4);
    }
}

// Boxes smaller than this share of the window are drawn without a survey: it walks the scene
// once more, and a small box has little to save.
constexpr std::int64_t kSurveyedShare = 4;
// Most pieces a box is split into around the pictures that cover parts of it.
constexpr int kMostPieces = 12;

void clipTo(Canvas& canvas, const PixelBox& box) {
    canvas.setClip(Rect(static_cast<float>(box.x0), static_cast<float>(canvas.height() - box.y1),
                        static_cast<float>(box.width()), static_cast<float>(box.height())));
}

// Draws `scene` into `box` (rows from the top) with the pixels that clearing the box to black and
// drawing the scene give. Where an opaque picture of the scene covers at least a quarter of the
// box, or of what is left of it around such a picture, that part is drawn from that picture on:
// nothing under it can show (the final screen's picture, shrinking over the scene, hides most of
// it, and a background covering the window needs no clear under it).
void drawCovered(Canvas& canvas, Node* scene, const PixelBox& box) {
    std::vector<Canvas::Cover> covers;
    if (box.area() * kSurveyedShare >= std::int64_t{canvas.width()} * canvas.height()) {
        clipTo(canvas, box);
        canvas.beginSurvey();
        scene->visit(canvas, AffineTransform::identity());
        covers = canvas.endSurvey();
    }
    std::vector<PixelBox> left{box};
    for (int pieces = 0; !left.empty(); ++pieces) {
        PixelBox piece = left.back();
        left.pop_back();
        clipTo(canvas, piece);
        auto cover = std::find_if(covers.rbegin(), covers.rend(), [&](const Canvas::Cover& c) {
            return c.area.intersect(piece).area() * 4 >= piece.area();
        });
        if (cover != covers.rend() && pieces < kMostPieces) {
            PixelBox under = cover->area.intersect(piece);
            clipTo(canvas, under);
            canvas.drawFrom(*cover);
            scene->visit(canvas, AffineTransform::identity());
            if (canvas.endSkip()) {
                // What is left of the piece around it: above, below, then either side.
                for (const PixelBox& rest : {PixelBox{piece.x0, piece.y0, piece.x1, under.y0},
                                             PixelBox{piece.x0, under.y1, piece.x1, piece.y1},
                                             PixelBox{piece.x0, under.y0, under.x0, under.y1},
                                             PixelBox{under.x1, under.y0, piece.x1, under.y1}})
                    if (!rest.empty()) left.push_back(rest);
                continue;
            }
            // The cover was not drawn after all (the survey saw another scene): drawn as usual.
            clipTo(canvas, piece);
        }
        canvas.clear(0, 0, 0, 1);
        scene->visit(canvas, AffineTransform::identity());
    }
    canvas.resetClip();
}

} // namespace

void Director::drawFrame(Canvas& canvas) {
    BackgroundWork::shared().setMainThreadBusy(true);
    // A picture of the scene taken meanwhile (the final screen's) draws from its drawings.
    canvas.lendKeptDrawings();
    canvas.resetClip();
    canvas.setColorMask(kColorMaskAll);
    Image& target = canvas.target();
    int w = canvas.width(), h = canvas.height();
    // What is tracked: the running scene, or the incoming one of a transition that only slides it
    // over the outgoing scene, where it lies; any other transition is drawn whole.
    auto* transition = dynamic_cast<TransitionScene*>(running_.get());
    Scene* scene = running_.get();
    int shift = 0;
    if (transition) {
        std::optional<int> pixels = transition->incomingShift(AffineTransform::identity());
        scene = pixels ? transition->getInScene() : nullptr;
        shift = pixels ? std::clamp(*pixels, 0, w) : 0;
    }
    bool tracked = damageTracking_ && scene;
    bool targetAsDrawn = drawnTarget_.image == &target && drawnTarget_.width == w &&
                         drawnTarget_.height == h && drawnTarget_.stamp == target.changeStamp() &&
                         drawnTarget_.generation == renderingGeneration_;
    // Moved further left, the incoming scene's last frame is moved with it, so long as its own
    // pictures hid the outgoing scene under it (which also says the scene left is kept by then).
    int moved = drawnTarget_.shift - shift;
    bool full = !tracked || !targetAsDrawn || drawnTarget_.root != scene || moved < 0 ||
                ((transition || moved > 0) && !drawnTarget_.covered);
    // A transition's first frame: the target still shows the scene it leaves as the last frame
    // drew it, so only what changed in that scene since is drawn again.
    Scene* shownOut = transition && damageTracking_ && targetAsDrawn &&
                              drawnTarget_.root == transition->getOutScene()
                          ? transition->getOutScene()
                          : nullptr;
    drawnBoxes_.clear();
    if (shownOut) {
        damage_.collect(shownOut, w, h);
    } else if (tracked) {
        damage_.collect(scene, w, h, shift);
    } else {
        damage_.forget();
    }
    // Draws `boxes`; true when a pass saw the incoming scene hide the outgoing one.
    auto drawBoxes = [&](const std::vector<PixelBox>& boxes, Scene* drawn) {
        bool hid = false;
        for (const PixelBox& box : boxes) {
            drawnBoxes_.push_back(box);
            if (!transition) {
                drawCovered(canvas, drawn, box);
                continue;
            }
            clipTo(canvas, box);
            canvas.clear(0, 0, 0, 1);
            drawn->visit(canvas, AffineTransform::identity());
            hid = hid || transition->incomingHidOutScene();
        }
        canvas.resetClip();
        return hid;
    };
    bool covered = drawnTarget_.covered;
    if (full) {
        if (shownOut) {
            drawBoxes(damage_.damage(), shownOut);
            drawnBoxes_.clear();
            transition->takeTargetAsOutScene(canvas, AffineTransform::identity());
        }
        if (transition) {
            // A transition covers the whole target itself (TransitionScene::visitOutScene).
            running_->visit(canvas, AffineTransform::identity());
        } else if (running_) {
            drawCovered(canvas, running_.get(), {0, 0, w, h});
        } else {
            canvas.clear(0, 0, 0, 1);
        }
        drawnBoxes_.push_back({0, 0, w, h});
        // The first frame keeps the scene left only at the next one, which is drawn whole.
        covered = transition && !shownOut && transition->incomingHidOutScene();
    } else {
        std::vector<PixelBox> boxes;
        for (const PixelBox& box : damage_.damage())
            DamageTracker::addTo(
                boxes,
                PixelBox{box.x0 + shift, box.y0, box.x1 + shift, box.y1}.intersect({0, 0, w, h}));
        // Left of the incoming scene nothing is moved: what of it reaches there is drawn again
        // where it was and where it is.
        for (const auto& [before, now] : damage_.leftBoxes()) {
            PixelBox was{before.x0 + drawnTarget_.shift, before.y0, before.x1 + drawnTarget_.shift,
                         before.y1};
            PixelBox is{now.x0 + shift, now.y0, now.x1 + shift, now.y1};
            DamageTracker::addTo(boxes, was.unite(is).intersect({0, 0, shift, h}));
        }
        if (moved > 0) {
            movePixelsLeft(target, {drawnTarget_.shift, 0, w, h}, moved);
            drawnBoxes_.push_back({shift, 0, w - moved, h});
            DamageTracker::addTo(boxes, {w - moved, 0, w, h});
        }
        bool hid = drawBoxes(boxes, running_.get());
        // Any pass that saw the incoming scene's cover saw the scene as it is; without a pass it
        // is as it was.
        if (!boxes.empty()) covered = hid;
    }
    drawnTarget_ = {&target, w,
                    h,       target.changeStamp(),
                    scene,   renderingGeneration_,
                    shift,   transition && covered};
    if (!tracked) drawnTarget_ = {};
    if (!transition) keepAheadWhatWasAskedFor(canvas);
    // The frame drew what the screen shows: what the screen left had kept and this one did not
    // take over goes now.
    canvas.handOverDroppedDrawings();
    dirty_ = false;
    BackgroundWork::shared().setMainThreadBusy(false);
}

void Director::keepAheadForNextScreen(Node* node) {
    if (!node) return;
    keptAhead_.emplace_back(node);
    // The next frame is drawn even if nothing on the screen moves.
    dirty_ = true;
}

void Director::keepAheadWhatWasAskedFor(Canvas& canvas) {
    // Only the window's own canvas draws the next screen's first frame: a picture of the scene
    // taken in a render texture, or a smaller canvas, keeps nothing that frame would take over.
    if (keptAhead_.empty() || !canvas.keepsDrawings() ||
        canvas.width() != static_cast<int>(winSize_.width) ||
        canvas.height() != static_cast<int>(winSize_.height))
        return;
    canvas.beginKeepingAhead();
    for (const RefPtr<Node>& node : keptAhead_)
        node->visit(canvas, AffineTransform::identity());
    canvas.endKeepingAhead();
    keptAhead_.clear();
}

void Director::reloadRenderingResources() {
    TextureCache::shared().reloadAll();
    ++renderingGeneration_;
    dirty_ = true;
}

void Director::handleTouchesBegan(const std::vector<std::pair<int, Point>>& touches) {
    if (isInTransition() || switchPending_ || !running_) return;
    input_.touchesBegan(running_.get(), touches);
}

void Director::handleTouchesMoved(const std::vector<std::pair<int, Point>>& touches) {
    if (isInTransition() || switchPending_ || !running_) return;
    input_.touchesMoved(running_.get(), touches);
}

void Director::handleTouchesEnded(const std::vector<std::pair<int, Point>>& touches) {
    if (isInTransition() || switchPending_ || !running_) return;
    input_.touchesEnded(running_.get(), touches);
}

void Director::handleTouchesCancelled(const std::vector<std::pair<int, Point>>& touches) {
    if (isInTransition() || switchPending_ || !running_) return;
    input_.touchesCancelled(running_.get(), touches);
}

void Director::handleBackKey() {
    if (isInTransition() || switchPending_ || !running_) return;
    input_.backKey(running_.get());
}

void Director::noteStrayCallback(const char* kind, const Node* node) {
    ++strayCallbacks_;
    logAt(LogLevel::Error, "assertion failed: %s delivered to a node that is %s (%p)", kind,
          node && node->isCleanedUp() ? "cleaned up" : "not running",
          static_cast<const void*>(node));
}

bool Director::mayCallBack(const char* kind, const Node* node) {
    if (!node) return true;
    if (node->isRunning() && !node->isCleanedUp()) return true;
    noteStrayCallback(kind, node);
    return false;
}

void Director::reset() {
    input_.clear();
    input_.setMinimumTouchSize(0);
    RefPtr<Scene> running = std::move(running_);
    RefPtr<Scene> pending = std::move(pending_);
    switchPending_ = false;
    if (running) {
        leaveScene(running.get());
        if (auto* transition = dynamic_cast<TransitionScene*>(running.get())) {
            if (Scene* out = transition->getOutScene()) out->cleanup();
            RefPtr<Scene> in = transition->finish();
            if (in) in->cleanup();
        }
        running->cleanup();
    }
    if (pending) pending->cleanup();
    running.reset();
    pending.reset();
    scheduler_.removeAll();
    actionManager_.removeAll();
    // Work still on the worker would deliver into the next run.
    BackgroundWork::shared().waitForAll();
    BackgroundWork::shared().setAwaitedEachTick(true);
    MainThreadQueue::shared().clear();
    NotificationCenter::shared().clear();
    AutoreleasePool::shared().drain();
    hasView_ = false;
    winSize_ = {};
    drawnTarget_ = {};
    keptAhead_.clear();
    damage_.forget();
    drawnBoxes_.clear();
    damageTracking_ = true;
    tickListener_ = nullptr;
    ended_ = false;
    sceneLeft_ = false;
    drawingsLeft_ = false;
    animating_ = true;
    dirty_ = true;
    ticks_ = 0;
    targetTime_ = 0;
    strayCallbacks_ = 0;
}

} // namespace engine
