#include "game/app/game_application.h"

#include <map>
#include <string>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "engine/services/audio_engine.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/menus/hello_world.h"
#include "game/promo/show_cross_promo.h"

namespace game {

namespace {

// Each return to the foreground schedules a call of its own: the key is this prefix and the
// return's number, so a second return within the delay adds a call instead of replacing one.
constexpr const char* kCallToSceneKey = "callToScene";

} // namespace

bool GameApplication::launch() {
    // The view was attached with the surface size by the renderer entry; no design resolution is
    // set, so window points are surface pixels.
    auto& store = engine::SettingsStore::shared();
    if (!store.getBool(keys::kIsFirst)) {
        for (const char* key : keys::kPromotionStrings)
            store.setString(key, "");
        store.setBool(keys::kSound, true);
        store.setBool(keys::kIsFirst, true);
        store.setBool(keys::kIsFirstSelection, true);
        store.setBool(keys::kPlayingFirst, true);
        helping::playBackGroundSounds();
        store.flush();
    } else if (store.getBool(keys::kSound)) {
        helping::playBackGroundSounds();
    }

    // The gate is on unless a host switched it off, also for a store seeded before it existed.
    bool gateKnown = false;
    for (const auto& entry : store.entries())
        gateKnown |= entry.key == keys::kParentalGate;
    if (!gateKnown) store.setBool(keys::kParentalGate, true);

    store.setBool(keys::kShouldDownloadXml, true);
    for (const char* part : keys::kBodyParts)
        store.setInt(part, 1);
    store.setBool(keys::kFirstTimeAnim, true);

    engine::Director::shared().runWithScene(HelloWorld::scene());
    return true;
}

void GameApplication::enterBackground() {
    engine::Director::shared().stopAnimation();
    // Writes that waited for power-loss durability get it before the app may be stopped.
    engine::SettingsStore::shared().flushIfRequested();
    engine::AudioEngine::shared().pauseBackgroundMusic();
    engine::AudioEngine::shared().pauseAllEffects();
    HostBridge::shared().send(messages::kStopSessionInBackground,
                              std::map<std::string, std::string>{});
}

void GameApplication::enterForeground() {
    engine::Director::shared().startAnimation();
    if (engine::SettingsStore::shared().getBool(keys::kSound)) {
        engine::AudioEngine::shared().resumeBackgroundMusic();
    }
    engine::AudioEngine::shared().resumeAllEffects();
    // Bound to the screen showing now (the incoming one during a transition), so a screen
    // change within the delay cancels the popup.
    static unsigned returns = 0;
    ++returns;
    if (engine::Scene* scene = engine::Director::shared().getActiveScene()) {
        scene->scheduleOnce([](float) { callToScene(); }, kPopupDelaySeconds,
                            kCallToSceneKey + std::to_string(returns));
        ShowCrossPromo::prepareAhead();
    }
}

void GameApplication::callToScene() {
    engine::Scene* scene = engine::Director::shared().getActiveScene();
    if (!scene) return;
    // A popup with nothing to show removes itself as soon as it has been added.
    if (ShowCrossPromo* popup = ShowCrossPromo::create()) scene->addChild(popup, kPopupZOrder);
}

} // namespace game
