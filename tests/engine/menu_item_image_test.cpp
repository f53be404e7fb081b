/*
 * Checks which of a menu item's images is visible in each state, how a normal image is replaced,
 * and when activation calls back. The items are built from in-memory sprites, so their image names
 * are just labels and no files are needed, except in the test that asks for missing ones. Most
 * tests call the item directly; the last puts it in a running scene and looks it up through the
 * driver.
 */
#include "engine/scene/menu_item_image.h"

#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

// The name given to the texture is what getTextureName returns and what the driver searches by, so
// tests can tell pictures apart without looking at pixels.
Sprite* picture(int w, int h, const char* name) {
    RefPtr<Texture> t = Texture::fromImage(Image(w, h), name);
    return Sprite::createWithTexture(t.get());
}

TEST(MenuItemImage, ShowsTheSelectedImageOnlyWhileHeld) {
    GameDriver driver;
    auto* item = MenuItemImage::createWithSprites(picture(30, 20, "n.png"),
                                                  picture(30, 20, "s.png"), nullptr, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(30, 20));
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getSelectedImage()->isVisible());
    item->selected();
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    item->unselected();
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

TEST(MenuItemImage, ShowsTheDisabledImageWhenDisabled) {
    GameDriver driver;
    // No selected image is passed: that slot may be null, and the disabled picture still takes the
    // normal one's place.
    auto* item = MenuItemImage::createWithSprites(picture(4, 4, "n.png"), nullptr,
                                                  picture(4, 4, "d.png"), nullptr);
    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
}

TEST(MenuItemImage, ANewNormalImageReplacesTheOldOne) {
    GameDriver driver;
    auto* item = MenuItemImage::createWithSprites(
        picture(4, 4, "Sound-button-1.png"), picture(4, 4, "Sound-button-2.png"), nullptr, nullptr);
    item->setNormalImage(picture(4, 4, "Sound-button-3.png"));
    EXPECT_EQ(item->getNormalImage()->getTextureName(), "Sound-button-3.png");
    // Still two children, the new normal image and the selected one: the old picture was removed,
    // not merely hidden.
    EXPECT_EQ(item->getChildrenCount(), 2u);
    EXPECT_EQ(item->getSelectedImage()->getTextureName(), "Sound-button-2.png");
}

// The result is null rather than an item without a picture, so callers of create have to check it.
TEST(MenuItemImage, AMissingNormalImageGivesNoItem) {
    GameDriver driver;
    EXPECT_EQ(MenuItemImage::create("missing-1.png", "missing-2.png", nullptr), nullptr);
}

TEST(MenuItemImage, ActivateCallsBackWithTheItemAsSender) {
    GameDriver driver;
    Ref* sender = nullptr;
    auto* item = MenuItemImage::createWithSprites(picture(4, 4, "n.png"), nullptr, nullptr,
                                                  [&](Ref* s) { sender = s; });
    item->activate();
    EXPECT_EQ(sender, item);
    // Cleared so that the sender left from the first activation cannot be mistaken for a second
    // call.
    sender = nullptr;
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(sender, nullptr);
}

TEST(MenuItemImage, TheDriverFindsItByItsNormalImage) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Menu* menu = Menu::create();
    auto* item = MenuItemImage::createWithSprites(
        picture(4, 4, "Play-Butt-1.png"), picture(4, 4, "Play-Butt-2.png"), nullptr, nullptr);
    menu->addChild(item);
    scene->addChild(menu);
    driver.runScene(scene);
    // The search gives back the menu item itself, not the sprite inside it that carries the name;
    // the selected image's name finds nothing.
    EXPECT_EQ(driver.find("Play-Butt-1.png"), std::vector<Node*>{item});
    EXPECT_TRUE(driver.find("Play-Butt-2.png").empty());
}

} // namespace
