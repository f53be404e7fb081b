/*
 * Checks where a node's rotation stands during and after a turn to an absolute angle, and after a
 * turn by a relative one. A table of start and target angles drives the parameterised test, which
 * samples the rotation at half the duration and at the end. Two plain tests cover a turn shorter
 * than a tick and the relative turn.
 */
#include "engine/actions/rotate_to.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/actions/rotate_by.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"
#include "tests/support/param_names.h"

using namespace engine;

namespace {

struct TurnCase {
    float from;
    float to;
    float halfway; // Rotation after half the duration.
    // The target as given, not start plus turn: from 350 to 10 the node turns +20 through 360, yet
    // ends at 10 and not at 370.
    float end;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TurnCase.
void PrintTo(const TurnCase& c, std::ostream* out) {
    *out << "from " << c.from << " to " << c.to;
}

class RotateToTurns : public testing::TestWithParam<TurnCase> {};

TEST_P(RotateToTurns, TheShortWayRound) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    // Set before the action starts, as the turn is measured from the rotation found then.
    node->setRotation(GetParam().from);
    scene->addChild(node);
    driver.runScene(scene);
    node->runAction(RotateTo::create(0.2f, GetParam().to));
    driver.advance(0.1);
    EXPECT_NEAR(node->getRotation(), GetParam().halfway, 1e-3);
    driver.advance(0.1);
    EXPECT_NEAR(node->getRotation(), GetParam().end, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, RotateToTurns,
                         testing::Values(TurnCase{0, -40, -20, -40}, TurnCase{0, 90, 45, 90},
                                         TurnCase{350, 10, 360, 10}, TurnCase{10, 350, 0, 350},
                                         TurnCase{-40, -40, -40, -40}),
                         [](const testing::TestParamInfo<TurnCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, so a pair of angles may appear just once in the
                             // table.
                             return "from" + param_names::number(info.param.from) + "_to_" +
                                    param_names::number(info.param.to);
                         });

TEST(RotateTo, AThousandthOfASecondTurnsOnTheFirstTick) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    driver.runScene(scene);
    node->runAction(RotateTo::create(0.001f, -40));
    // A tick of 1/60 s is longer than the whole turn; the rotation has to stop at the target and
    // not overshoot it.
    driver.tick();
    EXPECT_FLOAT_EQ(node->getRotation(), -40);
}

TEST(RotateBy, AddsToTheRotationItStartsFrom) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    node->setRotation(180);
    scene->addChild(node);
    driver.runScene(scene);
    node->runAction(RotateBy::create(0.5f, -180));
    driver.advance(0.5);
    // 180 + (-180) = 0, whereas -180 taken as an absolute target would end at -180.
    EXPECT_FLOAT_EQ(node->getRotation(), 0);
}

} // namespace
