/*
 * Plays music and effects through a backend and keeps its own record of their states. Pause,
 * resume and stop calls reach the backend even when the record has nothing to change; the record
 * itself moves only from a matching state. Sounds that end on their own are noticed late, when a
 * state is asked for or another effect is played. The constructor and setBackend both leave a
 * backend in place, so the other methods call it without a null check.
 */
#include "engine/services/audio_engine.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/services/files.h"
#include "engine/services/recording_audio_backend.h"

namespace engine {

AudioEngine& AudioEngine::shared() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingAudioBackend>()) {}

// Silences the old device before replacing it; null brings back a recording backend. The states
// are dropped because the new device has none of the old sounds, but nextEffectId_ runs on, so an
// old id does not at once name a new effect.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) {
        backend_->stopMusic();
        backend_->stopAllEffects();
    }
    backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
    musicState_ = MusicState::Stopped;
    effects_.clear();
    pausedByAll_.clear();
    // A new device starts at full volume; only a lowered volume needs to be handed on, so a
    // recorder shows no call the game did not make.
    if (musicVolume_ < 1.0f) backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    std::string path = FileUtils::shared().fullPathForFilename(file);
    if (path.empty()) log("AudioEngine: cannot find music file %s", file.c_str());
    // A missing file is still handed on, with an empty path, and the backend's answer decides the
    // state. A failure leaves Stopped even if another track was playing before.
    if (backend_->playMusic(file, path, loop)) {
        musicState_ = MusicState::Playing;
    } else {
        if (!path.empty()) log("AudioEngine: cannot play music file %s", path.c_str());
        musicState_ = MusicState::Stopped;
    }
}

void AudioEngine::pauseBackgroundMusic() {
    backend_->pauseMusic();
    if (musicState_ == MusicState::Playing) musicState_ = MusicState::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    backend_->resumeMusic();
    if (musicState_ == MusicState::Paused) musicState_ = MusicState::Playing;
}

void AudioEngine::stopBackgroundMusic() {
    backend_->stopMusic();
    musicState_ = MusicState::Stopped;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // NaN is handled apart because std::clamp would return it unchanged. 1.5 becomes 1 and -0.2
    // becomes 0.
    musicVolume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    backend_->setMusicVolume(musicVolume_);
}

bool AudioEngine::isBackgroundMusicPlaying() {
    // Only a playing track is checked for its end; a paused one answers false here but can still
    // be resumed.
    if (musicState_ == MusicState::Playing && backend_->musicFinished())
        musicState_ = MusicState::Stopped;
    return musicState_ == MusicState::Playing;
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop) {
    // Effects that ended on their own are forgotten here, so the table stays small.
    std::erase_if(effects_, [this](const auto& e) { return backend_->effectFinished(e.first); });
    unsigned id = nextEffectId_++;
    if (nextEffectId_ == 0) nextEffectId_ = 1; // Zero is never an effect id.
    std::string path = FileUtils::shared().fullPathForFilename(file);
    if (path.empty()) log("AudioEngine: cannot find sound file %s", file.c_str());
    if (backend_->playEffect(id, file, path, loop)) {
        effects_[id] = EffectState::Playing;
    } else if (!path.empty()) {
        log("AudioEngine: cannot play sound file %s", path.c_str());
    }
    return id;
}

void AudioEngine::pauseEffect(unsigned id) {
    backend_->pauseEffect(id);
    // Taken out of the set so that this pause outlasts resumeAllEffects(): if pausing all stopped
    // 3 and 4 and 3 is then paused by id, resuming all marks only 4 as playing.
    pausedByAll_.erase(id);
    auto it = effects_.find(id);
    if (it != effects_.end() && it->second == EffectState::Playing)
        it->second = EffectState::Paused;
}

void AudioEngine::resumeEffect(unsigned id) {
    backend_->resumeEffect(id);
    pausedByAll_.erase(id);
    auto it = effects_.find(id);
    if (it != effects_.end() && it->second == EffectState::Paused)
        it->second = EffectState::Playing;
}

void AudioEngine::stopEffect(unsigned id) {
    backend_->stopEffect(id);
    effects_.erase(id);
    pausedByAll_.erase(id);
}

void AudioEngine::pauseAllEffects() {
    backend_->pauseAllEffects();
    // The set describes the latest call only. A second call in a row finds nothing playing and
    // leaves it empty, so resuming all then changes no state.
    pausedByAll_.clear();
    for (auto& [id, state] : effects_) {
        if (state != EffectState::Playing) continue;
        state = EffectState::Paused;
        pausedByAll_.insert(id);
    }
}

void AudioEngine::resumeAllEffects() {
    backend_->resumeAllEffects();
    for (unsigned id : pausedByAll_) {
        // Looked up again because playEffect() and effectState() drop ended effects from the table
        // without touching this set.
        auto it = effects_.find(id);
        if (it != effects_.end() && it->second == EffectState::Paused)
            it->second = EffectState::Playing;
    }
    pausedByAll_.clear();
}

void AudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
    effects_.clear();
    pausedByAll_.clear();
}

// Unknown, failed, stopped and ended effects all answer Stopped. Asking also forgets an effect
// that has ended.
EffectState AudioEngine::effectState(unsigned id) {
    auto it = effects_.find(id);
    if (it == effects_.end()) return EffectState::Stopped;
    if (backend_->effectFinished(id)) {
        effects_.erase(it);
        return EffectState::Stopped;
    }
    return it->second;
}

} // namespace engine
