// Drives the engine the way a player and the host would, on the virtual clock: boots a scene at
// a window size, advances time, taps and drags, finds nodes by picture and reads frames.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/log.h"
#include "engine/render/image.h"

namespace engine {
class Node;
class Scene;
} // namespace engine

// Every screen test builds one driver; its destructor resets the director so the next test
// starts clean. Subclasses boot the whole game by overriding boot().
class GameDriver {
  public:
    struct Options {
        engine::Size windowSize{768, 1024};
        // Echo captured log lines to stderr as well.
        bool echoLog = false;
        // Call boot() from the constructor (subclasses that need their own members first pass
        // false and call boot() themselves).
        bool bootNow = true;
    };

    explicit GameDriver(engine::Size windowSize = {768, 1024});
    explicit GameDriver(const Options& options);
    virtual ~GameDriver();
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    // Attaches a view of the window size. Game drivers launch the application here.
    virtual void boot();

    // Runs `scene` as the first scene, or replaces the running one without a transition and runs
    // one tick so the switch takes effect: after this call `scene` is running and has entered.
    void runScene(engine::Scene* scene);

    void tick();
    // See Director::advance for the rounding of seconds to ticks.
    void advance(double seconds);
    // Advances one tick at a time until `done` returns true or `maxSeconds` pass; true if done.
    bool advanceUntil(const std::function<bool()>& done, double maxSeconds);

    // A touch that begins and ends at `point` (window coordinates) with no time in between.
    void tap(engine::Point point, int id = 0);
    // Taps the centre of the node's world bounding box.
    void tapNode(engine::Node* node);
    // Touch 0 begins at the first point, then moves along the path by distance over `seconds`
    // (at least one move per segment), a tick after each move, and ends at the last point if
    // `release` (host::scene_query::drag, spaced as the automation's drag).
    void drag(const std::vector<engine::Point>& path, double seconds, bool release = true);
    void touchBegan(engine::Point point, int id = 0);
    void touchMoved(engine::Point point, int id = 0);
    void touchEnded(engine::Point point, int id = 0);
    void touchCancelled(engine::Point point, int id = 0);
    void backKey();

    // The app going to the background and back, as the host reports it. Game drivers set the
    // hooks to the application's entry points; without hooks they stop and start the animation.
    void pause();
    void resume();
    std::function<void()> onPause;
    std::function<void()> onResume;

    // Nodes of the running scene (the incoming one during a transition) whose picture is that
    // file: a sprite's texture name, a menu item's normal image. In drawing order.
    std::vector<engine::Node*> find(const std::string& imageName) const;
    // The first of find(), or null.
    engine::Node* findOne(const std::string& imageName) const;
    // The node's content rectangle in window space (axis-aligned hull).
    engine::Rect worldBox(const engine::Node* node) const;
    engine::Point worldCenter(const engine::Node* node) const;
    // The node and every ancestor are visible, and it belongs to the running scene.
    bool isVisibleInTree(const engine::Node* node) const;

    engine::LogCapture& log() { return *log_; }
    // The current frame drawn into a window-sized picture.
    engine::Image frame() const;
    engine::Size windowSize() const { return options_.windowSize; }

  protected:
    Options options_;

  private:
    std::unique_ptr<engine::LogCapture> log_;
};
