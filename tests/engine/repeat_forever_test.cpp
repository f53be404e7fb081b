/*
 * Runs repeating actions on a node and checks the rotation and the call counts they leave behind.
 * Each test puts a node in a scene, runs the scene through its own GameDriver, starts one action
 * and then steps time by hand. The rounds last 6 ticks, 1.5 ticks or no time at all, so time lost
 * or gained where one round meets the next shows up as a wrong total.
 */
#include "engine/actions/repeat_forever.h"

#include <gtest/gtest.h>

#include "engine/actions/call_func.h"
#include "engine/actions/repeat.h"
#include "engine/actions/rotate_by.h"
#include "engine/actions/sequence.h"
#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

TEST(RepeatForever, ARotateByOf359InATenthOfASecondKeepsExactPhase) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    node->runAction(RepeatForever::create(RotateBy::create(0.1f, 359)));
    // Every 6 ticks one full round of 359 degrees ends, exactly.
    for (int round = 1; round <= 100; ++round) {
        for (int i = 0; i < 6; ++i)
            driver.tick();
        // The angle adds up and is not wrapped at 360: round 2 ends at 718, not at 358.
        ASSERT_FLOAT_EQ(node->getRotation(), 359.0f * round) << "round " << round;
    }
    // Mid-round: half of 359 after 3 more ticks.
    for (int i = 0; i < 3; ++i)
        driver.tick();
    EXPECT_NEAR(node->getRotation(), 359.0f * 100 + 179.5f, 1e-2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST(RepeatForever, RestartsASequenceWithTheTimeLeftOver) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    int calls = 0;
    // A round of 0.025 s: 4 rounds end in 6 ticks (0.1 s), 40 in 60 ticks.
    node->runAction(RepeatForever::create(
        Sequence::create({RotateBy::create(0.025f, 1), CallFunc::create([&] { ++calls; })})));
    // A round is 1.5 ticks long. If the half tick left over were dropped, each round would take 2
    // ticks and only 30 would fit in the second.
    driver.advance(1);
    EXPECT_EQ(calls, 40);
    EXPECT_FLOAT_EQ(node->getRotation(), 40);
}

TEST(RepeatForever, ARoundThatTakesNoTimeRunsOncePerTick) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    int calls = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    driver.advance(0.5);
    // Half a second is 30 ticks. A round without length uses up no time, so the repeat has to wait
    // for the next tick instead of looping on within the same one.
    EXPECT_EQ(calls, 30);
}

TEST(Repeat, RunsItsActionTheGivenNumberOfTimes) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    node->runAction(Repeat::create(RotateBy::create(0.1f, 90), 3));
    driver.advance(1);
    EXPECT_FLOAT_EQ(node->getRotation(), 270);
    // The three rounds end after 0.3 s; the other 0.7 s adds no rotation, and the finished action
    // has left the node.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

} // namespace
