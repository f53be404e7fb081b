// Every tool acts where it is drawn: the drawn working end laid on the drawn target acts in the
// same move, just touching it acts, and one working-end size away it does not; at three window
// shapes, with the finger on the virtual clock. The stations' tools and the maker's saw, on each
// of the parts it cuts off. And the loop and spin a touch starts on a rotary
// tool end with that touch, however many fingers come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/scene/sprite.h"
#include "game/core/helping.h"
#include "game/maker/body_parts.h"
#include "game/workshop/cleaner_robot.h"
#include "game/workshop/hammer_robot.h"
#include "game/workshop/oil_robot.h"
#include "game/workshop/plas_robot.h"
#include "game/workshop/polish_robot.h"
#include "tests/game/maker_play.h"
#include "tests/game/station_play.h"
#include "tests/support/param_names.h"

namespace {

using engine::Node;
using engine::Point;
using engine::Rect;
using game::StationTool;
using station_play::StationGame;

struct StationCase {
    StationTool tool;
    const char* toolPicture;
    // The sprite whose picture carries the working end: the tool or its turning part.
    const char* endPicture;
    // The target, found in the station once the tool is out.
    std::function<Node*(StationGame&)> target;
    // Whether the station acted on the target since the tool was grabbed.
    std::function<bool(StationGame&, Node*)> acted;
    // Polishing completes the region under the disc's middle, so only a laid-on disc counts;
    // the other tools act as soon as their end touches.
    bool actsOnTouch;
};

// The first of the polish station's hit zones that lies right of the robot's middle: the left
// lower arm, with nothing further right.
Node* leftLowerArmZone(StationGame& game) {
    std::vector<Node*> zones = game.find("black_mask.png");
    return zones.size() == 11 ? zones[5] : nullptr;
}

const StationCase kStationTools[] = {
    {StationTool::Hammer, "Hammer.png", "Hammer.png",
     [](StationGame& g) { return g.node("dent1.png"); },
     [](StationGame& g, Node* dent) {
         return dent->getScale() < 1.0f && g.effectCountSinceMark("hammerTrim.mp3") == 1;
     },
     true},
    {StationTool::Cleaner, "Cleaning-tool-1.png", "Cleaning-tool-2.png",
     [](StationGame& g) { return g.node("blackDirt5.png"); },
     [](StationGame&, Node* stain) { return stain->getOpacity() < 255; }, true},
    {StationTool::Oil, "OilClose.png", "OilClose.png",
     [](StationGame& g) { return g.node("Dial-1.png"); },
     [](StationGame& g, Node*) { return g.effectCountSinceMark("oil.mp3") == 1; }, true},
    {StationTool::Pliers, "Pelass.png", "Pelass.png",
     [](StationGame& g) { return g.node("screw7.png"); },
     [](StationGame& g, Node* screw) { return g.worldCenter(screw).x < 0; }, true},
    {StationTool::Polish, "Polish-tool-1.png", "Polish-disc-2.png", leftLowerArmZone,
     [](StationGame& g, Node* zone) { return g.worldCenter(zone).x < 0; }, false},
};

// Where the drawn end goes, relative to the target's drawn picture: laid on its middle, just
// touching its right edge, or one end's width beyond that edge.
enum class Placement { OnTarget, JustTouching, OneSizeAway };

struct Outcome {
    bool acted = false;
    Rect end;
    Rect target;
};

Outcome playStation(const StationCase& c, engine::Size window, Placement placement) {
    StationGame game(1, window);
    game.openByTool(c.tool);
    game.tapTool(c.tool);
    game.tick();
    Node* tool = game.node(c.toolPicture);
    auto* end = dynamic_cast<engine::Sprite*>(game.node(c.endPicture));
    Node* target = c.target(game);
    EXPECT_TRUE(tool && end && target);
    if (!tool || !end || !target) return {};

    // Taken at its centre, the tool keeps that offset: it sits where the finger is.
    Point grab = game.worldCenter(tool);
    game.mark();
    game.touchBegan(grab);
    Rect endBox = station_play::workingEndBox(end);
    Rect drawn = game::helping::drawnOnWindow(target);
    Point endOffset = play_common::centre(endBox) - tool->getPosition();
    float halfEnd = endBox.size.width / 2;
    float endX = drawn.midX();
    if (placement == Placement::JustTouching) endX = drawn.maxX() + halfEnd - 1;
    if (placement == Placement::OneSizeAway) endX = drawn.maxX() + halfEnd + endBox.size.width;
    Point finger = Point(endX, drawn.midY()) - endOffset;
    // One move, no tick: whatever the station does, it does in this event.
    game.touchMoved(finger);
    Outcome outcome;
    outcome.acted = c.acted(game, target);
    outcome.end = station_play::workingEndBox(end);
    outcome.target = drawn;
    game.touchEnded(finger);
    return outcome;
}

// The saw on the maker's screen comes in on its part's row and only moves sideways, so it is laid
// on the part's middle, just touching the part's right edge (as far right as the row lets the
// disc reach it), or a disc's width clear of that edge.
Outcome playMaker(game::BodyPart part, engine::Size window, Placement placement) {
    maker_play::MakerGame game(window);
    game.open();
    game.openDial();
    game.bringMachine(part);
    engine::Sprite* machine = game.machine();
    Node* target = game.target(part);
    EXPECT_TRUE(machine && game.blade() && target);
    if (!machine || !game.blade() || !target) return {};

    game::helping::WorkingEnd disc = game.disc();
    Rect drawn = game::helping::drawnOnWindow(target);
    float r = disc.radius;
    float dy = std::max({0.0f, drawn.minY() - disc.centre.y, disc.centre.y - drawn.maxY()});
    float reach = std::sqrt(std::max(0.0f, r * r - dy * dy));
    float discX = drawn.midX();
    if (placement == Placement::JustTouching) discX = drawn.maxX() + reach - 1;
    if (placement == Placement::OneSizeAway) discX = drawn.maxX() + r + 2 * r;
    // A move only counts on the machine, and the saw comes in already over most parts, so a drag
    // to the placing would have cut on its way: the machine stands where that drag would have
    // left it (one disc's width clear may be beyond the right edge, where it comes in from) and
    // the finger's one move there decides.
    float machineX = discX - (disc.centre.x - machine->getPositionX());
    machine->setPositionX(machineX);
    Point finger(machineX, machine->getPositionY() - machine->boundingBox().size.height / 4);
    game.takeSounds();
    game.touchBegan(finger);
    game.touchMoved(finger);
    std::vector<std::string> played = game.effectsPlayed();
    Outcome outcome;
    outcome.acted = !game.screen<game::NoseScreen>()->isTouchEnabled() &&
                    std::count(played.begin(), played.end(), "Polish.mp3") == 1;
    disc = game.disc();
    outcome.end = Rect(disc.centre.x - disc.radius, disc.centre.y - disc.radius, 2 * disc.radius,
                       2 * disc.radius);
    outcome.target = drawn;
    game.touchEnded(finger);
    return outcome;
}

struct ToolCase {
    std::string name;
    // Opens the screen, takes the tool out and places its drawn end in one finger move.
    std::function<Outcome(engine::Size, Placement)> play;
    // False for the polisher alone (see the stations' table).
    bool actsOnTouch;
};

void PrintTo(const ToolCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<ToolCase> everyTool() {
    std::vector<ToolCase> cases;
    for (const StationCase& c : kStationTools) {
        cases.push_back({station_play::toolName(c.tool),
                         [&c](engine::Size window, Placement placement) {
                             return playStation(c, window, placement);
                         },
                         c.actsOnTouch});
    }
    for (const game::BodyPartInfo& info : game::kBodyParts) {
        game::BodyPart part = info.part;
        std::string name = std::string("Saw_") + info.key;
        cases.push_back({name,
                         [part](engine::Size window, Placement placement) {
                             return playMaker(part, window, placement);
                         },
                         true});
    }
    return cases;
}

class WorkingEnd : public testing::TestWithParam<std::tuple<ToolCase, engine::Size>> {};

TEST_P(WorkingEnd, LaidOnTheTargetActsAtOnceAndOneSizeAwayDoesNot) {
    const auto& [c, window] = GetParam();
    Outcome on = c.play(window, Placement::OnTarget);
    EXPECT_TRUE(on.acted) << "the drawn end on the drawn target did nothing";

    if (c.actsOnTouch) {
        Outcome touching = c.play(window, Placement::JustTouching);
        EXPECT_TRUE(touching.acted) << "the drawn end overlapping the target by a pixel";
    }

    Outcome away = c.play(window, Placement::OneSizeAway);
    EXPECT_FALSE(away.acted) << "one working-end size away, the tool still acted";
    // It really was a whole size clear of the target's picture.
    EXPECT_GE(away.end.minX() - away.target.maxX(), away.end.size.width - 1);
}

std::string caseName(const testing::TestParamInfo<std::tuple<ToolCase, engine::Size>>& info) {
    return std::get<0>(info.param).name + "_" + param_names::window(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EveryToolAtThreeShapes, WorkingEnd,
                         testing::Combine(testing::ValuesIn(everyTool()),
                                          testing::Values(engine::Size{768, 1024},
                                                          engine::Size{720, 1280},
                                                          engine::Size{1080, 2400})),
                         caseName);

// What fingers do to a rotary tool, and what must be left once they are all gone: no loop of
// its sound and no spin, and never two loops at once on the way.
struct Step {
    enum Phase { Began, Moved, Ended, Cancelled } phase;
    int finger;
};

struct TouchCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const TouchCase& c, std::ostream* out) {
    *out << c.name;
}

struct RotaryTool {
    StationTool tool;
    const char* toolPicture;
    const char* spinningPicture;
    const char* loop;
};

void PrintTo(const RotaryTool& t, std::ostream* out) {
    *out << station_play::toolName(t.tool);
}

const RotaryTool kRotaryTools[] = {
    {StationTool::Cleaner, "Cleaning-tool-1.png", "Cleaning-tool-2.png", "cleaner1Selected.mp3"},
    {StationTool::Polish, "Polish-tool-1.png", "Polish-disc-2.png", "Polish.mp3"},
};

const TouchCase kTouchCases[] = {
    {"OneFingerEnds", {{Step::Began, 0}, {Step::Moved, 0}, {Step::Ended, 0}}},
    {"OneFingerCancelled", {{Step::Began, 0}, {Step::Moved, 0}, {Step::Cancelled, 0}}},
    {"TwoFingersSecondEndsFirst",
     {{Step::Began, 0}, {Step::Began, 1}, {Step::Moved, 1}, {Step::Ended, 1}, {Step::Ended, 0}}},
    {"TwoFingersFirstEndsFirst",
     {{Step::Began, 0}, {Step::Began, 1}, {Step::Ended, 0}, {Step::Moved, 1}, {Step::Ended, 1}}},
    {"SecondGrabThenCancel",
     {{Step::Began, 0}, {Step::Ended, 0}, {Step::Began, 1}, {Step::Cancelled, 1}}},
    {"TwoFingersBothCancelled",
     {{Step::Began, 0}, {Step::Began, 1}, {Step::Cancelled, 0}, {Step::Cancelled, 1}}},
};

class ToolTouches : public testing::TestWithParam<std::tuple<RotaryTool, TouchCase>> {};

TEST_P(ToolTouches, EveryLoopAndSpinATouchStartedEndsWhenThatTouchEndsOrIsCancelled) {
    const auto& [t, c] = GetParam();
    StationGame game(1);
    game.openByTool(t.tool);
    game.tapTool(t.tool);
    game.tick();
    Node* tool = game.node(t.toolPicture);
    Node* spinning = game.node(t.spinningPicture);
    ASSERT_TRUE(tool && spinning);
    // Off the robot, so nothing is rubbed and no station moves on.
    Point start = game.worldCenter(tool);
    for (const Step& step : c.steps) {
        Point at = game.worldCenter(tool);
        switch (step.phase) {
        case Step::Began:
            game.touchBegan(at, step.finger);
            break;
        case Step::Moved:
            game.touchMoved(start + Point(4, 0), step.finger);
            break;
        case Step::Ended:
            game.touchEnded(at, step.finger);
            break;
        case Step::Cancelled:
            game.touchCancelled(at, step.finger);
            break;
        }
        game.tick();
        EXPECT_LE(play_common::effectsStillPlaying(game.sounds(), t.loop), 1)
            << "two loops at once";
    }
    EXPECT_EQ(play_common::effectsStillPlaying(game.sounds(), t.loop), 0);
    float rest = spinning->getRotation();
    game.advance(0.5);
    EXPECT_EQ(spinning->getRotation(), rest) << "a spin outlived its touch";
    EXPECT_EQ(play_common::effectsStillPlaying(game.sounds(), t.loop), 0);
}

class ToolLeft : public testing::TestWithParam<RotaryTool> {};

TEST_P(ToolLeft, LeavingWithAFingerOnTheToolLeavesNoLoopBehind) {
    const RotaryTool& t = GetParam();
    StationGame game(1);
    game.openByTool(t.tool);
    game.tapTool(t.tool);
    game.tick();
    game.touchBegan(game.worldCenter(game.node(t.toolPicture)));
    game.tick();
    ASSERT_EQ(play_common::effectsStillPlaying(game.sounds(), t.loop), 1);
    game.backKey();
    game.advance(1.5);
    EXPECT_EQ(play_common::effectsStillPlaying(game.sounds(), t.loop), 0);
}

INSTANTIATE_TEST_SUITE_P(RotaryTools, ToolLeft, testing::ValuesIn(kRotaryTools),
                         [](const testing::TestParamInfo<RotaryTool>& info) {
                             return std::string(station_play::toolName(info.param.tool));
                         });

INSTANTIATE_TEST_SUITE_P(RotaryTools, ToolTouches,
                         testing::Combine(testing::ValuesIn(kRotaryTools),
                                          testing::ValuesIn(kTouchCases)),
                         [](const testing::TestParamInfo<std::tuple<RotaryTool, TouchCase>>& info) {
                             return std::string(
                                        station_play::toolName(std::get<0>(info.param).tool)) +
                                    "_" + std::get<1>(info.param).name;
                         });

} // namespace
