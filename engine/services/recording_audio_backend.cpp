/*
 * Stands in for a sound device by writing each call down. Every playback method goes through
 * record, which stamps the operation and time, and then fills in the fields that apply. The two
 * play methods also look at the file's first bytes, so their answer depends on the file although
 * nothing sounds.
 */
#include "engine/services/recording_audio_backend.h"

#include <fstream>

namespace engine {

RecordingAudioBackend::RecordingAudioBackend(std::function<double()> clock)
    : clock_(std::move(clock)) {}

// The reference points into calls_ and holds only until the next record, which may move the
// vector's storage.
AudioCall& RecordingAudioBackend::record(const char* op) {
    AudioCall call;
    call.op = op;
    call.time = clock_ ? clock_() : 0.0;
    calls_.push_back(std::move(call));
    return calls_.back();
}

// Copies from the taken_ mark to the end and leaves calls_ whole: with 5 calls and taken_ at 3 it
// returns the last two and sets taken_ to 5.
std::vector<AudioCall> RecordingAudioBackend::takeCalls() {
    std::vector<AudioCall> result(calls_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                  calls_.end());
    taken_ = calls_.size();
    return result;
}

// Judges by the first four bytes only, not by decoding. A missing file or one under four bytes
// gives false.
bool RecordingAudioBackend::looksDecodable(const std::string& path) {
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    unsigned char head[4] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    bool id3 = head[0] == 'I' && head[1] == 'D' && head[2] == '3';
    // An MPEG frame starts with eleven set bits: 0xFF, then a byte such as 0xFB, where 0xFB & 0xE0
    // is 0xE0.
    bool mpegFrame = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
    bool riff = head[0] == 'R' && head[1] == 'I' && head[2] == 'F' && head[3] == 'F';
    bool ogg = head[0] == 'O' && head[1] == 'g' && head[2] == 'g' && head[3] == 'S';
    return id3 || mpegFrame || riff || ogg;
}

bool RecordingAudioBackend::playMusic(const std::string& file, const std::string& path, bool loop) {
    AudioCall& call = record("playMusic");
    call.file = file;
    call.loop = loop;
    // The call is already recorded, so a refused file shows up in the log too.
    return looksDecodable(path);
}

void RecordingAudioBackend::pauseMusic() {
    record("pauseMusic");
}
void RecordingAudioBackend::resumeMusic() {
    record("resumeMusic");
}
void RecordingAudioBackend::stopMusic() {
    record("stopMusic");
}

void RecordingAudioBackend::setMusicVolume(float volume) {
    record("musicVolume").volume = volume;
}

bool RecordingAudioBackend::playEffect(unsigned id, const std::string& file,
                                       const std::string& path, bool loop) {
    AudioCall& call = record("playEffect");
    call.file = file;
    call.id = id;
    call.loop = loop;
    return looksDecodable(path);
}

void RecordingAudioBackend::pauseEffect(unsigned id) {
    record("pauseEffect").id = id;
}
void RecordingAudioBackend::resumeEffect(unsigned id) {
    record("resumeEffect").id = id;
}
void RecordingAudioBackend::stopEffect(unsigned id) {
    record("stopEffect").id = id;
}
void RecordingAudioBackend::pauseAllEffects() {
    record("pauseAllEffects");
}
void RecordingAudioBackend::resumeAllEffects() {
    record("resumeAllEffects");
}
void RecordingAudioBackend::stopAllEffects() {
    record("stopAllEffects");
}

} // namespace engine
