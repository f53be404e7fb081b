/*
 * Plays a timed pouring sequence once the can has been dragged to the chest dial. oilClicked()
 * puts the can out, onTouchesMoved() carries it, and the first contact hands control to
 * oilMoveInPosition(), which turns touches off. From there timers drive the rest: the dial shows
 * full and then empty, the can tips back and slides off, and replace() is called. The delays have
 * to cover the movements they wait for, since no step checks that the one before it has finished.
 */
#include "game/workshop/oil_robot.h"

#include "engine/actions/actions.h"
#include "game/core/helping.h"
#include "game/core/host_messages.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/workshop/plas_robot.h"

namespace game {

namespace {

constexpr const char* kCanClosed = "OilClose.png";
constexpr const char* kCanPouring = "Oil.png";
constexpr const char* kMarker = "black_container.png";
constexpr const char* kOilHelp = "oil-help.png";
constexpr const char* kDialEmpty = "Dial-1.png";
constexpr const char* kDialFull = "Dial-2.png";
constexpr const char* kPouringSound = "oil.mp3";
constexpr engine::Point kCanStart{153.6f, 225.28f};
constexpr float kTiltedBack = -40.0f;
constexpr float kPouring = 5.0f;
constexpr float kTipSeconds = 0.2f;

// Schedule keys and delays, in seconds.
constexpr const char* kDialTextureOpenKey = "dialTextureOpen";
constexpr const char* kDialTextureCloseKey = "dialTextureClose";
constexpr const char* kOilMoveOutKey = "oilMoveOut";
constexpr const char* kReplaceKey = "replace";
// Equal to kTipSeconds, so the pictures change just as the can reaches its pouring angle.
constexpr float kDialTextureOpenDelay = 0.2f;
// Counted from the snap into place, not from the opening: the dial shows full from 0.2 s to 2.0 s,
// which is 1.8 s.
constexpr float kDialTextureCloseDelay = 2.0f;
// Leaves room for the 0.2 s of tipping back before the can slides away.
constexpr float kOilMoveOutDelay = 0.4f;
// Must outlast the 0.5 s slide in oilMoveOut(), which starts at the same moment.
constexpr float kReplaceDelay = 0.53f;

} // namespace

const StationDescription OilRobot::kDescription = {
    .screenName = screens::kOilRobot,
    .tool = StationTool::Oil,
    .dialStart = DialStart::AlreadyOpen,
    .tray = TrayMode::Toggles,
    .trayStartsIn = true,
    .robotImageFormat = "Character-dirty-%d.png",
    .damage = {.dirt = false, .dents = false, .screws = true, .rust = false, .chestDial = true},
    .playsScreenChange = false,
    .adMessage = messages::kCallHeyzApp,
    .adTiming = AdTiming::PopupAfterBuild,
    .adDelay = 1.8f,
    .hideAdmobAtHandOver = false,
    .nextScene = &PlasRobot::scene,
};

engine::Scene* OilRobot::scene() {
    return sceneWithLayer<OilRobot>();
}

OilRobot* OilRobot::create() {
    return createScreenLayer<OilRobot>();
}

OilRobot::OilRobot() : Station(kDescription) {}

void OilRobot::oilClicked() {
    if (oilTaken_) return;
    setTouchEnabled(true);

    oilCan_ = spriteOrStandIn(kCanClosed);
    Utils::makeMultiResolution(oilCan_);
    addChild(oilCan_, 3);

    spoutMarker_ = spriteOrStandIn(kMarker);
    Utils::makeMultiResolution(spoutMarker_);
    spoutMarker_->setScale(0.1f * spoutMarker_->getScale());
    spoutMarker_->setOpacity(0);
    oilCan_->addChild(spoutMarker_);

    oilHelp_ = spriteOrStandIn(kOilHelp);
    Utils::makeMultiResolution(oilHelp_);
    addChild(oilHelp_, 3);
    oilHelp_->setPosition(designPoint(kHelpPosition));

    oilTaken_ = true;

    oilCan_->setPosition(designPoint(kCanStart));
    engine::Size size = oilCan_->getContentSize();
    // Given in the can's own content coordinates: on a 200 x 300 picture this is (196, 270), close
    // to the upper right corner.
    spoutMarker_->setPosition(0.98f * size.width, 0.9f * size.height);
    oilCan_->setAnchorPoint({0.5f, 0.5f});
    // The turn is so short that the can seems to appear already tilted.
    oilCan_->runAction(engine::RotateTo::create(0.001f, kTiltedBack));
}

void OilRobot::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    if (!helping::ifContainPoint(oilCan_, touches.front()->getLocation())) return;
    draggedSprite_ = oilCan_;
    hintProgress();
}

void OilRobot::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || !oilCan_ || draggedSprite_ != oilCan_) return;
    hintProgress();
    oilCan_->setPosition(touches.front()->getLocation());
    // It pours once the drawn spout tip touches the drawn dial, wherever on the dial.
    if (helping::workingEndTouches(oilCan_, chestDial_)) {
        oilMoveInPosition();
    }
}

void OilRobot::onTouchesEnded(const std::vector<engine::Touch*>&) {}

void OilRobot::oilMoveInPosition() {
    // Touches go off first, since another move event with the spout on the dial would snap the can
    // again and restart the sequence.
    setTouchEnabled(false);
    hintStop();
    engine::Point dial = helping::getPositionInParent(robotImage_, chestDial_);
    engine::Size can = oilCan_->boundingBox().size;
    // Half a box to the left of the dial and half a box below it, so that the upper right corner
    // comes to the dial. With the dial at (400, 500) and a 200 x 300 box this gives (300, 350),
    // before the two Utils offsets are added.
    oilCan_->setPosition(dial.x - 0.5f * can.width + Utils::getWidth(20),
                         dial.y - 0.5f * can.height + Utils::getHeight(70));
    oilCan_->setAnchorPoint({0.5f, 0.5f});
    oilCan_->runAction(engine::RotateTo::create(kTipSeconds, kPouring));
    helping::playSoundInLoop(kPouringSound);
    scheduleOnce([this](float) { dialTextureOpen(); }, kDialTextureOpenDelay, kDialTextureOpenKey);
    scheduleOnce([this](float) { dialTextureClose(); }, kDialTextureCloseDelay,
                 kDialTextureCloseKey);
}

void OilRobot::dialTextureOpen() {
    chestDial_->setTexture(kDialFull);
    oilCan_->setTexture(kCanPouring);
}

void OilRobot::dialTextureClose() {
    // Ends the loop begun in oilMoveInPosition(), which would otherwise play on after the dial is
    // empty.
    helping::pauseSoundInLoop();
    chestDial_->setTexture(kDialEmpty);
    oilCan_->setTexture(kCanClosed);
    oilCan_->setAnchorPoint({0.5f, 0.5f});
    oilCan_->runAction(engine::RotateTo::create(kTipSeconds, kTiltedBack));
    scheduleOnce([this](float) { oilMoveOut(); }, kOilMoveOutDelay, kOilMoveOutKey);
}

void OilRobot::oilMoveOut() {
    oilCan_->runAction(engine::MoveTo::create(
        0.5f, engine::Point(-oilCan_->getPositionX(), oilCan_->getPositionY())));
    // The last link of the chain: 2.0 + 0.4 + 0.53 puts the change of scene 2.93 s after the snap.
    scheduleOnce([this](float) { replace(); }, kReplaceDelay, kReplaceKey);
}

} // namespace game
