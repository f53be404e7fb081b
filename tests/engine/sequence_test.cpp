/*
 * Checks that the steps of a sequence run one after another on the right tick, that leftover time
 * passes to the next step, and that removing the node or stopping the action cancels the rest.
 * Each test builds a Stage, runs a sequence on its node and advances the driver. Callbacks placed
 * among the steps record when, or whether, they were reached.
 */
#include "engine/actions/sequence.h"

#include <gtest/gtest.h>

#include "engine/actions/call_func.h"
#include "engine/actions/call_func_n.h"
#include "engine/actions/delay_time.h"
#include "engine/actions/move_to.h"
#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

// The driver is declared first so that it is set up before the scene and the node are created.
struct Stage {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    Stage() {
        scene->addChild(node);
        driver.runScene(scene);
    }
};

TEST(Sequence, ADelayThenACallRunsOnTheTickThatCrossesTheDelay) {
    Stage s;
    std::uint64_t calledOnTick = 0;
    std::uint64_t startTick = Director::shared().tickCount();
    s.node->runAction(Sequence::create({DelayTime::create(0.3f), CallFunc::create([&] {
                                            // The tick in progress is not counted yet while its
                                            // actions run, hence the + 1.
                                            calledOnTick =
                                                Director::shared().tickCount() - startTick + 1;
                                        })}));
    s.driver.advance(1);
    // 0.3 s is 18 ticks at 60 Hz.
    EXPECT_EQ(calledOnTick, 18u);
}

TEST(Sequence, TimeCarriesOverBetweenStepsSoItEndsExactlyOnTime) {
    Stage s;
    // Steps that end between ticks: 0.025 s + 0.025 s + 0.05 s = 0.1 s = 6 ticks.
    bool done = false;
    s.node->runAction(
        Sequence::create({MoveTo::create(0.025f, {10, 0}), MoveTo::create(0.025f, {20, 0}),
                          MoveTo::create(0.05f, {40, 0}), CallFunc::create([&] { done = true; })}));
    for (int i = 0; i < 5; ++i)
        s.driver.tick();
    EXPECT_FALSE(done);
    // After 5 ticks (0.0833 s) the last step has run 0.0333 of its 0.05 s: 20 + 2/3 × 20.
    EXPECT_NEAR(s.node->getPositionX(), 20 + 20 * (2.0f / 3), 1e-3);
    s.driver.tick();
    EXPECT_TRUE(done);
    // Compared exactly: the last step must set its target itself, not a value interpolated close
    // to it.
    EXPECT_EQ(s.node->getPositionX(), 40);
}

TEST(Sequence, EachStepReadsItsStartValuesWhenItBegins) {
    Stage s;
    s.node->runAction(Sequence::create({DelayTime::create(0.5f), MoveTo::create(0.5f, {100, 0})}));
    s.driver.advance(0.25);
    // The delay is still running. The move begins at 0.5 s from x = 50, so at 0.75 s it is halfway
    // to 100, at 75; a start value read when the sequence was created would give 50.
    s.node->setPosition(50, 0);
    s.driver.advance(0.5);
    EXPECT_NEAR(s.node->getPositionX(), 75, 1e-3);
}

TEST(Sequence, StopsAtOnceWhenAStepRemovesItsNode) {
    Stage s;
    int later = 0;
    // Neither step takes time, so both would run in the same tick. The sequence has to notice
    // between them that the first took its node away.
    s.node->runAction(Sequence::create({CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                        CallFunc::create([&] { ++later; })}));
    s.driver.advance(0.1);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(s.scene->getChildrenCount(), 0u);
    EXPECT_EQ(Director::shared().strayCallbackCount(), 0u);
}

TEST(Sequence, CallFuncNHandsTheNodeToItsFunction) {
    Stage s;
    Node* seen = nullptr;
    s.node->runAction(Sequence::create({CallFuncN::create([&](Node* n) { seen = n; })}));
    s.driver.tick();
    EXPECT_EQ(seen, s.node);
}

TEST(Sequence, StoppingItStopsThePendingSteps) {
    Stage s;
    int calls = 0;
    // The returned pointer serves as the handle for stopAction, used here while the action is
    // still running, halfway through its delay.
    Action* action = s.node->runAction(
        Sequence::create({DelayTime::create(0.2f), CallFunc::create([&] { ++calls; })}));
    s.driver.advance(0.1);
    s.node->stopAction(action);
    s.driver.advance(1);
    EXPECT_EQ(calls, 0);
}

} // namespace
