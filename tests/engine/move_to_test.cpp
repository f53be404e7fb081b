#include "engine/actions/move_to.h"

#include <gtest/gtest.h>

#include "engine/actions/move_by.h"
#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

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
    for (int i = 0; i < 29; ++i) driver.tick();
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
    EXPECT_NEAR(node->getPositionX(), 150, 1e-3);
}

TEST(MoveTo, DoesNotAdvanceWhileItsNodeIsNotRunning) {
    GameDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    RefPtr<Node> node(Node::create());
    node->runAction(MoveTo::create(1.0f, {100, 0}));
    driver.advance(2);
    EXPECT_EQ(node->getPositionX(), 0);
    scene->addChild(node.get());
    driver.advance(0.5);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
}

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

}  // namespace
