/*
 * Starts the desktop services on a temporary root folder and checks what they install in the
 * shared engine and bridge objects, then checks that stopping takes the store and the transport
 * away again.
 */
#include "host/bridge/desktop_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/services/audio_engine.h"
#include "engine/services/files.h"
#include "engine/services/recording_audio_backend.h"
#include "engine/services/settings_store.h"
#include "game/core/host_bridge.h"
#include "host/bridge/desktop_transport.h"

namespace {

namespace fs = std::filesystem;

TEST(DesktopServices, StartPutsTheStoreInTheDataDirectoryAndInstallsTheDesktopHost) {
    char pattern[] = "/tmp/boltwick-services-XXXXXX";
    std::string root = ::mkdtemp(pattern);
    // The writable path is shared by the whole test process and stop() is not relied on to restore
    // it, so it is kept here and put back at the end.
    std::string saved = engine::FileUtils::shared().writablePath();

    host::DesktopServices::start({root + "/data", /*headless=*/true});
    // The path was given without a final slash and is stored with one, so that file names can be
    // appended directly.
    EXPECT_EQ(engine::FileUtils::shared().writablePath(), root + "/data/");
    EXPECT_EQ(engine::SettingsStore::shared().path(), root + "/data/settings.sqlite");
    engine::SettingsStore::shared().setInt("RobotSelect", 3);
    EXPECT_TRUE(fs::exists(root + "/data/settings.sqlite"));
    // Headless mode must pick the backend that records sounds, so the test needs no audio device.
    EXPECT_NE(dynamic_cast<engine::RecordingAudioBackend*>(engine::AudioEngine::shared().backend()),
              nullptr);
    EXPECT_NE(dynamic_cast<host::DesktopTransport*>(game::HostBridge::shared().transport()),
              nullptr);

    host::DesktopServices::stop();
    EXPECT_FALSE(engine::SettingsStore::shared().isOpen());
    EXPECT_EQ(game::HostBridge::shared().transport(), nullptr);
    engine::FileUtils::shared().setWritablePath(saved);
    fs::remove_all(root);
}

} // namespace
