#include "game/workshop/clean_robot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/core/utils.h"
#include "game/maker/nose_screen.h"
#include "game/menus/game_selection.h"
#include "game/menus/hello_world.h"
#include "tests/game/workshop_play.h"

namespace {

using engine::Node;
using engine::Point;
using game::CleanRobot;
using namespace workshop_play;

class Showcase : public ::testing::TestWithParam<int> {
  protected:
    // Opens the showcase for the robot with "isFirstSelection" as given and presses next; the
    // messages that sends, which start with the showcase's session closing and the banner hiding.
    std::vector<host::HostMessage> pressNext(GameFixture& game, bool firstSelection) {
        game.store().setBool(game::keys::kIsFirstSelection, firstSelection);
        openStation<CleanRobot>(game, GetParam());
        game.takeMessages();
        game.tapNode(need(game, "Next-button-1.png"));
        auto sent = game.takeMessages();
        EXPECT_GE(sent.size(), 3u) << ::testing::PrintToString(namesOf(sent));
        if (sent.size() < 3) return {};
        EXPECT_EQ(sent[0].name, game::messages::kFinishFlurry);
        EXPECT_EQ(sent[1].name, game::messages::kHideAdmob);
        EXPECT_EQ(sent[2].name, game::messages::kStartFlurry);
        return sent;
    }
};

TEST_P(Showcase, ShowsTheCleanRobotOnItsRingAndMarksTheRunCompleted) {
    GameFixture game;
    int robot = GetParam();
    game.store().setBool(game::keys::kPlayingFirst, true);
    auto* screen = openStation<CleanRobot>(game, robot);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(game.store().getBool(game::keys::kPlayingFirst));

    auto sent = game.takeMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, game::messages::kStartFlurry);
    EXPECT_EQ(screenNameOf(sent[0]), game::screens::kCleanRobot);

    Node* ring = need(game, "ring.png");
    Node* robotImage = need(game, "Character-clean-" + std::to_string(robot) + ".png");
    Node* dial = need(game, "Dial-1.png");
    Node* next = need(game, "Next-button-1.png");
    ASSERT_TRUE(ring && robotImage && dial && next);
    EXPECT_EQ(ring->getOpacity(), 255);
    EXPECT_TRUE(game.isVisibleInTree(ring));
    EXPECT_EQ(need(game, "BG1.png")->getLocalZOrder(), 0);
    EXPECT_EQ(ring->getLocalZOrder(), 1);
    EXPECT_EQ(robotImage->getLocalZOrder(), 2);
    EXPECT_EQ(dial->getLocalZOrder(), 10);
    EXPECT_EQ(next->getParent()->getLocalZOrder(), 26);
    EXPECT_EQ(ring->getPosition(), game::Utils::makeMultiresolutionPoints({384, 81.92f}));
    EXPECT_FLOAT_EQ(robotImage->getPositionY(), ring->getPositionY() +
                                                    ring->boundingBox().size.height +
                                                    0.3f * robotImage->boundingBox().size.height);
    EXPECT_EQ(next->getPosition(), game::Utils::makeMultiresolutionPoints({614.4f, 174.08f}));
    // The robot stands on the ring, with the dial on its chest.
    EXPECT_TRUE(game.worldBox(robotImage).containsPoint(game.worldCenter(dial)));
    EXPECT_EQ(game.findOne("cleaning-table.png"), nullptr);
    EXPECT_EQ(game.findOne("Emty-Butt.png"), nullptr);

    // Nothing is animated and nothing sounds: only the effects are paused.
    for (const auto& call : game.takeSounds())
        EXPECT_NE(call.op, "playEffect") << call.op;
}

TEST_P(Showcase, NextOnTheFirstRunSlidesBackToTheModeSelectionIn08Seconds) {
    GameFixture game;
    // The session closes and the banner hides before the mode selection is built.
    auto sent = pressNext(game, true);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(screenNameOf(sent[0]), game::screens::kCleanRobot);
    EXPECT_FALSE(sent[1].params.has_value());
    EXPECT_EQ(screenNameOf(sent[2]), game::screens::kGameSelection);

    game.tick();
    EXPECT_TRUE(engine::Director::shared().isInTransition());
    EXPECT_NE(game.screen<game::GameSelection>(), nullptr);
    int ticks = ticksUntil(
        game, [] { return !engine::Director::shared().isInTransition(); }, 2.0);
    EXPECT_EQ(ticks, ticksFor(0.8));
    EXPECT_NE(game.screen<game::GameSelection>(), nullptr);
}

TEST_P(Showcase, NextOnLaterRunsGoesStraightToTheMakerWithoutATransition) {
    GameFixture game;
    auto sent = pressNext(game, false);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(screenNameOf(sent[2]), game::screens::kNoseScreen);
    game.tick();
    EXPECT_FALSE(engine::Director::shared().isInTransition());
    EXPECT_NE(game.screen<game::NoseScreen>(), nullptr);
}

TEST_P(Showcase, TheBackKeyFadesToTheMainMenuAndTheRunStaysCompleted) {
    GameFixture game;
    game.store().setBool(game::keys::kPlayingFirst, true);
    openStation<CleanRobot>(game, GetParam());
    game.takeMessages();
    game.backKey();
    auto sent = game.takeMessages();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].name, game::messages::kFinishFlurry);
    EXPECT_EQ(screenNameOf(sent[0]), game::screens::kCleanRobot);
    EXPECT_EQ(sent[1].name, game::messages::kHideAdmob);
    EXPECT_EQ(sent[2].name, game::messages::kCallLeadBoltDialog);
    game.tick();
    EXPECT_TRUE(engine::Director::shared().isInTransition());
    game.advance(1.1);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
    EXPECT_FALSE(game.store().getBool(game::keys::kPlayingFirst));
}

INSTANTIATE_TEST_SUITE_P(Robots, Showcase, ::testing::Values(1, 2, 3, 4), robotName);

} // namespace
