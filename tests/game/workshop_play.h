// Plays the workshop stations the way a finger would, for the station tests and the whole run:
// every touch point is computed from the world boxes of the nodes found by picture name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "tests/game/play_common.h"
#include "tests/support/game_fixture.h"
#include "tests/support/param_names.h"

namespace workshop_play {

inline constexpr double kTick = 1.0 / 60.0;

// The node showing `picture`, failing the test when there is none.
inline engine::Node* need(GameFixture& game, const std::string& picture) {
    engine::Node* node = game.findOne(picture);
    EXPECT_NE(node, nullptr) << "no node shows " << picture;
    return node;
}

// Opens a station directly, with `robot` chosen, as the station before it would hand over.
template <typename T> T* openStation(GameFixture& game, int robot) {
    game.store().setInt(game::keys::kRobotSelect, robot);
    game.takeMessages();
    game.takeSounds();
    game.runScene(T::scene());
    return game.screen<T>();
}

// Where the finger has to be so that the drawn working end of `end` (the dragged `tool` or its
// turning part; the tool sits at the finger plus `fingerToTool`) lands centred on `target`.
inline engine::Point fingerFor(GameFixture& game, engine::Node* tool, engine::Node* end,
                               engine::Point target, engine::Point fingerToTool = {}) {
    engine::Point toolAt = game.worldCenter(tool);
    engine::Point markerAt =
        play_common::centre(play_common::workingEndBox(dynamic_cast<engine::Sprite*>(end)));
    return toolAt + (target - markerAt) - fingerToTool;
}

// One fast stroke: the finger lands on the tool, jumps to `to` in one move event, and lifts.
inline void stroke(GameFixture& game, engine::Node* tool, engine::Point to, bool release = true) {
    game.drag({game.worldCenter(tool), to}, kTick, release);
}

// Ticks until `done` holds; the number of ticks it took, or -1 after `maxSeconds`.
inline int ticksUntil(GameFixture& game, const std::function<bool()>& done, double maxSeconds) {
    int ticks = 0;
    while (!done()) {
        if (ticks * kTick > maxSeconds) return -1;
        game.tick();
        ++ticks;
    }
    return ticks;
}

// The number of ticks the engine's scheduler needs for a delay: the first tick whose total
// crosses it.
inline int ticksFor(double seconds) {
    return static_cast<int>(std::ceil(seconds / kTick - 1e-6));
}

inline void runTicks(GameFixture& game, int count) {
    for (int i = 0; i < count; ++i)
        game.tick();
}

// How often `file` was played since the sounds were last taken.
inline int effectsSinceTake(GameFixture& game, const std::string& file) {
    auto played = effectFilesOf(game.takeSounds());
    return static_cast<int>(std::count(played.begin(), played.end(), file));
}

// Whether `station` is still the running screen. A station that was left is freed with its
// scene, so this compares pointers and never reads the station itself.
template <typename T> bool isRunning(GameFixture& game, T* station) {
    return station && game.screen<T>() == station;
}

using play_common::expectHandOver;
using play_common::screenNameOf;
using play_common::textureOf;

// The two ways out of a station to the main menu at any moment.
enum class Leave { BackKey, Home };

// The way out as a test name part.
inline const char* leaveName(Leave how) {
    return how == Leave::BackKey ? "BackKey" : "Home";
}

inline void PrintTo(Leave how, std::ostream* out) {
    *out << leaveName(how);
}

// "robot2", for the names of tests run for each robot.
inline std::string robotName(const testing::TestParamInfo<int>& info) {
    return "robot" + std::to_string(info.param);
}

// Leaves the running station the way `how` says: the back key, or the settings overlay's
// button and then its home button.
inline void leaveStation(GameFixture& game, Leave how) {
    if (how == Leave::BackKey) {
        game.backKey();
        return;
    }
    game.tapNode(game.findOne("Setting-button-1.png"));
    game.advance(0.3);
    game.tapNode(game.findOne("Home-button-1.png"));
}

// What leaving must have sent, from the moment of leaving: the frame's three messages for the
// back key, or the overlay's twelve session ends and "hideAdmob" for home; then nothing from
// the station (no hand-over, no timed message) and no session of `nextScreen`.
inline void expectLeftForMainMenu(const std::vector<host::HostMessage>& sent, Leave how,
                                  const char* screenName, const char* nextScreen,
                                  const char* timedMessage = nullptr) {
    namespace m = game::messages;
    if (how == Leave::BackKey) {
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(sent[0].name, m::kFinishFlurry);
        EXPECT_EQ(screenNameOf(sent[0]), screenName);
        EXPECT_EQ(sent[1].name, m::kHideAdmob);
        EXPECT_EQ(sent[2].name, m::kCallLeadBoltDialog);
    } else {
        ASSERT_GE(sent.size(), 13u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(sent[i].name, m::kFinishFlurry);
            EXPECT_EQ(screenNameOf(sent[i]), game::screens::kAll[i]);
        }
        EXPECT_EQ(sent[12].name, m::kHideAdmob);
    }
    int closed = 0;
    for (const auto& message : sent) {
        if (message.name == m::kStartFlurry) {
            EXPECT_NE(screenNameOf(message), nextScreen);
        }
        if (message.name == m::kFinishFlurry && screenNameOf(message) == screenName) ++closed;
        if (timedMessage) {
            EXPECT_NE(message.name, timedMessage);
        }
    }
    EXPECT_EQ(closed, 1) << "the station's session is closed once, by the leaving alone";
}

} // namespace workshop_play
