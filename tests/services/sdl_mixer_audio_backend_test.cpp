/*
 * Plays real files through engine::SdlMixerAudioBackend, with SDL set to its dummy driver. The
 * fixture writes one valid WAV file and one text file named as an MP3, and the tests follow
 * effects by the ids they pass to playEffect().
 */
#include "engine/services/sdl_mixer_audio_backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/log.h"

namespace {

namespace fs = std::filesystem;

// A short mono 16-bit PCM WAV file of silence.
std::string wavBytes(int samples) {
    // WAV numbers are little-endian; taking bytes by shifting gives the same file on any
    // processor.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    auto le16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    // One channel of two bytes a sample, so 22050 samples make 44100 bytes, one second at this
    // rate. The 36 added below is the header after the size field: 4 + 8 + 16 + 8.
    std::uint32_t dataSize = static_cast<std::uint32_t>(samples) * 2;
    return "RIFF" + le32(36 + dataSize) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) +
           le32(22050) + le32(44100) + le16(2) + le16(16) + "data" + le32(dataSize) +
           std::string(dataSize, '\0');
}

// The real SDL_mixer backend on SDL's dummy audio driver, which needs no sound card.
class SdlMixerAudioBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        char pattern[] = "/tmp/boltwick-mixer-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        std::ofstream(dir_ + "/beep.wav", std::ios::binary) << wavBytes(22050);
        std::ofstream(dir_ + "/text.mp3", std::ios::binary) << "not a sound at all";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

TEST_F(SdlMixerAudioBackendTest, PlaysADecodableFileAndRefusesOneThatIsNot) {
    engine::SdlMixerAudioBackend backend;
    // Played as a loop, so it cannot end by itself before the checks.
    EXPECT_TRUE(backend.playEffect(1, "beep.wav", dir_ + "/beep.wav", true));
    EXPECT_FALSE(backend.effectFinished(1));
    backend.pauseEffect(1);
    EXPECT_FALSE(backend.effectFinished(1)) << "a paused effect has not finished";
    backend.stopEffect(1);
    EXPECT_TRUE(backend.effectFinished(1));

    engine::LogCapture capture;
    EXPECT_FALSE(backend.playEffect(2, "text.mp3", dir_ + "/text.mp3", false));
    EXPECT_FALSE(backend.playEffect(3, "missing.mp3", "", false));
    EXPECT_FALSE(backend.playMusic("text.mp3", dir_ + "/text.mp3", true));
    EXPECT_FALSE(capture.lines().empty());
    EXPECT_TRUE(backend.effectFinished(2));
}

TEST_F(SdlMixerAudioBackendTest, ResumeAllLeavesAChannelPausedOnItsOwnPaused) {
    engine::SdlMixerAudioBackend backend;
    ASSERT_TRUE(backend.playEffect(1, "beep.wav", dir_ + "/beep.wav", true));
    ASSERT_TRUE(backend.playEffect(2, "beep.wav", dir_ + "/beep.wav", true));
    // Paused on its own before the pause of all, so the backend has to remember which of the two
    // pauses came from pauseAllEffects().
    backend.pauseEffect(1);
    backend.pauseAllEffects();
    EXPECT_TRUE(backend.effectPaused(1));
    EXPECT_TRUE(backend.effectPaused(2));
    backend.resumeAllEffects();
    EXPECT_TRUE(backend.effectPaused(1)) << "the loop paused on its own came back";
    EXPECT_FALSE(backend.effectPaused(2));
    // A second resume of all does not reach the loop either.
    backend.resumeAllEffects();
    EXPECT_TRUE(backend.effectPaused(1));
    backend.stopAllEffects();
}

} // namespace
