#include "engine/core/director.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "engine/actions/rotate_by.h"
#include "engine/base/work_queue.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

TEST(Director, TheWindowSizeIsTheViewSize) {
    GameDriver driver{Size{720, 1280}};
    EXPECT_TRUE(Director::shared().hasView());
    EXPECT_EQ(Director::shared().getWinSize(), Size(720, 1280));
    EXPECT_EQ(Layer::create()->getContentSize(), Size(720, 1280));
}

TEST(Director, AReplaceAskedForInACallbackTakesEffectByTheNextTick) {
    GameDriver driver;
    Scene* first = Scene::create();
    Layer* layer = Layer::create();
    first->addChild(layer);
    driver.runScene(first);
    Scene* second = nullptr;
    int afterReplace = 0;
    layer->scheduleOnce(
        [&](float) {
            second = Scene::create();
            Director::shared().replaceScene(second);
        },
        0.1f, "go");
    // Scheduled on the same tick but after the replace: it must never run.
    layer->scheduleOnce([&](float) { ++afterReplace; }, 0.1f, "late");
    driver.advance(0.1);
    EXPECT_EQ(Director::shared().getRunningScene(), second);
    EXPECT_TRUE(second->isRunning());
    EXPECT_EQ(afterReplace, 0);
}

TEST(Director, TheLeftSceneGetsNothingBetweenTheReplaceAndTheSwitch) {
    GameDriver driver;
    Scene* first = Scene::create();
    Layer* layer = Layer::create();
    RefPtr<Layer> keep(layer); // Freed with its scene otherwise.
    first->addChild(layer);
    driver.runScene(first);
    int calls = 0;
    layer->schedule([&](float) { ++calls; }, "each", 0);
    Director::shared().replaceScene(Scene::create()); // From input, between ticks.
    EXPECT_EQ(Director::shared().getRunningScene(), first);
    EXPECT_EQ(Director::shared().getActiveScene(), nullptr);
    driver.tick();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(layer->isCleanedUp());
}

TEST(Director, TheLastReplaceAskedForWins) {
    GameDriver driver;
    driver.runScene(Scene::create());
    RefPtr<Scene> a(Scene::create());
    Scene* b = Scene::create();
    Director::shared().replaceScene(a.get());
    Director::shared().replaceScene(b);
    driver.tick();
    EXPECT_EQ(Director::shared().getRunningScene(), b);
    EXPECT_FALSE(a->isRunning());
}

TEST(Director, TickRunsQueuedWorkFirst) {
    GameDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    std::vector<std::string> order;
    scene->scheduleOnce([&](float) { order.emplace_back("scheduler"); }, 0, "s");
    MainThreadQueue::shared().post([&] { order.emplace_back("queue"); });
    driver.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"queue", "scheduler"}));
}

TEST(Director, AnActionRunByAScheduleStartsWhereTheActionEndingInThatTickLeftTheNode) {
    GameDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    Node* node = Node::create();
    scene->addChild(node);
    // The first turn ends on tick 30, the very tick whose schedule runs the second.
    node->runAction(RotateBy::create(0.5f, 180));
    node->scheduleOnce([node](float) { node->runAction(RotateBy::create(0.5f, 180)); }, 0.5f,
                       "second turn");
    driver.advance(0.5 - Director::kTickSeconds);
    EXPECT_NEAR(node->getRotation(), 174, 1e-3);
    // The second turn takes its first step on the same tick, after the first has ended.
    driver.tick();
    EXPECT_NEAR(node->getRotation(), 186, 1e-3);
    driver.advance(0.5 - Director::kTickSeconds);
    EXPECT_FLOAT_EQ(node->getRotation(), 360);
}

TEST(Director, AdvanceRoundsUpToWholeTicksWithoutDrifting) {
    GameDriver driver;
    driver.runScene(Scene::create());
    driver.advance(0.51);
    EXPECT_EQ(Director::shared().tickCount(), 31u);
    driver.advance(0.49);
    EXPECT_EQ(Director::shared().tickCount(), 60u);
    for (int i = 0; i < 1000; ++i)
        driver.advance(0.001);
    EXPECT_EQ(Director::shared().tickCount(), 120u);
    EXPECT_NEAR(Director::shared().totalTime(), 2.0, 1e-9);
}

TEST(Director, AStoppedAnimationAdvancesNothing) {
    GameDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    int calls = 0;
    scene->schedule([&](float) { ++calls; }, "each", 0);
    Director::shared().stopAnimation();
    driver.advance(1);
    driver.tick();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Director::shared().tickCount(), 0u);
    Director::shared().startAnimation();
    driver.tick();
    EXPECT_EQ(calls, 1);
}

TEST(Director, EndMarksTheDirectorEnded) {
    GameDriver driver;
    EXPECT_FALSE(Director::shared().hasEnded());
    Director::shared().end();
    EXPECT_TRUE(Director::shared().hasEnded());
    Director::shared().reset();
    EXPECT_FALSE(Director::shared().hasEnded());
}

TEST(Director, ResetLeavesAndCleansUpTheRunningScene) {
    GameDriver driver;
    RefPtr<Scene> scene(Scene::create());
    driver.runScene(scene.get());
    scene->scheduleOnce([](float) {}, 1, "x");
    Director::shared().reset();
    EXPECT_FALSE(scene->isRunning());
    EXPECT_FALSE(scene->isScheduled("x"));
    EXPECT_EQ(Director::shared().getRunningScene(), nullptr);
    EXPECT_FALSE(Director::shared().hasView());
}

TEST(Director, ReloadingRenderingResourcesMakesCachedRenderingsStale) {
    GameDriver driver;
    std::uint64_t before = Director::shared().renderingGeneration();
    Director::shared().reloadRenderingResources();
    EXPECT_GT(Director::shared().renderingGeneration(), before);
    EXPECT_TRUE(Director::shared().needsRedraw());
}

} // namespace

namespace {

TEST(Director, CountsAndLogsACallbackThatReachesANodeThatIsNotRunning) {
    GameDriver driver;
    Node* node = Node::create();
    EXPECT_FALSE(Director::shared().mayCallBack("test callback", node));
    EXPECT_EQ(Director::shared().strayCallbackCount(), 1u);
    ASSERT_FALSE(driver.log().lines().empty());
    EXPECT_NE(driver.log().lines().back().find("assertion failed: test callback"),
              std::string::npos);
}

} // namespace

namespace {

TEST(Director, TimeLeftWhenTheAnimationStopsMidAdvanceIsNeverReplayed) {
    GameDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    scene->scheduleOnce([](float) { Director::shared().stopAnimation(); }, 1.0f, "pause");
    driver.advance(10);
    EXPECT_EQ(Director::shared().tickCount(), 60u);
    Director::shared().startAnimation();
    driver.advance(0.5);
    EXPECT_EQ(Director::shared().tickCount(), 90u);
}

} // namespace

namespace {

TEST(Director, AnIdleScreenNeedsNoNewFrame) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    int calls = 0;
    scene->schedule([&](float) { ++calls; }, "quiet", 0); // Runs, changes nothing visible.
    driver.tick();
    driver.frame();
    EXPECT_FALSE(Director::shared().needsRedraw());
    driver.advance(1);
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(Director::shared().needsRedraw());
    node->setPositionX(3);
    EXPECT_TRUE(Director::shared().needsRedraw());
}

} // namespace

namespace {

RefPtr<Texture> shadedPicture(int w, int h, std::uint8_t shade) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           argb(static_cast<std::uint8_t>(160 + y), static_cast<std::uint8_t>(x),
                                shade, static_cast<std::uint8_t>(y)));
    return Texture::fromImage(std::move(image), "picture");
}

// A screen that shows the left screen's picture at the same place (every station's robot) takes
// over its resampled drawing in its first frame, with the pixels of a frame drawn afresh; what
// the left screen kept and the new one does not show is let go once that frame is drawn.
TEST(Director, AScreenTakesOverTheDrawingsItShowsAsTheLeftScreenDidAndTheRestGoAfterItsFrame) {
    GameDriver driver{Size{200, 160}};
    RefPtr<Texture> shared = shadedPicture(60, 50, 40), own = shadedPicture(30, 20, 200),
                    next = shadedPicture(24, 24, 90);
    auto screen = [](std::initializer_list<std::pair<Texture*, Point>> sprites) {
        Scene* scene = Scene::create();
        for (auto [texture, at] : sprites) {
            Sprite* sprite = Sprite::createWithTexture(texture);
            sprite->setScale(1.5f);
            sprite->setPosition(at);
            scene->addChild(sprite);
        }
        return scene;
    };
    Image frame(200, 160);
    Canvas canvas(frame);
    std::size_t before = Canvas::keptDrawingBytes();
    auto keptBytes = [](int w, int h) { return std::size_t{4} * w * h; };
    driver.runScene(screen({{shared.get(), {80, 70}}, {own.get(), {160, 30}}}));
    // Drawn twice the same way, both drawings are kept.
    Director::shared().drawFrame(canvas);
    Director::shared().setDamageTracking(false);
    Director::shared().drawFrame(canvas);
    Director::shared().setDamageTracking(true);
    ASSERT_EQ(Canvas::keptDrawingBytes() - before, keptBytes(90, 75) + keptBytes(45, 30));

    driver.runScene(screen({{next.get(), {40, 40}}, {shared.get(), {80, 70}}}));
    Director::shared().drawFrame(canvas);
    EXPECT_EQ(Canvas::keptDrawingBytes() - before, keptBytes(90, 75));
    Image afresh(200, 160);
    {
        Canvas plain(afresh);
        plain.setKeepsDrawings(false);
        Director::shared().setDamageTracking(false);
        Director::shared().drawFrame(plain);
        Director::shared().setDamageTracking(true);
    }
    EXPECT_EQ(std::memcmp(std::as_const(frame).data(), std::as_const(afresh).data(),
                          std::size_t{4} * 200 * 160),
              0);
    // A screen that shows it elsewhere takes nothing over.
    driver.runScene(screen({{shared.get(), {81, 70}}}));
    Director::shared().drawFrame(canvas);
    EXPECT_EQ(Canvas::keptDrawingBytes(), before);
}

} // namespace

namespace {

// The next screen's robot asked to be kept ahead, as the pliers station asks for the polish
// station's: the left screen's frame draws nothing of it, and the next screen's first frame draws
// it from the drawing made on the worker, with the pixels of a frame drawn afresh; a screen that
// shows it elsewhere, or a switch before any frame, keeps nothing of it.
TEST(Director, ANodeKeptAheadForTheNextScreenIsTakenOverByItsFirstFrameAndDrawsNothingBefore) {
    struct Case {
        const char* name;
        bool frameBefore; // The left screen draws a frame after the request.
        Point nextAt;     // Where the next screen shows the picture (asked for at (80, 70)).
        bool taken;
    };
    const Case cases[] = {
        {"shown where it was kept ahead", true, {80, 70}, true},
        {"shown a pixel away", true, {81, 70}, false},
        {"a switch before any frame", false, {80, 70}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDriver driver{Size{200, 160}};
        RefPtr<Texture> left = shadedPicture(30, 20, 200), next = shadedPicture(60, 50, 40);
        auto scaled = [](Texture* texture, Point at) {
            Sprite* sprite = Sprite::createWithTexture(texture);
            sprite->setScale(1.5f);
            sprite->setPosition(at);
            return sprite;
        };
        auto screen = [&](Texture* texture, Point at) {
            Scene* scene = Scene::create();
            scene->addChild(scaled(texture, at));
            return scene;
        };
        Image frame(200, 160);
        Canvas canvas(frame);
        std::size_t before = Canvas::keptDrawingBytes();
        const std::size_t robotBytes = std::size_t{4} * 90 * 75;
        driver.runScene(screen(left.get(), {160, 30}));
        Director::shared().frameDrawn();

        Director::shared().keepAheadForNextScreen(scaled(next.get(), {80, 70}));
        EXPECT_TRUE(Director::shared().needsRedraw());
        if (c.frameBefore) {
            // Neither a canvas that keeps nothing nor one of another size keeps it ahead.
            Image plainFrame(200, 160), smaller(100, 80);
            Canvas plain(plainFrame), small(smaller);
            plain.setKeepsDrawings(false);
            Director::shared().drawFrame(plain);
            Director::shared().drawFrame(small);
            EXPECT_EQ(Canvas::keptDrawingBytes(), before);
            // The window's frame keeps it ahead (counted from the start) and draws the left
            // screen only, as a frame without it does; the frame after finds nothing damaged.
            Director::shared().drawFrame(canvas);
            EXPECT_EQ(Canvas::keptDrawingBytes(), before + robotBytes);
            EXPECT_EQ(std::memcmp(std::as_const(frame).data(), std::as_const(plainFrame).data(),
                                  std::size_t{4} * 200 * 160),
                      0);
            Director::shared().drawFrame(canvas);
            EXPECT_TRUE(Director::shared().lastDrawnBoxes().empty());
        }
        driver.runScene(screen(next.get(), c.nextAt));
        std::uint64_t resampled = canvas.resampledCount();
        Director::shared().drawFrame(canvas);
        EXPECT_EQ(canvas.resampledCount() - resampled, c.taken ? 0u : 1u);
        EXPECT_EQ(Canvas::keptDrawingBytes(), before + (c.taken ? robotBytes : 0));
        Image afresh(200, 160);
        {
            Canvas plain(afresh);
            plain.setKeepsDrawings(false);
            Director::shared().drawFrame(plain);
        }
        EXPECT_EQ(std::memcmp(std::as_const(frame).data(), std::as_const(afresh).data(),
                              std::size_t{4} * 200 * 160),
                  0);
    }
}

} // namespace
