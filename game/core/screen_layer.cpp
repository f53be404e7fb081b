/*
 * Helpers that screens call at fixed moments: while being built, for the background and overlay,
 * once built, for the start message, and on leaving, for the closing messages and the scene
 * change. They hold no state; messages go through the shared host bridge and scene changes through
 * the shared director.
 */
#include "game/core/screen_layer.h"

#include "engine/core/transition.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/core/pictures_ahead.h"
#include "game/core/settings.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/menus/hello_world.h"

namespace game {

engine::Sprite* addWindowBackground(engine::Node* layer, const char* image) {
    engine::Sprite* background = spriteOrStandIn(image);
    Utils::makeFullSize(background);
    engine::Size window = engine::Director::shared().getWinSize();
    background->setPosition(window.width / 2, window.height / 2);
    layer->addChild(background, 0);
    return background;
}

Settings* addSettingsOverlay(engine::Node* layer) {
    Settings* overlay = Settings::create();
    // A null overlay is not added but is still returned, so a caller that uses the result must
    // check it.
    if (overlay) layer->addChild(overlay, kSettingsOverlayZ);
    return overlay;
}

void startFlurry(const char* screenName) {
    HostBridge::shared().send(messages::kStartFlurry, {{messages::kScreenName, screenName}});
    // The screen is built: what comes after it is decoded while it runs.
    decodePicturesAfter(screenName);
}

void finishFlurry(const char* screenName) {
    HostBridge::shared().send(messages::kFinishFlurry, {{messages::kScreenName, screenName}});
}

void backToMainMenu(const char* screenName) {
    finishFlurry(screenName);
    HostBridge::shared().send(messages::kHideAdmob);
    HostBridge::shared().send(messages::kCallLeadBoltDialog);
    engine::Director::shared().replaceScene(
        engine::TransitionFade::create(1.0f, HelloWorld::scene()));
}

void slideToScene(engine::Scene* scene, float seconds) {
    engine::Director::shared().replaceScene(engine::TransitionSlideInR::create(seconds, scene));
}

} // namespace game
