#include "engine/core/input_dispatcher.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"
#include "tests/support/param_names.h"

using namespace engine;

namespace {

// A layer that counts what it receives.
class CountingLayer : public Layer {
  public:
    static CountingLayer* create() {
        return autoreleased(new CountingLayer, [](CountingLayer& layer) {
            if (!layer.init()) return false;
            layer.setTouchEnabled(true);
            return true;
        });
    }
    void onTouchesBegan(const std::vector<Touch*>& t) override {
        began += static_cast<int>(t.size());
        if (onBegan) onBegan();
    }
    void onTouchesMoved(const std::vector<Touch*>& t) override {
        moved += static_cast<int>(t.size());
        if (!t.empty()) last = t[0]->getLocation(), previous = t[0]->getPreviousLocation();
    }
    void onTouchesEnded(const std::vector<Touch*>& t) override {
        ended += static_cast<int>(t.size());
    }
    void onTouchesCancelled(const std::vector<Touch*>& t) override {
        cancelled += static_cast<int>(t.size());
    }
    void onBackKey() override { ++backKeys; }

    int began = 0, moved = 0, ended = 0, cancelled = 0, backKeys = 0;
    Point last, previous;
    std::function<void()> onBegan;
};

Sprite* square(int size) {
    RefPtr<Texture> texture = Texture::fromImage(Image(size, size), "square");
    return Sprite::createWithTexture(texture.get());
}

struct Stage {
    GameDriver driver{Size{400, 400}};
    Scene* scene = Scene::create();
    CountingLayer* layer = CountingLayer::create();
    Menu* menu = Menu::create();
    MenuItemImage* item = nullptr;
    int clicks = 0;
    Stage() {
        item = MenuItemImage::createWithSprites(square(40), square(40), nullptr,
                                                [this](Ref*) { ++clicks; });
        item->setPosition(100, 100); // Centre anchor: covers (80, 80)–(120, 120).
        menu->addChild(item);
        layer->addChild(menu, 26);
        scene->addChild(layer);
        driver.runScene(scene);
    }
};

TEST(InputDispatcher, ATouchThatBeginsOnAMenuItemNeverReachesTheLayer) {
    Stage s;
    s.driver.touchBegan({100, 100});
    EXPECT_TRUE(s.item->isSelected());
    s.driver.touchMoved({300, 300});
    EXPECT_FALSE(s.item->isSelected());
    s.driver.touchMoved({105, 105});
    EXPECT_TRUE(s.item->isSelected());
    s.driver.touchEnded({105, 105});
    EXPECT_EQ(s.clicks, 1);
    EXPECT_FALSE(s.item->isSelected());
    EXPECT_EQ(s.layer->began + s.layer->moved + s.layer->ended, 0);
}

TEST(InputDispatcher, ATouchThatEndsOffTheItemDoesNotActivateIt) {
    Stage s;
    s.driver.touchBegan({100, 100});
    s.driver.touchEnded({200, 200});
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(s.layer->ended, 0);
}

TEST(InputDispatcher, OtherTouchesGoToTheLayerInEveryPhase) {
    Stage s;
    s.driver.touchBegan({10, 10});
    s.driver.touchMoved({20, 30});
    s.driver.touchEnded({20, 30});
    EXPECT_EQ(s.layer->began, 1);
    EXPECT_EQ(s.layer->moved, 1);
    EXPECT_EQ(s.layer->ended, 1);
    EXPECT_EQ(s.layer->last, Point(20, 30));
    EXPECT_EQ(s.layer->previous, Point(10, 10));
    EXPECT_EQ(s.clicks, 0);
}

struct Blocker {
    const char* name;
    std::function<void(Stage&)> apply;
};

void PrintTo(const Blocker& c, std::ostream* out) {
    *out << c.name;
}

class InputDispatcherBlocked : public testing::TestWithParam<Blocker> {};

TEST_P(InputDispatcherBlocked, LetsTheTouchThroughToTheLayer) {
    Stage s;
    GetParam().apply(s);
    s.driver.tap({100, 100});
    EXPECT_EQ(s.clicks, 0) << GetParam().name;
    EXPECT_EQ(s.layer->began, 1) << GetParam().name;
    EXPECT_EQ(s.layer->ended, 1) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputDispatcherBlocked,
    testing::Values(Blocker{"invisible item", [](Stage& s) { s.item->setVisible(false); }},
                    Blocker{"disabled item", [](Stage& s) { s.item->setEnabled(false); }},
                    Blocker{"disabled menu", [](Stage& s) { s.menu->setEnabled(false); }},
                    Blocker{"invisible menu", [](Stage& s) { s.menu->setVisible(false); }},
                    Blocker{"invisible ancestor", [](Stage& s) { s.layer->setVisible(false); }}),
    param_names::ByName());

TEST(InputDispatcher, ItemsOnARotatedParentAreHitInTheirOwnSpace) {
    GameDriver driver{Size{400, 400}};
    Scene* scene = Scene::create();
    Node* disc = Node::create();
    disc->setPosition(200, 200);
    disc->setRotation(90);
    Menu* menu = Menu::create();
    int clicks = 0;
    // An 80 × 20 bar from the disc's origin along its x axis; turned 90° clockwise it hangs
    // below the disc's position: (190..210, 120..200) in window space.
    RefPtr<Texture> texture = Texture::fromImage(Image(80, 20), "bar");
    auto* item = MenuItemImage::createWithSprites(Sprite::createWithTexture(texture.get()), nullptr,
                                                  nullptr, [&](Ref*) { ++clicks; });
    item->setAnchorPoint({0, 0.5f});
    menu->addChild(item);
    disc->addChild(menu);
    scene->addChild(disc);
    driver.runScene(scene);
    driver.tap({240, 200}); // Where the unrotated bar would be.
    EXPECT_EQ(clicks, 0);
    driver.tap({200, 140});
    EXPECT_EQ(clicks, 1);
}

TEST(InputDispatcher, TheTopmostMenuTakesTheTouch) {
    Stage s;
    Menu* top = Menu::create();
    int topClicks = 0;
    auto* cover =
        MenuItemImage::createWithSprites(square(40), nullptr, nullptr, [&](Ref*) { ++topClicks; });
    cover->setPosition(100, 100);
    top->addChild(cover);
    s.layer->addChild(top, 30);
    s.driver.tap({100, 100});
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(s.clicks, 0);
}

TEST(InputDispatcher, ALayerThatLeavesDuringACallbackGetsNothingMore) {
    Stage s;
    CountingLayer* other = CountingLayer::create();
    s.scene->addChild(other, 5); // Above the stage's layer: served first.
    other->onBegan = [&] { s.layer->removeFromParent(); };
    s.driver.tap({10, 10});
    EXPECT_EQ(other->began, 1);
    EXPECT_EQ(s.layer->began, 0);
    EXPECT_EQ(s.layer->ended, 0);
}

TEST(InputDispatcher, TheBackKeyGoesToBackKeyEnabledLayersOnly) {
    Stage s;
    s.driver.backKey();
    EXPECT_EQ(s.layer->backKeys, 0);
    s.layer->setBackKeyEnabled(true);
    s.driver.backKey();
    EXPECT_EQ(s.layer->backKeys, 1);
}

TEST(InputDispatcher, TouchesOfALeftSceneAreForgotten) {
    Stage s;
    s.driver.touchBegan({100, 100});
    EXPECT_TRUE(s.item->isSelected());
    Director::shared().replaceScene(Scene::create());
    EXPECT_FALSE(s.item->isSelected());
    s.driver.tick();
    s.driver.touchEnded({100, 100});
    EXPECT_EQ(s.clicks, 0);
}

} // namespace
