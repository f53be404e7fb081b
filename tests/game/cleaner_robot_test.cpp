/*
 * Plays the cleaning station by touch: stains are rubbed off the robot while the tests watch how
 * they fade, how the progress bar rises and how the game moves on to the oil station. The helper
 * picks the cleaning tool, finds its working end, the bar and the fourteen stains, and rubs one
 * stain at a time with one move per tick. Lifting the finger hands over once the bar is far
 * enough, while clearing the last stain starts a timed hand-over instead. The last test follows
 * the sound that loops during a grab.
 */
#include "game/workshop/cleaner_robot.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "engine/core/director.h"
#include "engine/scene/progress_timer.h"
#include "game/core/host_messages.h"
#include "game/workshop/oil_robot.h"
#include "tests/game/station_play.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Point;
using station_play::StationGame;
using station_play::ticksNow;

// Construction taps the cleaner tool, so the station has to be open already. The pointers are
// borrowed from that station's node tree.
struct Cleaner {
    StationGame& game;
    Node* cleaner = nullptr;
    engine::Sprite* marker = nullptr; // the drawn working end
    engine::ProgressTimer* bar = nullptr;
    std::vector<Node*> stains;

    explicit Cleaner(StationGame& g) : game(g) {
        game.tapTool(game::StationTool::Cleaner);
        cleaner = game.node("Cleaning-tool-1.png");
        EXPECT_NE(cleaner, nullptr);
        // The expectation above only records a failure, so this return keeps a null cleaner out of
        // the search for its working end.
        if (!cleaner) return;
        marker = station_play::workingEndOf(cleaner);
        EXPECT_NE(marker, nullptr);
        if (Node* frame = game.node("progressBorder.png")) {
            for (Node* child : frame->getChildren()) {
                // The bar is recognised by its type among the frame's children, since it has no
                // picture name to look up here.
                if (auto* timer = dynamic_cast<engine::ProgressTimer*>(child)) bar = timer;
            }
        }
        EXPECT_NE(bar, nullptr);
        for (const char* kind : {"blackDirt", "rust"}) {
            // Fills indices 0 to 6 with black dirt and 7 to 13 with rust, so stains[10] is
            // rust4.png.
            for (int i = 1; i <= 7; ++i) {
                stains.push_back(game.node(kind + std::to_string(i) + ".png"));
                EXPECT_NE(stains.back(), nullptr);
            }
        }
    }

    // A removed stain is moved left of the screen and its node stays readable, so its opacity can
    // still be checked afterwards.
    static bool removed(const Node* stain) { return stain->getPositionX() < 0; }

    std::vector<const Node*> remaining() const {
        std::vector<const Node*> left;
        for (Node* stain : stains) {
            if (!removed(stain)) left.push_back(stain);
        }
        return left;
    }

    // The cleaner keeps the offset at which it was taken; the touches here take it at its
    // centre, so it sits under the finger.
    static Point fingerToTool() { return {0, 0}; }

    // Begins a touch on the cleaner and rubs, a move per tick, over `stain` alone until it is
    // gone; returns the stain's opacity after each move.
    std::vector<int> rubAway(Node* stain, bool startTouch = true) {
        std::vector<int> opacities;
        if (startTouch) game.touchBegan(game.worldCenter(cleaner));
        Point on = StationGame::aimAlone(cleaner, marker, stain, remaining(), fingerToTool());
        // A stain needs at most 21 moves, so 40 leaves slack and still ends the loop if it never
        // goes. The half-point swing gives each move a new position without leaving the aim.
        for (int i = 0; i < 40; ++i) {
            game.touchMoved(on + Point(i % 2 == 0 ? 0.5f : -0.5f, 0));
            opacities.push_back(stain->getOpacity());
            // Leaves before the tick, so on return the current tick is still the one of the
            // removal. The timing checks count from there.
            if (removed(stain)) break;
            game.tick();
        }
        return opacities;
    }
};

TEST(CleanerStation, EachRubFadesAStainByTenToFifteenAndRemovesItBelowFifty) {
    StationGame game(1);
    std::uint32_t counter = 0;
    // A counting source gives a different number on each draw, so one stain's rubs go through
    // every step size instead of repeating one.
    engine::RandomSource::shared().setGenerator([&counter] { return counter++; });
    game.open<game::CleanerRobot>();
    Cleaner c(game);
    Node* stain = c.stains[0];
    std::vector<int> opacities = c.rubAway(stain);
    ASSERT_TRUE(Cleaner::removed(stain));
    // From 255 to below 50 a stain must lose at least 206: 14 moves at 15 each (210), or 21 moves
    // at 10 each (210).
    EXPECT_GE(opacities.size(), 14u);
    EXPECT_LE(opacities.size(), 21u);
    std::set<int> steps;
    int before = 255;
    for (int opacity : opacities) {
        steps.insert(before - opacity);
        before = opacity;
    }
    EXPECT_EQ(steps, (std::set<int>{10, 11, 12, 13, 14, 15}));
    EXPECT_LT(opacities.back(), 50);
    // The move before the last left at least 50, so the stain goes on the first move that falls
    // below the limit and not later.
    EXPECT_GE(opacities[opacities.size() - 2], 50);
    // Every other stain is untouched.
    for (std::size_t i = 1; i < c.stains.size(); ++i)
        EXPECT_EQ(c.stains[i]->getOpacity(), 255);
}

TEST(CleanerStation, TenSpacedRemovalsShow76PercentAndTheEleventhHandsOverOnRelease) {
    StationGame game(3);
    game.open<game::CleanerRobot>();
    Cleaner c(game);
    for (int i = 0; i < 10; ++i) {
        // Only the first stain begins a touch; the finger then stays down through all ten, so no
        // release can hand over early.
        c.rubAway(c.stains[static_cast<std::size_t>(i)], i == 0);
        ASSERT_TRUE(Cleaner::removed(c.stains[static_cast<std::size_t>(i)]));
        ASSERT_EQ(c.remaining().size(), static_cast<std::size_t>(13 - i));
        // Lets the bar finish its rise before the next removal. Each spaced removal is then worth
        // a full 7.6 percent, and ten make 76.
        game.advance(0.6);
    }
    EXPECT_NEAR(c.bar->getPercentage(), 76.0f, 1e-3);
    game.mark();
    game.touchEnded(game.worldCenter(c.cleaner));
    game.advance(0.1);
    EXPECT_TRUE(game.messageNamesSinceMark().empty());
    EXPECT_NE(game.screen<game::CleanerRobot>(), nullptr);

    // The release above ended the touch, so this rub begins a new one. One more step gives 76 +
    // 7.6 = 83.6, which is enough for a release to hand over.
    c.rubAway(c.stains[10]);
    game.advance(0.6);
    EXPECT_NEAR(c.bar->getPercentage(), 83.6f, 1e-3);
    game.mark();
    game.touchEnded(game.worldCenter(c.cleaner));
    // Read without a tick in between: the release itself sends both messages, and the new screen
    // is looked for after the next tick.
    auto sent = game.messagesSinceMark();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, game::messages::kFinishFlurry);
    EXPECT_EQ(sent[0].params->at(game::messages::kScreenName), game::screens::kCleanerRobot);
    EXPECT_EQ(sent[1].params->at(game::messages::kScreenName), game::screens::kOilRobot);
    game.tick();
    EXPECT_NE(game.screen<game::OilRobot>(), nullptr);
}

class CleanerStationPlay : public testing::TestWithParam<std::tuple<int, engine::Size>> {};

TEST_P(CleanerStationPlay, AllFourteenGoneHandsOverOnTheTimerAndNotOnRelease) {
    auto [robot, window] = GetParam();
    StationGame game(robot, window);
    game.open<game::CleanerRobot>();
    Cleaner c(game);
    Node* screw = game.node("screw2.png");
    Node* dial = game.node("Dial-1.png");
    bool first = true;
    for (Node* stain : c.stains) {
        c.rubAway(stain, first);
        first = false;
    }
    ASSERT_TRUE(c.remaining().empty());
    std::uint64_t lastRemoval = ticksNow();
    game.mark();
    // Touch handling is off now: lifting the finger does not hand over.
    game.touchEnded(game.worldCenter(c.cleaner));
    EXPECT_TRUE(game.messagesSinceMark().empty());
    float restX = c.cleaner->getPositionX();
    // The first change of x marks the start of the move out. At 60 ticks a second, 0.2 s is 12
    // ticks and 0.7 s is 42, both counted from the last removal.
    ASSERT_TRUE(game.advanceUntil([&] { return c.cleaner->getPositionX() != restX; }, 2));
    EXPECT_EQ(ticksNow() - lastRemoval, 12u); // cleanerMoveOut, 0.2 s
    // Quick removals raise the bar by less than a step each.
    EXPECT_LT(c.bar->getPercentage(), 100.0f);
    // Rubbing never touched the screws or the chest dial.
    EXPECT_EQ(screw->getOpacity(), 255);
    EXPECT_EQ(dial->getOpacity(), 255);
    EXPECT_TRUE(game.log().contains("clean Count = 14"));
    ASSERT_TRUE(game.advanceUntil([&] { return !game.messagesSinceMark().empty(); }, 2));
    EXPECT_EQ(ticksNow() - lastRemoval, 42u); // replace, 0.7 s
    EXPECT_EQ(game.messagesSinceMark()[0].name, game::messages::kFinishFlurry);
    EXPECT_NE(game.screen<game::OilRobot>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryRobotAndWindow, CleanerStationPlay,
                         station_play::everyRobotAndWindow(), station_play::robotAndWindowName);

TEST(CleanerStation, GrabLoopsTheCleaningSoundAndReleasePausesIt) {
    StationGame game(1);
    game.open<game::CleanerRobot>();
    Cleaner c(game);
    game.mark();
    game.touchBegan(game.worldCenter(c.cleaner));
    game.advance(0.5);
    game.touchEnded(game.worldCenter(c.cleaner));
    for (std::size_t i = 0; i < game.sounds().size(); ++i) {
        const engine::AudioCall& call = game.sounds()[i];
        // Calls such as a pause may carry no file name, so the optional is tested before it is
        // compared.
        if (call.file && *call.file == "cleaner1Selected.mp3") {
            EXPECT_EQ(call.loop, true);
        }
    }
    // Exactly one start since the mark: holding the tool for half a second does not start the
    // sound again.
    EXPECT_EQ(game.effectsSinceMark(), std::vector<std::string>{"cleaner1Selected.mp3"});
    ASSERT_FALSE(game.sounds().empty());
    EXPECT_EQ(game.sounds().back().op, "pauseEffect");
    // The release pauses one sound by its id, which has to be the id kept in the settings store.
    EXPECT_EQ(game.sounds().back().id,
              static_cast<unsigned>(game.store().getInt(game::keys::kSoundId)));
}

} // namespace
