// What the audio engine asks of a sound device: one call per audio operation, after the engine
// has clamped values, assigned effect ids and resolved file names.
#pragma once

#include <string>

namespace engine {

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    // `file` is the name the game asked for; `path` is its full path, empty when it was not
    // found. Returns false when nothing could be played.
    virtual bool playMusic(const std::string& file, const std::string& path, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    // True once a track that does not loop has played to its end.
    virtual bool musicFinished() { return false; }

    virtual bool playEffect(unsigned id, const std::string& file, const std::string& path,
                            bool loop) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void stopEffect(unsigned id) = 0;
    // Pauses every effect that is playing; resuming all resumes only the effects that the latest
    // pause of all paused, so an effect paused on its own stays paused.
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    // True once an effect that does not loop has played to its end.
    virtual bool effectFinished(unsigned /*id*/) { return false; }
};

} // namespace engine
