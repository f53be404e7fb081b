// What the player hears across screens: a tool's loop that a station put aside stays quiet
// through a trip to the background, and muting stops whatever still plays.
#include <gtest/gtest.h>

#include "engine/services/audio_engine.h"
#include "game/app/settings_keys.h"
#include "game/workshop/cleaner_robot.h"
#include "tests/game/station_play.h"

namespace {

using station_play::StationGame;

constexpr const char* kCleanerLoop = "cleaner1Selected.mp3";

// Takes the cleaner and holds it for half a second, which starts its loop; returns the loop's
// id. `release` lets go, which pauses the loop.
unsigned grabCleaner(StationGame& game, bool release) {
    game.open<game::CleanerRobot>();
    game.tapTool(game::StationTool::Cleaner);
    engine::Node* cleaner = game.node("Cleaning-tool-1.png");
    EXPECT_NE(cleaner, nullptr);
    if (!cleaner) return 0;
    game.touchBegan(game.worldCenter(cleaner));
    game.advance(0.5);
    if (release) game.touchEnded(game.worldCenter(cleaner));
    EXPECT_EQ(game.effectCountSinceMark(kCleanerLoop), 1);
    return static_cast<unsigned>(game.store().getInt(game::keys::kSoundId));
}

TEST(SoundRules, ALoopTheStationPausedStaysPausedAfterBackgroundAndForeground) {
    StationGame game(1);
    unsigned loop = grabCleaner(game, true);
    auto& audio = engine::AudioEngine::shared();
    ASSERT_EQ(audio.effectState(loop), engine::EffectState::Paused);
    for (int trip = 0; trip < 2; ++trip) {
        game.pause();
        game.resume();
        game.advance(1.0);
        EXPECT_EQ(audio.effectState(loop), engine::EffectState::Paused) << "trip " << trip;
    }
}

TEST(SoundRules, ALoopThatPlaysWhenTheAppLeavesComesBackWithIt) {
    StationGame game(1);
    unsigned loop = grabCleaner(game, false);
    auto& audio = engine::AudioEngine::shared();
    ASSERT_EQ(audio.effectState(loop), engine::EffectState::Playing);
    game.pause();
    EXPECT_EQ(audio.effectState(loop), engine::EffectState::Paused);
    game.resume();
    EXPECT_EQ(audio.effectState(loop), engine::EffectState::Playing);
}

TEST(SoundRules, MutingWhileALoopPlaysStopsItAndTheNextGrabIsSilent) {
    StationGame game(1);
    unsigned loop = grabCleaner(game, false);
    auto& audio = engine::AudioEngine::shared();
    ASSERT_EQ(audio.effectState(loop), engine::EffectState::Playing);
    // A second finger mutes through the settings overlay while the first holds the cleaner.
    game.tap(game.worldCenter(game.findOne("Setting-button-1.png")), 1);
    game.advance(0.3);
    game.tap(game.worldCenter(game.findOne("Sound-button-1.png")), 1);
    EXPECT_FALSE(game.store().getBool(game::keys::kSound));
    EXPECT_EQ(audio.effectState(loop), engine::EffectState::Stopped);

    engine::Node* cleaner = game.node("Cleaning-tool-1.png");
    game.touchEnded(game.worldCenter(cleaner));
    game.mark();
    game.touchBegan(game.worldCenter(cleaner));
    game.advance(0.5);
    game.touchEnded(game.worldCenter(cleaner));
    game.pause();
    game.resume();
    EXPECT_TRUE(game.effectsSinceMark().empty());
}

} // namespace
