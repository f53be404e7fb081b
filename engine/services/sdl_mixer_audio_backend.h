// The desktop's sound device: music and effect channels through SDL2_mixer. Without a device
// (no sound card, a server) it logs once and plays nothing.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/services/audio_backend.h"

struct _Mix_Music; // NOLINT(bugprone-reserved-identifier): SDL_mixer's own name.
struct Mix_Chunk;

namespace engine {

class SdlMixerAudioBackend : public AudioBackend {
  public:
    SdlMixerAudioBackend();
    ~SdlMixerAudioBackend() override;

    bool playMusic(const std::string& file, const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    bool musicFinished() override;

    bool playEffect(unsigned id, const std::string& file, const std::string& path,
                    bool loop) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    bool effectFinished(unsigned id) override;
    // Whether the effect's channel is paused (false for an effect that is not playing).
    bool effectPaused(unsigned id) const;

  private:
    int channelOf(unsigned id) const;

    bool open_ = false;
    _Mix_Music* music_ = nullptr;
    bool musicStarted_ = false;
    std::map<std::string, Mix_Chunk*> chunks_; // Decoded effects by path, kept for replays.
    std::map<int, unsigned> channelEffect_;    // Which effect id each channel plays.
    std::set<int> pausedByAll_;                // Channels the latest pause of all paused.
};

} // namespace engine
