#include "game/workshop/plas_robot.h"

#include <cmath>

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "game/core/helping.h"
#include "game/core/host_messages.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/workshop/gx_mask_spa.h"
#include "game/workshop/polish_robot.h"

namespace game {

namespace {

constexpr const char* kPliersEmpty = "Pelass.png";
constexpr const char* kPliersHoldingFormat = "tool%d.png";
constexpr const char* kPliersTip = "black_container.png";
constexpr const char* kPliersHelp = "plass-help.png";
constexpr const char* kIndicator = "indicator.png";
constexpr const char* kScrewFormat = "screw%d.png";
constexpr const char* kDropSound = "screwDropSel.mp3";
constexpr const char* kTouchPropertyKey = "touchProperty";
constexpr const char* kReplaceKey = "replace";

constexpr int kToolZ = 3;
constexpr int kDroppedScrewZ = 2;
constexpr engine::Point kPliersStart{153.6f, 204.8f};
constexpr engine::Point kOutOfReach{-768.0f, -1024.0f};
// The jaws of the pliers, as fractions of the pliers' content size.
constexpr engine::Point kTipPlace{0.83f, 0.9f};
constexpr float kPullSeconds = 0.5f;
constexpr float kCoolDownSeconds = 0.5f;
constexpr float kMoveOutSeconds = 0.5f;
constexpr float kReplaceDelay = 0.52f;

// Indicator rings over screws 2 to 9, as fractions of the robot image's content size.
constexpr engine::Point kIndicatorPlaces[PlasRobot::kScrewCount] = {
    {0.32f, 0.76f}, {0.64f, 0.76f}, {0.11f, 0.65f}, {0.3f, 0.59f},
    {0.73f, 0.55f}, {0.92f, 0.45f}, {0.69f, 0.43f}, {0.2f, 0.18f}};

const StationDescription kPlasDescription = {
    .screenName = screens::kPlasRobot,
    .tool = StationTool::Pliers,
    .dialStart = DialStart::AlreadyOpen,
    .tray = TrayMode::SlidesInOnly,
    .trayStartsIn = true,
    .robotImageFormat = "Character-dirty-%d.png",
    .damage = {.dirt = false, .dents = false, .screws = true, .rust = false, .chestDial = true},
    .playsScreenChange = false,
    .adMessage = nullptr,
    .adTiming = AdTiming::None,
    .adDelay = 0.0f,
    .hideAdmobAtHandOver = false,
    .nextScene = &PolishRobot::scene,
};

} // namespace

PlasRobot::PlasRobot() : Station(kPlasDescription) {}

PlasRobot::~PlasRobot() {
    // Left another way than to the polish station (home, the back key): nothing takes it. (The
    // polish station's robot kept ahead goes with this station's own drawings at the switch.)
    GxMaskSpa::letGoOfPreparedTexture();
}

engine::Scene* PlasRobot::scene() {
    return sceneWithLayer<PlasRobot>();
}

PlasRobot* PlasRobot::create() {
    return createScreenLayer<PlasRobot>();
}

void PlasRobot::createStationElements() {
    for (std::size_t i = 0; i < screws_.size(); ++i) {
        screws_[i]->setTag(kFirstScrewNumber + static_cast<int>(i));
    }
}

void PlasRobot::plasClicked() {
    if (pliersTaken_) return;
    setTouchEnabled(true);

    pliers_ = spriteOrStandIn(kPliersEmpty);
    Utils::makeMultiResolution(pliers_);
    addChild(pliers_, kToolZ);

    pliersTip_ = spriteOrStandIn(kPliersTip);
    pliersTip_->setScaleX(pliersTip_->getScaleX() * 0.15f);
    pliersTip_->setScaleY(pliersTip_->getScaleY() * 0.4f);
    pliersTip_->setOpacity(0);
    pliers_->addChild(pliersTip_);

    pliersHelp_ = spriteOrStandIn(kPliersHelp);
    Utils::makeMultiResolution(pliersHelp_);
    addChild(pliersHelp_, kToolZ);
    pliersHelp_->setPosition(designPoint(kHelpPosition));

    engine::Size robotSize = robotImage_->getContentSize();
    for (const engine::Point& place : kIndicatorPlaces) {
        // Sized on the robot, as its screws are: scaling it for the window too would count the
        // window's stretch twice (twice its size on a 1536 x 2048 tablet).
        engine::Sprite* indicator = spriteOrStandIn(kIndicator);
        robotImage_->addChild(indicator, kToolZ);
        indicator->setPosition(place.x * robotSize.width, place.y * robotSize.height);
        helping::indicationRedAnimation(indicator);
        indicators_.push_back(indicator);
    }

    pliersTaken_ = true;
    pliers_->setPosition(designPoint(kPliersStart));
    pliers_->setRotation(0);
    engine::Size pliersSize = pliers_->getContentSize();
    pliersTip_->setPosition(kTipPlace.x * pliersSize.width, kTipPlace.y * pliersSize.height);
}

void PlasRobot::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || !pliers_) return;
    if (!helping::ifContainPoint(pliers_, touches.front()->getLocation())) return;
    draggedSprite_ = pliers_;
    hintProgress();
}

engine::Node* PlasRobot::hintTarget() const {
    // A pulled screw lies far outside the screen.
    for (engine::Sprite* screw : screws_) {
        if (screw->getPositionX() >= 0) return screw;
    }
    return nullptr;
}

void PlasRobot::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || !pliers_) return;
    if (draggedSprite_ == pliers_) {
        pliers_->setPosition(touches.front()->getLocation());
        hintProgress();
    }
    // Every screw is tested in the same event, each against where the pliers are by then, so
    // one move can pull two screws that lie close together. The drawn jaws must touch the
    // drawn screw.
    for (engine::Sprite* screw : screws_) {
        if (helping::workingEndTouches(pliers_, screw)) {
            int index = screw->getTag() - kFirstScrewNumber;
            if (index >= 0 && index < static_cast<int>(indicators_.size())) {
                indicators_[index]->setVisible(false);
            }
            plasToPosition(screw);
        }
    }
}

void PlasRobot::onTouchesEnded(const std::vector<engine::Touch*>& /*touches*/) {}

void PlasRobot::plasToPosition(engine::Sprite* screw) {
    setTouchEnabled(false);
    engine::Point onWindow = helping::getPositionInParent(robotImage_, screw);
    engine::Rect box = pliers_->boundingBox();
    pliers_->setPosition(onWindow.x - 0.5f * box.size.width + Utils::getWidth(5),
                         onWindow.y - 0.5f * box.size.height + Utils::getHeight(20));
    changeTexture(screw);
}

void PlasRobot::changeTexture(engine::Sprite* screw) {
    screw->setPosition(designPoint(kOutOfReach));
    carriedScrewNumber_ = screw->getTag();
    pliers_->setTexture(formatName(kPliersHoldingFormat, carriedScrewNumber_));
    engine::Point at = pliers_->getPosition();
    float seconds = std::fabs((at.x + at.y) / 2700.0f);
    pliers_->runAction(
        engine::MoveTo::create(seconds, {0.2f * winSize_.width, 0.2f * winSize_.height}));
    pliers_->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kPullSeconds),
         engine::CallFuncN::create([this](engine::Node* node) { changeBackTexture(node); })}));
}

void PlasRobot::changeBackTexture(engine::Node* /*node*/) {
    pliers_->setTexture(kPliersEmpty);
    ++takenCount_;
    engine::log("activity %d", takenCount_);
    droppedScrew_ = spriteOrStandIn(formatName(kScrewFormat, carriedScrewNumber_));
    Utils::makeMultiResolution(droppedScrew_);
    addChild(droppedScrew_, kDroppedScrewZ);
    droppedScrew_->setPosition(tray_->getPositionX(),
                               tray_->getPositionY() +
                                   0.2f * droppedScrew_->boundingBox().size.height);
    helping::playSounds(kDropSound);
    if (takenCount_ == kScrewCount) {
        plasMoveOut();
    } else {
        scheduleOnce([this](float) { touchProperty(); }, kCoolDownSeconds, kTouchPropertyKey);
    }
}

void PlasRobot::touchProperty() {
    setTouchEnabled(true);
}

void PlasRobot::plasMoveOut() {
    setTouchEnabled(false);
    hintStop();
    // When the last two screws came out in one move, the cool-down of the first would switch
    // touches on again while the pliers leave; the station is finished, so it is dropped.
    unschedule(kTouchPropertyKey);
    engine::Point at = pliers_->getPosition();
    pliers_->runAction(engine::MoveTo::create(kMoveOutSeconds, {-at.x, at.y}));
    // The polish station comes next and lays its dirt layer, this robot's picture, over this
    // robot's place: its memory and its drawing are made on the worker meanwhile.
    engine::Sprite* dirt = PolishRobot::dirtPicture(robotIndex_);
    dirt->setPosition(robotImage_->getPosition());
    GxMaskSpa::prepareTextureLike(*dirt);
    // Its robot, clean, stands where this one does: the window's next frame has its drawing
    // made on the worker too, and the polish station's first frame copies it.
    engine::Sprite* clean = PolishRobot::robotPicture(robotIndex_);
    clean->setPosition(robotImage_->getPosition());
    engine::Director::shared().keepAheadForNextScreen(clean);
    scheduleOnce([this](float) { replace(); }, kReplaceDelay, kReplaceKey);
}

} // namespace game
