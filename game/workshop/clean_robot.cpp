/*
 * Shows the finished robot and leads out of the repair run. init sets up the back key and flurry
 * tracking, then createGameScreen builds the scene, records that a repair is done and starts the
 * cheer and confetti. Everything is created and scaled first and positioned afterwards, because
 * the positions are derived from scaled sizes. The player leaves through nextButtonScreen, which
 * picks the next scene from a stored setting, or through the back key to the main menu.
 */
#include "game/workshop/clean_robot.h"

#include <string>

#include "engine/core/director.h"
#include "engine/services/audio_engine.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/core/rewards.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/maker/nose_screen.h"
#include "game/menus/game_selection.h"

namespace game {

namespace {

constexpr const char* kBackground = "BG1.png";
constexpr const char* kRing = "ring.png";
constexpr const char* kRobotCleanFormat = "Character-clean-%d.png";
constexpr const char* kChestDial = "Dial-1.png";
constexpr const char* kNextNormal = "Next-button-1.png";
constexpr const char* kNextSelected = "Next-button-2.png";
constexpr float kModeSelectionSlideSeconds = 0.8f;
// Above the robot and its dial, under the Next button.
constexpr int kBurstZ = 20;

std::string robotPicture(int robotIndex) {
    char name[64];
    // Index 3 gives "Character-clean-3.png". Even the longest int fits well within the 64
    // characters, and snprintf would cut the name short before overrunning them.
    std::snprintf(name, sizeof name, kRobotCleanFormat, robotIndex);
    return name;
}

} // namespace

engine::Scene* CleanRobot::scene() {
    return sceneWithLayer<CleanRobot>();
}

CleanRobot* CleanRobot::create() {
    return createScreenLayer<CleanRobot>();
}

CleanRobot::~CleanRobot() = default;

bool CleanRobot::init() {
    if (!engine::Layer::init()) return false;
    setBackKeyEnabled(true);
    winSize_ = engine::Director::shared().getWinSize();
    // The showcase takes no touches of its own; switching them on is what every station's
    // initialisation does, and it has no effect here.
    setTouchEnabled(true);
    // Paired with finishFlurry in nextButtonScreen, which passes the same screen name.
    startFlurry(screens::kCleanRobot);
    createGameScreen();
    return true;
}

void CleanRobot::createGameScreen() {
    // Has to run before the cheer further down, or it would pause that as well.
    engine::AudioEngine::shared().pauseAllEffects();
    engine::SettingsStore& store = engine::SettingsStore::shared();
    robotIndex_ = store.getInt(keys::kRobotSelect);
    // A repair run has now been completed, so the mode selection offers the making door.
    store.setBool(keys::kPlayingFirst, false);

    background_ = spriteOrStandIn(kBackground);
    Utils::makeFullSize(background_);
    addChild(background_, 0);

    settingsLayer_ = addSettingsOverlay(this);

    ring_ = spriteOrStandIn(kRing);
    Utils::makeMultiResolution(ring_);
    addChild(ring_, 1);
    ring_->setOpacity(255);

    robotChar_ = spriteOrStandIn(robotPicture(robotIndex_));
    Utils::makeMultiResolution(robotChar_);
    addChild(robotChar_, 2);

    chestDial_ = spriteOrStandIn(kChestDial);
    Utils::makeMultiResolution(chestDial_);
    addChild(chestDial_, 10);

    nextButton_ = engine::MenuItemImage::create(kNextNormal, kNextSelected,
                                                [this](engine::Ref*) { nextButtonScreen(); });
    nextMenu_ = engine::Menu::create();
    nextMenu_->setPosition(0, 0);
    // The button may be null, in which case the screen is shown without it and the back key still
    // works.
    if (nextButton_) {
        Utils::makeMultiResolution(nextButton_);
        nextMenu_->addChild(nextButton_);
    }
    // Above the confetti layer, so the burst does not cover the button.
    addChild(nextMenu_, 26);

    background_->setPosition(winSize_.width / 2, winSize_.height / 2);
    ring_->setPosition(Utils::getWidth(384), Utils::getHeight(81.92f));
    // The chain runs from ring to robot to dial, so each must be placed before the next. With the
    // ring at y 80 and 100 high, a robot 500 high goes to 80 + 100 + 150 = 330, and its dial to
    // 430.
    robotChar_->setPosition(ring_->getPositionX(),
                            ring_->getPositionY() + ring_->boundingBox().size.height +
                                0.3f * robotChar_->boundingBox().size.height);
    engine::Rect robotBox = robotChar_->boundingBox();
    chestDial_->setPosition(robotChar_->getPositionX() - 0.01f * robotBox.size.width,
                            robotChar_->getPositionY() + 0.2f * robotBox.size.height);
    if (nextButton_) nextButton_->setPosition(Utils::getWidth(614.4f), Utils::getHeight(174.08f));

    // The reward for a finished repair: a cheer and confetti from the robot's chest, which end
    // by themselves; nothing waits for them.
    helping::playSounds(kCheerSound);
    burst_ = engine::Node::create();
    addChild(burst_, kBurstZ);
    // Reads the dial's position, so it must follow the placing above.
    Rewards::burstConfetti(burst_, chestDial_->getPosition());
}

// The tracking is finished and the ad hidden before the choice, so both ways out have done it.
void CleanRobot::nextButtonScreen() {
    finishFlurry(screens::kCleanRobot);
    HostBridge::shared().send(messages::kHideAdmob);
    // When the setting is false the robot maker replaces this scene at once; when true the mode
    // selection slides in over 0.8 seconds.
    if (!engine::SettingsStore::shared().getBool(keys::kIsFirstSelection)) {
        engine::Director::shared().replaceScene(NoseScreen::scene());
        return;
    }
    slideToScene(GameSelection::scene(), kModeSelectionSlideSeconds);
}

void CleanRobot::onBackKey() {
    backToMainMenu(screens::kCleanRobot);
}

} // namespace game
