/*
 * Runs a move, a scale and a fade of different lengths as one action and checks the node at half
 * the longest duration and at its end.
 */
#include "engine/actions/spawn.h"

#include <gtest/gtest.h>

#include "engine/actions/fade_to.h"
#include "engine/actions/move_to.h"
#include "engine/actions/scale_to.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

TEST(Spawn, RunsItsActionsTogetherUntilTheLongestEnds) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    node->runAction(Spawn::create(
        {MoveTo::create(0.5f, {50, 0}), ScaleTo::create(1.0f, 3), FadeTo::create(0.25f, 0)}));
    driver.advance(0.5);
    EXPECT_EQ(node->getPositionX(), 50);
    // The fade ended at 0.25 s, and its result holds while the others go on.
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getScale(), 2, 1e-3);
    // The group counts as one action and stays until its longest member ends.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    driver.advance(0.5);
    EXPECT_EQ(node->getScaleX(), 3);
    EXPECT_EQ(node->getScaleY(), 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

} // namespace
