/*
 * Plays the battery-cell station through simulated touches and measures what follows in ticks, up
 * to the hand-over to the hammer station. The usual path is to open the dial, take the cell with
 * the battery tool and drag it over the compartment, after which the station runs on by itself.
 * Waits between steps matter, since the dial and tray need time to move into place. Calls to mark
 * start a fresh count of sounds and messages, so an assertion about them covers what happened
 * after the last mark.
 */
#include "game/workshop/cell_robot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "engine/core/director.h"
#include "game/core/host_messages.h"
#include "game/workshop/hammer_robot.h"
#include "tests/game/station_play.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Point;
using station_play::StationGame;
using station_play::ticksNow;

// Opens the dial once the dial button has swung back in and takes the battery cell.
void takeTheCell(StationGame& game) {
    game.advance(2.6);
    game.tapDialButton();
    game.advance(0.6);
    game.tapTool(game::StationTool::Battery);
}

// Drags the cell from the tray towards the compartment's centre; returns whether it was fitted.
void dragTheCellHome(StationGame& game) {
    Node* cell = game.node("Cell.png");
    Node* compartment = game.node("cell-black-space.png");
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(compartment, nullptr);
    // The compartment's position is in its parent's space while touches are in world space, hence
    // the conversion. A failed assertion above leaves just this helper, and the calling test goes
    // on.
    game.slide(game.worldCenter(cell),
               compartment->getParent()->convertToWorldSpace(compartment->getPosition()));
}

class CellStationPlay : public testing::TestWithParam<std::tuple<int, engine::Size>> {};

TEST_P(CellStationPlay, FitsTheCellAndHandsOverToTheHammerOnTheTimeline) {
    auto [robot, window] = GetParam();
    StationGame game(robot, window);
    game.open<game::CellRobot>();
    takeTheCell(game);
    Node* cell = game.node("Cell.png");
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(game.isVisibleInTree(cell));
    EXPECT_TRUE(game.isVisibleInTree(game.node("battery-help.png")));

    game.mark();
    // The fit happens during one of the moves; count the finishing steps from its tick.
    Node* compartment = game.node("cell-black-space.png");
    Point target = compartment->getPosition();
    Point from = game.worldCenter(cell);
    game.touchBegan(from);
    std::uint64_t fitTick = 0;
    // Moves the finger in twelfths of the way, so step 6 is halfway, and stops after the move that
    // triggers the fit; a fitTick of zero means no fit yet.
    for (int i = 1; i <= 12 && fitTick == 0; ++i) {
        float t = static_cast<float>(i) / 12.0f;
        game.touchMoved({from.x + (target.x - from.x) * t, from.y + (target.y - from.y) * t});
        // Read before the tick below: the fit happens inside the move itself, and recording it a
        // tick later would turn the expected 30 into 29.
        if (game.effectCountSinceMark("cellFit.mp3") == 1) {
            fitTick = ticksNow();
        }
        game.tick();
    }
    ASSERT_NE(fitTick, 0u) << "the cell never covered the compartment's centre";
    EXPECT_EQ(game.effectsSinceMark(),
              (std::vector<std::string>{"panelopenclose.mp3", "cellFit.mp3"}));
    // Clears the opening sound, so that the next panelopenclose.mp3 to be counted is the lid
    // closing.
    game.mark();

    auto since = [&] { return ticksNow() - fitTick; };
    // 0.5 s: the lid closes over the cell.
    ASSERT_TRUE(
        game.advanceUntil([&] { return game.effectCountSinceMark("panelopenclose.mp3") == 1; }, 2));
    // Ticks run at 60 a second, so 0.5 s is 30; the 2 passed to advanceUntil is just the limit for
    // waiting.
    EXPECT_EQ(since(), 30u);
    // 0.75 s: the current flashes over the robot, fading in over 0.2 s.
    ASSERT_TRUE(game.advanceUntil([&] { return game.node("current.png") != nullptr; }, 2));
    EXPECT_EQ(since(), 45u);
    EXPECT_EQ(game.effectCountSinceMark("energizedTrim.mp3"), 1);
    Node* current = game.node("current.png");
    game.advance(0.2);
    EXPECT_EQ(current->getOpacity(), 255);
    EXPECT_TRUE(game.messagesSinceMark().empty());
    // 1.5 s: the hand-over, with the banner hidden, straight to the hammer station.
    ASSERT_TRUE(game.advanceUntil([&] { return !game.messagesSinceMark().empty(); }, 2));
    EXPECT_EQ(since(), 90u);
    auto sent = game.messagesSinceMark();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, game::messages::kFinishFlurry);
    EXPECT_EQ(sent[0].params->at(game::messages::kScreenName), game::screens::kCellRobot);
    EXPECT_EQ(sent[1].name, game::messages::kHideAdmob);
    EXPECT_FALSE(sent[1].params.has_value());
    // The messages go out before the new scene is in place; one more tick completes the switch.
    game.tick();
    EXPECT_NE(game.screen<game::HammerRobot>(), nullptr);
    EXPECT_FALSE(Director::shared().isInTransition());
}

INSTANTIATE_TEST_SUITE_P(EveryRobotAndWindow, CellStationPlay, station_play::everyRobotAndWindow(),
                         station_play::robotAndWindowName);

TEST(CellStation, OpensWithTheTrayOffScreenAndSendsCalladmob) {
    StationGame game(2);
    game.open<game::CellRobot>();
    auto sent = game.messagesSinceMark();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, game::messages::kStartFlurry);
    EXPECT_EQ(sent[0].params->at(game::messages::kScreenName), game::screens::kCellRobot);
    EXPECT_EQ(sent[1].name, game::messages::kCallAdmob);
    EXPECT_EQ(game.effectsSinceMark(), std::vector<std::string>{"screenChange.mp3"});
    Node* tray = game.node("tray.png");
    ASSERT_NE(tray, nullptr);
    // Compares the right edge with the tray's own width, which holds just when the left edge is
    // below zero: a 200-wide tray ending at 150 begins at -50.
    EXPECT_LT(game.worldBox(tray).maxX(), game.worldBox(tray).size.width);
    EXPECT_LT(tray->getPositionX(), 0);
    EXPECT_TRUE(game.log().contains("cell2"));
}

TEST(CellStation, TouchOnTheCellOpensTheLidEvenWithoutMoving) {
    StationGame game(1);
    game.open<game::CellRobot>();
    takeTheCell(game);
    Node* lid = game.node("cell1.png");
    Node* robot = game.node("Character-dirty-1.png");
    ASSERT_NE(lid, nullptr);
    ASSERT_NE(robot, nullptr);
    float rh = robot->boundingBox().size.height;
    // A robot 1000 high puts the closed lid 88 above its position and the open lid 55 above, so
    // opening slides the lid down by 33.
    EXPECT_FLOAT_EQ(lid->getPositionY(), robot->getPositionY() + 0.088f * rh);

    game.mark();
    game.touchBegan(game.worldCenter(game.node("Cell.png")));
    game.advance(0.2);
    EXPECT_FLOAT_EQ(lid->getPositionY(), robot->getPositionY() + 0.055f * rh);
    EXPECT_EQ(game.effectsSinceMark(), std::vector<std::string>{"panelopenclose.mp3"});
    game.touchEnded(game.worldCenter(game.node("Cell.png")));
    // Lifting the finger must not close the lid; it is still open a second later.
    game.advance(1.0);
    EXPECT_FLOAT_EQ(lid->getPositionY(), robot->getPositionY() + 0.055f * rh);
}

TEST(CellStation, ClosingTheDialHidesTheCellAndTheToolPutsItBackAfterwards) {
    StationGame game(1);
    game.open<game::CellRobot>();
    takeTheCell(game);
    Node* cell = game.node("Cell.png");
    Node* help = game.node("battery-help.png");
    Node* tray = game.node("tray.png");
    // Leave the cell half way to the robot.
    Point middle = game.worldCenter(cell) + Point(60, 120);
    game.slide(game.worldCenter(cell), middle, 4);
    game.touchEnded(middle);

    game.tapDialButton();
    game.advance(0.6);
    EXPECT_FALSE(cell->isVisible());
    EXPECT_FALSE(help->isVisible());
    // Closing the dial hides the cell without moving it; the return to the tray happens when the
    // tool is tapped again, which the last line checks.
    EXPECT_EQ(cell->getPosition(), middle);
    EXPECT_LT(tray->getPositionX(), 0);
    EXPECT_TRUE(game.log().contains("cell created 1"));

    game.tapDialButton();
    game.advance(0.6);
    EXPECT_TRUE(game.log().contains("cell created 0"));
    EXPECT_GT(tray->getPositionX(), 0);
    game.tapTool(game::StationTool::Battery);
    EXPECT_TRUE(cell->isVisible());
    EXPECT_EQ(cell->getPosition(), game::Utils::makeMultiresolutionPoints({122.88f, 153.6f}));
}

TEST(CellStation, CellReleasedShortOfTheCompartmentCanBeGrabbedAgain) {
    StationGame game(1);
    game.open<game::CellRobot>();
    takeTheCell(game);
    Node* cell = game.node("Cell.png");
    Point start = game.worldCenter(cell);
    Point shortOf = start + Point(40, 40);
    game.slide(start, shortOf, 3);
    game.touchEnded(shortOf);
    // Gives a wrong snap-back or hand-over time to show; neither may follow a release short of the
    // compartment.
    game.advance(1.0);
    EXPECT_EQ(cell->getPosition(), shortOf);
    EXPECT_NE(game.screen<game::CellRobot>(), nullptr);
    dragTheCellHome(game);
    // The hand-over comes 90 ticks after the fit and the switch one tick later, so the 96 ticks
    // here are enough.
    game.advance(1.6);
    EXPECT_NE(game.screen<game::HammerRobot>(), nullptr);
}

TEST(CellStation, BatteryToolDoesNothingOnceTheTrayHasStartedToLeave) {
    StationGame game(1);
    game.open<game::CellRobot>();
    game.advance(2.6);
    game.tapDialButton();
    game.advance(0.6);
    // The disc starts folding away with the tray; the tool is still under the finger.
    engine::MenuItemImage* battery = game.toolItem(game::StationTool::Battery);
    ASSERT_NE(battery, nullptr);
    // The spot is taken before the dial is tapped, because the item moves as the disc folds away.
    Point onTool = game.worldCenter(battery);
    game.tapDialButton();
    game.tap(onTool);
    game.advance(0.6);
    EXPECT_FALSE(game.node("Cell.png")->isVisible());
    EXPECT_FALSE(game.node("battery-help.png")->isVisible());
}

} // namespace
