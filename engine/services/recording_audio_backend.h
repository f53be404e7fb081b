// An audio backend without a device: it plays nothing and keeps every call it receives with its
// game time, for tests, the automation protocol and headless runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/audio_backend.h"

namespace engine {

struct AudioCall {
    std::string op; // "playMusic", "pauseEffect", ...
    std::optional<std::string> file;
    std::optional<unsigned> id;
    std::optional<bool> loop;
    std::optional<float> volume;
    double time = 0;
};

class RecordingAudioBackend : public AudioBackend {
  public:
    // `clock` gives the game time stamped on each call; without one every call is at 0.
    explicit RecordingAudioBackend(std::function<double()> clock = {});

    const std::vector<AudioCall>& calls() const { return calls_; }
    // The calls recorded since the previous take.
    std::vector<AudioCall> takeCalls();
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }

    bool playMusic(const std::string& file, const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    bool playEffect(unsigned id, const std::string& file, const std::string& path,
                    bool loop) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;

    // Whether the file holds a sound we can play: an MP3, WAV or Ogg stream.
    static bool looksDecodable(const std::string& path);

  private:
    AudioCall& record(const char* op);

    std::function<double()> clock_;
    std::vector<AudioCall> calls_;
    size_t taken_ = 0;
};

} // namespace engine
