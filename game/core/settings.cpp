/*
 * Builds an overlay with one settings button whose taps slide a sound button and a home button out
 * and back in. settingsClicked finds these nodes by tag in the menu made by init and uses open_ to
 * choose between openPopOut and closePopOut, both of which move buttons through slide. The sound
 * choice lives in the shared settings store and is read when the overlay is built, at each opening
 * and at each sound tap.
 */
#include "game/core/settings.h"

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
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
#include "game/core/utils.h"
#include "game/menus/hello_world.h"

namespace game {

namespace {

constexpr const char* kSettingsSound = "settings.mp3";
constexpr const char* kSettingsNormal = "Setting-button-1.png";
constexpr const char* kSettingsPressed = "Setting-button-2.png";
constexpr const char* kSoundOnNormal = "Sound-button-1.png";
constexpr const char* kSoundOnPressed = "Sound-button-2.png";
constexpr const char* kSoundOff = "Sound-button-3.png";
constexpr const char* kHomeNormal = "Home-button-1.png";
constexpr const char* kHomePressed = "Home-button-2.png";
constexpr float kSlideSeconds = 0.2f;
// A key for the slide of each button, so that a tap during a slide replaces it at once.
constexpr int kSlideActionTag = 7;

engine::SettingsStore& store() {
    return engine::SettingsStore::shared();
}

// The tag sits on the outer action, so stopping a slide midway also drops its pending `done`,
// which runs only after a full slide. A tap that closes during the opening starts the way back
// from wherever the button is.
void slide(engine::Node* button, engine::Point to, std::function<void()> done = {}) {
    button->stopActionByTag(kSlideActionTag);
    engine::Action* action = nullptr;
    if (done) {
        action = engine::Sequence::create(
            {engine::MoveTo::create(kSlideSeconds, to), engine::CallFunc::create(std::move(done))});
    } else {
        action = engine::MoveTo::create(kSlideSeconds, to);
    }
    action->setTag(kSlideActionTag);
    button->runAction(action);
}

} // namespace

Settings* Settings::create() {
    return createScreenLayer<Settings>();
}

bool Settings::init() {
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    designSize_ = engine::Size(768, 1024);

    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, 100, kMenuTag);

    // The stored choice is applied again with each new overlay, so music already playing is paused
    // here when sound is off.
    if (!store().getBool(keys::kSound)) engine::AudioEngine::shared().pauseBackgroundMusic();

    auto* button = engine::MenuItemImage::create(kSettingsNormal, kSettingsPressed,
                                                 [this](engine::Ref*) { settingsClicked(); });
    // Without its pictures the overlay still counts as built, just with an empty menu; only a
    // failing base init makes create() return null.
    if (!button) return true;
    // The factors are shares of the 768 x 1024 design size, giving 599.04 and 870.4. On a 768 x
    // 1024 window getDWidth turns the first into 599.04 / 960 * 1024 + 43, about 682, and
    // getDHeight the second into about 928.
    button->setPosition(Utils::getDWidth(designSize_.width * 0.78f),
                        Utils::getDHeight(designSize_.height * 0.85f));
    menu->addChild(button, 22);
    // Replaces the 22 given above and keeps the button over sound (2) and home (1), so both slide
    // out from beneath it.
    button->setLocalZOrder(100);
    button->setTag(kSettingsButtonTag);
    Utils::makeMultiResolution(button);
    return true;
}

void Settings::settingsClicked() {
    helping::playSounds(kSettingsSound);

    // The menu and the settings button share the tag 99; the lookups stay apart because one
    // searches the overlay's children and the other the menu's.
    engine::Node* menu = getChildByTag(kMenuTag);
    if (!menu) return;
    engine::Node* settingsButton = menu->getChildByTag(kSettingsButtonTag);
    engine::Node* soundButton = menu->getChildByTag(kSoundButtonTag);
    engine::Node* homeButton = menu->getChildByTag(kHomeButtonTag);
    if (!settingsButton) return;

    // open_ flips at the tap, not when the slide ends. A closing button keeps its tag in the menu
    // for up to 0.2 s, so it has to go before a new one takes that tag, or a later lookup could
    // return the old one.
    if (!open_) {
        open_ = true;
        // A closing slide may still be under way; its buttons go, and fresh ones come out.
        if (soundButton) soundButton->removeFromParentAndCleanup(true);
        if (homeButton) homeButton->removeFromParentAndCleanup(true);
        openPopOut(menu, settingsButton);
    } else {
        open_ = false;
        engine::Point home = settingsButton->getPosition();
        if (homeButton) closePopOut(homeButton, home);
        if (soundButton) closePopOut(soundButton, home);
    }
}

void Settings::openPopOut(engine::Node* menu, engine::Node* settingsButton) {
    engine::Point at = settingsButton->getPosition();
    bool soundOn = store().getBool(keys::kSound);

    auto* sound = engine::MenuItemImage::create(soundOn ? kSoundOnNormal : kSoundOff,
                                                soundOn ? kSoundOnPressed : kSoundOff,
                                                [this](engine::Ref* item) { soundClicked(item); });
    auto* home = engine::MenuItemImage::create(kHomeNormal, kHomePressed,
                                               [this](engine::Ref*) { homeClicked(); });
    // Nothing is added unless both buttons were made; the next tap then finds neither and only
    // clears open_.
    if (!sound || !home) return;

    sound->setPosition(at);
    menu->addChild(sound);
    sound->setTag(kSoundButtonTag);
    sound->setLocalZOrder(2);
    Utils::makeMultiResolution(sound);

    home->setPosition(at);
    menu->addChild(home);
    home->setTag(kHomeButtonTag);
    home->setLocalZOrder(1);
    Utils::makeMultiResolution(home);

    // Both distances are measured in the sound button's height, whatever the size of the home
    // picture. With a height of 100 and scales of 1, sound stops 100 to the left of the settings
    // button and home 200.
    float soundHeight = sound->getContentSize().height;
    slide(sound, {sound->getPositionX() - soundHeight * sound->getScale(), sound->getPositionY()});
    slide(home, {home->getPositionX() - 2 * soundHeight * home->getScale(), sound->getPositionY()});
}

void Settings::closePopOut(engine::Node* button, engine::Point home) {
    // The lambda can hold the bare pointer because the action runs on that same button and ends
    // with it if the button is removed first.
    slide(button, home, [button]() { button->removeFromParentAndCleanup(true); });
}

void Settings::soundClicked(engine::Ref* item) {
    const char* image = nullptr;
    if (store().getBool(keys::kSound)) {
        engine::AudioEngine::shared().pauseBackgroundMusic();
        // Muted means silent: a tool's loop that is still running stops with the music.
        engine::AudioEngine::shared().stopAllEffects();
        store().setBool(keys::kSound, false);
        image = kSoundOff;
    } else {
        engine::AudioEngine::shared().resumeBackgroundMusic();
        store().setBool(keys::kSound, true);
        image = kSoundOnNormal;
    }
    // The sound has been switched and stored by now, so a failed cast or a missing picture only
    // leaves the old image on the button.
    auto* button = dynamic_cast<engine::MenuItemImage*>(item);
    engine::Sprite* picture = engine::Sprite::create(image);
    if (button && picture) button->setNormalImage(picture);
}

void Settings::homeClicked() {
    store().setBool(keys::kFirstTimeAnim, false);
    std::map<std::string, std::string> params;
    // The overlay keeps no name of the screen it lies on, so the finish message goes out for every
    // name in the list. Each pass overwrites the map's single entry.
    for (const char* screen : screens::kAll) {
        params[messages::kScreenName] = screen;
        HostBridge::shared().send(messages::kFinishFlurry, params);
    }
    HostBridge::shared().send(messages::kHideAdmob);
    engine::Director::shared().replaceScene(
        engine::TransitionFade::create(0.5f, HelloWorld::scene(), 255, 255, 255));
}

} // namespace game
