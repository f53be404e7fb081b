/*
 * Checks the two actions that move a timer's percentage over time. One starts from whatever the
 * timer shows at the action's first step, the other from a value given when it is created. The
 * timer has to be in a running scene for the driver's ticks to move it.
 */
#include "engine/actions/progress_to.h"

#include <gtest/gtest.h>

#include "engine/actions/progress_from_to.h"
#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "engine/scene/progress_timer.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

// The local reference to the texture ends on return, so from then on the texture lives through the
// sprite inside the timer.
ProgressTimer* makeTimer() {
    RefPtr<Texture> texture = Texture::fromImage(Image(10, 10), "bar");
    return ProgressTimer::create(Sprite::createWithTexture(texture.get()));
}

TEST(ProgressTo, ReadsTheCurrentPercentageWhenItStarts) {
    GameDriver driver;
    Scene* scene = Scene::create();
    ProgressTimer* timer = makeTimer();
    scene->addChild(timer);
    driver.runScene(scene);
    timer->setPercentage(40);
    timer->runAction(ProgressTo::create(1.0f, 100));
    driver.advance(0.5);
    // Halfway from 40 to 100: 40 + 60 / 2 = 70.
    EXPECT_NEAR(timer->getPercentage(), 70, 1e-3);
    driver.advance(0.5);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
}

TEST(ProgressTo, StartValueIsTakenAtTheFirstStepNotWhenRun) {
    GameDriver driver;
    Scene* scene = Scene::create();
    ProgressTimer* timer = makeTimer();
    scene->addChild(timer);
    driver.runScene(scene);
    timer->setPercentage(20);
    timer->runAction(ProgressTo::create(1.0f, 0));
    timer->setPercentage(90); // Still in time: the action reads its start at its first step.
    driver.advance(0.5);
    EXPECT_NEAR(timer->getPercentage(), 45, 1e-3);
    timer->setPercentage(30); // Too late now: the action keeps going from its own start.
    driver.tick();
    // The half second was 30 ticks of 1/60, and this is the 31st: 90 * 29 / 60 = 43.5. Had the
    // action read the 30 set above, the value would be far lower.
    EXPECT_NEAR(timer->getPercentage(), 90 * (1 - 31.0f / 60), 1e-3);
}

// Halfway from 0 to 50 is 25. Starting from the timer's own 80 would have given 65.
TEST(ProgressFromTo, IgnoresTheCurrentPercentage) {
    GameDriver driver;
    Scene* scene = Scene::create();
    ProgressTimer* timer = makeTimer();
    scene->addChild(timer);
    driver.runScene(scene);
    timer->setPercentage(80);
    timer->runAction(ProgressFromTo::create(1.0f, 0, 50));
    driver.advance(0.5);
    EXPECT_NEAR(timer->getPercentage(), 25, 1e-3);
}

} // namespace
