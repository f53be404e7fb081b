/*
 * Checks what a sprite draws and which texture state it keeps. The drawing tests put a sprite with
 * a one-coloured texture in a small scene, take a frame from the driver and read single pixels at
 * positions inside and outside the expected area. The others need no running scene: they read back
 * size, rectangle, name, anchor and blending after a sprite is created or its texture is swapped.
 */
#include "engine/scene/sprite.h"

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

// Gives up its image to the texture. The name is what getTextureName() later returns, so tests
// that tell textures apart pass their own.
RefPtr<Texture> solid(int w, int h, std::uint32_t colour, const char* name = "solid") {
    Image image(w, h);
    image.fill(colour);
    return Texture::fromImage(std::move(image), name);
}

// Engine y counts up from the bottom; image rows count down from the top.
std::uint32_t at(const Image& frame, int x, int y) {
    // In a frame 20 high, y = 0 is row 19 and y = 8 is row 11.
    return frame.pixel(x, frame.height() - 1 - y);
}

TEST(Sprite, DrawsItsTextureWhereItsTransformPutsIt) {
    GameDriver driver{Size{20, 20}};
    Scene* scene = Scene::create();
    RefPtr<Texture> red = solid(4, 4, argb(255, 255, 0, 0));
    Sprite* sprite = Sprite::createWithTexture(red.get());
    sprite->setPosition(10, 10); // Centre anchor: covers x and y 8..11.
    scene->addChild(sprite);
    driver.runScene(scene);
    Image frame = driver.frame();
    // The two opposite corners of the square, then pixels just beyond them, so a shift or a size
    // error of one pixel fails. What the sprite does not cover is opaque black.
    EXPECT_EQ(at(frame, 8, 8), argb(255, 255, 0, 0));
    EXPECT_EQ(at(frame, 11, 11), argb(255, 255, 0, 0));
    EXPECT_EQ(at(frame, 7, 8), argb(255, 0, 0, 0));
    EXPECT_EQ(at(frame, 12, 12), argb(255, 0, 0, 0));
}

TEST(Sprite, DrawsWithItsOpacityAndNothingWhenHidden) {
    GameDriver driver{Size{20, 20}};
    Scene* scene = Scene::create();
    RefPtr<Texture> white = solid(20, 20, argb(255, 255, 255, 255));
    Sprite* sprite = Sprite::createWithTexture(white.get());
    sprite->setAnchorPoint({0, 0});
    sprite->setOpacity(128);
    scene->addChild(sprite);
    driver.runScene(scene);
    std::uint32_t p = at(driver.frame(), 5, 5);
    // White at 128 of 255 over black gives about 128; the margin leaves room for rounding in the
    // blend.
    EXPECT_NEAR(redOf(p), 128, 2);
    sprite->setVisible(false);
    // Takes a new frame, which must show the background and nothing left from the one before.
    EXPECT_EQ(at(driver.frame(), 5, 5), argb(255, 0, 0, 0));
}

TEST(Sprite, ScaledSpritesCoverTheirBoundingBox) {
    GameDriver driver{Size{40, 40}};
    Scene* scene = Scene::create();
    RefPtr<Texture> green = solid(4, 4, argb(255, 0, 255, 0));
    Sprite* sprite = Sprite::createWithTexture(green.get());
    sprite->setAnchorPoint({0, 0});
    sprite->setScale(5);
    scene->addChild(sprite);
    driver.runScene(scene);
    Image frame = driver.frame();
    // 4 × 5 = 20, so the sprite covers 0 to 19. The samples keep at least one pixel away from its
    // edges, where scaling could soften the colour.
    EXPECT_EQ(greenOf(at(frame, 1, 1)), 255);
    EXPECT_EQ(greenOf(at(frame, 18, 18)), 255);
    EXPECT_EQ(greenOf(at(frame, 22, 22)), 0);
}

TEST(Sprite, SetTextureKeepsTheTextureRectAndContentSize) {
    GameDriver driver;
    RefPtr<Texture> small = solid(10, 10, argb(255, 1, 2, 3), "small.png");
    RefPtr<Texture> big = solid(30, 20, argb(255, 1, 2, 3), "big.png");
    Sprite* sprite = Sprite::createWithTexture(small.get());
    // Swapping changes only the picture: the sprite goes on showing a 10 × 10 part, now of a 30 ×
    // 20 texture.
    sprite->setTexture(big.get());
    EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 10, 10));
    EXPECT_EQ(sprite->getTextureName(), "big.png");
    EXPECT_EQ(sprite->getTexture(), big.get());
}

TEST(Sprite, AMissingPictureGivesNoSprite) {
    GameDriver driver;
    // Failure is reported by a null pointer, so callers have to check the result before using it.
    EXPECT_EQ(Sprite::create("no-such-picture.png"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    // A sprite keeps its picture when asked to swap to a missing one.
    RefPtr<Texture> t = solid(2, 2, 0, "kept.png");
    Sprite* sprite = Sprite::createWithTexture(t.get());
    // The explicit std::string picks the overload that looks a picture up by name.
    sprite->setTexture(std::string("no-such-picture.png"));
    EXPECT_EQ(sprite->getTextureName(), "kept.png");
}

TEST(Sprite, DefaultsToACentreAnchorAndNormalBlending) {
    GameDriver driver;
    // Fully transparent pixels will do, as nothing is drawn in this test.
    RefPtr<Texture> t = solid(2, 2, 0);
    Sprite* sprite = Sprite::createWithTexture(t.get());
    EXPECT_EQ(sprite->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(sprite->getBlendFunc(), kBlendNormal);
}

} // namespace
