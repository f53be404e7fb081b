/*
 * Shows two doors and leaves for the robot selection or the robot maker. The stored progress
 * decides what the making door is: a dimmed sprite that takes no taps, or a menu item that flashes
 * on the first visit that finds it open. Both doors go through leaveForward, which ends this
 * screen's session before the next scene is built.
 */
#include "game/menus/game_selection.h"

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/sprite.h"
#include "engine/services/audio_engine.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/maker/nose_screen.h"
#include "game/menus/robot_selection.h"

namespace game {

namespace {

constexpr const char* kFadeInKey = "makeFadeIn";
const engine::Point kCleaningDoorAt{199.68f, 512.0f};
const engine::Point kMakingDoorAt{552.96f, 512.0f};

// Schedule keys and delays, in seconds.
constexpr const char* kMakeFadeOutKey = "makeFadeOut";
constexpr float kMakeFadeOutDelay = 0.2f;

} // namespace

engine::Scene* GameSelection::scene() {
    return sceneWithLayer<GameSelection>();
}

GameSelection* GameSelection::create() {
    return createScreenLayer<GameSelection>();
}

bool GameSelection::init() {
    if (!engine::Layer::init()) return false;
    setBackKeyEnabled(true);
    win_ = engine::Director::shared().getWinSize();
    setTouchEnabled(true);
    flashCounter_ = 0;
    startFlurry(screens::kGameSelection);
    createGameScreen();
    addSettingsOverlay(this);
    return true;
}

void GameSelection::createGameScreen() {
    // The pause comes before the new sound, or it would silence that one along with the effects
    // left over from the previous screen.
    engine::AudioEngine::shared().pauseAllEffects();
    helping::playSounds("screenChange.mp3");

    // The background goes in first so that the closed door, at the same z-order, lies over it.
    engine::Sprite* background = spriteOrStandIn("Doors-BG.png");
    addChild(background, 0);
    auto* cleaningDoor = engine::MenuItemImage::create("Cleaning-Door-2.png", "Cleaning-Door-1.png",
                                                       [this](engine::Ref*) { cleanScreen(); });
    engine::Menu* menu = engine::Menu::create();
    // With the menu at the origin, the door items share the layer's coordinates, so the same
    // placing code below serves the closed sprite and the open item.
    menu->setPosition(0, 0);
    if (cleaningDoor) menu->addChild(cleaningDoor);

    auto& store = engine::SettingsStore::shared();
    if (store.getBool(keys::kPlayingFirst)) {
        engine::Sprite* closed = spriteOrStandIn("Making-Door-2.png");
        addChild(closed, 0);
        // 150 of 255 leaves the door about 59 percent opaque.
        closed->setOpacity(150);
        makingDoor_ = closed;
    } else {
        auto* open = engine::MenuItemImage::create("Making-Door-2.png", "Making-Door-1.png",
                                                   [this](engine::Ref*) { makeScreen(); });
        if (open) menu->addChild(open);
        // This stays null when the item could not be created, which is why later uses test
        // makingDoor_ first.
        makingDoor_ = open;
        if (store.getBool(keys::kIsFirstSelection)) {
            // The door is hidden at 0.2 s, ahead of the first fade-in at 0.6 s, so that the first
            // flash also starts from an invisible door.
            scheduleOnce([this](float) { makeFadeOut(); }, kMakeFadeOutDelay, kMakeFadeOutKey);
            schedule([this](float) { makeFadeIn(); }, kFadeInKey, 0.6f, engine::kRepeatForever,
                     0.6f);
            // Cleared as soon as the flashes are scheduled, so later visits show a steady door. A
            // visit with the door still closed does not reach this line and leaves the flag for
            // the first open one.
            store.setBool(keys::kIsFirstSelection, false);
        }
    }
    addChild(menu, 26);

    background->setPosition(0.5f * win_.width, 0.5f * win_.height);
    Utils::makeFullSize(background);
    if (cleaningDoor) {
        Utils::makeMultiResolution(cleaningDoor);
        cleaningDoor->setPosition(Utils::makeMultiresolutionPoints(kCleaningDoorAt));
    }
    if (makingDoor_) {
        Utils::makeMultiResolution(makingDoor_);
        makingDoor_->setPosition(Utils::makeMultiresolutionPoints(kMakingDoorAt));
    }
    HostBridge::shared().send(messages::kCallAdmob);
}

void GameSelection::makeFadeOut() {
    if (makingDoor_) makingDoor_->runAction(engine::FadeOut::create(0.01f));
}

void GameSelection::makeFadeIn() {
    // The call that finds the counter at 3 stops the schedule but still runs its own fade. Counts
    // 0, 1, 2 and 3 therefore give four flashes, and the last one ends with the door fully
    // visible.
    if (flashCounter_ == 3) unschedule(kFadeInKey);
    if (makingDoor_) {
        makingDoor_->setOpacity(0);
        makingDoor_->runAction(engine::FadeIn::create(0.1f));
    }
    ++flashCounter_;
}

// Takes the scene's factory instead of a built scene, since building one runs the next layer's
// init at once.
void GameSelection::leaveForward(engine::Scene* (*nextScene)()) {
    helping::playSounds("playButton.mp3");
    finishFlurry(screens::kGameSelection);
    HostBridge::shared().send(messages::kHideAdmob);
    // The next screen is built only now, so its session opens after this one closed.
    slideToScene(nextScene(), 1.0f);
}

void GameSelection::cleanScreen() {
    leaveForward(&RobotSelection::scene);
}

void GameSelection::makeScreen() {
    leaveForward(&NoseScreen::scene);
}

void GameSelection::onBackKey() {
    backToMainMenu(screens::kGameSelection);
}

} // namespace game
