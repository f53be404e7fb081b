#include "game/workshop/clean_robot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/core/rewards.h"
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

    // The effects left over are paused, then the one cheer of the reward plays.
    auto sounds = game.takeSounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front().op, "pauseAllEffects");
    EXPECT_EQ(effectFilesOf(sounds), std::vector<std::string>{CleanRobot::kCheerSound});
}

// The reward bursts from the robot's chest, ends by itself in its own time, and changes neither
// the messages nor what Next does meanwhile.
TEST_P(Showcase, TheRewardBurstFliesFromTheChestAndEndsByItself) {
    GameFixture game;
    auto* screen = openStation<CleanRobot>(game, GetParam());
    ASSERT_NE(screen, nullptr);
    game.takeSounds();
    game.takeMessages();
    Node* burst = screen->burst();
    ASSERT_NE(burst, nullptr);
    EXPECT_LT(burst->getLocalZOrder(),
              need(game, "Next-button-1.png")->getParent()->getLocalZOrder());
    ASSERT_EQ(burst->getChildren().size(), static_cast<size_t>(game::Rewards::kConfettiPieces));
    Point chest = need(game, "Dial-1.png")->getPosition();
    for (Node* piece : burst->getChildren())
        EXPECT_EQ(piece->getPosition(), chest);

    game.advance(game::Rewards::kBurstOutSeconds);
    // Out in every direction: pieces left, right, above and below the chest.
    int left = 0, right = 0, up = 0, down = 0;
    for (Node* piece : burst->getChildren()) {
        left += piece->getPositionX() < chest.x - 20;
        right += piece->getPositionX() > chest.x + 20;
        up += piece->getPositionY() > chest.y + 20;
        down += piece->getPositionY() < chest.y - 20;
    }
    EXPECT_GT(std::min({left, right, up, down}), 5);
    game.advance(game::Rewards::kBurstSeconds - game::Rewards::kBurstOutSeconds - 1.0 / 60);
    EXPECT_FALSE(burst->getChildren().empty());
    game.tick();
    EXPECT_TRUE(burst->getChildren().empty());
    EXPECT_TRUE(game.takeSounds().empty());
    EXPECT_TRUE(game.takeMessages().empty());
}

// Next answers at once while the confetti flies.
TEST_P(Showcase, NextDuringTheBurstLeavesAtOnce) {
    GameFixture game;
    game.store().setBool(game::keys::kIsFirstSelection, false);
    openStation<CleanRobot>(game, GetParam());
    game.advance(0.2);
    game.tapNode(need(game, "Next-button-1.png"));
    game.tick();
    EXPECT_NE(game.screen<game::NoseScreen>(), nullptr);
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

// Robot 9 has no picture: an empty sprite stands in where the robot would stand, the chest dial
// and its confetti still come, and next still leads on.
TEST(Showcase, WithoutTheRobotsPictureAStandInTakesItsPlaceAndNextStillLeads) {
    GameFixture game;
    game.store().setBool(game::keys::kIsFirstSelection, false);
    auto* screen = openStation<CleanRobot>(game, 9);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(game.log().contains(
        "Picture \"Character-clean-9.png\" is missing; an empty sprite stands in"));
    Node* ring = need(game, "ring.png");
    Node* dial = need(game, "Dial-1.png");
    // The stand-in has no size, so the dial sits at the robot's place on top of the ring.
    EXPECT_FLOAT_EQ(dial->getPositionX(), ring->getPositionX());
    EXPECT_FLOAT_EQ(dial->getPositionY(), ring->getPositionY() + ring->boundingBox().size.height);
    EXPECT_FALSE(game.find(game::Rewards::kConfettiImages[0]).empty());
    game.tapNode(need(game, "Next-button-1.png"));
    game.advance(0.1);
    EXPECT_NE(game.screen<game::NoseScreen>(), nullptr);
}

} // namespace
