// Background music and sound effects with ids. The engine keeps the state of every sound and
// hands each operation to a backend: SDL2_mixer on the desktop, a recording one when headless.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/services/audio_backend.h"

namespace engine {

enum class EffectState { Playing, Paused, Stopped };

class AudioEngine {
  public:
    static AudioEngine& shared();

    // Until a backend is set the engine records into a RecordingAudioBackend, so a headless run
    // never opens a sound device.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }

    void playBackgroundMusic(const std::string& file, bool loop);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    // Clamped to 0–1.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    bool isBackgroundMusicPlaying();

    // Returns the effect's id; a file that cannot be played still gets an id, which does nothing.
    unsigned playEffect(const std::string& file, bool loop = false);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopEffect(unsigned id);
    // Resuming all resumes only what the latest pause of all paused: an effect that was already
    // paused (a tool's loop put aside) stays paused across a trip to the background.
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    EffectState effectState(unsigned id);

    AudioEngine();

  private:
    enum class MusicState { Stopped, Playing, Paused };

    std::unique_ptr<AudioBackend> backend_;
    MusicState musicState_ = MusicState::Stopped;
    float musicVolume_ = 1.0f;
    unsigned nextEffectId_ = 1;
    std::map<unsigned, EffectState> effects_; // Only effects that are playing or paused.
    std::set<unsigned> pausedByAll_;          // What the latest pause of all paused.
};

} // namespace engine
