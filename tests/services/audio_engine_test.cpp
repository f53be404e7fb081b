/*
 * Checks how the audio engine tracks effects and music by driving it against a backend that
 * records calls. Each test gets a temporary sound folder, which the shared file lookup is pointed
 * at, and an engine with a fresh recorder. Calls go into the engine; results are read back either
 * as the engine's own state or from the recorder's log, whose times come from a clock the test
 * sets by hand. The search paths are process-wide, so they are saved before the change and put
 * back afterwards.
 */
#include "engine/services/audio_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"
#include "engine/services/files.h"
#include "engine/services/recording_audio_backend.h"

namespace {

namespace fs = std::filesystem;

// A sound folder on the search path with one MP3-looking file and one that is not audio.
class AudioEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/boltwick-audio-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        // The zeros go through a std::string because it carries its length; a C string would end
        // at the first zero. The file is 4 + 64 = 68 bytes.
        std::ofstream(dir_ + "/hammer.mp3", std::ios::binary) << "ID3\x03" << std::string(64, '\0');
        std::ofstream(dir_ + "/drill.mp3", std::ios::binary) << "ID3\x03" << std::string(64, '\0');
        std::ofstream(dir_ + "/broken.mp3", std::ios::binary) << "this is a text file";
        savedPaths_ = engine::FileUtils::shared().searchPaths();
        engine::FileUtils::shared().setSearchPaths({dir_});
        // The lambda reads clock_ at the time of the call, so a test moves time simply by
        // assigning to it.
        auto backend = std::make_unique<engine::RecordingAudioBackend>([this] { return clock_; });
        // Taken before the move, which leaves backend null. The engine owns the recorder from then
        // on, and this pointer only observes it.
        recorder_ = backend.get();
        audio_.setBackend(std::move(backend));
        // Drops anything logged while the backend was being set, so tests that count calls see
        // only their own.
        recorder_->takeCalls();
    }
    void TearDown() override {
        engine::FileUtils::shared().setSearchPaths(savedPaths_);
        fs::remove_all(dir_);
    }

    engine::AudioEngine audio_;
    engine::RecordingAudioBackend* recorder_ = nullptr;
    double clock_ = 0;
    std::string dir_;
    std::vector<std::string> savedPaths_;
};

TEST_F(AudioEngineTest, PausingTheSecondOfTwoLoopingEffectsPausesOnlyTheSecond) {
    unsigned first = audio_.playEffect("hammer.mp3", true);
    unsigned second = audio_.playEffect("drill.mp3", true);
    // Equal ids would make the later checks look at one effect twice, so the test stops here.
    ASSERT_NE(first, second);
    audio_.pauseEffect(second);
    EXPECT_EQ(audio_.effectState(first), engine::EffectState::Playing);
    EXPECT_EQ(audio_.effectState(second), engine::EffectState::Paused);

    audio_.resumeEffect(second);
    EXPECT_EQ(audio_.effectState(second), engine::EffectState::Playing);
    audio_.stopEffect(first);
    EXPECT_EQ(audio_.effectState(first), engine::EffectState::Stopped);
    EXPECT_EQ(audio_.effectState(second), engine::EffectState::Playing);
}

TEST_F(AudioEngineTest, PauseAllAndResumeAllLeaveStoppedEffectsStopped) {
    unsigned a = audio_.playEffect("hammer.mp3", true);
    unsigned b = audio_.playEffect("drill.mp3");
    audio_.stopEffect(b);
    audio_.pauseAllEffects();
    EXPECT_EQ(audio_.effectState(a), engine::EffectState::Paused);
    audio_.resumeAllEffects();
    EXPECT_EQ(audio_.effectState(a), engine::EffectState::Playing);
    EXPECT_EQ(audio_.effectState(b), engine::EffectState::Stopped);
    audio_.stopAllEffects();
    EXPECT_EQ(audio_.effectState(a), engine::EffectState::Stopped);
}

// A tool's loop that a screen paused must stay paused through a trip to the background.
TEST_F(AudioEngineTest, ResumeAllResumesOnlyWhatTheLatestPauseAllPaused) {
    struct Case {
        const char* name;
        // A plain function pointer holds only lambdas without captures, which is why the engine
        // and the loop's id are passed in.
        void (*between)(engine::AudioEngine&, unsigned loop);
        engine::EffectState loopAfter;
        engine::EffectState otherAfter;
    };
    const Case cases[] = {
        {"paused before the pause of all", [](engine::AudioEngine&, unsigned) {},
         engine::EffectState::Paused, engine::EffectState::Playing},
        {"resumed on its own in the background",
         [](engine::AudioEngine& a, unsigned loop) { a.resumeEffect(loop); },
         engine::EffectState::Playing, engine::EffectState::Playing},
        // The second pause found nothing playing, so nothing comes back with the resume.
        {"a second pause of all (a screen built) before the resume",
         [](engine::AudioEngine& a, unsigned) { a.pauseAllEffects(); }, engine::EffectState::Paused,
         engine::EffectState::Paused},
    };
    // In the first case loop is paused by its own id, so the pause of all catches only other, and
    // the resume brings back other alone.
    for (const Case& c : cases) {
        unsigned loop = audio_.playEffect("hammer.mp3", true);
        unsigned other = audio_.playEffect("drill.mp3", true);
        audio_.pauseEffect(loop);
        audio_.pauseAllEffects();
        c.between(audio_, loop);
        audio_.resumeAllEffects();
        EXPECT_EQ(audio_.effectState(loop), c.loopAfter) << c.name;
        EXPECT_EQ(audio_.effectState(other), c.otherAfter) << c.name;
        // The cases share one engine, so effects left over from one would be caught by the next
        // case's pause and resume of all.
        audio_.stopAllEffects();
    }
}

TEST_F(AudioEngineTest, MusicVolumeIsClampedToTheUnitRange) {
    struct Case {
        float set;
        float stored;
    };
    for (Case c : {Case{2.0f, 1.0f}, Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}, Case{1.0f, 1.0f}}) {
        audio_.setBackgroundMusicVolume(c.set);
        EXPECT_FLOAT_EQ(audio_.getBackgroundMusicVolume(), c.stored) << "set " << c.set;
        ASSERT_FALSE(recorder_->calls().empty());
        // The recorded value is the clamped one as well: setting 2.0 logs 1.0, and -0.5 logs 0.0.
        EXPECT_FLOAT_EQ(recorder_->calls().back().volume.value(), c.stored);
    }
}

TEST_F(AudioEngineTest, MusicFollowsPlayPauseResumeStop) {
    audio_.playBackgroundMusic("hammer.mp3", true);
    EXPECT_TRUE(audio_.isBackgroundMusicPlaying());
    audio_.pauseBackgroundMusic();
    EXPECT_FALSE(audio_.isBackgroundMusicPlaying());
    audio_.resumeBackgroundMusic();
    EXPECT_TRUE(audio_.isBackgroundMusicPlaying());
    audio_.stopBackgroundMusic();
    EXPECT_FALSE(audio_.isBackgroundMusicPlaying());
    // Resuming music that was stopped does not start it again.
    audio_.resumeBackgroundMusic();
    EXPECT_FALSE(audio_.isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, AMissingOrUndecodableFilePlaysNothingAndItsIdDoesNothing) {
    for (const char* file : {"nothere.mp3", "broken.mp3"}) {
        // Created anew for each file, so a message about the first cannot satisfy the check for
        // the second.
        engine::LogCapture capture;
        unsigned id = audio_.playEffect(file, true);
        // A failed play still hands out a nonzero id, which callers can pass to the other effect
        // calls without a check.
        EXPECT_NE(id, 0u);
        EXPECT_EQ(audio_.effectState(id), engine::EffectState::Stopped) << file;
        audio_.resumeEffect(id);
        EXPECT_EQ(audio_.effectState(id), engine::EffectState::Stopped) << file;
        audio_.playBackgroundMusic(file, true);
        EXPECT_FALSE(audio_.isBackgroundMusicPlaying()) << file;
        EXPECT_FALSE(capture.lines().empty()) << "nothing logged for " << file;
    }
}

TEST_F(AudioEngineTest, TheRecorderKeepsEveryCallWithItsFieldsAndTime) {
    clock_ = 1.5;
    audio_.playBackgroundMusic("hammer.mp3", true);
    clock_ = 2.0;
    unsigned id = audio_.playEffect("drill.mp3");
    audio_.pauseEffect(id);
    // The only effect is already paused, yet the call is still logged, as one entry without an id.
    audio_.pauseAllEffects();
    audio_.stopBackgroundMusic();
    auto calls = recorder_->takeCalls();
    // Fatal on a mismatch, because the lines below index up to calls[4].
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].op, "playMusic");
    EXPECT_EQ(calls[0].file.value(), "hammer.mp3");
    EXPECT_TRUE(calls[0].loop.value());
    EXPECT_DOUBLE_EQ(calls[0].time, 1.5);
    EXPECT_EQ(calls[1].op, "playEffect");
    EXPECT_EQ(calls[1].id.value(), id);
    EXPECT_FALSE(calls[1].loop.value());
    EXPECT_DOUBLE_EQ(calls[1].time, 2.0);
    EXPECT_EQ(calls[2].op, "pauseEffect");
    EXPECT_EQ(calls[2].id.value(), id);
    EXPECT_EQ(calls[3].op, "pauseAllEffects");
    EXPECT_FALSE(calls[3].id.has_value());
    EXPECT_EQ(calls[4].op, "stopMusic");
    // Taking the calls also empties the log, so a second take returns nothing.
    EXPECT_TRUE(recorder_->takeCalls().empty());
}

} // namespace
