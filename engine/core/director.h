// The process-wide conductor: window size, the running scene and its replacement, transitions,
// the fixed 1/60 s clock, input entry points and drawing of the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/actions/action_manager.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/damage_tracker.h"
#include "engine/core/input_dispatcher.h"
#include "engine/core/scheduler.h"

namespace engine {

class Canvas;
class Node;
class Scene;
class TransitionScene;

class Director {
  public:
    static constexpr double kTickSeconds = 1.0 / 60.0;

    static Director& shared();

    // The surface: its size is the window size (there is no design resolution). It also picks
    // the picture set the texture cache loads (TextureCache::factorForWindow).
    bool hasView() const { return hasView_; }
    void setView(Size frameSize);
    Size getWinSize() const { return winSize_; }

    // Runs the first scene at once: it enters now.
    void runWithScene(Scene* scene);
    // Replaces the running scene with `scene` (a plain scene or a transition). The running
    // scene is left at once (onExit: no more input, schedules or actions for it); the new one
    // takes over at the scene-change step of the next tick that runs, so a replace asked for in
    // a callback never lets the old scene act again. The last replace asked for wins.
    void replaceScene(Scene* scene);
    // The scene the game runs: during a transition its incoming scene (which already runs);
    // after replaceScene and before the switch, still the scene that was left.
    Scene* getRunningScene() const;
    // What drawFrame draws: the transition itself while one runs, else the running scene.
    Scene* getShownScene() const { return running_.get(); }
    // The scene that input and screens belong to: the transition's incoming scene while one
    // runs, else the running scene (null while a switch is pending).
    Scene* getActiveScene() const;
    bool isInTransition() const;

    // Quit: the host's loop ends when it sees hasEnded().
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }

    // While stopped, tick() does nothing at all (no queue, schedules, actions or clock) and no
    // frame needs drawing.
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }

    // One fixed step of kTickSeconds, in this order: background work awaited (when it is, see
    // BackgroundWork), MainThreadQueue work, scheduler, actions,
    // transition progress and pending scene change, autorelease pool drain.
    // The rule for schedules and actions: schedules run first, then every action takes one step
    // in the order the actions were run. An action run by a schedule (or by input, or while a
    // screen is built) takes its first step in that same tick's action pass and reads its start
    // values only then, after the node's earlier actions have stepped: so it starts from where
    // the previous action ended, even when that one ends in the same tick.
    void tick();
    // Called after every tick (benchmarks and tests draw a frame there); cleared by reset().
    void setTickListener(std::function<void()> listener) { tickListener_ = std::move(listener); }
    // Runs ticks until totalTime() reaches the total time asked for so far (within 10 µs), so
    // advance(0.51) runs 31 ticks and a following advance(0.49) 29 more: the clock never lags
    // and never drifts. Does nothing while the animation is stopped; if it stops on the way, the
    // rest of the time is dropped.
    void advance(double seconds);
    // Virtual time of the ticks run so far.
    double totalTime() const { return static_cast<double>(ticks_) * kTickSeconds; }
    std::uint64_t tickCount() const { return ticks_; }

    // Clears the canvas to black and draws the running scene (or transition); marks the frame
    // drawn. When the canvas's picture still holds the frame this director drew into it last
    // (nothing else wrote to it), only the boxes that changed since are cleared and drawn again,
    // with the same pixels a full redraw gives; a transition, another scene, a new window size or
    // reloaded resources draw everything.
    void drawFrame(Canvas& canvas);
    // The next screen will show `node`, which belongs to no scene, exactly as it stands now in
    // window coordinates (a station's robot, where the station before shows its own): the next
    // frame drawFrame draws into the window's canvas, outside a transition, has that canvas make
    // on the worker the drawings it would keep of it (Canvas::beginKeepingAhead), so the next
    // screen's first frame takes them over instead of resampling its pictures. Nothing of it is
    // drawn or tracked. A scene switch that comes first forgets it; a next screen that does not
    // show it lets them go after its first frame, as it does every drawing the screen left kept.
    void keepAheadForNextScreen(Node* node);
    // The boxes (pixels, rows from the top) the last drawFrame drew; one whole-window box for a
    // full redraw, none when nothing had changed. A host copies only these to the screen.
    const std::vector<PixelBox>& lastDrawnBoxes() const { return drawnBoxes_; }
    // On by default; off, every frame is drawn whole (for comparisons).
    void setDamageTracking(bool enabled);
    bool isDamageTracking() const { return damageTracking_; }
    bool needsRedraw() const { return dirty_; }
    void frameDrawn() { dirty_ = false; }
    void markDirty() { dirty_ = true; }

    // The rendering surface was re-created: reloads every texture and makes labels render
    // again. Posts no notification itself.
    void reloadRenderingResources();
    // Bumped by reloadRenderingResources; cached renderings older than it are stale.
    std::uint64_t renderingGeneration() const { return renderingGeneration_; }

    // Input from the host in window coordinates (origin lower left, y up). Ignored while a
    // transition runs or a scene switch is pending. Routing: see InputDispatcher.
    void handleTouchesBegan(const std::vector<std::pair<int, Point>>& touches);
    void handleTouchesMoved(const std::vector<std::pair<int, Point>>& touches);
    void handleTouchesEnded(const std::vector<std::pair<int, Point>>& touches);
    void handleTouchesCancelled(const std::vector<std::pair<int, Point>>& touches);
    void handleBackKey();

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actionManager_; }
    InputDispatcher& inputDispatcher() { return input_; }

    // Callbacks (schedules, action steps, input) that reached a node that was not running or was
    // cleaned up. Must stay 0; each one logs an "assertion failed" line.
    std::uint64_t strayCallbackCount() const { return strayCallbacks_; }
    void noteStrayCallback(const char* kind, const Node* node);
    // Counts a stray callback and returns false when `node` may not get callbacks now.
    bool mayCallBack(const char* kind, const Node* node);

    // Tears everything down for the next test: scenes left and cleaned up, schedules, actions,
    // queued main-thread work, notifications and input state dropped, the pool drained, the
    // clock, counters and flags back to their start values, and the view detached.
    void reset();

  private:
    Director() = default;
    void step();
    void applyPendingScene();
    void finishTransition();
    void leaveScene(Scene* scene);

    // The picture the last frame went into, as that frame left it.
    struct DrawnTarget {
        const Image* image = nullptr;
        int width = 0, height = 0;
        std::uint64_t stamp = 0;
        const Scene* root = nullptr;
        std::uint64_t generation = 0;
        // A sliding transition's incoming scene: how far right it was drawn, and whether its own
        // pictures hid the outgoing scene there.
        int shift = 0;
        bool covered = false;
    };
    DrawnTarget drawnTarget_;
    // What keepAheadForNextScreen asked for, until the next frame into the window.
    std::vector<RefPtr<Node>> keptAhead_;
    void keepAheadWhatWasAskedFor(Canvas& canvas);
    DamageTracker damage_;
    std::vector<PixelBox> drawnBoxes_;
    bool damageTracking_ = true;
    std::function<void()> tickListener_;

    bool hasView_ = false;
    Size winSize_;
    RefPtr<Scene> running_;
    RefPtr<Scene> pending_;
    bool switchPending_ = false;
    bool ended_ = false;
    bool animating_ = true;
    // A scene went away this tick; its pictures are let go once the pool has drained.
    bool sceneLeft_ = false;
    // And the drawings the canvases keep for it, unless a transition let go of them already.
    bool drawingsLeft_ = false;
    bool dirty_ = true;
    std::uint64_t ticks_ = 0;
    double targetTime_ = 0;
    std::uint64_t renderingGeneration_ = 1;
    std::uint64_t strayCallbacks_ = 0;
    Scheduler scheduler_;
    ActionManager actionManager_;
    InputDispatcher input_;
};

} // namespace engine
