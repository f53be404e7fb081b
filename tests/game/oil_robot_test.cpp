/*
 * Plays the oil station from start to finish for each robot and window pairing and checks its
 * timeline tick by tick. OilCan selects the oil tool, finds the nodes involved and drags the can
 * until the pouring sound reports a hit. The test then measures every later change from that hit:
 * dial opens, dial closes, can leaves, next screen takes over. The sound count and the message
 * checks both start at the mark, so the mark has to be set just before pouring.
 */
#include "game/workshop/oil_robot.h"

#include <gtest/gtest.h>

#include <tuple>

#include "engine/core/director.h"
#include "engine/scene/sprite.h"
#include "game/core/host_messages.h"
#include "game/workshop/plas_robot.h"
#include "tests/game/station_play.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Point;
using station_play::StationGame;
using station_play::ticksNow;

using play_common::textureOf;

struct OilCan {
    StationGame& game;
    Node* can = nullptr;
    engine::Sprite* marker = nullptr; // the drawn working end
    Node* dial = nullptr;

    // Without a can the constructor records the failure and returns early, leaving marker null, so
    // pour() must not be called then.
    explicit OilCan(StationGame& g) : game(g) {
        dial = game.node("Dial-1.png");
        EXPECT_NE(dial, nullptr);
        game.tapTool(game::StationTool::Oil);
        game.tick();
        can = game.node("OilClose.png");
        EXPECT_NE(can, nullptr);
        if (!can) return;
        marker = station_play::workingEndOf(can);
        EXPECT_NE(marker, nullptr);
    }

    // Drags the can from where it waits until its spout meets the chest dial; returns the tick
    // of the hit, or 0 if the spout never got there.
    std::uint64_t pour() {
        Point from = game.worldCenter(can);
        Point to = StationGame::aim(can, marker, dial);
        game.touchBegan(from);
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            // The cast avoids integer division; step 3 of 12 gives t = 0.25, and the last step
            // lands exactly on the aim point.
            float t = static_cast<float>(i) / steps;
            game.touchMoved({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            // Checked before the tick advances, so the returned value is the very tick of the
            // touch that hit.
            if (game.effectCountSinceMark("oil.mp3") == 1) return ticksNow();
            game.tick();
        }
        return 0;
    }
};

class OilStationPlay : public testing::TestWithParam<std::tuple<int, engine::Size>> {};

TEST_P(OilStationPlay, PoursForTwoSecondsAndHandsOverToThePliersOnTheTimeline) {
    auto [robot, window] = GetParam();
    StationGame game(robot, window);
    game.open<game::OilRobot>();
    OilCan oil(game);
    EXPECT_FLOAT_EQ(oil.can->getRotation(), -40.0f);
    game.advance(2.0); // past the 1.8 s "callHeyzApp"
    game.mark();
    std::uint64_t hit = oil.pour();
    ASSERT_NE(hit, 0u) << "the spout never met the chest dial";
    // Counting from the hit keeps the expected ticks independent of which drag step reached the
    // dial.
    auto since = [&] { return ticksNow() - hit; };

    Point dialOnWindow = oil.dial->getParent()->convertToWorldSpace(oil.dial->getPosition());
    engine::Size box = oil.can->boundingBox().size;
    EXPECT_NEAR(oil.can->getPositionX(), dialOnWindow.x - box.width / 2 + game::Utils::getWidth(20),
                1e-3);
    EXPECT_NEAR(oil.can->getPositionY(),
                dialOnWindow.y - box.height / 2 + game::Utils::getHeight(70), 1e-3);
    Point snapped = oil.can->getPosition();
    // Further movement has no effect.
    game.touchMoved(snapped + Point(100, 100));
    EXPECT_EQ(oil.can->getPosition(), snapped);

    ASSERT_TRUE(game.advanceUntil([&] { return textureOf(oil.dial) == "Dial-2.png"; }, 3));
    // At 60 ticks a second, 0.2 s is 12 ticks.
    EXPECT_EQ(since(), 12u); // dialTextureOpen, 0.2 s
    EXPECT_EQ(textureOf(oil.can), "Oil.png");
    EXPECT_FLOAT_EQ(oil.can->getRotation(), 5.0f);
    ASSERT_TRUE(game.advanceUntil([&] { return textureOf(oil.dial) == "Dial-1.png"; }, 3));
    EXPECT_EQ(since(), 120u); // dialTextureClose, 2.0 s
    EXPECT_EQ(textureOf(oil.can), "OilClose.png");
    EXPECT_EQ(game.sounds().back().op, "pauseEffect");
    // The first change in x marks the start of the move, so waiting for it yields the exact
    // starting tick.
    ASSERT_TRUE(game.advanceUntil([&] { return oil.can->getPositionX() != snapped.x; }, 3));
    EXPECT_EQ(since(), 144u); // oilMoveOut, 2.4 s
    EXPECT_FLOAT_EQ(oil.can->getRotation(), -40.0f);
    // Off to the left one tick before the hand-over (the layer goes with it).
    game.advance(31 * engine::Director::kTickSeconds);
    // Tick 144 + 31 = 175, the last one on which the can can still be inspected.
    EXPECT_FLOAT_EQ(oil.can->getPositionX(), -snapped.x);
    EXPECT_TRUE(game.messagesSinceMark().empty());
    game.tick();
    // 0.53 s is 31.8 ticks, hence 32, and 144 + 32 = 176.
    EXPECT_EQ(since(), 176u); // replace, 0.53 s after the move began, rounded up to a tick
    station_play::expectHandOver(game.messagesSinceMark(), game::screens::kOilRobot,
                                 game::screens::kPlasRobot);
    EXPECT_NE(game.screen<game::PlasRobot>(), nullptr);
    EXPECT_FALSE(engine::Director::shared().isInTransition());
}

INSTANTIATE_TEST_SUITE_P(EveryRobotAndWindow, OilStationPlay, station_play::everyRobotAndWindow(),
                         station_play::robotAndWindowName);

} // namespace
