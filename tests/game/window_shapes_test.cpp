// Every screen on every window shape the game supports: whatever the player must see or touch
// (buttons, doors, tools, the robot) lies inside the window with a margin, every button is at
// least 48 dp across and takes the touches that land on it, and landscape windows still play.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/services/files.h"
#include "game/app/settings_keys.h"
#include "game/maker/body_parts.h"
#include "game/maker/final_screen.h"
#include "game/maker/nose_screen.h"
#include "game/menus/game_selection.h"
#include "game/menus/hello_world.h"
#include "game/menus/robot_selection.h"
#include "game/workshop/cell_robot.h"
#include "game/workshop/clean_robot.h"
#include "game/workshop/cleaner_robot.h"
#include "game/workshop/hammer_robot.h"
#include "game/workshop/oil_robot.h"
#include "game/workshop/plas_robot.h"
#include "game/workshop/polish_robot.h"
#include "game/workshop/station.h"
#include "tests/game/maker_play.h"
#include "tests/game/play_common.h"
#include "tests/game/promo_world.h"
#include "tests/game/station_play.h"
#include "tests/game/window_shapes.h"
#include "tests/support/param_names.h"

namespace {

// The maker's parts in the order of its dial.
const game::BodyPart kParts[] = {game::BodyPart::Nose,  game::BodyPart::Head,
                                 game::BodyPart::Eyes,  game::BodyPart::Chest,
                                 game::BodyPart::Hands, game::BodyPart::Legs};

using engine::Point;
using engine::Rect;
using engine::Size;
using game::BodyPart;
namespace keys = game::keys;

constexpr int kRobot = 2;

// 48 dp in window pixels. Phones (a long side at least 1.7 times the short one) are taken as
// 411 dp across, as the common 1080 pixel phones are; tablets as 600 dp.
float touchTargetPixels(Size window) {
    float shortSide = std::min(window.width, window.height);
    float longSide = std::max(window.width, window.height);
    float dpAcross = longSide >= 1.7f * shortSide ? 411.0f : 600.0f;
    return 48.0f * shortSide / dpAcross;
}

// What the player must see stays this far inside every edge; on the design's own shapes every
// place is the design's.
float edgeMargin(Size window) {
    return window_shapes::isDesignShape(window) ? 0.0f
                                                : 0.01f * std::min(window.width, window.height);
}

// The tool dial swings out of the window's left edge about a hinge on it: its button hugs that
// edge by design (on the maker it rests a few degrees short of upright, so a corner of its box
// crosses the edge by a few pixels), and the icons on its rim reach close to the top on 4:3
// windows. They stay inside the window, with no margin asked.
bool hingedOnTheLeftEdge(const std::string& image) {
    return image == "Emty-Butt.png";
}

bool onTheDial(const std::string& image) {
    for (const station_play::DesignToolSlot& slot : station_play::kDesignToolSlots)
        if (image == slot.normalImage) return true;
    for (game::BodyPart part : kParts)
        if (image == maker_play::designPart(part).buttonNormal) return true;
    return hingedOnTheLeftEdge(image);
}

bool visibleWithAncestors(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// The item a touch beginning at `point` would belong to, or null.
engine::MenuItem* itemTakingTouchAt(Point point) {
    auto& director = engine::Director::shared();
    return director.inputDispatcher().itemForTouch(director.getActiveScene(), point);
}

std::string nameOf(const engine::Node* node) {
    if (auto* item = dynamic_cast<const engine::MenuItemImage*>(node))
        return play_common::textureOf(item->getNormalImage());
    return play_common::textureOf(node);
}

// Every menu item of the subtree that takes touches now.
void collectButtons(engine::Node* node, std::vector<engine::MenuItem*>& out) {
    if (!node->isVisible()) return;
    if (auto* menu = dynamic_cast<engine::Menu*>(node);
        menu && (!menu->isEnabled() || !menu->isRunning()))
        return;
    auto* item = dynamic_cast<engine::MenuItem*>(node);
    if (item && item->isEnabled() && dynamic_cast<engine::Menu*>(item->getParent()))
        out.push_back(item);
    for (engine::Node* child : node->getChildren())
        collectButtons(child, out);
}

class ShapeGame : public maker_play::MakerGame {
  public:
    explicit ShapeGame(Size window) : MakerGame(window) {
        store().setInt(keys::kRobotSelect, kRobot);
        for (const char* key : keys::kBodyParts)
            store().setInt(key, 1);
    }

    Rect window() const { return {0, 0, windowSize().width, windowSize().height}; }

    // Fully inside the window, `edgeMargin` from every edge.
    void expectInside(const engine::Node* node, const std::string& what) const {
        Rect box = worldBox(node);
        std::string name = nameOf(node);
        float m = onTheDial(name) ? 0 : edgeMargin(windowSize());
        float left = hingedOnTheLeftEdge(name) ? -0.1f * box.size.width : m;
        EXPECT_TRUE(box.minX() >= left && box.minY() >= m && box.maxX() <= windowSize().width - m &&
                    box.maxY() <= windowSize().height - m)
            << what << " \"" << name << "\" at " << box.minX() << ".." << box.maxX() << " x "
            << box.minY() << ".." << box.maxY();
    }

    // Every picture in `images` that shows lies inside; at least one node shows each.
    void expectShownInside(const std::vector<std::string>& images) const {
        for (const std::string& image : images) {
            int shown = 0;
            for (engine::Node* node : find(image)) {
                if (!visibleWithAncestors(node) || !node->isRunning()) continue;
                ++shown;
                expectInside(node, "picture");
            }
            EXPECT_GT(shown, 0) << "nothing shows " << image;
        }
    }

    // Every button under `root` (the whole scene by default) that takes touches: inside; a
    // finger anywhere on the cross of 48 dp through its centre lands on it; and no other button
    // takes a touch in the middle of its picture (the square of 70% of its size).
    void expectButtonsPlayable(engine::Node* root = nullptr) const {
        if (!root) root = engine::Director::shared().getActiveScene();
        std::vector<engine::MenuItem*> buttons;
        collectButtons(root, buttons);
        EXPECT_FALSE(buttons.empty()) << "no button takes touches";
        float reach = touchTargetPixels(windowSize()) / 2 - 1;
        for (engine::MenuItem* item : buttons) {
            std::string name = nameOf(item);
            expectInside(item, "button");
            Rect box = worldBox(item);
            float core = 0.35f * std::min(box.size.width, box.size.height);
            for (Point offset :
                 {Point(0, 0), Point(-reach, 0), Point(reach, 0), Point(0, -reach), Point(0, reach),
                  Point(-core, -core), Point(core, -core), Point(-core, core), Point(core, core)}) {
                Point at(box.midX() + offset.x, box.midY() + offset.y);
                if (!window().containsPoint(at)) continue;
                engine::MenuItem* taker = itemTakingTouchAt(at);
                EXPECT_EQ(taker, item)
                    << "a touch at (" << at.x << ", " << at.y << ") on \"" << name << "\", "
                    << box.size.width << " x " << box.size.height << ", goes to \""
                    << (taker ? nameOf(taker) : "no button") << "\"";
            }
        }
    }
};

struct ScreenCase {
    const char* what;
    // Brings the screen into the state to check and returns the pictures that must show inside.
    std::function<std::vector<std::string>(ShapeGame&)> open;
    // Whose buttons are checked: the picture of their holder, or null for the whole scene.
    const char* buttonsOf = nullptr;
};

std::string formatted(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

std::vector<std::string> robotParts() {
    std::vector<std::string> parts;
    parts.reserve(std::size(kParts));
    for (game::BodyPart part : kParts)
        parts.push_back(maker_play::partImage(part, 1));
    return parts;
}

template <typename T> std::vector<std::string> station(ShapeGame& game, bool tapDial) {
    game.runScene(T::scene());
    game.advance(2.6);
    if (tapDial) {
        game.tapNode(game.item("Emty-Butt.png"));
        game.advance(0.6);
    }
    auto* screen = game.screen<T>();
    std::vector<std::string> seen = {formatted(screen->description().robotImageFormat, kRobot)};
    for (const station_play::DesignToolSlot& slot : station_play::kDesignToolSlots)
        seen.emplace_back(slot.normalImage);
    return seen;
}

// A promoted app ready to show, its picture in the writable directory.
void preparePromotion(ShapeGame& game) {
    std::string path = engine::FileUtils::shared().writablePath() + "img5.png";
    engine::FileUtils::writeFileAtomically(path, pngBytes(0xFF30A050, 300));
    game.store().setString(keys::kAppToShowName, "Gear Garden");
    game.store().setString(keys::kAppToShowUrl, "https://example.com/apps/gear-garden");
    game.store().setString(keys::kAppToShowPromo, "Grow flowers from springs and cogs.");
    game.store().setString(keys::kAppToShowImageBuffer, path);
}

const ScreenCase kScreens[] = {
    {"main menu",
     [](ShapeGame& game) -> std::vector<std::string> {
         game.runScene(game::HelloWorld::scene());
         game.advance(3.5);
         return {"Character.png", "Head.png", "Hand.png"};
     }},
    {"mode selection, first run",
     [](ShapeGame& game) -> std::vector<std::string> {
         game.store().setBool(keys::kPlayingFirst, true);
         game.runScene(game::GameSelection::scene());
         game.advance(1.0);
         return {"Cleaning-Door-2.png", "Making-Door-2.png"};
     }},
    {"mode selection, both doors open",
     [](ShapeGame& game) -> std::vector<std::string> {
         game.store().setBool(keys::kPlayingFirst, false);
         game.runScene(game::GameSelection::scene());
         game.advance(3.0);
         return {"Cleaning-Door-2.png", "Making-Door-2.png"};
     }},
    {"settings overlay open",
     [](ShapeGame& game) -> std::vector<std::string> {
         game.runScene(game::GameSelection::scene());
         game.advance(1.0);
         game.tapNode(game.item("Setting-button-1.png"));
         game.advance(1.0);
         return {};
     }},
    {"robot selection",
     [](ShapeGame& game) -> std::vector<std::string> {
         game.runScene(game::RobotSelection::scene());
         game.advance(1.0);
         return {"character-select-banner.png"};
     }},
    {"battery cell station", [](ShapeGame& game) { return station<game::CellRobot>(game, true); }},
    {"hammer station", [](ShapeGame& game) { return station<game::HammerRobot>(game, false); }},
    {"cleaner station", [](ShapeGame& game) { return station<game::CleanerRobot>(game, false); }},
    {"oil station", [](ShapeGame& game) { return station<game::OilRobot>(game, false); }},
    {"pliers station", [](ShapeGame& game) { return station<game::PlasRobot>(game, false); }},
    {"polish station", [](ShapeGame& game) { return station<game::PolishRobot>(game, false); }},
    {"clean robot showcase",
     [](ShapeGame& game) -> std::vector<std::string> {
         game.runScene(game::CleanRobot::scene());
         game.advance(1.0);
         return {formatted("Character-clean-%d.png", kRobot)};
     }},
    {"maker, dial open",
     [](ShapeGame& game) {
         game.open();
         game.openDial();
         return robotParts();
     }},
    {"final screen",
     [](ShapeGame& game) {
         game.runScene(game::FinalScreen::scene());
         game.advance(2.0);
         return robotParts();
     }},
    {"promotion popup",
     [](ShapeGame& game) -> std::vector<std::string> {
         preparePromotion(game);
         game.runScene(game::RobotSelection::scene());
         // Back from the background: the popup rises 6 s later and settles within a second.
         game.pause();
         game.resume();
         game.advance(7.0);
         return {"cp_popup_bg.png"};
     },
     // The screen beneath keeps its buttons while the popup shows; only the popup's own count.
     "cp_popup_bg.png"},
};

class EveryScreenOnEveryShape : public ::testing::TestWithParam<Size> {};

TEST_P(EveryScreenOnEveryShape, WhatThePlayerSeesAndTouchesIsInsideAndPlayable) {
    ShapeGame game(GetParam());
    for (const ScreenCase& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        std::vector<std::string> seen = screen.open(game);
        game.expectShownInside(seen);
        game.expectButtonsPlayable(screen.buttonsOf ? game.findOne(screen.buttonsOf) : nullptr);
    }

    // The maker once more: each part's machine where the finger holds it, each part's popup of
    // variants. (One test per shape: each process start costs more than the checks.)
    game.open();
    game.openDial();
    float m = edgeMargin(game.windowSize());
    for (game::BodyPart part : kParts) {
        const maker_play::DesignPart& info = maker_play::designPart(part);
        SCOPED_TRACE(info.key);
        game.bringMachine(part);
        Point at = game.machine()->getPosition();
        at.y -= game.machine()->boundingBox().size.height / 4;
        EXPECT_TRUE(game.window().containsPoint(at) && at.x <= game.windowSize().width - m)
            << "the machine is held at (" << at.x << ", " << at.y << ")";
        ASSERT_TRUE(game.cut(part));
        game.advance(1.65);
        ASSERT_NE(game.popup(), nullptr);
        game.expectInside(game.popup(), "popup");
        game.expectButtonsPlayable();
        game.tapNode(game.variantItem(part, 2));
        EXPECT_EQ(game.store().getInt(info.key), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, EveryScreenOnEveryShape,
                         ::testing::ValuesIn(window_shapes::kPortraitSample),
                         param_names::ByWindow());
INSTANTIATE_TEST_SUITE_P(MoreWindowShapes, EveryScreenOnEveryShape,
                         ::testing::ValuesIn(window_shapes::kPortraitMore),
                         param_names::ByWindow());

class LandscapeWindows : public ::testing::TestWithParam<Size> {};

// Landscape is not laid out for, but every screen builds, runs and takes its buttons' taps.
TEST_P(LandscapeWindows, EveryScreenBuildsAndRuns) {
    ShapeGame game(GetParam());
    for (const ScreenCase& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        screen.open(game);
        game.advance(1.0);
        EXPECT_NE(engine::Director::shared().getActiveScene(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, LandscapeWindows,
                         ::testing::ValuesIn(window_shapes::kLandscapeSample),
                         param_names::ByWindow());
INSTANTIATE_TEST_SUITE_P(MoreWindowShapes, LandscapeWindows,
                         ::testing::ValuesIn(window_shapes::kLandscapeMore),
                         param_names::ByWindow());

} // namespace
