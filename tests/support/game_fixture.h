// Boots the whole game the way the phone would, for screen tests: a fresh writable directory and
// settings store, recording audio and host, then the renderer entry with the window size.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "engine/services/recording_audio_backend.h"
#include "engine/services/settings_store.h"
#include "host/bridge/recording_transport.h"
#include "tests/support/game_driver.h"

// The names of `messages`, in order.
std::vector<std::string> namesOf(const std::vector<host::HostMessage>& messages);
// The files of the "playEffect" calls among `calls`, in order.
std::vector<std::string> effectFilesOf(const std::vector<engine::AudioCall>& calls);

// One test's game process. The constructor makes a temporary directory, points the writable
// path at it, opens a fresh store there, installs the recording audio backend and host
// transport, and calls game::rendererInit(width, height), which creates and launches
// GameApplication: the main menu is running when the constructor returns. The destructor tears
// it all down and deletes the directory.
//
//   GameFixture game({720, 1280});
//   game.advance(2.0);
//   game.tapNode(game.findOne("Play-Butt-1.png"));
//   EXPECT_EQ(game.messageNames().back(), "finishFlurry");
//
// pause() and resume() go through game::appPause() / game::appResume().
class GameFixture : public GameDriver {
  public:
    struct Options {
        engine::Size windowSize{768, 1024};
        bool echoLog = false;
        // Runs on the fresh store before the launch, to start from what an earlier run or the
        // host left (e.g. "isFirst" true and "sound" false).
        std::function<void(engine::SettingsStore&)> beforeLaunch;
        // The recording host stands in for a phone app that gates link-outs itself; the gate's
        // own tests switch the game's gate on.
        bool parentalGate = false;
    };

    // A store that an earlier run seeded ("isFirst" true) with "sound" as given; `more` writes
    // further keys, e.g. progress flags.
    static Options seeded(bool sound, std::function<void(engine::SettingsStore&)> more = {},
                          engine::Size windowSize = {768, 1024});

    explicit GameFixture(engine::Size windowSize = {768, 1024});
    explicit GameFixture(const Options& options);
    ~GameFixture() override;

    // A process start on the current directory and store file.
    void boot() override;
    // The next process start on the same store file: the director is reset, a new
    // GameApplication launches, and messages, sounds and store changes start empty again.
    void relaunch();
    // The rendering surface is created again in the same process (the renderer entry once more).
    void recreateSurface();

    // Host messages of this process, in order, stamped with the game time.
    const std::vector<host::HostMessage>& messages() const;
    // The messages since the previous take.
    std::vector<host::HostMessage> takeMessages();
    std::vector<std::string> messageNames() const;
    std::vector<host::HostMessage> messagesNamed(const std::string& name) const;

    // Audio calls of this process, in order, stamped with the game time.
    const std::vector<engine::AudioCall>& sounds() const;
    std::vector<engine::AudioCall> takeSounds();
    // The files of every "playEffect" call, in order.
    std::vector<std::string> effectsPlayed() const;

    engine::SettingsStore& store() { return engine::SettingsStore::shared(); }
    // Every store write and flush of this process, in order.
    const std::vector<engine::SettingsStore::Change>& storeChanges() const { return changes_; }
    // Whether any write of this process touched `key`.
    bool wroteKey(const std::string& key) const;
    int flushCount() const;

    const std::string& dataDir() const { return dataDir_; }
    std::string storePath() const { return dataDir_ + "settings.sqlite"; }

    // The running screen's layer (the incoming one during a transition) if it is a T.
    template <typename T> T* screen() const {
        engine::Scene* scene = engine::Director::shared().getActiveScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        }
        return nullptr;
    }

    // Runs the scene change asked for and the transition it starts, tick by tick, and returns
    // how long the transition ran (0 when the next tick starts none).
    double transitionSeconds();

    // Writes the current frame as a PNG (for looking at a screen).
    bool saveFrame(const std::string& path) const;

  private:
    void installRecorders();

    Options fixtureOptions_;
    std::string dataDir_;
    std::string previousWritablePath_;
    host::RecordingTransport* transport_ = nullptr;
    engine::RecordingAudioBackend* audio_ = nullptr;
    std::vector<engine::SettingsStore::Change> changes_;
};
