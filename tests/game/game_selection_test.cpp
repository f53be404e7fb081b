/*
 * Checks the screen where the player chooses between two doors: how two stored flags decide
 * whether the making door is open and whether it flashes, what the screen sends and plays on
 * entry, and where each door and the back key lead. Tests that need particular flags set them
 * through progress before launch, and most arrive by toModeSelection, which goes through the real
 * main menu. Where messages or sounds are checked, the logs are emptied just before the action so
 * that what is read afterwards belongs to it.
 */
#include "game/menus/game_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/sprite.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/core/utils.h"
#include "game/maker/nose_screen.h"
#include "game/menus/hello_world.h"
#include "game/menus/robot_selection.h"
#include "tests/support/game_fixture.h"

namespace {

namespace keys = game::keys;
namespace messages = game::messages;
namespace screens = game::screens;

constexpr double kTick = engine::Director::kTickSeconds;

GameFixture::Options progress(bool playingFirst, bool isFirstSelection, bool sound = true) {
    // The flags are captured by value because the callback is handed on inside the returned
    // options and would outlive these parameters.
    return GameFixture::seeded(sound, [=](engine::SettingsStore& store) {
        store.setBool(keys::kPlayingFirst, playingFirst);
        store.setBool(keys::kIsFirstSelection, isFirstSelection);
    });
}

// Play on the main menu; returns the time mode selection started running.
double toModeSelection(GameFixture& game) {
    game.advance(3.3);
    game.tapNode(game.findOne("Play-Butt-1.png"));
    // A single tick brings the new screen up while the slide is still under way; tests that tap a
    // door wait a further 1.2 s first.
    game.tick();
    EXPECT_NE(game.screen<game::GameSelection>(), nullptr);
    return engine::Director::shared().totalTime();
}

bool isMenuItem(engine::Node* node) {
    // The cast gives null for a plain sprite, which is how a closed door that cannot be tapped is
    // told from an open one.
    return dynamic_cast<engine::MenuItemImage*>(node);
}

struct DoorRow {
    bool playingFirst;
    bool isFirstSelection;
    bool tappable;
    bool flashes;
};

// GoogleTest finds this by argument-dependent lookup when it prints a failing row, so it has to
// stay in the namespace of DoorRow.
void PrintTo(const DoorRow& row, std::ostream* out) {
    *out << (row.playingFirst ? "playing first" : "run completed") << ", "
         << (row.isFirstSelection ? "first selection" : "seen before");
}

// Ticks since the screen started running at which the making door dips below full opacity.
std::vector<long> doorDips(GameFixture& game, long startTick, double untilSeconds,
                           engine::Node* door) {
    std::vector<long> dips;
    int previous = door->getOpacity();
    while (static_cast<double>(engine::Director::shared().tickCount() - startTick) * kTick <
           untilSeconds) {
        game.tick();
        int now = door->getOpacity();
        // Only a fall from full opacity counts, not each tick spent below it. In the flashing row
        // the door vanishes at tick 12 and is still at zero when it starts to rise at tick 36, so
        // 0.6 s adds no entry, while 1.2 s gives 72, 1.8 s gives 108 and 2.4 s gives 144.
        if (now < 255 && previous == 255) {
            dips.push_back(static_cast<long>(engine::Director::shared().tickCount()) - startTick);
        }
        previous = now;
    }
    return dips;
}

class GameSelectionRow : public testing::TestWithParam<DoorRow> {};

TEST_P(GameSelectionRow, ProgressDecidesTheMakingDoorAndItsFlash) {
    const DoorRow& row = GetParam();
    GameFixture game(progress(row.playingFirst, row.isFirstSelection));
    toModeSelection(game);
    auto start = static_cast<long>(engine::Director::shared().tickCount());

    engine::Node* door = game.findOne("Making-Door-2.png");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(isMenuItem(door), row.tappable);
    engine::Point at = game::Utils::makeMultiresolutionPoints({552.96f, 512});
    EXPECT_NEAR(door->getPositionX(), at.x, 0.01);
    EXPECT_NEAR(door->getPositionY(), at.y, 0.01);
    EXPECT_EQ(door->getOpacity(), row.tappable ? 255 : 150);
    // Entering with an open door uses up the first-selection flag. Playing first with the flag set
    // gives true && !false, so it stays true for a later visit; run completed with the flag set
    // gives true && !true, so it is cleared.
    EXPECT_EQ(game.store().getBool(keys::kIsFirstSelection), row.isFirstSelection && !row.flashes);

    std::vector<long> dips = doorDips(game, start, 4.0, door);
    if (row.flashes) {
        // Gone at 0.2 s; fading in from nothing at 0.6, 1.2, 1.8 and 2.4 s; then it stays.
        EXPECT_EQ(dips, (std::vector<long>{12, 72, 108, 144}));
    } else {
        EXPECT_TRUE(dips.empty());
    }
    EXPECT_EQ(door->getOpacity(), row.tappable ? 255 : 150);
}

TEST(GameSelection, TheFlashRisesFromNothingOverATenthOfASecond) {
    GameFixture game(progress(false, true));
    toModeSelection(game);
    engine::Node* door = game.findOne("Making-Door-2.png");
    // Stops one tick before 0.6 s, where the door is still invisible; the next tick gives the
    // first partial opacity, and 0.1 s later it is full.
    game.advance(0.6 - kTick);
    EXPECT_EQ(door->getOpacity(), 0);
    game.advance(kTick);
    EXPECT_GT(door->getOpacity(), 0);
    EXPECT_LT(door->getOpacity(), 255);
    game.advance(0.1);
    EXPECT_EQ(door->getOpacity(), 255);
}

INSTANTIATE_TEST_SUITE_P(StateTable, GameSelectionRow,
                         testing::Values(DoorRow{true, true, false, false},
                                         DoorRow{false, true, true, true},
                                         DoorRow{false, false, true, false}),
                         [](const testing::TestParamInfo<DoorRow>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, so the flags are spelled out: the second row becomes
                             // RunCompletedFirstSelection.
                             return std::string(info.param.playingFirst ? "PlayingFirst"
                                                                        : "RunCompleted") +
                                    (info.param.isFirstSelection ? "FirstSelection" : "SeenBefore");
                         });

TEST(GameSelection, IsBuiltWithItsSoundAdRequestAndOverlay) {
    GameFixture game;
    game.advance(3.3);
    game.takeMessages();
    game.takeSounds();
    game.tapNode(game.findOne("Play-Butt-1.png"));
    game.tick();

    std::vector<std::string> names = namesOf(game.takeMessages());
    EXPECT_EQ(names, (std::vector<std::string>{messages::kFinishFlurry, messages::kStartFlurry,
                                               messages::kCallAdmob}));
    std::vector<std::string> ops;
    for (const auto& call : game.takeSounds()) {
        ops.push_back(call.op + (call.file ? " " + *call.file : ""));
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"playEffect playButton.mp3", "musicVolume",
                                             "pauseAllEffects", "playEffect screenChange.mp3"}));
    engine::Node* cleaning = game.findOne("Cleaning-Door-2.png");
    ASSERT_NE(cleaning, nullptr);
    engine::Point at = game::Utils::makeMultiresolutionPoints({199.68f, 512});
    EXPECT_NEAR(cleaning->getPositionX(), at.x, 0.01);
    EXPECT_EQ(cleaning->getParent()->getLocalZOrder(), 26);
    EXPECT_NE(game.findOne("Setting-button-1.png"), nullptr);
    EXPECT_NE(game.findOne("Doors-BG.png"), nullptr);
}

TEST(GameSelection, TheDimmedDoorTakesNoTap) {
    GameFixture game; // A fresh install: no repair run completed.
    toModeSelection(game);
    game.advance(1.2);
    game.takeMessages();
    // Effects are compared by count, since the earlier ones stay in that list; the message log was
    // emptied and must stay so.
    std::size_t effects = game.effectsPlayed().size();
    game.tapNode(game.findOne("Making-Door-2.png"));
    game.advance(1.5);
    EXPECT_NE(game.screen<game::GameSelection>(), nullptr);
    EXPECT_TRUE(game.takeMessages().empty());
    EXPECT_EQ(game.effectsPlayed().size(), effects);
}

// While the making door is closed the doors decode ahead only the cleaning door's way; once a
// repair run is complete, both ways.
TEST(GameSelection, DecodesAheadTheWaysOfTheOpenDoorsOnly) {
    for (bool playingFirst : {true, false}) {
        SCOPED_TRACE(playingFirst ? "making door closed" : "making door open");
        // The first-selection flag is off in both rounds, so the making door's state is the only
        // difference between them.
        GameFixture game(progress(playingFirst, false));
        toModeSelection(game);
        game.advance(1.2);
        std::vector<std::string> cached = engine::TextureCache::shared().fileNames();
        auto isCached = [&](const char* picture) {
            return std::find(cached.begin(), cached.end(), picture) != cached.end();
        };
        EXPECT_TRUE(isCached("Char-select-1.png")) << "robot selection's";
        EXPECT_EQ(isCached("making-bg.png"), !playingFirst) << "the maker's";
        EXPECT_EQ(isCached("making-table.png"), !playingFirst) << "the maker's";
    }
}

struct DoorCase {
    const char* image;
    bool toMaker;
};

TEST(GameSelection, EachOpenDoorClosesTheSessionHidesAdsAndSlidesOnInOneSecond) {
    for (const DoorCase& c :
         {DoorCase{"Cleaning-Door-2.png", false}, DoorCase{"Making-Door-2.png", true}}) {
        GameFixture game(progress(false, false));
        toModeSelection(game);
        game.advance(1.2);
        game.takeMessages();
        game.takeSounds();
        game.tapNode(game.findOne(c.image));

        auto sent = game.takeMessages();
        ASSERT_GE(sent.size(), 3u) << c.image;
        EXPECT_EQ(sent[0].name, messages::kFinishFlurry);
        EXPECT_EQ(sent[0].params,
                  (game::HostParams{{messages::kScreenName, screens::kGameSelection}}));
        EXPECT_EQ(sent[1].name, messages::kHideAdmob);
        EXPECT_EQ(sent[2].name, messages::kStartFlurry);
        auto sounds = game.takeSounds();
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds[0].file, "playButton.mp3");

        EXPECT_NEAR(game.transitionSeconds(), 1.0, 1e-9);
        if (c.toMaker) {
            EXPECT_NE(game.screen<game::NoseScreen>(), nullptr);
        } else {
            EXPECT_NE(game.screen<game::RobotSelection>(), nullptr);
        }
    }
}

TEST(GameSelection, BackKeyClosesTheSessionAndFadesToTheMainMenu) {
    GameFixture game;
    toModeSelection(game);
    game.advance(1.2);
    game.takeMessages();
    game.backKey();
    auto sent = game.takeMessages();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].name, messages::kFinishFlurry);
    EXPECT_EQ(sent[0].params, (game::HostParams{{messages::kScreenName, screens::kGameSelection}}));
    EXPECT_EQ(sent[1].name, messages::kHideAdmob);
    // Unlike a door, the back key puts the dialog call third, after the session has been finished
    // and the ads hidden.
    EXPECT_EQ(sent[2].name, messages::kCallLeadBoltDialog);
    EXPECT_NEAR(game.transitionSeconds(), 1.0, 1e-9);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
    // Back on the main menu the long opening plays again.
    int swings = 0;
    for (const auto& e : game.effectsPlayed())
        swings += e == "HandandLegMove.mp3" ? 1 : 0;
    // The effect list reaches back to launch, so the opening there counts as one and the one after
    // the back key as the second.
    EXPECT_EQ(swings, 2);
}

TEST(GameSelection, LeavingDuringTheFlashStopsIt) {
    GameFixture game(progress(false, true));
    toModeSelection(game);
    // 1.0 s falls inside the flash, after the rise at 0.6 s and before the one due at 1.2 s; the 4
    // s that follow pass all the remaining times.
    game.advance(1.0);
    game.backKey();
    game.advance(4.0);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
    EXPECT_EQ(engine::Director::shared().strayCallbackCount(), 0u);
    // The flag is spent on entering the screen, so cutting the flash short does not bring it back.
    EXPECT_FALSE(game.store().getBool(keys::kIsFirstSelection));
}

TEST(GameSelection, WithSoundOffItsSoundsAreSilent) {
    // With sound off from launch, the list covers the main menu, the selection screen and the door
    // tap, and has to be empty for all of them.
    GameFixture game(progress(false, false, false));
    toModeSelection(game);
    game.advance(1.2);
    game.tapNode(game.findOne("Cleaning-Door-2.png"));
    game.advance(1.2);
    EXPECT_TRUE(game.effectsPlayed().empty());
}

} // namespace
