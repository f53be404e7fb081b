/*
 * Checks drawing nodes into an off-screen picture. Drawing goes between begin or beginWithClear
 * and end, with visitNode for each tree to draw; the result is then read from the image or shown
 * through the texture's sprite. Further tests cover erasing, saving, taking over ready-made
 * pixels, and reusing the drawings kept by the window's canvas. Nodes measure y from the bottom
 * but image rows count from the top, so most pixel checks go through a helper that flips y.
 */
#include "engine/scene/render_texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/services/files.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

RefPtr<Texture> solid(int w, int h, std::uint32_t colour) {
    Image image(w, h);
    image.fill(colour);
    return Texture::fromImage(std::move(image), "solid");
}

// Reads a pixel at a node position, with y from the bottom: in an image 20 high, y = 3 is row 20 -
// 1 - 3 = 16.
std::uint32_t at(const Image& image, int x, int y) {
    return image.pixel(x, image.height() - 1 - y);
}

TEST(RenderTexture, DrawsANodeInNoSceneAtItsOwnPosition) {
    GameDriver driver{Size{20, 20}};
    RenderTexture* rt = RenderTexture::create(20, 20);
    RefPtr<Texture> red = solid(4, 4, argb(255, 255, 0, 0));
    Sprite* sprite = Sprite::createWithTexture(red.get());
    sprite->setPosition(4, 4);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitNode(sprite);
    rt->end();
    // The 4 × 4 sprite is centred on (4, 4) and so covers 2 to 6 on both axes: (3, 3) is inside,
    // (10, 10) well outside.
    EXPECT_EQ(at(rt->image(), 3, 3), argb(255, 255, 0, 0));
    EXPECT_EQ(at(rt->image(), 10, 10), 0u);
}

TEST(RenderTexture, DrawsANodeWithTheTransformOfItsParents) {
    GameDriver driver{Size{20, 20}};
    RenderTexture* rt = RenderTexture::create(20, 20);
    Node* parent = Node::create();
    parent->setPosition(10, 10);
    RefPtr<Texture> red = solid(2, 2, argb(255, 255, 0, 0));
    Sprite* sprite = Sprite::createWithTexture(red.get());
    sprite->setPosition(5, 5);
    parent->addChild(sprite);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visitNode(sprite);
    rt->end();
    // The parent's 10 plus the sprite's 5 gives 15. The second check looks at (5, 5), where the
    // sprite would have landed if its parent had been ignored.
    EXPECT_EQ(at(rt->image(), 15, 15), argb(255, 255, 0, 0));
    EXPECT_EQ(at(rt->image(), 5, 5), 0u);
}

TEST(RenderTexture, BeginKeepsTheContentAndEndMarksTheTextureChanged) {
    GameDriver driver{Size{8, 8}};
    RenderTexture* rt = RenderTexture::create(8, 8);
    // The clear takes red, green, blue, alpha from 0 to 1, while argb takes alpha first and runs
    // to 255, so this opaque blue is argb(255, 0, 0, 255) below.
    rt->beginWithClear(0, 0, 1, 1);
    rt->end();
    // Read after the first pair, so only the second can raise it. That pair draws nothing, yet end
    // still marks a change, and the blue left in place shows that begin does not clear.
    std::uint64_t version = rt->getTexture()->version();
    rt->begin();
    rt->end();
    EXPECT_GT(rt->getTexture()->version(), version);
    EXPECT_EQ(at(rt->image(), 2, 2), argb(255, 0, 0, 255));
}

TEST(RenderTexture, AnErasingMaskWithAlphaOnlyWritesRemovesAlpha) {
    GameDriver driver{Size{8, 8}};
    RenderTexture* rt = RenderTexture::create(8, 8);
    RefPtr<Texture> mask = solid(8, 8, argb(255, 255, 255, 255));
    Sprite* eraser = Sprite::createWithTexture(mask.get());
    eraser->setAnchorPoint({0, 0});
    eraser->setBlendFunc(kBlendErase);
    // Starts from full alpha, so the 0 at the end can only come from the eraser. Its mask is fully
    // opaque and therefore removes all of it.
    rt->beginWithClear(1, 0, 0, 1);
    rt->setColorMask(kColorMaskAlphaOnly);
    rt->visitNode(eraser);
    // Puts colour writes back on once the eraser is drawn, so the restricted mask covers that one
    // visit only.
    rt->setColorMask(kColorMaskAll);
    rt->end();
    EXPECT_EQ(alphaOf(at(rt->image(), 3, 3)), 0);
}

TEST(RenderTexture, ItsSpriteIsCentredSoAWindowSizedTextureCoversTheWindow) {
    GameDriver driver{Size{20, 10}};
    Scene* scene = Scene::create();
    RenderTexture* rt = RenderTexture::create(20, 10);
    // The sprite is centred on the render texture's position, so the middle of the window is the
    // place that makes it fit: 10 - 20 / 2 = 0 and 5 - 10 / 2 = 0.
    rt->setPosition(10, 5);
    scene->addChild(rt);
    driver.runScene(scene);
    EXPECT_EQ(rt->getSprite()->getContentSize(), Size(20, 10));
    Rect box = driver.worldBox(rt->getSprite());
    EXPECT_EQ(box, Rect(0, 0, 20, 10));
    // Drawn after the scene is already running, so the green corner also shows that later changes
    // to the texture reach the window.
    rt->beginWithClear(0, 1, 0, 1);
    rt->end();
    EXPECT_EQ(greenOf(driver.frame().pixel(0, 0)), 255);
}

TEST(RenderTexture, SavesPngsIntoTheWritableDirectoryOnly) {
    GameDriver driver{Size{8, 8}};
    // The trailing slash is needed, as file names are joined straight on to this string below.
    std::string dir = (std::filesystem::temp_directory_path() / "boltwick-rt-test/").string();
    std::filesystem::create_directories(dir);
    // The writable path is shared by the whole process, so the old one is kept here and put back
    // at the end.
    std::string previous = FileUtils::shared().writablePath();
    FileUtils::shared().setWritablePath(dir);
    RenderTexture* rt = RenderTexture::create(8, 8);
    EXPECT_TRUE(rt->saveToFile("shot.png"));
    EXPECT_TRUE(std::filesystem::exists(dir + "shot.png"));
    // A name may not carry a directory part, whether it leads out of the writable directory or
    // into a folder below it. The caller learns of a refusal only from the returned false.
    EXPECT_FALSE(rt->saveToFile("../escape.png"));
    EXPECT_FALSE(rt->saveToFile("sub/dir.png"));
    EXPECT_FALSE(std::filesystem::exists(dir + "../escape.png"));
    if (!previous.empty()) FileUtils::shared().setWritablePath(previous);
    std::filesystem::remove_all(dir);
}

// A zero width or an image without pixels gives null, not an empty texture, so callers must check.
TEST(RenderTexture, RefusesEmptySizes) {
    GameDriver driver;
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(Image()), nullptr);
}

// Memory made elsewhere (ahead, on another thread) becomes the texture as it is, not a copy of
// it, and is drawn into like a fresh one.
TEST(RenderTexture, TakesPixelsMadeElsewhereAsTheyAre) {
    GameDriver driver{Size{20, 20}};
    Image pixels(20, 10);
    pixels.fill(argb(255, 0, 0, 255));
    // Noted before the move, since afterwards the pixels belong to the render texture.
    const std::uint32_t* memory = std::as_const(pixels).data();
    RenderTexture* rt = RenderTexture::create(std::move(pixels));
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->image().data(), memory);
    EXPECT_EQ(rt->getSprite()->getContentSize(), Size(20, 10));
    EXPECT_EQ(at(rt->image(), 15, 5), argb(255, 0, 0, 255));
    RefPtr<Texture> red = solid(4, 4, argb(255, 255, 0, 0));
    Sprite* sprite = Sprite::createWithTexture(red.get());
    sprite->setPosition(4, 4);
    rt->begin();
    rt->visitNode(sprite);
    rt->end();
    EXPECT_EQ(at(rt->image(), 3, 3), argb(255, 255, 0, 0));
    EXPECT_EQ(at(rt->image(), 15, 5), argb(255, 0, 0, 255)) << "begin() keeps what is there";
}

// A picture of the scene taken the way the window shows it (the final screen's saved picture)
// draws its scaled and turned pictures from the drawings the window's canvas keeps, with the
// pixels of the window's frame, and resamples none of them; a picture drawn elsewhere, or after
// the window's canvas is gone, is resampled as before.
TEST(RenderTexture, APictureOfTheSceneDrawsFromTheWindowsKeptDrawings) {
    GameDriver driver{Size{60, 40}};
    Scene* scene = Scene::create();
    // Red grows by 25 a column (up to 225) and blue by 30 a row (up to 210), so neighbouring
    // pixels always differ and a picture drawn slightly off shows in the comparison.
    Image shades(10, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            shades.setPixel(x, y,
                            argb(255, static_cast<std::uint8_t>(x * 25), 90,
                                 static_cast<std::uint8_t>(y * 30)));
    RefPtr<Texture> picture = Texture::fromImage(std::move(shades), "shades");
    Sprite* scaled = Sprite::createWithTexture(picture.get());
    scaled->setPosition(20, 20);
    scaled->setScale(2.3f);
    Sprite* turned = Sprite::createWithTexture(picture.get());
    turned->setPosition(45, 15);
    turned->setRotation(25);
    scene->addChild(scaled);
    scene->addChild(turned);
    driver.runScene(scene);
    // Makes a new render texture each time, so the count read from its canvas covers this one
    // visit. The clear is opaque black to match the window's background, or the pixels outside the
    // sprites would differ.
    auto take = [&] {
        RenderTexture* shot = RenderTexture::create(60, 40);
        shot->beginWithClear(0, 0, 0, 1);
        shot->visitNode(scene);
        shot->end();
        return shot;
    };
    {
        // Declared before the canvas that draws into it, so it outlives it. The enclosing block
        // ends the canvas's life before the last picture is taken.
        Image window(60, 40);
        Canvas canvas(window);
        // Two whole frames: the second has both drawings made (on the worker), and they land at
        // the next tick.
        Director::shared().setDamageTracking(false);
        Director::shared().drawFrame(canvas);
        Director::shared().drawFrame(canvas);
        Director::shared().setDamageTracking(true);
        driver.tick();
        RenderTexture* shot = take();
        EXPECT_EQ(shot->canvas().resampledCount(), 0u);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(shot->image().pixel(x, y), window.pixel(x, y)) << x << "," << y;

        // One degree is enough: the kept drawing was made for 25, so this sprite is resampled,
        // while the untouched scaled one is still reused. That makes the count 1 and not 2.
        turned->setRotation(26);
        RenderTexture* moved = take();
        EXPECT_EQ(moved->canvas().resampledCount(), 1u) << "a transform the window has not drawn";
    }
    EXPECT_EQ(take()->canvas().resampledCount(), 2u) << "the window's canvas is gone";
}

} // namespace
