/*
 * Plays music and effects through SDL_mixer. If the device cannot be opened, open_ stays false and
 * playing returns false. Music has one slot, replaced by each playMusic; effects share a pool of
 * channels, and channelEffect_ maps each channel to the effect id last started on it. pausedByAll_
 * remembers which channels pauseAllEffects silenced, so resumeAllEffects wakes just those.
 */
#include "engine/services/sdl_mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/base/log.h"

namespace engine {

SdlMixerAudioBackend::SdlMixerAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("AudioEngine: no audio device (%s); sound is off", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("AudioEngine: cannot open the audio device (%s); sound is off", Mix_GetError());
        // Undoes the successful init, because the destructor does nothing while open_ is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(32);
    // SDL_mixer marks a paused channel with SDL's tick count, which reads 0 for the first
    // millisecond after SDL starts: a pause that early would not count as one.
    while (SDL_GetTicks() == 0)
        SDL_Delay(1);
    open_ = true;
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    if (!open_) return;
    // Playback stops before the sounds are freed, and they are freed before the mixer that played
    // them closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerAudioBackend::playMusic(const std::string&, const std::string& path, bool loop) {
    if (!open_ || path.empty()) return false;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = Mix_LoadMUS(path.c_str());
    // Cleared before the load is checked, so a failed load does not look like music that has
    // finished.
    musicStarted_ = false;
    if (!music_) {
        log("AudioEngine: cannot decode %s: %s", path.c_str(), Mix_GetError());
        return false;
    }
    musicStarted_ = Mix_PlayMusic(music_, loop ? -1 : 1) == 0;
    return musicStarted_;
}

void SdlMixerAudioBackend::pauseMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlMixerAudioBackend::resumeMusic() {
    if (open_) Mix_ResumeMusic();
}

void SdlMixerAudioBackend::stopMusic() {
    if (open_) Mix_HaltMusic();
    // An explicit stop is not an ending: musicFinished stays false after it.
    musicStarted_ = false;
}

void SdlMixerAudioBackend::setMusicVolume(float volume) {
    // Scales 0 to 1 onto SDL_mixer's 0 to 128, so 0.5 becomes 64.
    if (open_) Mix_VolumeMusic(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

bool SdlMixerAudioBackend::musicFinished() {
    // Paused music still counts as playing for SDL_mixer, so a pause is not taken for the end.
    return musicStarted_ && !Mix_PlayingMusic();
}

bool SdlMixerAudioBackend::playEffect(unsigned id, const std::string&, const std::string& path,
                                      bool loop) {
    if (!open_ || path.empty()) return false;
    // Decoded sounds are kept by path until the destructor, so a repeat needs no load. The lookup
    // adds an empty entry, which a failed load has to erase again.
    Mix_Chunk*& chunk = chunks_[path];
    if (!chunk) chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        log("AudioEngine: cannot decode %s: %s", path.c_str(), Mix_GetError());
        chunks_.erase(path);
        return false;
    }
    // The first -1 asks for any free channel. The last number counts extra repeats, so 0 plays
    // once.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        log("AudioEngine: no free channel for %s", path.c_str());
        return false;
    }
    // The channel may have carried an older effect; that id now refers to nothing.
    channelEffect_[channel] = id;
    // The mark belonged to the channel's earlier effect; left in place, it would tie the new one
    // to the next resumeAllEffects.
    pausedByAll_.erase(channel);
    return true;
}

int SdlMixerAudioBackend::channelOf(unsigned id) const {
    for (const auto& [channel, effect] : channelEffect_) {
        if (effect == id) return channel;
    }
    // No such effect. Callers must test for this, because SDL_mixer reads channel -1 as all
    // channels. Without a device no id is ever entered, so the lookup ends here too.
    return -1;
}

void SdlMixerAudioBackend::pauseEffect(unsigned id) {
    if (int channel = channelOf(id); channel >= 0) {
        Mix_Pause(channel);
        // An effect paused by its own id stays paused through resumeAllEffects.
        pausedByAll_.erase(channel);
    }
}

void SdlMixerAudioBackend::resumeEffect(unsigned id) {
    if (int channel = channelOf(id); channel >= 0) {
        Mix_Resume(channel);
        pausedByAll_.erase(channel);
    }
}

void SdlMixerAudioBackend::stopEffect(unsigned id) {
    if (int channel = channelOf(id); channel >= 0) {
        Mix_HaltChannel(channel);
        channelEffect_.erase(channel);
        pausedByAll_.erase(channel);
    }
}

void SdlMixerAudioBackend::pauseAllEffects() {
    pausedByAll_.clear();
    if (!open_) return;
    // Channel by channel, so that a channel paused before stays out of the resume.
    for (const auto& [channel, effect] : channelEffect_) {
        // Entries outlive their sounds, so channels that have run out are skipped as well.
        if (!Mix_Playing(channel) || Mix_Paused(channel)) continue;
        Mix_Pause(channel);
        pausedByAll_.insert(channel);
    }
}

void SdlMixerAudioBackend::resumeAllEffects() {
    if (open_) {
        for (int channel : pausedByAll_)
            Mix_Resume(channel);
    }
    pausedByAll_.clear();
}

void SdlMixerAudioBackend::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
    channelEffect_.clear();
    pausedByAll_.clear();
}

bool SdlMixerAudioBackend::effectPaused(unsigned id) const {
    int channel = channelOf(id);
    return open_ && channel >= 0 && Mix_Paused(channel) != 0;
}

bool SdlMixerAudioBackend::effectFinished(unsigned id) {
    int channel = channelOf(id);
    // A paused channel still counts as playing for SDL_mixer.
    return channel < 0 || !Mix_Playing(channel);
}

} // namespace engine
