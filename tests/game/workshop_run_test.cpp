// The typical repair run from launch to the showcase's Next, played by finger through every
// screen, with the host messages and the store checked at the end.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/director.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/core/utils.h"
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
#include "tests/game/workshop_play.h"

namespace {

using engine::Node;
using engine::Point;
using namespace workshop_play;

// Overlays that a station takes off the robot are moved away from where the frame put them.
struct Overlays {
    std::vector<Node*> nodes;
    std::vector<Point> placed;
    void add(Node* node) {
        nodes.push_back(node);
        placed.push_back(node ? node->getPosition() : Point());
    }
    bool onRobot(std::size_t i) const { return nodes[i]->getPosition() == placed[i]; }
};

template <typename T> bool showing(GameFixture& game) {
    return game.screen<T>() != nullptr && !engine::Director::shared().isInTransition();
}

template <typename T> void waitFor(GameFixture& game, double maxSeconds, const char* what) {
    ASSERT_GE(ticksUntil(
                  game, [&] { return showing<T>(game); }, maxSeconds),
              0)
        << what << " did not show within " << maxSeconds << " s";
}

void playBatteryCell(GameFixture& game) {
    // The dial button swings out and is back at 2.5 s; its first tap opens the disc and brings
    // the tray in.
    game.advance(2.6);
    game.tapNode(need(game, "Emty-Butt.png"));
    game.advance(0.6);
    game.tapNode(need(game, "Bettry-1.png"));
    Node* cell = need(game, "Cell.png");
    Node* compartment = need(game, "cell-black-space.png");
    ASSERT_TRUE(cell && compartment);
    game.drag({game.worldCenter(cell), game.worldCenter(compartment)}, 0.3, true);
}

void playHammer(GameFixture& game) {
    game.tapNode(need(game, "Hammer-1.png"));
    Node* hammer = need(game, "Hammer.png");
    Node* head = hammer;
    Overlays dents;
    for (int n = 1; n <= 5; ++n)
        dents.add(need(game, "dent" + std::to_string(n) + ".png"));
    for (int strike = 0; strike < 10; ++strike) {
        Node* dent = nullptr;
        for (std::size_t i = 0; i < dents.nodes.size() && !dent; ++i) {
            if (dents.onRobot(i)) dent = dents.nodes[i];
        }
        ASSERT_NE(dent, nullptr) << "strike " << strike;
        stroke(game, hammer, fingerFor(game, hammer, head, game.worldCenter(dent)));
        // A strike takes 0.3 s, with touches off.
        game.advance(0.35);
    }
}

void playCleaner(GameFixture& game) {
    game.tapNode(need(game, "Cleaning-1.png"));
    Node* cleaner = need(game, "Cleaning-tool-1.png");
    Node* brush = need(game, "Cleaning-tool-2.png");
    Overlays stains;
    for (int n = 1; n <= 7; ++n)
        stains.add(need(game, "blackDirt" + std::to_string(n) + ".png"));
    for (int n = 1; n <= 7; ++n)
        stains.add(need(game, "rust" + std::to_string(n) + ".png"));
    // The cleaner keeps the offset at which it was taken: its centre is under the finger.
    Point fingerToCleaner(0, 0);
    // One long rub with the finger down, so the 80 % rule never hands over early.
    game.touchBegan(game.worldCenter(cleaner));
    for (std::size_t i = 0; i < stains.nodes.size(); ++i) {
        if (!stains.onRobot(i)) continue;
        Point target =
            fingerFor(game, cleaner, brush, game.worldCenter(stains.nodes[i]), fingerToCleaner);
        for (int rub = 0; rub < 40 && stains.onRobot(i); ++rub) {
            game.touchMoved(target + Point(rub % 2 ? 1.0f : -1.0f, 0));
            game.tick();
        }
        EXPECT_FALSE(stains.onRobot(i)) << "stain " << i;
    }
    game.touchEnded(game.worldCenter(cleaner));
}

void playOil(GameFixture& game) {
    game.tapNode(need(game, "Oil-1.png"));
    Node* can = need(game, "OilClose.png");
    Node* spout = can;
    Node* dial = need(game, "Dial-1.png");
    ASSERT_TRUE(can && spout && dial);
    stroke(game, can, fingerFor(game, can, spout, game.worldCenter(dial)));
}

void playPliers(GameFixture& game) {
    Overlays screws;
    for (int n = 2; n <= 9; ++n)
        screws.add(need(game, "screw" + std::to_string(n) + ".png"));
    game.tapNode(need(game, "Pelass-1.png"));
    Node* pliers = need(game, "Pelass.png");
    Node* tip = pliers;
    for (std::size_t i = 0; i < screws.nodes.size(); ++i) {
        if (!screws.onRobot(i)) continue;
        stroke(game, pliers, fingerFor(game, pliers, tip, game.worldCenter(screws.nodes[i])));
        game.advance(1.05);
    }
}

void playPolish(GameFixture& game) {
    std::vector<Node*> zones = game.find("black_mask.png");
    ASSERT_EQ(zones.size(), 11u);
    game.tapNode(need(game, "Polish-1.png"));
    Node* polisher = need(game, "Polish-tool-1.png");
    // Taken at its centre, the polisher stays under the finger; the disc's middle completes.
    Node* disc = need(game, "Polish-disc-2.png");
    Point lift =
        fingerFor(game, polisher, disc, game.worldCenter(polisher)) - game.worldCenter(polisher);
    std::vector<Point> path{game.worldCenter(polisher)};
    for (Node* zone : zones)
        path.push_back(game.worldCenter(zone) + lift);
    game.drag(path, 3.0, true);
}

using Expected = std::pair<std::string, std::string>; // message name, screen name or ""

class WorkshopRun : public ::testing::TestWithParam<engine::Size> {};

TEST_P(WorkshopRun, LaunchToShowcaseWithRobotTwoSendsTheWholeSequenceAndStoresTheRun) {
    GameFixture game(GetParam());
    ASSERT_NE(game.screen<game::HelloWorld>(), nullptr);
    EXPECT_TRUE(game.store().getBool(game::keys::kPlayingFirst));

    // Main menu: the long opening brings the buttons in at 1.7 s.
    game.advance(3.0);
    game.tapNode(need(game, "Play-Butt-1.png"));
    waitFor<game::GameSelection>(game, 1.5, "mode selection");
    game.tapNode(need(game, "Cleaning-Door-2.png"));
    waitFor<game::RobotSelection>(game, 1.5, "robot selection");
    game.tapNode(need(game, "Next-button-1.png"));
    game.tapNode(need(game, "Char-select-2.png"));
    waitFor<game::CellRobot>(game, 1.2, "battery cell station");
    EXPECT_EQ(game.store().getInt(game::keys::kRobotSelect), 2);

    playBatteryCell(game);
    waitFor<game::HammerRobot>(game, 2.0, "hammer station");
    playHammer(game);
    waitFor<game::CleanerRobot>(game, 3.0, "cleaner station");
    playCleaner(game);
    waitFor<game::OilRobot>(game, 2.0, "oil station");
    playOil(game);
    waitFor<game::PlasRobot>(game, 4.0, "pliers station");
    playPliers(game);
    waitFor<game::PolishRobot>(game, 2.0, "polish station");
    playPolish(game);
    waitFor<game::CleanRobot>(game, 3.0, "showcase");
    EXPECT_FALSE(game.store().getBool(game::keys::kPlayingFirst));
    game.advance(0.5);
    game.tapNode(need(game, "Next-button-1.png"));
    waitFor<game::GameSelection>(game, 1.2, "mode selection after the run");
    game.advance(3.0);

    namespace m = game::messages;
    namespace s = game::screens;
    const std::vector<Expected> expected = {
        // The main menu starts the promotion catalogue before its session; its ad comes at 1.8 s.
        {m::kGetInformationOfDevice, ""},
        {m::kStartFlurry, s::kMain},
        {m::kShowCharBoast, ""},
        {m::kFinishFlurry, s::kMain},
        {m::kStartFlurry, s::kGameSelection},
        {m::kCallAdmob, ""},
        {m::kFinishFlurry, s::kGameSelection},
        {m::kHideAdmob, ""},
        {m::kStartFlurry, s::kRobotSelection},
        {m::kFinishFlurry, s::kRobotSelection},
        {m::kStartFlurry, s::kCellRobot},
        {m::kCallAdmob, ""},
        {m::kFinishFlurry, s::kCellRobot},
        {m::kHideAdmob, ""},
        {m::kStartFlurry, s::kHammerRobot},
        {m::kCallLeadBoltDirectDeal, ""},
        {m::kFinishFlurry, s::kHammerRobot},
        {m::kStartFlurry, s::kCleanerRobot},
        {m::kFinishFlurry, s::kCleanerRobot},
        {m::kStartFlurry, s::kOilRobot},
        {m::kCallHeyzApp, ""},
        {m::kFinishFlurry, s::kOilRobot},
        {m::kStartFlurry, s::kPlasRobot},
        {m::kFinishFlurry, s::kPlasRobot},
        {m::kStartFlurry, s::kPolishRobot},
        {m::kShowCharBoast, ""},
        {m::kFinishFlurry, s::kPolishRobot},
        {m::kStartFlurry, s::kCleanRobot},
        {m::kFinishFlurry, s::kCleanRobot},
        {m::kHideAdmob, ""},
        {m::kStartFlurry, s::kGameSelection},
        {m::kCallAdmob, ""},
    };
    std::vector<Expected> actual;
    for (const auto& message : game.messages()) {
        actual.emplace_back(message.name, screenNameOf(message));
    }
    EXPECT_EQ(actual, expected);
    // Every session opened is closed before the next screen's opens.
    int open = 0;
    for (const auto& [name, screen] : actual) {
        if (name == m::kStartFlurry) {
            EXPECT_EQ(++open, 1) << screen;
        }
        if (name == m::kFinishFlurry) {
            EXPECT_EQ(--open, 0) << screen;
        }
    }

    // The store after the run: the robot and its parts chosen, the run completed, the making
    // door offered once.
    EXPECT_EQ(game.store().getInt(game::keys::kRobotSelect), 2);
    for (const char* part : game::keys::kBodyParts)
        EXPECT_EQ(game.store().getInt(part), 2) << part;
    EXPECT_FALSE(game.store().getBool(game::keys::kPlayingFirst));
    EXPECT_FALSE(game.store().getBool(game::keys::kIsFirstSelection));
    EXPECT_TRUE(game.store().getBool(game::keys::kSound));
    // No screen that was left ever got a callback afterwards.
    EXPECT_EQ(engine::Director::shared().strayCallbackCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Windows, WorkshopRun,
                         ::testing::Values(engine::Size(768, 1024), engine::Size(720, 1280),
                                           engine::Size(1536, 2048)),
                         param_names::ByWindow());

} // namespace
