/*
 * Checks that actions on a node can be found and stopped by tag, that one already running is
 * refused, and that one started mid-tick waits. Each test runs a scene holding one node under its
 * own GameDriver before starting actions. It then moves the driver's time on and reads back the
 * node's count of running actions or its x position.
 */
#include "engine/actions/action_manager.h"

#include <gtest/gtest.h>

#include "engine/actions/delay_time.h"
#include "engine/actions/move_by.h"
#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

TEST(ActionManager, FindsAndStopsActionsByTag) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    Action* move = MoveBy::create(1, {10, 0});
    move->setTag(7);
    node->runAction(move);
    node->runAction(DelayTime::create(1));
    EXPECT_EQ(node->getActionByTag(7), move);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    driver.advance(0.5);
    // Half of the one-second move would have put the node at 5, so 0 shows that the stopped action
    // no longer steps.
    EXPECT_EQ(node->getPositionX(), 0);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST(ActionManager, RefusesToRunTheSameActionTwice) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    Action* move = MoveBy::create(1, {10, 0});
    node->runAction(move);
    node->runAction(move);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    driver.advance(1);
    EXPECT_EQ(node->getPositionX(), 10);
}

TEST(ActionManager, AnActionStartedDuringThePassWaitsForTheNextTick) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    // The first move ends on tick 6 and starts the second, which must not step in that tick.
    struct Chain : FiniteTimeAction {
        explicit Chain(Node* n) : FiniteTimeAction(0.1f), node(n) {}
        void update(float t) override {
            if (t >= 1) node->runAction(MoveBy::create(0.1f, {60, 0}));
        }
        Node* node;
    };
    auto* chain = autoreleased(new Chain(node));
    node->runAction(chain);
    for (int i = 0; i < 6; ++i)
        driver.tick();
    EXPECT_EQ(node->getPositionX(), 0);
    driver.tick();
    // The second move covers 60 in 0.1 s, which is six ticks, so its first step adds 10. Had it
    // stepped on tick 6, the check before this tick would have read 10.
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
}

} // namespace
