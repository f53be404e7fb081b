/*
 * Checks how the director moves from one scene to the next through timed transitions. Each test
 * builds a Stage whose old scene is already running, asks for a replacement, then drives simulated
 * time in ticks and reads state back. The request stops the outgoing scene at once, while the new
 * scene takes over on a later tick, so tests tick before looking at the incoming side. The layers
 * count what reaches them, which turns ignored input or a second entry into a number.
 */
#include "engine/core/transition_scene.h"

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/transition_fade.h"
#include "engine/core/transition_slide_in_r.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

class CountingLayer : public Layer {
  public:
    static CountingLayer* create() {
        return autoreleased(new CountingLayer, [](CountingLayer& layer) {
            if (!layer.init()) return false;
            layer.setTouchEnabled(true);
            layer.setBackKeyEnabled(true);
            return true;
        });
    }
    void onEnter() override {
        ++enters;
        Layer::onEnter();
    }
    void onTouchesBegan(const std::vector<Touch*>&) override { ++touches; }
    void onBackKey() override { ++backKeys; }
    int enters = 0, touches = 0, backKeys = 0;
};

// Members are built in order and destroyed in reverse, so the driver exists before any scene is
// made and outlives the references in keep. The old scene is set running with its layer already
// attached.
struct Stage {
    GameDriver driver{Size{100, 100}};
    Scene* oldScene = Scene::create();
    CountingLayer* oldLayer = CountingLayer::create();
    Scene* newScene = Scene::create();
    CountingLayer* newLayer = CountingLayer::create();
    // The tests read these after the director has let go of them.
    std::vector<RefPtr<Node>> keep{oldScene, oldLayer, newScene, newLayer};
    Stage() {
        oldScene->addChild(oldLayer);
        newScene->addChild(newLayer);
        driver.runScene(oldScene);
    }
};

TEST(TransitionScene, IgnoresInputWhileItRuns) {
    Stage s;
    Director::shared().replaceScene(TransitionFade::create(1.0f, s.newScene));
    s.driver.tick();
    ASSERT_TRUE(Director::shared().isInTransition());
    s.driver.tap({50, 50});
    s.driver.backKey();
    EXPECT_EQ(s.oldLayer->touches + s.newLayer->touches, 0);
    EXPECT_EQ(s.oldLayer->backKeys + s.newLayer->backKeys, 0);
    s.driver.advance(1.0);
    EXPECT_FALSE(Director::shared().isInTransition());
    s.driver.tap({50, 50});
    EXPECT_EQ(s.newLayer->touches, 1);
    EXPECT_EQ(s.oldLayer->touches, 0);
}

TEST(TransitionScene, TheOutgoingScenesPendingCallbacksNeverFire) {
    Stage s;
    int calls = 0;
    s.oldLayer->scheduleOnce([&](float) { ++calls; }, 0.5f, "pending");
    s.oldLayer->schedule([&](float) { ++calls; }, "every tick", 0);
    s.driver.advance(0.2);
    // Drops the calls the every-tick callback made while the layer was still running, so a later
    // non-zero count can only come from after the replacement. The pending callback still has
    // about 0.3 s to go.
    calls = 0;
    Director::shared().replaceScene(TransitionSlideInR::create(1.0f, s.newScene));
    EXPECT_FALSE(s.oldLayer->isRunning());
    s.driver.advance(2.0);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(s.oldLayer->isScheduled("pending"));
    EXPECT_EQ(Director::shared().strayCallbackCount(), 0u);
}

TEST(TransitionScene, TheIncomingSceneEntersOnceAndRunsFromTheStart) {
    Stage s;
    int calls = 0;
    s.newLayer->scheduleOnce([&](float) { ++calls; }, 0.5f, "early");
    Director::shared().replaceScene(TransitionFade::create(1.0f, s.newScene, 255, 255, 255));
    s.driver.tick();
    EXPECT_EQ(s.newLayer->enters, 1);
    EXPECT_TRUE(s.newLayer->isRunning());
    s.driver.advance(0.5);
    EXPECT_EQ(calls, 1); // During the transition.
    s.driver.advance(1.0);
    EXPECT_EQ(Director::shared().getRunningScene(), s.newScene);
    // A second onEnter when the fade hands over would make this 2.
    EXPECT_EQ(s.newLayer->enters, 1);
}

TEST(TransitionScene, EndsAfterItsDurationAndCleansUpTheOutgoingScene) {
    Stage s;
    RefPtr<Scene> keepOld(s.oldScene);
    Director::shared().replaceScene(TransitionSlideInR::create(0.8f, s.newScene));
    s.driver.tick(); // The transition takes over.
    // At 60 ticks a second these 47 bring the slide to about 0.783 s, one tick short of its 0.8 s.
    for (int i = 0; i < 47; ++i)
        s.driver.tick();
    EXPECT_TRUE(Director::shared().isInTransition());
    EXPECT_FALSE(s.oldScene->isCleanedUp());
    s.driver.tick(); // 48 ticks = 0.8 s.
    EXPECT_FALSE(Director::shared().isInTransition());
    EXPECT_TRUE(s.oldScene->isCleanedUp());
}

TEST(TransitionScene, AReplaceDuringATransitionEndsItAndLeavesItsIncomingScene) {
    Stage s;
    Director::shared().replaceScene(TransitionFade::create(1.0f, s.newScene));
    s.driver.advance(0.3);
    Scene* third = Scene::create();
    Director::shared().replaceScene(third);
    // Checked before any tick: the replacement call itself must stop the incoming scene of the
    // abandoned fade.
    EXPECT_FALSE(s.newLayer->isRunning());
    s.driver.tick();
    EXPECT_EQ(Director::shared().getRunningScene(), third);
    EXPECT_TRUE(third->isRunning());
}

TEST(TransitionSlideInR, MovesTheIncomingSceneFromTheRightEdgeToZero) {
    Stage s;
    auto* slide = TransitionSlideInR::create(1.0f, s.newScene);
    Director::shared().replaceScene(slide);
    s.driver.tick();
    EXPECT_FLOAT_EQ(slide->incomingOffset(), 100);
    s.driver.advance(0.5);
    // Half of the 1 s duration leaves half of the 100-wide window to cross; the tolerance absorbs
    // rounding from summing frame times.
    EXPECT_NEAR(slide->incomingOffset(), 50, 1e-3);
}

} // namespace

namespace {

TEST(TransitionScene, TheRunningSceneDuringATransitionIsTheIncomingOne) {
    Stage s;
    auto* fade = TransitionFade::create(1.0f, s.newScene);
    Director::shared().replaceScene(fade);
    s.driver.tick();
    EXPECT_EQ(Director::shared().getShownScene(), fade);
    EXPECT_EQ(Director::shared().getRunningScene(), s.newScene);
    // Work bound to the running scene now keeps running after the transition ends.
    int calls = 0;
    // The 6 s delay outlasts the 1 s fade, so the callback fires only if its owner survives the
    // end of the transition.
    Director::shared().getRunningScene()->scheduleOnce([&](float) { ++calls; }, 6.0f, "popup");
    s.driver.advance(6.0);
    EXPECT_EQ(calls, 1);
}

} // namespace
