/*
 * Drives touches and the back key through a GameDriver and checks who receives them: a menu item,
 * or the layer behind it. Most tests build a Stage, feed it touch phases in order, then compare
 * the item's click count with the counters of a CountingLayer. A touch an item takes stays with it
 * to the end, and one that no item takes goes to the layer. The last tests settle which item wins
 * when boxes, or boxes grown to a minimum touch size, overlap.
 */
#include "engine/core/input_dispatcher.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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
    // Touches are switched on here but the back key is not, which the back key test relies on when
    // it expects the first press to go uncounted.
    static CountingLayer* create() {
        return autoreleased(new CountingLayer, [](CountingLayer& layer) {
            if (!layer.init()) return false;
            layer.setTouchEnabled(true);
            return true;
        });
    }
    void onTouchesBegan(const std::vector<Touch*>& t) override {
        // Counts touches rather than calls, so two fingers landing in one call add 2. The count
        // goes up before the hook runs, so it holds even when the hook changes the scene.
        began += static_cast<int>(t.size());
        if (onBegan) onBegan();
    }
    void onTouchesMoved(const std::vector<Touch*>& t) override {
        moved += static_cast<int>(t.size());
        // Keeps the first touch's positions only; the check guards the index against an empty
        // list.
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
    // Optional hook; left empty, it is skipped.
    std::function<void()> onBegan;
};

Sprite* square(int size) {
    RefPtr<Texture> texture = Texture::fromImage(Image(size, size), "square");
    return Sprite::createWithTexture(texture.get());
}

// Members are initialised in the order they are declared, so the driver exists before any node is
// created and must stay first. The item's callback captures this, so a Stage must stay where it
// was built and not be copied.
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
        // The z-order of 26 leaves room for a test to put another menu above this one in the same
        // layer.
        layer->addChild(menu, 26);
        scene->addChild(layer);
        driver.runScene(scene);
    }
};

// The item owns the touch from its beginning. Sliding to (300, 300) only deselects it, coming back
// selects it again, and the release over it clicks once. The layer's sum stays 0 even for the move
// that was outside the item.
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

// The release at (200, 200) belongs to the item that took the press, so the layer does not see an
// end without a beginning.
TEST(InputDispatcher, ATouchThatEndsOffTheItemDoesNotActivateIt) {
    Stage s;
    s.driver.touchBegan({100, 100});
    s.driver.touchEnded({200, 200});
    EXPECT_EQ(s.clicks, 0);
    EXPECT_EQ(s.layer->ended, 0);
}

TEST(InputDispatcher, AnItemIsToldWhenAFingerHoldsItAndLetsGoBeforeItsTap) {
    Stage s;
    std::string told;
    // Both callbacks append to one string, so the final comparison checks their order as well as
    // their number: on release "let go" comes before "tap", and a cancelled touch gives "let go"
    // with no tap.
    s.item->setHeldCallback([&](MenuItem* item, bool held) {
        EXPECT_EQ(item, s.item);
        told += held ? "held " : "let go ";
    });
    s.item->setCallback([&](Ref*) { told += "tap "; });
    s.driver.touchBegan({100, 100});
    s.driver.touchMoved({105, 105}); // Still on it: nothing new.
    s.driver.touchMoved({300, 300});
    s.driver.touchMoved({100, 100});
    s.driver.touchEnded({100, 100});
    s.driver.touchBegan({100, 100});
    s.driver.touchCancelled({100, 100});
    EXPECT_EQ(told, "held let go held let go tap held let go ");
}

// With a single move, the previous location is still the one where the touch began, (10, 10).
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

// One way of putting the item out of reach, applied to a finished Stage before the tap.
struct Blocker {
    const char* name;
    std::function<void(Stage&)> apply;
};

void PrintTo(const Blocker& c, std::ostream* out) {
    *out << c.name;
}

class InputDispatcherBlocked : public testing::TestWithParam<Blocker> {};

// The tap lands on the item's centre, so the blocker alone decides that it goes to the layer. In
// the invisible ancestor row the hidden node is the layer itself: its items can no longer be hit,
// yet it still receives the touch.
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
    // Anchors the bar at the middle of its left end, so it starts at the disc's origin and turns
    // about that point.
    item->setAnchorPoint({0, 0.5f});
    menu->addChild(item);
    disc->addChild(menu);
    scene->addChild(disc);
    driver.runScene(scene);
    // Unturned, the bar would cover (200..280, 190..210), so a hit test that ignored the parent's
    // rotation would click here.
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
    // Both items cover the same square; 30 against the Stage menu's 26 decides.
    s.layer->addChild(top, 30);
    s.driver.tap({100, 100});
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(s.clicks, 0);
}

TEST(InputDispatcher, ALayerThatLeavesDuringACallbackGetsNothingMore) {
    Stage s;
    CountingLayer* other = CountingLayer::create();
    s.scene->addChild(other, 5); // Above the stage's layer: served first.
    // Runs while the touch is still being handed round, so the dispatcher has to notice that a
    // layer due later in the same round has gone.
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
    // The item must be deselected as soon as the scene is replaced, before any tick. After the
    // tick the test reads the Stage's own counter and no longer the old scene's nodes.
    Director::shared().replaceScene(Scene::create());
    EXPECT_FALSE(s.item->isSelected());
    s.driver.tick();
    s.driver.touchEnded({100, 100});
    EXPECT_EQ(s.clicks, 0);
}

} // namespace

// Where two items of one menu overlap, each keeps the half nearer its own middle, whichever was
// added last; equally near, the topmost takes it.
TEST(InputDispatcher, OverlappingItemsOfAMenuEachKeepTheHalfNearerTheirMiddle) {
    Stage s;
    int later = 0;
    auto* overlapping = MenuItemImage::createWithSprites(square(40), square(40), nullptr,
                                                         [&later](Ref*) { ++later; });
    overlapping->setPosition(130, 100); // Covers (110, 80)–(150, 120), over the first's right.
    s.menu->addChild(overlapping);
    // The middles lie at x 100 and 130, so the border is at 115: 114 is 14 from the first and 16
    // from the second, while 116 is the reverse.
    const struct {
        float x;
        int clicks, later;
    } taps[] = {{112, 1, 0}, {114, 1, 0}, {116, 0, 1}, {118, 0, 1}};
    for (const auto& tap : taps) {
        s.clicks = later = 0;
        s.driver.tap({tap.x, 100});
        EXPECT_EQ(s.clicks, tap.clicks) << tap.x;
        EXPECT_EQ(later, tap.later) << tap.x;
    }
    // A copy laid exactly over the first takes its touches: it is on top.
    int copy = 0;
    auto* same = MenuItemImage::createWithSprites(square(40), square(40), nullptr,
                                                  [&copy](Ref*) { ++copy; });
    same->setPosition(100, 100);
    s.menu->addChild(same);
    s.clicks = 0;
    s.driver.tap({100, 100});
    EXPECT_EQ(copy, 1);
    EXPECT_EQ(s.clicks, 0);
}

// With a minimum touch size, a finger just beside a small item still presses it; items keep
// their own boxes first, and a touch beyond the grown box goes to the layers as before.
TEST(InputDispatcher, AMinimumTouchSizeGrowsSmallItemsButNeverOverTheirNeighbours) {
    Stage s; // The 40 px item at (80, 80)–(120, 120).
    int neighbour = 0;
    auto* next = MenuItemImage::createWithSprites(square(40), square(40), nullptr,
                                                  [&neighbour](Ref*) { ++neighbour; });
    next->setPosition(100, 150); // (80, 130)–(120, 170), 10 px above the first.
    s.menu->addChild(next);

    // At (100, 124) the touch is 24 from the first middle and 26 from the neighbour's, so the
    // first wins. At (100, 132) it is inside the neighbour's own box, which starts at 130.
    const struct {
        float minimum;
        Point at;
        int clicks, neighbour, layer;
    } cases[] = {
        {0, {125, 100}, 0, 0, 1},  // no growth: beside the item is the layer's
        {60, {125, 100}, 1, 0, 0}, // grown to 60: (70, 70)–(130, 130)
        {60, {100, 68}, 0, 0, 1},  // beyond the grown box
        {60, {100, 124}, 1, 0, 0}, // in both grown boxes, nearer the first
        {60, {100, 132}, 0, 1, 0}, // on the neighbour's own box
        {60, {100, 172}, 0, 1, 0}, // above the neighbour, in its grown box
    };
    for (const auto& c : cases) {
        // The dispatcher belongs to the shared director, so the size outlives each row; the press
        // after the loop still runs with the last row's 60.
        Director::shared().inputDispatcher().setMinimumTouchSize(c.minimum);
        s.clicks = neighbour = s.layer->began = 0;
        s.driver.tap(c.at);
        EXPECT_EQ(s.clicks, c.clicks) << c.minimum << " at " << c.at.x << ", " << c.at.y;
        EXPECT_EQ(neighbour, c.neighbour) << c.minimum << " at " << c.at.x << ", " << c.at.y;
        EXPECT_EQ(s.layer->began, c.layer) << c.minimum << " at " << c.at.x << ", " << c.at.y;
    }
    // A press that began in the grown box and moves within it still activates on release.
    s.clicks = 0;
    // Six pixels beyond the item's own edge at 120 but inside the grown one at 130, so the move
    // and the release must be judged by the grown box too.
    s.driver.touchBegan({126, 100});
    s.driver.touchMoved({127, 101});
    EXPECT_TRUE(s.item->isSelected());
    s.driver.touchEnded({127, 101});
    EXPECT_EQ(s.clicks, 1);
    // The director's reset forgets the size.
    Director::shared().reset();
    EXPECT_EQ(Director::shared().inputDispatcher().minimumTouchSize(), 0);
}
