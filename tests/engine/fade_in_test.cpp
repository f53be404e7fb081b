/*
 * Runs the three fade actions on a node through real ticks and compares its opacity after the
 * first tick, at half time and at the end. Each table row gives the starting opacity, the action
 * and the three expected values. The starting opacity matters only to the fade to a given value:
 * fade in begins at 0 and fade out at 255 whatever the node had.
 */
#include "engine/actions/fade_in.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/actions/fade_out.h"
#include "engine/actions/fade_to.h"
#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"
#include "tests/support/param_names.h"

using namespace engine;

namespace {

struct FadeCase {
    const char* name;
    std::uint8_t startOpacity;
    int action; // 0 fade in, 1 fade out, 2 fade to 100.
    std::uint8_t atFirstTick;
    std::uint8_t atHalf;
    std::uint8_t atEnd;
};

// GoogleTest finds this overload by argument type and prints the row's name in failure messages.
void PrintTo(const FadeCase& c, std::ostream* out) {
    *out << c.name;
}

class Fades : public testing::TestWithParam<FadeCase> {};

TEST_P(Fades, RunFromTheirStartValue) {
    const FadeCase& c = GetParam();
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    node->setOpacity(c.startOpacity);
    scene->addChild(node);
    driver.runScene(scene);
    FiniteTimeAction* action = c.action == 0 ? static_cast<FiniteTimeAction*>(FadeIn::create(0.5f))
                               : c.action == 1
                                   ? static_cast<FiniteTimeAction*>(FadeOut::create(0.5f))
                                   : static_cast<FiniteTimeAction*>(FadeTo::create(0.5f, 100));
    node->runAction(action);
    driver.tick();
    EXPECT_EQ(node->getOpacity(), c.atFirstTick) << c.name;
    // One tick has already run, so this stops at tick 15 of 30. Fading from 255 to 100 gives 255 -
    // 77.5 = 177.5 there, rounded to 178.
    driver.advance(0.25 - Director::kTickSeconds);
    EXPECT_EQ(node->getOpacity(), c.atHalf) << c.name;
    driver.advance(0.25);
    EXPECT_EQ(node->getOpacity(), c.atEnd) << c.name;
}

// One tick is 1/30 of a 0.5 s fade: 255 / 30 = 8.5, rounded to 9.
INSTANTIATE_TEST_SUITE_P(Table, Fades,
                         testing::Values(FadeCase{"fade in from opaque", 255, 0, 9, 128, 255},
                                         FadeCase{"fade in from hidden", 0, 0, 9, 128, 255},
                                         FadeCase{"fade out from half", 128, 1, 247, 128, 0},
                                         FadeCase{"fade to from opaque", 255, 2, 250, 178, 100}),
                         param_names::ByName());

} // namespace
