#include "engine/core/transition_fade.h"

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/transition_slide_in_r.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

// A window-filling scene of one colour.
Scene* coloured(std::uint32_t colour) {
    Scene* scene = Scene::create();
    Size size = Director::shared().getWinSize();
    Image image(static_cast<int>(size.width), static_cast<int>(size.height));
    image.fill(colour);
    RefPtr<Texture> texture = Texture::fromImage(std::move(image), "fill");
    Sprite* sprite = Sprite::createWithTexture(texture.get());
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);
    return scene;
}

struct FadeFrame {
    int ticks;        // After the transition took over.
    std::uint8_t red; // Old scene red, new scene blue, through white or black.
    std::uint8_t green;
    std::uint8_t blue;
};

TEST(TransitionFade, ShowsTheOldSceneFadingIntoTheColourThenTheNewSceneOutOfIt) {
    GameDriver driver{Size{8, 8}};
    driver.runScene(coloured(argb(255, 255, 0, 0)));
    Director::shared().replaceScene(
        TransitionFade::create(1.0f, coloured(argb(255, 0, 0, 255)), 255, 255, 255));
    driver.tick();
    // Quarter way: red under a half white veil; three quarters: blue under a half white veil.
    const FadeFrame frames[] = {
        {0, 255, 0, 0}, {15, 255, 128, 128}, {30, 255, 255, 255}, {45, 128, 128, 255}};
    int done = 0;
    for (const FadeFrame& f : frames) {
        for (; done < f.ticks; ++done)
            driver.tick();
        std::uint32_t p = driver.frame().pixel(4, 4);
        EXPECT_NEAR(redOf(p), f.red, 2) << "tick " << f.ticks;
        EXPECT_NEAR(greenOf(p), f.green, 2) << "tick " << f.ticks;
        EXPECT_NEAR(blueOf(p), f.blue, 2) << "tick " << f.ticks;
    }
}

TEST(TransitionFade, FadesThroughBlackByDefault) {
    GameDriver driver{Size{8, 8}};
    driver.runScene(coloured(argb(255, 255, 0, 0)));
    Director::shared().replaceScene(TransitionFade::create(1.0f, coloured(argb(255, 0, 0, 255))));
    driver.tick(); // The transition takes over.
    driver.advance(0.5);
    EXPECT_EQ(driver.frame().pixel(4, 4), argb(255, 0, 0, 0));
}

TEST(TransitionSlideInR, DrawsTheNewSceneOverTheOldFromTheRight) {
    GameDriver driver{Size{8, 8}};
    driver.runScene(coloured(argb(255, 255, 0, 0)));
    Director::shared().replaceScene(
        TransitionSlideInR::create(1.0f, coloured(argb(255, 0, 0, 255))));
    driver.tick();
    driver.advance(0.5); // The new scene covers the right half.
    Image frame = driver.frame();
    EXPECT_EQ(frame.pixel(1, 4), argb(255, 255, 0, 0));
    EXPECT_EQ(frame.pixel(6, 4), argb(255, 0, 0, 255));
}

} // namespace
