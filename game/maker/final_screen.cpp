#include "game/maker/final_screen.h"

#include <cstdio>
#include <sstream>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/render_texture.h"
#include "engine/services/audio_engine.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/core/screen_layer.h"
#include "game/core/utils.h"
#include "game/maker/nose_screen.h"
#include "game/menus/robot_selection.h"

namespace game {

namespace {

constexpr const char* kBackgroundImage = "BG1.png";
constexpr const char* kRingImage = "ring.png";
constexpr const char* kButtonSound = "playButton.mp3";
constexpr engine::Point kRingPoint{384, 81.92f};
constexpr int kChestDialZ = 4;

struct Button {
    const char* normal;
    const char* selected;
    void (FinalScreen::*callback)();
    engine::Point windowFraction;
};
constexpr Button kButtons[] = {
    {"facebook.png", "facebook-hover.png", &FinalScreen::fbClick, {0.15f, 0.2f}},
    {"camra.png", "camra-hover.png", &FinalScreen::saveClick, {0.85f, 0.2f}},
    {"Next-Robot-button-1.png", "Next-Robot-button-2.png", &FinalScreen::nextClick, {0.15f, 0.85f}},
};

// Standard stream formatting of a float: six significant digits and no trailing zeros.
std::string floatText(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

engine::Scene* FinalScreen::scene() {
    return sceneWithLayer<FinalScreen>();
}

FinalScreen* FinalScreen::create() {
    return createScreenLayer<FinalScreen>();
}

FinalScreen::~FinalScreen() {
    removeAllChildrenWithCleanup(true);
}

bool FinalScreen::init() {
    if (!engine::Layer::init()) return false;
    setBackKeyEnabled(true);
    windowSize_ = engine::Director::shared().getWinSize();

    settings_ = addSettingsOverlay(this);

    choices_ = readBodyPartChoices();

    addWindowBackground(this, kBackgroundImage);

    // Unlike on the maker screen, the ring stays visible under the robot.
    ring_ = engine::Sprite::create(kRingImage);
    if (ring_) {
        Utils::makeMultiResolution(ring_);
        addChild(ring_, 1);
        ring_->setPosition(Utils::getWidth(kRingPoint.x), Utils::getHeight(kRingPoint.y));
        robot_ =
            assembleRobot(this, ring_, choices_, NoseScreen::kChestBuildFactor, false, kChestDialZ);
    } else {
        engine::log("FinalScreen: no \"%s\", the robot cannot be placed", kRingImage);
    }

    std::vector<engine::MenuItem*> items;
    for (const Button& button : kButtons) {
        auto callback = button.callback;
        auto* item =
            engine::MenuItemImage::create(button.normal, button.selected,
                                          [this, callback](engine::Ref*) { (this->*callback)(); });
        if (!item) continue;
        Utils::makeMultiResolution(item);
        item->setPosition(windowSize_.width * button.windowFraction.x,
                          windowSize_.height * button.windowFraction.y);
        items.push_back(item);
    }
    buttonMenu_ = engine::Menu::createWithItems(items);
    buttonMenu_->setPosition(0, 0);
    addChild(buttonMenu_, 0);

    startFlurry(screens::kFinalScreen);
    scheduleOnce([this](float) { callAdd(); }, 1.8f, "callAdd");
    return true;
}

template <typename SaveAndSend> void FinalScreen::takePicture(SaveAndSend saveAndSend) {
    engine::AudioEngine::shared().playEffect(kButtonSound);
    buttonMenu_->setVisible(false);

    HostParams params{{messages::kWidth, floatText(windowSize_.width)},
                      {messages::kHeight, floatText(windowSize_.height)}};

    auto* picture = engine::RenderTexture::create(static_cast<int>(windowSize_.width),
                                                  static_cast<int>(windowSize_.height));
    if (picture) {
        picture->begin();
        if (engine::Scene* running = engine::Director::shared().getRunningScene()) {
            picture->visitNode(running);
        }
        picture->end();
        saveAndSend(*picture, params);
    } else {
        engine::log("FinalScreen: no picture can be taken of a %gx%g window", windowSize_.width,
                    windowSize_.height);
    }

    buttonMenu_->setVisible(true);
}

void FinalScreen::saveClick() {
    takePicture([](engine::RenderTexture& picture, HostParams& params) {
        int number = engine::SettingsStore::shared().getInt(keys::kScreenShotNumber);
        char fileName[64];
        std::snprintf(fileName, sizeof fileName, "%s%d.png", kScreenShotPrefix, number);
        engine::SettingsStore::shared().setInt(keys::kScreenShotNumber, number + 1);
        picture.saveToFile(fileName);
        params[messages::kFileName] = fileName;
        HostBridge::shared().send(messages::kSaveInPhotoGallery, params);
    });
}

void FinalScreen::fbClick() {
    takePicture([](engine::RenderTexture& picture, HostParams& params) {
        picture.saveToFile(kSharePicture);
        HostBridge::shared().send(messages::kCallFaceBookFromGameScreen, params);
    });
}

void FinalScreen::nextClick() {
    engine::AudioEngine::shared().playEffect(kButtonSound);
    finishFlurry(screens::kFinalScreen);
    slideToScene(RobotSelection::scene(), 1.0f);
}

void FinalScreen::onBackKey() {
    backToMainMenu(screens::kFinalScreen);
}

void FinalScreen::callAdd() {
    HostBridge::shared().send(messages::kCallLeadBoltDialog);
}

} // namespace game
