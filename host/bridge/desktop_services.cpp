/*
 * Brings up the engine's shared services and the host transport for a desktop run, and takes them
 * down again.
 */
#include "host/bridge/desktop_services.h"

#include <memory>

#include "engine/services/audio_engine.h"
#include "engine/services/files.h"
#include "engine/services/http_client.h"
#include "engine/services/recording_audio_backend.h"
#include "engine/services/sdl_mixer_audio_backend.h"
#include "engine/services/settings_store.h"
#include "game/core/host_bridge.h"
#include "host/bridge/desktop_transport.h"

namespace host {

void DesktopServices::start(const Options& options) {
    auto& files = engine::FileUtils::shared();
    files.setWritablePath(options.dataDir.empty() ? engine::FileUtils::defaultWritablePath()
                                                  : options.dataDir);
    // The writable path has to be set before this, because the store's default location lies
    // inside that directory.
    engine::SettingsStore::shared().open(engine::SettingsStore::defaultPath());
    if (options.headless) {
        engine::AudioEngine::shared().setBackend(std::make_unique<engine::RecordingAudioBackend>());
    } else {
        engine::AudioEngine::shared().setBackend(std::make_unique<engine::SdlMixerAudioBackend>());
    }
    game::HostBridge::shared().setTransport(std::make_unique<DesktopTransport>());
}

void DesktopServices::stop() {
    // The HTTP worker stops first, so no response handler can run while the audio backend,
    // transport and store below are being taken away.
    engine::HttpClient::shared().shutdown();
    engine::AudioEngine::shared().setBackend(nullptr);
    game::HostBridge::shared().setTransport(nullptr);
    engine::SettingsStore::shared().close();
}

} // namespace host
