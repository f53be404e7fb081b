#include "tests/support/game_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

using engine::Director;
using engine::Node;
using engine::Point;
using engine::Rect;

namespace {

GameDriver::Options withSize(engine::Size size) {
    GameDriver::Options options;
    options.windowSize = size;
    return options;
}

std::string imageNameOf(const Node* node) {
    if (auto* item = dynamic_cast<const engine::MenuItemImage*>(node)) {
        return item->getNormalImage() ? item->getNormalImage()->getTextureName() : std::string();
    }
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        // A menu item's own pictures are found through the item, not on their own.
        if (dynamic_cast<const engine::MenuItemImage*>(sprite->getParent())) return {};
        return sprite->getTextureName();
    }
    return {};
}

void collect(Node* node, const std::string& name, std::vector<Node*>& out) {
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collect(children[i], name, out);
    }
    if (imageNameOf(node) == name) out.push_back(node);
    for (; i < children.size(); ++i)
        collect(children[i], name, out);
}

} // namespace

GameDriver::GameDriver(engine::Size windowSize) : GameDriver(withSize(windowSize)) {}

GameDriver::GameDriver(const Options& options)
    : options_(options), log_(std::make_unique<engine::LogCapture>(options.echoLog)) {
    Director::shared().reset();
    if (options_.bootNow) boot();
}

GameDriver::~GameDriver() {
    Director::shared().reset();
}

void GameDriver::boot() {
    Director::shared().setView(options_.windowSize);
}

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
    if (!node) {
        engine::logAt(engine::LogLevel::Error, "GameDriver: tap on a missing node");
        return;
    }
    tap(worldCenter(node));
}

void GameDriver::drag(const std::vector<Point>& path, double seconds, bool release, int id) {
    if (path.empty()) return;
    touchBegan(path.front(), id);
    // Each tick moves the finger to the point reached along the path at that time.
    std::vector<double> lengths{0};
    for (std::size_t i = 1; i < path.size(); ++i) {
        Point d = path[i] - path[i - 1];
        lengths.push_back(lengths.back() + std::hypot(d.x, d.y));
    }
    const double total = lengths.back();
    auto ticks = static_cast<std::size_t>(std::llround(seconds / Director::kTickSeconds));
    ticks = std::max<std::size_t>({ticks, path.size() - 1, 1});
    for (std::size_t k = 1; k <= ticks; ++k) {
        Point at = path.back();
        if (total > 0) {
            double wanted = total * static_cast<double>(k) / static_cast<double>(ticks);
            std::size_t seg = 1;
            while (seg < path.size() - 1 && lengths[seg] < wanted)
                ++seg;
            double segLength = lengths[seg] - lengths[seg - 1];
            double f = segLength > 0 ? (wanted - lengths[seg - 1]) / segLength : 1.0;
            at = path[seg - 1] + (path[seg] - path[seg - 1]) * static_cast<float>(f);
        } else if (path.size() > 1) {
            at = path[std::min(path.size() - 1, k * (path.size() - 1) / ticks)];
        }
        touchMoved(at, id);
        tick();
    }
    if (release) touchEnded(path.back(), id);
}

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
    if (engine::Scene* scene = Director::shared().getActiveScene())
        collect(scene, imageName, found);
    return found;
}

Node* GameDriver::findOne(const std::string& imageName) const {
    auto found = find(imageName);
    return found.empty() ? nullptr : found.front();
}

Rect GameDriver::worldBox(const Node* node) const {
    if (!node) return {};
    engine::Size size = node->getContentSize();
    return node->nodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
}

Point GameDriver::worldCenter(const Node* node) const {
    Rect box = worldBox(node);
    return {box.midX(), box.midY()};
}

bool GameDriver::isVisibleInTree(const Node* node) const {
    if (!node) return false;
    const Node* root = node;
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        root = n;
    }
    return root == Director::shared().getActiveScene();
}

engine::Image GameDriver::frame() const {
    engine::Size size = Director::shared().getWinSize();
    engine::Image image(static_cast<int>(size.width), static_cast<int>(size.height));
    engine::Canvas canvas(image);
    Director::shared().drawFrame(canvas);
    return image;
}
