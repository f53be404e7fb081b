/*
 * Checks the test driver itself against a live director: dragging a touch, finding sprites by
 * picture, measuring boxes in world space, pausing the clock and capturing log lines. The drag
 * test uses a layer that records where and on which tick its touches arrive, so the path can be
 * checked step by step.
 */
#include "tests/support/game_driver.h"

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

using namespace engine;

namespace {

class TrackingLayer : public Layer {
  public:
    static TrackingLayer* create() {
        return autoreleased(new TrackingLayer, [](TrackingLayer& layer) {
            if (!layer.init()) return false;
            layer.setTouchEnabled(true);
            return true;
        });
    }
    void onTouchesBegan(const std::vector<Touch*>& t) override {
        points.push_back(t[0]->getLocation());
    }
    // Ticks are recorded for moves only, so this list is one shorter than the points, which also
    // hold the initial touch.
    void onTouchesMoved(const std::vector<Touch*>& t) override {
        points.push_back(t[0]->getLocation());
        ticks.push_back(Director::shared().tickCount());
    }
    void onTouchesEnded(const std::vector<Touch*>&) override { ++ended; }
    std::vector<Point> points;
    std::vector<std::uint64_t> ticks;
    int ended = 0;
};

TEST(GameDriver, DragMovesOncePerTickAlongThePath) {
    GameDriver driver;
    Scene* scene = Scene::create();
    auto* layer = TrackingLayer::create();
    scene->addChild(layer);
    driver.runScene(scene);
    driver.drag({{0, 0}, {100, 0}, {100, 100}}, 0.2, true);
    // 12 ticks over 200 units: one move every tick, the last one at the end of the path.
    ASSERT_EQ(layer->points.size(), 13u);
    EXPECT_EQ(layer->points.front(), Point(0, 0));
    // Each move covers 200 / 12 units, so the sixth has gone 100 units and lands on the corner.
    EXPECT_NEAR(layer->points[6].x, 100, 1e-3);
    EXPECT_NEAR(layer->points[6].y, 0, 1e-3);
    EXPECT_EQ(layer->points.back(), Point(100, 100));
    for (std::size_t i = 1; i < layer->ticks.size(); ++i)
        EXPECT_EQ(layer->ticks[i], layer->ticks[i - 1] + 1);
    EXPECT_EQ(layer->ended, 1);
    EXPECT_EQ(Director::shared().tickCount(), 12u);
}

TEST(GameDriver, FindsSpritesByPictureAndReadsTheirWorldBoxes) {
    GameDriver driver{Size{200, 200}};
    Scene* scene = Scene::create();
    Node* holder = Node::create();
    holder->setPosition(50, 50);
    holder->setScale(2);
    RefPtr<Texture> t = Texture::fromImage(Image(10, 10), "Hammer.png");
    Sprite* sprite = Sprite::createWithTexture(t.get());
    sprite->setPosition(10, 10);
    holder->addChild(sprite);
    scene->addChild(holder);
    driver.runScene(scene);
    ASSERT_EQ(driver.find("Hammer.png"), std::vector<Node*>{sprite});
    EXPECT_EQ(driver.findOne("Nail.png"), nullptr);
    // The sprite's centre is at 50 + 2 * 10 = 70 on both axes and its 10-unit side doubles to 20,
    // so the box starts at 60.
    EXPECT_EQ(driver.worldBox(sprite), Rect(60, 60, 20, 20));
    EXPECT_TRUE(driver.isVisibleInTree(sprite));
    // Only the parent is hidden, so the check has to look at the ancestors too.
    holder->setVisible(false);
    EXPECT_FALSE(driver.isVisibleInTree(sprite));
}

TEST(GameDriver, PauseAndResumeStopAndStartTheClockWithoutHooks) {
    GameDriver driver;
    driver.runScene(Scene::create());
    driver.pause();
    driver.advance(1);
    EXPECT_EQ(Director::shared().tickCount(), 0u);
    driver.resume();
    driver.advance(1);
    // The second asked for while paused is not made up later, or the count would be 120.
    EXPECT_EQ(Director::shared().tickCount(), 60u);
    int paused = 0;
    // With a hook set, pausing calls it and leaves the director animating; stopping the clock is
    // then up to the hook.
    driver.onPause = [&] { ++paused; };
    driver.pause();
    EXPECT_EQ(paused, 1);
    EXPECT_TRUE(Director::shared().isAnimating());
}

TEST(GameDriver, CapturesLogLines) {
    GameDriver driver;
    log("cell created %d", 1);
    EXPECT_TRUE(driver.log().contains("cell created 1"));
}

} // namespace
