/*
 * Plays the battery, hammer, cleaner and oil stations through StationGame and checks how they are
 * left, what they send and sound, how tools are taken, how the dial turns and which damage shows.
 * playToFinishing() works a station until its hand-over is pending, and reach() uses it to bring a
 * station to one of three moments from which the leaving tests depart. Messages and sounds are
 * read from the last mark; open() sets one itself, so a test that calls mark() again sees just
 * what comes after.
 */
#include "game/workshop/station.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>

#include "engine/core/director.h"
#include "game/core/host_messages.h"
#include "game/menus/hello_world.h"
#include "game/workshop/cell_robot.h"
#include "game/workshop/cleaner_robot.h"
#include "game/workshop/hammer_robot.h"
#include "game/workshop/oil_robot.h"
#include "tests/game/station_play.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Point;
using game::StationTool;
using station_play::StationGame;
using station_play::ticksNow;
using station_play::workingEndOf;

// The name the station is expected to give in its flurry messages. Pliers and polish, which these
// suites do not play, fall to the empty string.
const char* screenNameOf(StationTool tool) {
    switch (tool) {
    case StationTool::Battery:
        return game::screens::kCellRobot;
    case StationTool::Hammer:
        return game::screens::kHammerRobot;
    case StationTool::Cleaner:
        return game::screens::kCleanerRobot;
    case StationTool::Oil:
        return game::screens::kOilRobot;
    default:
        return "";
    }
}

// Plays a station until its finishing sequence runs (touch handling off, timed steps pending).
void playToFinishing(StationGame& game, StationTool tool) {
    // The station must already be open with no finger down. Each case does the whole repair with
    // real touches, so a station that stops accepting its tool fails here too.
    switch (tool) {
    case StationTool::Battery: {
        // This station opens with the dial folded and its button swinging, so the button must come
        // back and the disc must open before the cell can be tapped.
        game.advance(2.6);
        game.tapDialButton();
        game.advance(0.6);
        game.tapTool(tool);
        Node* cell = game.node("Cell.png");
        // The cell is taken at its centre, so the finger's end point is where the cell itself ends
        // up: on the black slot.
        game.slide(game.worldCenter(cell), game.node("cell-black-space.png")->getPosition());
        break;
    }
    case StationTool::Hammer: {
        game.tapTool(tool);
        Node* hammer = game.node("Hammer.png");
        game.touchBegan(game.worldCenter(hammer));
        // Each dent is listed twice because the first strike leaves it in place and the second
        // takes it off.
        for (int dent : {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}) {
            std::vector<const Node*> left;
            for (int i = 1; i <= 5; ++i) {
                Node* d = game.node("dent" + std::to_string(i) + ".png");
                // A finished dent stays in the tree at a negative x, so its pointer remains usable
                // and the sign of x tells whether it still has to be avoided.
                if (d->getPositionX() >= 0) left.push_back(d);
            }
            Node* target = game.node("dent" + std::to_string(dent) + ".png");
            // Striking a neighbour as well would upset the count of two strikes for each dent, so
            // the point must touch the target alone. The target is in the list too, but aimAlone()
            // skips it.
            game.touchMoved(StationGame::aimAlone(hammer, workingEndOf(hammer), target, left));
            // Spaces the ten strikes 0.55 s apart. The wait also follows the last one, so the
            // hand-over must still be pending that much later.
            game.advance(0.55);
        }
        break;
    }
    case StationTool::Cleaner: {
        game.tapTool(tool);
        Node* cleaner = game.node("Cleaning-tool-1.png");
        std::vector<Node*> stains;
        for (const char* kind : {"blackDirt", "rust"}) {
            // Seven dirt stains and then seven rust stains, 14 in all, rubbed off in this order.
            for (int i = 1; i <= 7; ++i)
                stains.push_back(game.node(kind + std::to_string(i) + ".png"));
        }
        // One touch serves for all the stains; the finger is not lifted between them.
        game.touchBegan(game.worldCenter(cleaner));
        Point below(0, 0); // taken at its centre, the cleaner stays under the finger
        for (Node* stain : stains) {
            std::vector<const Node*> left;
            for (Node* s : stains) {
                // Rebuilt for each stain, so that those already gone no longer limit where the
                // cleaner may be put.
                if (s->getPositionX() >= 0) left.push_back(s);
            }
            Point on = StationGame::aimAlone(cleaner, workingEndOf(cleaner), stain, left, below);
            // Stops as soon as the stain is moved to a negative x; the limit of 40 keeps a stain
            // that does not fade from hanging the test. No tick runs in between, so the rubbing
            // takes no game time.
            for (int i = 0; i < 40 && stain->getPositionX() >= 0; ++i) {
                // The wobble of half a pixel stays within the one pixel either way that aimAlone()
                // has tried, so no other stain is touched.
                game.touchMoved(on + Point(i % 2 ? 0.5f : -0.5f, 0));
            }
        }
        break;
    }
    case StationTool::Oil: {
        game.tapTool(tool);
        game.tick();
        Node* can = game.node("OilClose.png");
        Node* dial = game.node("Dial-1.png");
        // The slide ends with the can's working end centred on the chest dial, which is all this
        // station needs to start pouring.
        game.slide(game.worldCenter(can), StationGame::aim(can, workingEndOf(can), dial));
        break;
    }
    default:
        break;
    }
    // Lifts the finger for every station, so that a test can go on to tap buttons with a new
    // touch.
    game.touchEnded({1, 1});
}

// The order must match the names in momentName(), which uses the value as an index.
enum class Moment { JustOpened, ToolTaken, Finishing };

struct LeaveCase {
    StationTool tool;
    Moment moment;
};

// Opens the station and brings it to the moment asked for. JustOpened adds nothing, so the test
// then acts before any further time has passed.
void reach(StationGame& game, const LeaveCase& c) {
    game.openByTool(c.tool);
    if (c.moment == Moment::ToolTaken) {
        // The other stations open with the dial already unfolded and their tool live, so only the
        // battery station needs these steps.
        if (c.tool == StationTool::Battery) {
            game.advance(2.6);
            game.tapDialButton();
            game.advance(0.6);
        }
        game.tapTool(c.tool);
        game.advance(0.3);
    } else if (c.moment == Moment::Finishing) {
        playToFinishing(game, c.tool);
        // A short way into the finishing sequence, so that its timed steps are still waiting when
        // the test leaves.
        game.advance(0.1);
    }
}

// After leaving: the main menu shows and the station never speaks again.
void expectNothingMoreFromTheStation(StationGame& game, StationTool tool, std::size_t from) {
    // Long enough for the 1.0 s fade and for any hand-over step that was not cancelled to show
    // itself; the silence test sees the whole hand-over within the same 3.0 s.
    game.advance(3.0);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
    auto sent = game.messagesSinceMark();
    // Messages before `from` belong to the leaving itself and have been checked by the caller.
    for (std::size_t i = from; i < sent.size(); ++i) {
        const host::HostMessage& m = sent[i];
        EXPECT_NE(m.name, game::messages::kFinishFlurry) << "message " << i;
        EXPECT_NE(m.name, game::messages::kCallLeadBoltDirectDeal) << "message " << i;
        EXPECT_NE(m.name, game::messages::kCallHeyzApp) << "message " << i;
        EXPECT_NE(m.name, game::messages::kCallAdmob) << "message " << i;
        // The main menu announces itself with the same message, so the message is allowed as long
        // as it names the main screen. A next station starting up would name its own.
        if (m.name == game::messages::kStartFlurry) {
            EXPECT_EQ(m.params->at(game::messages::kScreenName), game::screens::kMain);
        }
    }
    (void)tool;
}

const char* momentName(Moment moment) {
    static const char* const names[] = {"JustOpened", "ToolTaken", "Finishing"};
    return names[static_cast<int>(moment)];
}

void PrintTo(Moment moment, std::ostream* out) {
    *out << momentName(moment);
}

// Joins the two names, for example "BatteryJustOpened" or "OilFinishing".
std::string leaveCaseName(const testing::TestParamInfo<std::tuple<StationTool, Moment>>& info) {
    return std::string(station_play::toolName(std::get<0>(info.param))) +
           momentName(std::get<1>(info.param));
}

// A case named by the station it plays.
struct ByTool {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        // Has to be decided at compile time: a plain StationTool has no member `tool`, so the
        // other branch would not compile for it.
        if constexpr (std::is_same_v<Case, StationTool>) {
            return station_play::toolName(info.param);
        } else {
            return station_play::toolName(info.param.tool);
        }
    }
};

class StationLeaving : public testing::TestWithParam<std::tuple<StationTool, Moment>> {
  protected:
    // Combine() delivers a tuple; this gives its two parts names for reach() and the checks.
    LeaveCase leaveCase() const { return {std::get<0>(GetParam()), std::get<1>(GetParam())}; }
};

TEST_P(StationLeaving, BackKeyLeavesForTheMainMenuAndNoHandOverFollows) {
    StationGame game(2);
    reach(game, leaveCase());
    // Drops the messages of opening and playing, so that index 0 is the first one the back key
    // causes.
    game.mark();
    game.backKey();
    auto sent = game.messagesSinceMark();
    // No tick has run since the key, so these three must be sent at once and in this order, not
    // when the fade ends.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].name, game::messages::kFinishFlurry);
    EXPECT_EQ(sent[0].params->at(game::messages::kScreenName), screenNameOf(leaveCase().tool));
    EXPECT_EQ(sent[1].name, game::messages::kHideAdmob);
    EXPECT_EQ(sent[2].name, game::messages::kCallLeadBoltDialog);
    // A 1.0 s fade: the main menu takes over when it ends.
    game.advance(0.5);
    // Halfway through the fade, both screens are still involved; an instant change of scene would
    // fail here.
    EXPECT_TRUE(Director::shared().isInTransition());
    expectNothingMoreFromTheStation(game, leaveCase().tool, 3);
}

TEST_P(StationLeaving, SettingsHomeLeavesForTheMainMenuAndNoHandOverFollows) {
    StationGame game(2);
    reach(game, leaveCase());
    game.tapNode(game.node("Setting-button-1.png"));
    // Gives the settings panel time to bring its home button into place before the tap.
    game.advance(0.3);
    game.mark();
    game.tapNode(game.node("Home-button-1.png"));
    auto sent = game.messagesSinceMark();
    ASSERT_GE(sent.size(), 13u);
    // Leaving by this way sends twelve finish messages, indexes 0 to 11, before the banner is
    // hidden at index 12. The check of later messages therefore starts at 13.
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(sent[i].name, game::messages::kFinishFlurry);
    EXPECT_EQ(sent[12].name, game::messages::kHideAdmob);
    expectNothingMoreFromTheStation(game, leaveCase().tool, 13);
}

// Four stations at three moments make 12 cases for each of the two ways out.
INSTANTIATE_TEST_SUITE_P(EveryStationAndMoment, StationLeaving,
                         testing::Combine(testing::Values(StationTool::Battery, StationTool::Hammer,
                                                          StationTool::Cleaner, StationTool::Oil),
                                          testing::Values(Moment::JustOpened, Moment::ToolTaken,
                                                          Moment::Finishing)),
                         leaveCaseName);

class StationSilence : public testing::TestWithParam<StationTool> {};

TEST_P(StationSilence, PlaysNothingWithSoundOffAndStillHandsOver) {
    StationGame game(2);
    // Overrides the sound setting that StationGame has just switched on, and does so before the
    // station is built.
    game.store().setBool(game::keys::kSound, false);
    game.openByTool(GetParam());
    playToFinishing(game, GetParam());
    game.advance(3.0);
    // The mark was set by open(), so this covers the opening, the play, the finish and the start
    // of the next station.
    EXPECT_TRUE(game.effectsSinceMark().empty());
    auto names = game.messageNamesSinceMark();
    EXPECT_NE(std::find(names.begin(), names.end(), game::messages::kFinishFlurry), names.end());
    // Every station must have been left by now, the battery station included, since nothing in the
    // chain leads back to it.
    EXPECT_EQ(game.screen<game::CellRobot>(), nullptr);
    // Each line compares two truths, so it demands the next station after the right tool and its
    // absence after the others: battery leads to hammer, hammer to cleaner, cleaner to oil. After
    // oil none of the four may show.
    EXPECT_EQ(game.screen<game::HammerRobot>() != nullptr, GetParam() == StationTool::Battery);
    EXPECT_EQ(game.screen<game::CleanerRobot>() != nullptr, GetParam() == StationTool::Hammer);
    EXPECT_EQ(game.screen<game::OilRobot>() != nullptr, GetParam() == StationTool::Cleaner);
}

INSTANTIATE_TEST_SUITE_P(FourStations, StationSilence,
                         testing::Values(StationTool::Battery, StationTool::Hammer,
                                         StationTool::Cleaner, StationTool::Oil),
                         ByTool());

TEST(StationLayers, UnknownRobotIndexStillBuildsEveryStation) {
    // The robots are numbered 1 to 4, so 9 stands for a stored choice that has no pictures.
    StationGame game(9);
    for (StationTool tool :
         {StationTool::Battery, StationTool::Hammer, StationTool::Cleaner, StationTool::Oil}) {
        // Each station replaces the one before it without a return to the menu, so its nodes must
        // be found afresh.
        game.openByTool(tool);
        EXPECT_NE(game.node("cleaning-bg.png"), nullptr);
        EXPECT_NE(game.node("Emty-Butt.png"), nullptr);
        game.advance(0.5);
    }
    EXPECT_TRUE(game.log().contains(
        "Picture \"Character-dirty-9.png\" is missing; an empty sprite stands in"));
}

struct AdCase {
    StationTool tool;
    const char* message; // null: the station sends none
    // Ticks from the station's opening; 0 means at once, while the screen is built.
    std::uint64_t ticks;
};

void PrintTo(const AdCase& c, std::ostream* out) {
    *out << station_play::toolName(c.tool) << " sends " << (c.message ? c.message : "nothing")
         << " on tick " << c.ticks;
}

class StationAds : public testing::TestWithParam<AdCase> {};

TEST_P(StationAds, SendsItsHostMessageAtItsMomentAndOnlyOnce) {
    StationGame game(1);
    game.openByTool(GetParam().tool);
    // Read straight after opening, so that the difference below counts just the ticks the station
    // itself has waited.
    std::uint64_t opened = ticksNow();
    auto adsSent = [&] {
        int n = 0;
        for (const host::HostMessage& m : game.messagesSinceMark()) {
            // The null test comes first because a name must not be compared with a null pointer.
            n += GetParam().message && m.name == GetParam().message ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(game.messagesSinceMark().front().name, game::messages::kStartFlurry);
    // With no message to wait for, the station's start message must still be the only one after 3
    // s.
    if (!GetParam().message) {
        game.advance(3.0);
        EXPECT_EQ(game.messagesSinceMark().size(), 1u);
        return;
    }
    // For the battery station the message is already there, so this has to succeed without a tick
    // for the count of 0 to hold.
    ASSERT_TRUE(game.advanceUntil([&] { return adsSent() == 1; }, 3));
    // Compared in whole ticks, so one tick early or late fails. At 60 ticks a second, 1.8 s is 108
    // ticks.
    EXPECT_EQ(ticksNow() - opened, GetParam().ticks);
    // Leaves time for a wrongly repeated timer to fire again: a second turn of 1.8 s would fall
    // within these 3 s.
    game.advance(3.0);
    EXPECT_EQ(adsSent(), 1);
    for (const host::HostMessage& m : game.messagesSinceMark()) {
        if (m.name == GetParam().message) {
            EXPECT_FALSE(m.params.has_value());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    FourStations, StationAds,
    testing::Values(AdCase{StationTool::Battery, game::messages::kCallAdmob, 0},
                    // 1.8 s: callAdd and popup.
                    AdCase{StationTool::Hammer, game::messages::kCallLeadBoltDirectDeal, 108},
                    AdCase{StationTool::Cleaner, nullptr, 0},
                    AdCase{StationTool::Oil, game::messages::kCallHeyzApp, 108}),
    ByTool());

struct ToolCase {
    StationTool tool;
    const char* picture;
    const char* help;
    // Where the tool hangs below the finger, in design units of height (none: each tool keeps
    // the offset at which it was taken, here its centre).
    float below;
};

void PrintTo(const ToolCase& c, std::ostream* out) {
    *out << station_play::toolName(c.tool) << " (" << c.picture << ")";
}

class StationToolTaking : public testing::TestWithParam<ToolCase> {};

TEST_P(StationToolTaking, SecondTapChangesNothingAndOnlyAGrabbedToolFollowsADrag) {
    StationGame game(1);
    game.openByTool(GetParam().tool);
    game.tapTool(GetParam().tool);
    game.tick();
    // The tool is already out, so this second tap must add neither another tool nor another help
    // picture, as the two counts below check.
    game.tapTool(GetParam().tool);
    game.tick();
    EXPECT_EQ(game.find(GetParam().picture).size(), 1u);
    EXPECT_EQ(game.find(GetParam().help).size(), 1u);
    Node* tool = game.node(GetParam().picture);
    ASSERT_NE(tool, nullptr);
    Point rest = tool->getPosition();
    // The lower right corner, away from the robot and its damage.
    Point from(game.windowSize().width - 60, 200);
    Point to = from + Point(-40, 60);
    // This drag starts away from the tool, which has not been grabbed yet, so the tool must stay
    // where it is.
    game.slide(from, to, 3);
    game.touchEnded(to);
    EXPECT_EQ(tool->getPosition(), rest);
    // A tap on the tool is enough to grab it, and it stays grabbed after the finger lifts: the
    // next drag again starts in the corner, yet moves the tool.
    game.tap(game.worldCenter(tool));
    game.slide(from, to, 3);
    game.touchEnded(to);
    // In the 768 by 1024 window the drag runs from (708, 200) to (668, 260). With `below` at 0 the
    // tool must end exactly at (668, 260).
    EXPECT_EQ(tool->getPosition(), to - Point(0, game::Utils::getHeight(GetParam().below)));
}

INSTANTIATE_TEST_SUITE_P(
    ThreeTools, StationToolTaking,
    testing::Values(ToolCase{StationTool::Hammer, "Hammer.png", "hammer-help.png", 0},
                    ToolCase{StationTool::Cleaner, "Cleaning-tool-1.png", "cleaner-help.png", 0},
                    ToolCase{StationTool::Oil, "OilClose.png", "oil-help.png", 0}),
    ByTool());

class OpenDialStation : public testing::TestWithParam<StationTool> {};

TEST_P(OpenDialStation, OpensWithTheDialOpenAndOnlyItsOwnToolLive) {
    StationGame game(1);
    game.openByTool(GetParam());
    Node* disc = game.node("Emty-Butt2.png");
    ASSERT_NE(disc, nullptr);
    EXPECT_FLOAT_EQ(disc->getRotation(), 0.0f);
    // The anchor is the middle of the left edge, so the disc turns about its hinge and half a turn
    // carries it to the other side of that point.
    EXPECT_EQ(disc->getAnchorPoint(), Point(0, 0.5f));
    // The design's hinge of the dial.
    EXPECT_EQ(disc->getPosition(), game::Utils::makeMultiresolutionPoints({0.768f, 788.48f}));
    engine::MenuItemImage* live = game.toolItem(GetParam());
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(game.isVisibleInTree(live));
    auto icons = game.dimmedIcons();
    // Six tools have a slot; the station's own is the live item, which leaves five dimmed
    // pictures.
    ASSERT_EQ(icons.size(), 5u);
    for (Node* icon : icons) {
        EXPECT_EQ(icon->getOpacity(), 155);
        EXPECT_EQ(icon->getParent(), disc);
    }
    // The item sits at its slot in disc coordinates (the design's slot table, in tool order);
    // the item's menu lies at the disc's origin.
    const station_play::DesignToolSlot& own = station_play::designToolSlot(GetParam());
    // Slots are fractions of the disc's size: on a disc 200 wide the hammer, at 0.72, would sit at
    // x 144.
    EXPECT_FLOAT_EQ(live->getPositionX(), own.slot.x * disc->getContentSize().width);
    EXPECT_FLOAT_EQ(live->getPositionY(), own.slot.y * disc->getContentSize().height);
    ASSERT_NE(live->getSelectedImage(), nullptr);
    EXPECT_EQ(live->getSelectedImage()->getTextureName(), own.selectedImage);
    // The item's parent is its menu, and the menu hangs on the disc, so the live tool turns with
    // the dial.
    EXPECT_EQ(live->getParent()->getParent(), disc);
    // Each dimmed icon shows its own tool at that tool's slot.
    for (const station_play::DesignToolSlot& other : station_play::kDesignToolSlots) {
        // Comparing addresses works because designToolSlot() returns a reference into this same
        // table.
        if (&other == &own) continue;
        SCOPED_TRACE(other.normalImage);
        // Looked up by picture rather than by index, so the check does not depend on the order in
        // which icons were collected.
        auto found = std::find_if(icons.begin(), icons.end(), [&](Node* icon) {
            auto* sprite = dynamic_cast<engine::Sprite*>(icon);
            return sprite && sprite->getTextureName() == other.normalImage;
        });
        ASSERT_NE(found, icons.end());
        EXPECT_FLOAT_EQ((*found)->getPositionX(), other.slot.x * disc->getContentSize().width);
        EXPECT_FLOAT_EQ((*found)->getPositionY(), other.slot.y * disc->getContentSize().height);
    }
}

INSTANTIATE_TEST_SUITE_P(HammerCleanerOil, OpenDialStation,
                         testing::Values(StationTool::Hammer, StationTool::Cleaner,
                                         StationTool::Oil),
                         ByTool());

TEST(StationDial, BatteryCellDialButtonSwingsOutAndBackInAndTheDiscOpensOnTheFirstTap) {
    StationGame game(1);
    game.open<game::CellRobot>();
    Node* button = game.node("Emty-Butt.png");
    // The picture may be found as a sprite inside the button; it is the menu item around it that
    // turns and moves, so climb to that.
    while (button && !dynamic_cast<engine::MenuItemImage*>(button))
        button = button->getParent();
    ASSERT_NE(button, nullptr);
    Node* disc = game.node("Emty-Butt2.png");
    ASSERT_NE(disc, nullptr);
    // The icons and the live tool are made when the disc first opens, not with the screen.
    EXPECT_TRUE(disc->getChildren().empty());
    game.advance(0.5);
    EXPECT_FLOAT_EQ(button->getRotation(), 180.0f);
    EXPECT_FLOAT_EQ(disc->getRotation(), 180.0f);
    // Out of view beyond the left edge.
    EXPECT_LE(game.worldBox(button).maxX(), 0.0f);
    // circleRotation starts the swing back on the tick that reaches 2.0 s.
    game.advance(1.5 - engine::Director::kTickSeconds);
    EXPECT_FLOAT_EQ(button->getRotation(), 180.0f);
    game.tick();
    EXPECT_GT(button->getRotation(), 180.0f);
    game.advance(0.5);
    // The button goes on turning the same way, so it comes back to 360 and not to 0.
    EXPECT_FLOAT_EQ(button->getRotation(), 360.0f);
    EXPECT_EQ(button->getPosition(), game::Utils::makeMultiresolutionPoints({0.768f, 788.48f}));
    EXPECT_GT(game.worldBox(button).maxX(), 0.0f);

    game.mark();
    game.tapDialButton();
    game.advance(0.5);
    // The folded disc stood at 180; opening takes it back to 0 in half a second.
    EXPECT_FLOAT_EQ(disc->getRotation(), 0.0f);
    EXPECT_EQ(game.effectsSinceMark(), std::vector<std::string>{"ToolmenueUI.mp3"});
    EXPECT_NE(game.toolItem(StationTool::Battery), nullptr);
    EXPECT_EQ(game.dimmedIcons().size(), 5u);
    EXPECT_TRUE(game.log().contains("cell created 0"));
}

TEST(StationDial, TapWithinHalfASecondIsIgnoredAndTheNextSwingsBack) {
    StationGame game(1);
    game.open<game::HammerRobot>();
    Node* disc = game.node("Emty-Butt2.png");
    game.mark();
    game.tapDialButton();
    game.advance(0.25);
    // Only 0.25 s after the first tap, with the disc still turning, so this one must be dropped
    // without a sound or a change of direction.
    game.tapDialButton();
    game.advance(0.25);
    EXPECT_FLOAT_EQ(disc->getRotation(), -180.0f);
    EXPECT_EQ(game.effectCountSinceMark("ToolmenueUI.mp3"), 1);
    game.tapDialButton();
    game.advance(0.5);
    // The disc does not turn back but goes on the same way: 0, then -180 folded, then -360 open
    // again.
    EXPECT_FLOAT_EQ(disc->getRotation(), -360.0f);
    EXPECT_EQ(game.effectCountSinceMark("ToolmenueUI.mp3"), 2);
}

TEST(StationDial, RepeatedSwingsNeverAddIcons) {
    StationGame game(1);
    game.open<game::CellRobot>();
    game.advance(2.6);
    // The disc starts folded, so an odd number of taps leaves it open. Each wait of 0.6 s outlasts
    // the swing, so no tap is ignored.
    for (int i = 0; i < 5; ++i) {
        game.tapDialButton();
        game.advance(0.6);
    }
    Node* disc = game.node("Emty-Butt2.png");
    EXPECT_EQ(game.dimmedIcons().size(), 5u);
    // Five icons and the live item's menu.
    EXPECT_EQ(disc->getChildren().size(), 6u);
}

TEST(StationDial, OilTrayLeavesWithTheFoldingDiscAndComesBackWithIt) {
    StationGame game(1);
    game.open<game::OilRobot>();
    Node* tray = game.node("tray.png");
    ASSERT_NE(tray, nullptr);
    // Both places are given in design units and share their height; the tray moves only sideways,
    // out past the left edge.
    Point in = game::Utils::makeMultiresolutionPoints({122.88f, 153.6f});
    Point out = game::Utils::makeMultiresolutionPoints({-153.6f, 153.6f});
    EXPECT_EQ(tray->getPosition(), in);
    game.tapDialButton();
    game.advance(0.5);
    // The tray must arrive in the same half second in which the disc folds.
    EXPECT_EQ(tray->getPosition(), out);
    EXPECT_FLOAT_EQ(game.node("Emty-Butt2.png")->getRotation(), -180.0f);
    game.tapDialButton();
    game.advance(0.5);
    EXPECT_EQ(tray->getPosition(), in);
}

// Says for each kind of damage whether the station should still show it.
struct DamageCase {
    StationTool tool;
    bool dirt, dents, screws, rust;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << station_play::toolName(c.tool) << ":" << (c.dirt ? " dirt" : "")
         << (c.dents ? " dents" : "") << (c.screws ? " screws" : "") << (c.rust ? " rust" : "");
}

class StationDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(StationDamage, ShowsOnlyTheDamageTheEarlierStationsLeft) {
    StationGame game(3);
    game.openByTool(GetParam().tool);
    Node* robot = game.node("Character-dirty-3.png");
    ASSERT_NE(robot, nullptr);
    // Checks one numbered set, `first` to `last` inclusive. A set that is not shown must be
    // missing from the tree altogether, not just hidden.
    auto expectSet = [&](const char* prefix, int first, int last, bool shown, int z) {
        for (int i = first; i <= last; ++i) {
            std::string name = prefix + std::to_string(i) + ".png";
            Node* overlay = game.node(name);
            if (!shown) {
                EXPECT_EQ(overlay, nullptr) << name;
                continue;
            }
            ASSERT_NE(overlay, nullptr) << name;
            // As children of the robot at scale 1, the overlays follow its position and its scale
            // and stay on their places.
            EXPECT_EQ(overlay->getParent(), robot) << name;
            EXPECT_EQ(overlay->getLocalZOrder(), z) << name;
            EXPECT_FLOAT_EQ(overlay->getScale(), 1.0f) << name;
        }
    };
    expectSet("blackDirt", 1, 7, GetParam().dirt, 4);
    expectSet("dent", 1, 5, GetParam().dents, 4);
    // The screws are numbered from 2 to 9, eight in all, and unlike the other damage they lie at z
    // -1.
    expectSet("screw", 2, 9, GetParam().screws, -1);
    expectSet("rust", 1, 7, GetParam().rust, 4);
    Node* dial = game.node("Dial-1.png");
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->getParent(), robot);
    // The chest dial is there at every station, whatever damage is left, at fixed fractions of the
    // robot's own size.
    EXPECT_FLOAT_EQ(dial->getPositionX(), 0.49f * robot->getContentSize().width);
    EXPECT_FLOAT_EQ(dial->getPositionY(), 0.7f * robot->getContentSize().height);
}

// Nothing is missing at the first two stations. The cleaner comes after the hammer and so has no
// dents; the oil station comes after both, and just the screws remain.
INSTANTIATE_TEST_SUITE_P(FourStations, StationDamage,
                         testing::Values(DamageCase{StationTool::Battery, true, true, true, true},
                                         DamageCase{StationTool::Hammer, true, true, true, true},
                                         DamageCase{StationTool::Cleaner, true, false, true, true},
                                         DamageCase{StationTool::Oil, false, false, true, false}),
                         ByTool());

TEST(StationLayers, RobotStandsAboveTheRingAnchorOnTheWorkbench) {
    StationGame game(4, {720, 1280});
    game.open<game::HammerRobot>();
    Node* ring = game.node("ring.png");
    Node* robot = game.node("Character-dirty-4.png");
    Node* bench = game.node("cleaning-table.png");
    ASSERT_TRUE(ring && robot && bench);
    // The ring is not seen; it only serves as the point from which the robot's height is worked
    // out.
    EXPECT_EQ(ring->getOpacity(), 0);
    EXPECT_EQ(ring->getPosition(), game::Utils::makeMultiresolutionPoints({384, 81.92f}));
    // The robot's y is the ring's y plus the ring's height plus 0.3 of the robot's drawn height:
    // for a robot 500 high the last part is 150.
    EXPECT_FLOAT_EQ(robot->getPositionY(), ring->getPositionY() + ring->boundingBox().size.height +
                                               0.3f * robot->boundingBox().size.height);
    EXPECT_EQ(bench->getPosition(), robot->getPosition());
    // The middle of the 720 by 1280 window.
    EXPECT_EQ(game.node("cleaning-bg.png")->getPosition(), Point(360, 640));
}

} // namespace
