/*
 * Checks where timed moves put a node after a given number of ticks, at 60 ticks a second. Each
 * test gives an action to a node, steps the driver and reads the position. Midpoints are compared
 * with a tolerance but end points exactly, because a finished move must land on its target and
 * leave the node's list of running actions.
 */
#include "engine/actions/move_to.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/move_by.h"
#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"
#include "tests/support/param_names.h"

using namespace engine;

namespace {

TEST(MoveTo, IsExactlyAtItsEndAfterItsDuration) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    node->setPosition(0, 0);
    scene->addChild(node);
    driver.runScene(scene);
    node->runAction(MoveTo::create(1.0f, {300, 150}));
    driver.advance(0.5);
    EXPECT_NEAR(node->getPositionX(), 150, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 75, 1e-3);
    // The half second was 30 ticks, and 29 more make 59 of 60: x is about 295, still short of 300.
    // The next tick finishes the move.
    for (int i = 0; i < 29; ++i)
        driver.tick();
    EXPECT_LT(node->getPositionX(), 300);
    driver.tick();
    EXPECT_EQ(node->getPosition(), Point(300, 150));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST(MoveTo, ReadsTheStartPositionWhenItStarts) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    node->setPosition(100, 0);
    scene->addChild(node);
    driver.runScene(scene);
    node->runAction(MoveTo::create(1.0f, {200, 0}));
    driver.advance(0.5);
    // Halfway from 100 to 200; a move that assumed a start at 0 would be at 100.
    EXPECT_NEAR(node->getPositionX(), 150, 1e-3);
}

TEST(MoveTo, DoesNotAdvanceWhileItsNodeIsNotRunning) {
    GameDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    // The node has no parent yet, so this reference keeps it alive through the ticks before it
    // joins the scene.
    RefPtr<Node> node(Node::create());
    node->runAction(MoveTo::create(1.0f, {100, 0}));
    // Twice the move's duration, so time counted while the node is outside the scene would show as
    // a finished move.
    driver.advance(2);
    EXPECT_EQ(node->getPositionX(), 0);
    scene->addChild(node.get());
    driver.advance(0.5);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
}

// Progress cannot be worked out as elapsed time over a duration of 0, so this case needs its own
// handling. The second move, far shorter than a tick, must also finish in one step and add (1, 1)
// exactly once.
TEST(MoveTo, AZeroDurationCompletesOnItsFirstStep) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    node->runAction(MoveTo::create(0, {7, 8}));
    driver.tick();
    EXPECT_EQ(node->getPosition(), Point(7, 8));
    node->runAction(MoveBy::create(1e-7f, {1, 1}));
    driver.tick();
    EXPECT_EQ(node->getPosition(), Point(8, 9));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST(MoveBy, AddsItsOffsetToWhereTheNodeWas) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    node->setPosition(10, 10);
    scene->addChild(node);
    driver.runScene(scene);
    node->runAction(MoveBy::create(0.5f, {-20, 40}));
    driver.advance(0.5);
    EXPECT_EQ(node->getPosition(), Point(-10, 50));
}

} // namespace

namespace {

class MoveToDurations : public testing::TestWithParam<float> {};

// Float durations are not exact in binary (0.3f and 0.8f lie just above 0.3 and 0.8); the move
// still ends on the tick that reaches its duration, never one later.
TEST_P(MoveToDurations, EndOnTheTickThatReachesTheDuration) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    node->runAction(MoveTo::create(GetParam(), {100, 0}));
    // Rounding to the nearest whole tick hides the float error: 0.3f gives 18 ticks, so the node
    // must be short of 100 after 17 and exactly there after 18.
    auto ticks = static_cast<int>(std::lround(GetParam() * 60));
    for (int i = 0; i < ticks - 1; ++i)
        driver.tick();
    EXPECT_LT(node->getPositionX(), 100);
    driver.tick();
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Mixes durations whose floats lie above their decimal value, such as 0.3f, with 0.7f, which lies
// below, and 1.5f, which is exact.
INSTANTIATE_TEST_SUITE_P(Table, MoveToDurations,
                         testing::Values(0.1f, 0.3f, 0.7f, 0.8f, 1.5f, 2.2f),
                         [](const testing::TestParamInfo<float>& info) {
                             return param_names::number(info.param) + "s";
                         });

} // namespace
