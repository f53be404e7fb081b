#include "game/workshop/hammer_robot.h"

#include <gtest/gtest.h>

#include <tuple>

#include "engine/core/director.h"
#include "game/core/host_messages.h"
#include "game/workshop/cleaner_robot.h"
#include "tests/game/station_play.h"
#include "tests/support/param_names.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Point;
using station_play::StationGame;
using station_play::ticksNow;

struct Hammer {
    StationGame& game;
    Node* hammer = nullptr;
    engine::Sprite* marker = nullptr; // the drawn working end
    std::vector<Node*> dents;

    explicit Hammer(StationGame& g) : game(g) {
        game.tapTool(game::StationTool::Hammer);
        hammer = game.node("Hammer.png");
        EXPECT_NE(hammer, nullptr);
        marker = station_play::workingEndOf(hammer);
        EXPECT_NE(marker, nullptr);
        for (int i = 1; i <= 5; ++i) {
            dents.push_back(game.node("dent" + std::to_string(i) + ".png"));
            EXPECT_NE(dents.back(), nullptr);
        }
    }

    // The dents still on the robot (a removed dent lies at negative coordinates).
    std::vector<const Node*> remaining() const {
        std::vector<const Node*> left;
        for (Node* dent : dents) {
            if (dent->getPositionX() >= 0) left.push_back(dent);
        }
        return left;
    }

    // A touch that begins on the hammer and jumps to where its head meets `dent` alone.
    void strike(int dentNumber) {
        Node* dent = dents[static_cast<std::size_t>(dentNumber - 1)];
        Point from = game.worldCenter(hammer);
        Point to = StationGame::aimAlone(hammer, marker, dent, remaining());
        game.touchBegan(from);
        game.touchMoved(to);
        game.touchEnded(to);
    }
};

// Ten strikes in different orders, robots and windows: the first of each pair halves a dent,
// the second removes one.
struct StrikeCase {
    int robot;
    engine::Size window;
    std::vector<int> order;
};

void PrintTo(const StrikeCase& c, std::ostream* os) {
    *os << "robot " << c.robot << " at " << c.window.width << "x" << c.window.height << ", dents";
    for (int d : c.order)
        *os << " " << d;
}

class HammerStrikeOrder : public testing::TestWithParam<StrikeCase> {};

TEST_P(HammerStrikeOrder, TenStrikesFlattenEveryDentAndTheTenthSendsTheHammerOff) {
    StationGame game(GetParam().robot, GetParam().window);
    game.open<game::HammerRobot>();
    Hammer h(game);
    const std::vector<int>& order = GetParam().order;
    for (std::size_t i = 0; i < order.size(); ++i) {
        Node* dent = h.dents[static_cast<std::size_t>(order[i] - 1)];
        game.mark();
        h.strike(order[i]);
        ASSERT_EQ(game.effectsSinceMark(), std::vector<std::string>{"hammerTrim.mp3"})
            << "strike " << i + 1 << " on dent " << order[i] << " did not land";
        if (i % 2 == 0) {
            EXPECT_FLOAT_EQ(dent->getScale(), 0.5f);
        } else {
            EXPECT_FLOAT_EQ(dent->getScale(), 0.1f);
            EXPECT_LT(dent->getPositionX(), 0);
            EXPECT_LT(dent->getPositionY(), 0);
        }
        if (i + 1 < order.size()) {
            // Let the strike end and the hammer swing back down before the next one.
            game.advance(0.55);
            EXPECT_FALSE(game.log().contains("dentCount if = 6"));
        }
    }
    EXPECT_TRUE(h.remaining().empty());

    std::uint64_t strikeTick = ticksNow();
    auto since = [&] { return ticksNow() - strikeTick; };
    game.mark();
    ASSERT_TRUE(game.advanceUntil([&] { return game.log().contains("dentCount if = 6"); }, 2));
    EXPECT_EQ(since(), 18u); // hammerStroke, 0.3 s
    EXPECT_TRUE(game.log().contains("dentCount 6"));
    float restX = h.hammer->getPositionX();
    ASSERT_TRUE(game.advanceUntil([&] { return h.hammer->getPositionX() != restX; }, 2));
    EXPECT_EQ(since(), 48u); // hammerMoveOut, 0.8 s
    // The hammer is off to the left one tick before the hand-over (the layer goes with it).
    game.advance(30 * engine::Director::kTickSeconds);
    EXPECT_FLOAT_EQ(h.hammer->getPositionX(), -restX);
    EXPECT_TRUE(game.messagesSinceMark().empty());
    game.tick();
    EXPECT_EQ(since(), 79u); // replace: 0.51 s after the move began, rounded up to a tick
    // The cleaner station is built at once and opens its own session.
    station_play::expectHandOver(game.messagesSinceMark(), game::screens::kHammerRobot,
                                 game::screens::kCleanerRobot);
    EXPECT_NE(game.screen<game::CleanerRobot>(), nullptr);
    EXPECT_FALSE(Director::shared().isInTransition());
}

const std::vector<int> kInOrder{1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
const std::vector<int> kReversed{5, 5, 4, 4, 3, 3, 2, 2, 1, 1};
// Pairs split across dents: the halved one waits for a later strike.
const std::vector<int> kSplitPairs{1, 2, 3, 1, 4, 3, 5, 4, 5, 5};

INSTANTIATE_TEST_SUITE_P(OrdersRobotsAndWindows, HammerStrikeOrder,
                         testing::Values(StrikeCase{1, {768, 1024}, kInOrder},
                                         StrikeCase{2, {768, 1024}, kReversed},
                                         StrikeCase{3, {768, 1024}, kSplitPairs},
                                         StrikeCase{4, {768, 1024}, kInOrder},
                                         StrikeCase{1, {720, 1280}, kSplitPairs},
                                         StrikeCase{2, {1536, 2048}, kReversed}),
                         [](const testing::TestParamInfo<StrikeCase>& info) {
                             std::string name = "robot" + std::to_string(info.param.robot) + "_" +
                                                param_names::window(info.param.window) + "_dents";
                             for (int dent : info.param.order)
                                 name += std::to_string(dent);
                             return name;
                         });

TEST(HammerStation, NineStrikesAreNotEnough) {
    StationGame game(2);
    game.open<game::HammerRobot>();
    Hammer h(game);
    for (int dent : {1, 1, 2, 2, 3, 3, 4, 4, 5}) {
        h.strike(dent);
        game.advance(0.55);
    }
    game.mark();
    game.advance(3.0);
    EXPECT_TRUE(game.messageNamesSinceMark().empty());
    EXPECT_NE(game.screen<game::HammerRobot>(), nullptr);
    EXPECT_FLOAT_EQ(h.dents[4]->getScale(), 0.5f);
}

TEST(HammerStation, RestingOnADentStrikesAgainOnlyOnTheNextMove) {
    StationGame game(1);
    game.open<game::HammerRobot>();
    Hammer h(game);
    Point on = StationGame::aimAlone(h.hammer, h.marker, h.dents[0], h.remaining());
    game.mark();
    game.touchBegan(game.worldCenter(h.hammer));
    game.touchMoved(on);
    EXPECT_EQ(game.effectCountSinceMark("hammerTrim.mp3"), 1);
    // Moves during the strike are not seen: touch handling is off until it ends.
    game.advance(0.1);
    game.touchMoved(on);
    EXPECT_EQ(game.effectCountSinceMark("hammerTrim.mp3"), 1);
    // Holding still after the strike ended does not strike.
    game.advance(1.0);
    EXPECT_EQ(game.effectCountSinceMark("hammerTrim.mp3"), 1);
    // The hammer has swung back to rest, so the same point meets the dent again.
    game.touchMoved(on);
    EXPECT_EQ(game.effectCountSinceMark("hammerTrim.mp3"), 2);
    EXPECT_LT(h.dents[0]->getPositionX(), 0);
}

} // namespace
