/*
 * Plays the part of window and player for tests: it sets up the view, runs scenes, steps time,
 * sends touches and finds nodes by the picture they show. Nearly all state lives in the
 * process-wide Director, which is reset when a driver is created and again when it is destroyed,
 * so two drivers must not overlap. Unless the options ask for it at construction, boot has to be
 * called separately to give the Director its view. Time moves only through explicit ticks, so
 * touches sent without one in between fall at the same moment.
 */
#include "tests/support/game_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "host/common/scene_query.h"

using engine::Director;
using engine::Node;
using engine::Point;
using engine::Rect;
namespace scene_query = host::scene_query;

namespace {

GameDriver::Options withSize(engine::Size size) {
    GameDriver::Options options;
    options.windowSize = size;
    return options;
}

// A menu item stands for the pictures inside it, which are not found on their own.
bool shows(const Node* node, const std::string& name) {
    return !scene_query::isMenuItemPicture(node) && scene_query::pictureOf(node) == name;
}

// Visits the tree in drawing order: children with negative z, then the node, then the rest. With
// children at -1, 0 and 2, the first comes before its parent and the others after it. This relies
// on getChildren being sorted by z, as the first loop stops at the first child that is not
// negative.
void collect(Node* node, const std::string& name, std::vector<Node*>& out) {
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collect(children[i], name, out);
    }
    if (shows(node, name)) out.push_back(node);
    for (; i < children.size(); ++i)
        collect(children[i], name, out);
}

} // namespace

GameDriver::GameDriver(engine::Size windowSize) : GameDriver(withSize(windowSize)) {}

// The log capture is created before the body runs, so lines logged by the reset and by boot are
// already caught.
GameDriver::GameDriver(const Options& options)
    : options_(options), log_(std::make_unique<engine::LogCapture>(options.echoLog)) {
    Director::shared().reset();
    if (options_.bootNow) boot();
}

GameDriver::~GameDriver() {
    // Runs before the members are destroyed, so the capture still receives what the reset logs.
    Director::shared().reset();
}

void GameDriver::boot() {
    Director::shared().setView(options_.windowSize);
}

// The first scene is started without a tick. Replacing a running scene also runs one tick before
// returning, so callers that count ticks have to allow for it.
void GameDriver::runScene(engine::Scene* scene) {
    Director& director = Director::shared();
    if (!director.getRunningScene()) {
        director.runWithScene(scene);
        return;
    }
    director.replaceScene(scene);
    tick();
}

void GameDriver::tick() {
    Director::shared().tick();
}

void GameDriver::advance(double seconds) {
    Director::shared().advance(seconds);
}

// The condition is tested before the limits, so one met by the very last tick still counts, and
// one that already holds costs no time. It gives up when the time is over or the animation is
// stopped, where waiting on would be pointless.
bool GameDriver::advanceUntil(const std::function<bool()>& done, double maxSeconds) {
    const double end = Director::shared().totalTime() + maxSeconds;
    while (!done()) {
        if (Director::shared().totalTime() >= end || !Director::shared().isAnimating())
            return false;
        tick();
    }
    return true;
}

void GameDriver::tap(Point point, int id) {
    touchBegan(point, id);
    touchEnded(point, id);
}

void GameDriver::tapNode(Node* node) {
    // A missing node is logged and no touch is sent, so a test has to look at the log or at the
    // effect to notice it.
    if (!node) {
        engine::logAt(engine::LogLevel::Error, "GameDriver: tap on a missing node");
        return;
    }
    tap(worldCenter(node));
}

void GameDriver::drag(const std::vector<Point>& path, double seconds, bool release) {
    if (path.empty()) return;
    // Rounded to whole ticks: if a tick were 1/60 second, 0.5 seconds would give 30. The minimum
    // of 1 used below keeps a drag of zero seconds from having no step at all.
    auto ticks = static_cast<std::size_t>(std::llround(seconds / Director::kTickSeconds));
    scene_query::drag(
        path, std::max<std::size_t>(ticks, 1), release, scene_query::Spacing::ByDistance,
        [this] { tick(); }, scene_query::TickAt::AfterEachMove);
}

// Sends a list of one touch. The calls of one gesture must use the same id, while different ids
// let several fingers be down together.
void GameDriver::touchBegan(Point point, int id) {
    Director::shared().handleTouchesBegan({{id, point}});
}

void GameDriver::touchMoved(Point point, int id) {
    Director::shared().handleTouchesMoved({{id, point}});
}

void GameDriver::touchEnded(Point point, int id) {
    Director::shared().handleTouchesEnded({{id, point}});
}

void GameDriver::touchCancelled(Point point, int id) {
    Director::shared().handleTouchesCancelled({{id, point}});
}

void GameDriver::backKey() {
    Director::shared().handleBackKey();
}

void GameDriver::pause() {
    // A hook replaces the default and does not add to it, so with one set the animation stops only
    // if the hook sees to that.
    if (onPause) {
        onPause();
    } else {
        Director::shared().stopAnimation();
    }
}

void GameDriver::resume() {
    if (onResume) {
        onResume();
    } else {
        Director::shared().startAnimation();
    }
}

std::vector<Node*> GameDriver::find(const std::string& imageName) const {
    std::vector<Node*> found;
    // Without a root there is nothing to search, and the result is empty.
    if (Node* root = scene_query::root()) collect(root, imageName, found);
    return found;
}

Node* GameDriver::findOne(const std::string& imageName) const {
    auto found = find(imageName);
    // The front of the list is the match drawn first, so where several overlap it is the one
    // furthest back.
    return found.empty() ? nullptr : found.front();
}

Rect GameDriver::worldBox(const Node* node) const {
    return node ? scene_query::worldBox(node) : Rect();
}

Point GameDriver::worldCenter(const Node* node) const {
    // For a null node this is the center of a default Rect, not an error.
    Rect box = worldBox(node);
    return {box.midX(), box.midY()};
}

bool GameDriver::isVisibleInTree(const Node* node) const {
    if (!node || !scene_query::visibleInTree(node)) return false;
    // Visibility flags alone are not enough: a node in a detached tree can have them all set. Only
    // a climb that ends at the current root shows that it belongs to what is on screen.
    const Node* top = node;
    while (top->getParent())
        top = top->getParent();
    return top == scene_query::root();
}

engine::Image GameDriver::frame() const {
    engine::Size size = Director::shared().getWinSize();
    // The casts drop any fraction, so a width of 320.5 gives 320 pixels. Drawing runs no tick, so
    // taking a frame does not step the game.
    engine::Image image(static_cast<int>(size.width), static_cast<int>(size.height));
    engine::Canvas canvas(image);
    Director::shared().drawFrame(canvas);
    return image;
}
