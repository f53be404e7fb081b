/*
 * Checks a progress timer in bar form: the table compares the filled rectangle with worked values,
 * and the later tests cover the limits of the percentage and the pixels that reach the window.
 * Midpoint, change rate and percentage together decide the rectangle, and drawing shows only that
 * part of the sprite.
 */
#include "engine/scene/progress_timer.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"
#include "tests/support/param_names.h"

using namespace engine;

namespace {

// One way of filling the bar. The midpoint is the place, as a fraction of the size, from which the
// filled part grows; a rate of 1 makes an axis follow the percentage, and 0 leaves it at full
// extent.
struct FillCase {
    const char* name;
    Point midpoint;
    Point rate;
    float percentage;
    Rect filled; // Of a 100 × 50 timer.
};

void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgressTimerFill : public testing::TestWithParam<FillCase> {};

TEST_P(ProgressTimerFill, ShowsThePartOfThePictureTheBarHasReached) {
    GameDriver driver;
    RefPtr<Texture> t = Texture::fromImage(Image(100, 50), "bar");
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(t.get()));
    timer->setType(ProgressTimer::Type::Bar);
    timer->setMidpoint(GetParam().midpoint);
    timer->setBarChangeRate(GetParam().rate);
    timer->setPercentage(GetParam().percentage);
    Rect filled = timer->filledRect();
    const Rect& expected = GetParam().filled;
    EXPECT_NEAR(filled.minX(), expected.minX(), 1e-3) << GetParam().name;
    EXPECT_NEAR(filled.minY(), expected.minY(), 1e-3) << GetParam().name;
    EXPECT_NEAR(filled.size.width, expected.size.width, 1e-3) << GetParam().name;
    EXPECT_NEAR(filled.size.height, expected.size.height, 1e-3) << GetParam().name;
}

// Traced for "top down": 40 percent of 50 is 20, and the midpoint at the top edge makes the part
// start at 50 - 20 = 30. For "middle outwards" the width is 50, half on each side of x = 50, so it
// starts at 25. At 0 percent only the changing axis shrinks: the width stays 100.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgressTimerFill,
    testing::Values(FillCase{"bottom up", {0, 0}, {0, 1}, 40, {0, 0, 100, 20}},
                    FillCase{"top down", {0, 1}, {0, 1}, 40, {0, 30, 100, 20}},
                    FillCase{"left to right", {0, 0}, {1, 0}, 25, {0, 0, 25, 50}},
                    FillCase{"middle outwards", {0.5f, 0.5f}, {1, 0}, 50, {25, 0, 50, 50}},
                    FillCase{"empty", {0, 0}, {0, 1}, 0, {0, 0, 100, 0}},
                    FillCase{"full", {0, 0}, {0, 1}, 100, {0, 0, 100, 50}}),
    param_names::ByName());

// Values out of range are clamped when set, so 130 reads back as 100 and -5 as 0. Creating a timer
// without a sprite gives null.
TEST(ProgressTimer, KeepsThePercentageWithinZeroAndAHundred) {
    GameDriver driver;
    RefPtr<Texture> t = Texture::fromImage(Image(4, 4), "bar");
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(t.get()));
    timer->setPercentage(130);
    EXPECT_EQ(timer->getPercentage(), 100);
    timer->setPercentage(-5);
    EXPECT_EQ(timer->getPercentage(), 0);
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST(ProgressTimer, DrawsOnlyTheFilledPart) {
    GameDriver driver{Size{10, 10}};
    Image white(10, 10);
    white.fill(argb(255, 255, 255, 255));
    RefPtr<Texture> t = Texture::fromImage(std::move(white), "bar");
    Scene* scene = Scene::create();
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(t.get()));
    // With the corner as anchor and the default position, the 10 × 10 picture covers the window
    // exactly, so picture rows and window rows agree.
    timer->setAnchorPoint({0, 0});
    timer->setMidpoint({0, 0});
    timer->setBarChangeRate({0, 1});
    timer->setPercentage(50);
    scene->addChild(timer);
    driver.runScene(scene);
    Image frame = driver.frame();
    // Rows count from the top: the lower half (rows 5..9) is filled.
    EXPECT_EQ(redOf(frame.pixel(5, 8)), 255);
    EXPECT_EQ(redOf(frame.pixel(5, 1)), 0);
}

} // namespace
