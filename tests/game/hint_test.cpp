// The hint of every screen that waits for the player: a hand that shows, after a few seconds
// without progress, what to touch next, goes away at the first right move, takes no touch from
// the screen and changes none of its messages; and the battery station answers taps on the robot
// and the lid.
#include "game/core/hint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/maker/nose_screen.h"
#include "game/menus/robot_selection.h"
#include "game/workshop/cell_robot.h"
#include "game/workshop/cleaner_robot.h"
#include "game/workshop/hammer_robot.h"
#include "game/workshop/oil_robot.h"
#include "game/workshop/plas_robot.h"
#include "game/workshop/polish_robot.h"
#include "tests/game/station_play.h"

namespace {

using engine::Node;
using engine::Point;
using game::Hint;
using game::StationTool;
using station_play::StationGame;

Node* handOf(const GameDriver& game) {
    return game.findOne(Hint::kHandPicture);
}

bool handShows(const GameDriver& game) {
    Node* hand = handOf(game);
    return hand && game.isVisibleInTree(hand) && hand->getOpacity() > 0;
}

// The hand points with its fingertip, the point it hangs from.
Point fingertip(const GameDriver& game) {
    Node* hand = handOf(game);
    return hand->getParent()->convertToWorldSpace(hand->getPosition());
}

// The running screen's hint.
Hint* hintOf(const GameDriver& game) {
    Node* hand = handOf(game);
    return hand ? dynamic_cast<Hint*>(hand->getParent()) : nullptr;
}

struct ScreenCase {
    const char* name;
    // Opens the screen; the game is then waiting for the player.
    std::function<void(StationGame&)> open;
    // What the hand first points at.
    std::function<Node*(StationGame&)> first;
    // A right move on the screen.
    std::function<void(StationGame&)> rightMove;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << c.name;
}

template <typename T> ScreenCase stationCase(const char* name, StationTool tool) {
    return {name, [](StationGame& g) { g.open<T>(); },
            [tool](StationGame& g) -> Node* { return g.toolItem(tool); },
            [tool](StationGame& g) { g.tapTool(tool); }};
}

// A screen outside the workshop: the hand first shows `first`; tapping `right` is a right move.
template <typename T>
ScreenCase menuScreenCase(const char* name, const char* first, const char* right) {
    return {name,
            [](StationGame& g) {
                g.mark();
                g.runScene(T::scene());
            },
            [first](StationGame& g) { return g.node(first); },
            [right](StationGame& g) { g.tapNode(g.node(right)); }};
}

const ScreenCase kScreens[] = {
    // The battery cell station's dial is closed: the hand shows the dial button first.
    {"Battery", [](StationGame& g) { g.open<game::CellRobot>(); },
     [](StationGame& g) { return g.node("Emty-Butt.png"); },
     [](StationGame& g) { g.tapDialButton(); }},
    stationCase<game::HammerRobot>("Hammer", StationTool::Hammer),
    stationCase<game::CleanerRobot>("Cleaner", StationTool::Cleaner),
    stationCase<game::OilRobot>("Oil", StationTool::Oil),
    stationCase<game::PlasRobot>("Pliers", StationTool::Pliers),
    stationCase<game::PolishRobot>("Polish", StationTool::Polish),
    menuScreenCase<game::NoseScreen>("Maker", "Emty-Butt.png", "Emty-Butt.png"),
    menuScreenCase<game::RobotSelection>("RobotSelection", "Char-select-1.png",
                                         "Next-button-1.png"),
};

class ScreenHint : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenHint, ShowsAfterAFewIdleSecondsOnWhatToTouchAndGoesAtTheFirstRightMove) {
    StationGame game(1);
    GetParam().open(game);
    game.advance(Hint::kIdleSeconds - 0.1);
    EXPECT_FALSE(handShows(game)) << "too early";
    game.advance(0.4);
    ASSERT_TRUE(handShows(game));
    Node* first = GetParam().first(game);
    ASSERT_NE(first, nullptr);
    Point tip = fingertip(game);
    Point middle = game.worldCenter(first);
    EXPECT_NEAR(tip.x, middle.x, 1.0f);
    EXPECT_NEAR(tip.y, middle.y, 1.0f);

    GetParam().rightMove(game);
    EXPECT_FALSE(handShows(game)) << "the first right move did not send the hand away";
    game.advance(Hint::kIdleSeconds - 0.5);
    EXPECT_FALSE(handShows(game)) << "the wait starts again after a right move";
}

TEST_P(ScreenHint, ChangesNoMessageAndNoTiming) {
    // Twelve idle seconds with the hint and with the hint stopped from the start send the same
    // messages at the same times.
    auto run = [&](bool withHint) {
        StationGame game(1);
        GetParam().open(game);
        Hint* hint = hintOf(game);
        EXPECT_NE(hint, nullptr);
        if (hint && !withHint) hint->stop();
        game.advance(12.0);
        std::vector<std::pair<std::string, double>> sent;
        for (const auto& m : game.messagesSinceMark())
            sent.emplace_back(m.name, m.time);
        return sent;
    };
    EXPECT_EQ(run(true), run(false));
}

INSTANTIATE_TEST_SUITE_P(EveryWaitingScreen, ScreenHint, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(StationHint, AfterTheToolIsTakenTheHandDragsItToWhereItWorks) {
    StationGame game(1);
    game.open<game::HammerRobot>();
    game.tapTool(StationTool::Hammer);
    Node* hammer = game.node("Hammer.png");
    Node* dent = game.node("dent1.png");
    game.advance(Hint::kIdleSeconds + 0.1);
    ASSERT_TRUE(handShows(game));
    Point tip = fingertip(game);
    EXPECT_NEAR(tip.x, game.worldCenter(hammer).x, 1.0f);
    EXPECT_NEAR(tip.y, game.worldCenter(hammer).y, 1.0f);
    // Pressing, then the drag: the hand ends where the finger puts the head on the first dent.
    game.advance(1.5);
    Point goal = StationGame::aim(hammer, station_play::workingEndOf(hammer), dent);
    tip = fingertip(game);
    EXPECT_NEAR(tip.x, goal.x, 1.0f);
    EXPECT_NEAR(tip.y, goal.y, 1.0f);
    // Following the hand strikes.
    game.mark();
    game.touchBegan(game.worldCenter(hammer));
    EXPECT_FALSE(handShows(game));
    game.touchMoved(goal);
    EXPECT_EQ(game.effectCountSinceMark("hammerTrim.mp3"), 1);
}

TEST(StationHint, TheHandTakesNoTouchFromTheToolUnderIt) {
    StationGame game(1);
    game.open<game::OilRobot>();
    game.advance(Hint::kIdleSeconds + 0.3);
    ASSERT_TRUE(handShows(game));
    ASSERT_EQ(game.node("OilClose.png"), nullptr);
    // The fingertip lies on the tool item; a tap there still takes the tool.
    game.tap(fingertip(game));
    EXPECT_NE(game.node("OilClose.png"), nullptr);
    EXPECT_FALSE(handShows(game));
}

TEST(StationHint, TheHintStopsWhenTheStationsWorkIsDone) {
    StationGame game(1);
    game.open<game::OilRobot>();
    game.tapTool(StationTool::Oil);
    Node* can = game.node("OilClose.png");
    Node* dial = game.node("Dial-1.png");
    game.slide(game.worldCenter(can), StationGame::aim(can, station_play::workingEndOf(can), dial));
    // Pouring, tipping back and leaving take 2.93 s; no hand shows on the way.
    for (int i = 0; i < 170; ++i) {
        game.tick();
        ASSERT_FALSE(handShows(game)) << "tick " << i;
    }
}

// Taps a child makes on the battery station's robot or lid before it can do anything answer at
// once with a bounce of what was tapped and the hand.
class BatteryPoke : public testing::TestWithParam<const char*> {};

TEST_P(BatteryPoke, ATapOnItBouncesAndShowsTheHandAtOnce) {
    StationGame game(1);
    game.open<game::CellRobot>();
    game.advance(1.0);
    std::string picture = GetParam();
    if (picture == "robot") picture = "Character-dirty-1.png";
    Node* poked = game.node(picture);
    ASSERT_NE(poked, nullptr);
    float rest = poked->getScale();
    // A point of the robot away from the lid, or the lid's middle.
    Point at = game.worldCenter(poked);
    if (picture != "cell1.png") at.y += 0.3f * game.worldBox(poked).size.height;
    ASSERT_FALSE(handShows(game));
    game.mark();
    game.touchBegan(at);
    game.tick();
    EXPECT_TRUE(handShows(game)) << "the tap got no answer";
    game.advance(0.05);
    EXPECT_GT(poked->getScale(), rest);
    game.touchEnded(at);
    game.advance(0.3);
    EXPECT_FLOAT_EQ(poked->getScale(), rest);
    // Only what was seen changed: no message, no sound, no hand-over.
    EXPECT_TRUE(game.messagesSinceMark().empty());
    EXPECT_TRUE(game.effectsSinceMark().empty());
    EXPECT_NE(game.screen<game::CellRobot>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(RobotAndLid, BatteryPoke, testing::Values("robot", "cell1.png"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "robot" ? "Robot" : "Lid";
                         });

} // namespace

namespace {

TEST(MakerHint, WithTheMachineInTheHandDragsItSidewaysToThePartAndFollowingItCuts) {
    StationGame game(1);
    game.runScene(game::NoseScreen::scene());
    game.advance(1.0);
    game.tapNode(game.node("Emty-Butt.png"));
    game.advance(0.6);
    game.tapNode(game.node("Head-1.png"));
    game.advance(0.3);
    Node* machine = game.node("Cutter-1.png");
    ASSERT_NE(machine, nullptr);
    game.advance(Hint::kIdleSeconds);
    ASSERT_TRUE(handShows(game));
    Point from = fingertip(game);
    EXPECT_NEAR(from.x, game.worldCenter(machine).x, 1.0f);
    EXPECT_NEAR(from.y, game.worldCenter(machine).y, 1.0f);
    game.advance(1.5);
    Point to = fingertip(game);
    EXPECT_NEAR(to.y, from.y, 0.01f) << "the machine only goes sideways";
    EXPECT_LT(to.x, from.x);

    auto* screen = game.screen<game::NoseScreen>();
    game.touchBegan(from);
    EXPECT_FALSE(handShows(game)) << "holding the machine is a right move";
    bool cut = false;
    for (int i = 1; i <= 60 && !cut; ++i) {
        game.touchMoved(from + (to - from) * (static_cast<float>(i) / 60));
        cut = !screen->isTouchEnabled();
        game.tick();
    }
    EXPECT_TRUE(cut) << "the hand's way did not reach the head";
}

} // namespace
