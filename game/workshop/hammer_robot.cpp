/*
 * Runs a dragging game in which a hammer flattens dents, two strikes to a dent. hammerClicked()
 * puts the hammer out, onTouchesMoved() carries it and starts a strike when its head meets a dent,
 * and a delayed callback on the dent ends that strike in hammerStroke(). One strike runs at a
 * time: striking_ and the touch switch change at its start and change back at its end. dentCount_
 * and strikeScale_ carry the progress from strike to strike, and once the count reaches
 * kFinalDentCount, timers lead through hammerMoveOut() to replace().
 */
#include "game/workshop/hammer_robot.h"

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "game/core/helping.h"
#include "game/core/host_messages.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/workshop/cleaner_robot.h"

namespace game {

namespace {

constexpr const char* kHammer = "Hammer.png";
constexpr const char* kHammerHelp = "hammer-help.png";
constexpr const char* kMarker = "black_container.png";
constexpr const char* kStrikeSound = "hammerTrim.mp3";
constexpr engine::Point kHammerStart{230.4f, 307.2f};
constexpr float kRaiseDegrees = -20.0f;
constexpr float kRaiseSeconds = 0.1f;
constexpr float kLowerSeconds = 0.2f;
// Counted from the start of the strike, as the raise is: the head is up after 0.1 s, stays there
// for 0.2 s, and then hammerStroke() lowers it.
constexpr float kStrikeSeconds = 0.3f;

// Schedule keys and delays, in seconds.
constexpr const char* kHammerMoveOutKey = "hammerMoveOut";
constexpr const char* kReplaceKey = "replace";
// Longer than kLowerSeconds, so the last lowering has ended before the hammer slides away.
constexpr float kHammerMoveOutDelay = 0.5f;
// Must outlast the 0.5 s slide in hammerMoveOut(), which starts at the same moment.
constexpr float kReplaceDelay = 0.51f;

} // namespace

const StationDescription HammerRobot::kDescription = {
    .screenName = screens::kHammerRobot,
    .tool = StationTool::Hammer,
    .dialStart = DialStart::AlreadyOpen,
    .tray = TrayMode::None,
    .trayStartsIn = false,
    .robotImageFormat = "Character-dirty-%d.png",
    .damage = {.dirt = true, .dents = true, .screws = true, .rust = true, .chestDial = true},
    .playsScreenChange = false,
    .adMessage = messages::kCallLeadBoltDirectDeal,
    .adTiming = AdTiming::CallAddAfterInitialisation,
    .adDelay = 1.8f,
    .hideAdmobAtHandOver = false,
    .nextScene = &CleanerRobot::scene,
};

engine::Scene* HammerRobot::scene() {
    return sceneWithLayer<HammerRobot>();
}

HammerRobot* HammerRobot::create() {
    return createScreenLayer<HammerRobot>();
}

HammerRobot::HammerRobot() : Station(kDescription) {}

void HammerRobot::hammerClicked() {
    if (hammerTaken_) return;
    setTouchEnabled(true);

    hammer_ = spriteOrStandIn(kHammer);
    Utils::makeMultiResolution(hammer_);
    addChild(hammer_, 3);
    hammerTaken_ = true;
    hammer_->setPosition(designPoint(kHammerStart));

    hammerHelp_ = spriteOrStandIn(kHammerHelp);
    Utils::makeMultiResolution(hammerHelp_);
    addChild(hammerHelp_, 3);
    hammerHelp_->setPosition(designPoint(kHelpPosition));

    headMarker_ = spriteOrStandIn(kMarker);
    Utils::makeMultiResolution(headMarker_);
    headMarker_->setScale(0.1f * headMarker_->getScale());
    headMarker_->setOpacity(0);
    hammer_->addChild(headMarker_, 3);
    engine::Size size = hammer_->getContentSize();
    // Given in the hammer's own content coordinates: on a 200 x 300 picture this is (-6, 285),
    // just past the left edge and near the top.
    headMarker_->setPosition(-0.03f * size.width, 0.95f * size.height);
}

engine::Node* HammerRobot::hintTarget() const {
    // A removed dent lies off the robot, at negative coordinates.
    for (engine::Sprite* dent : dents_) {
        if (dent->getPositionX() >= 0) return dent;
    }
    return nullptr;
}

void HammerRobot::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    if (!helping::ifContainPoint(hammer_, touches.front()->getLocation())) return;
    draggedSprite_ = hammer_;
    hintProgress();
}

void HammerRobot::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || !hammer_ || draggedSprite_ != hammer_) return;
    hintProgress();
    hammer_->setPosition(touches.front()->getLocation());
    for (engine::Sprite* dent : dents_) {
        // The drawn head against the drawn dent, so a strike comes where the child aims it.
        if (helping::workingEndTouches(hammer_, dent) && !striking_) {
            // Sets striking_ at once, so a second dent under the head in this same event is left
            // alone; turning touches off would not stop a loop that is already running.
            hammerToPostion(dent);
        }
    }
}

void HammerRobot::onTouchesEnded(const std::vector<engine::Touch*>&) {}

void HammerRobot::hammerToPostion(engine::Node* dent) {
    setTouchEnabled(false);
    hammer_->setAnchorPoint({0.5f, 0.5f});
    hammer_->runAction(engine::RotateBy::create(kRaiseSeconds, kRaiseDegrees));
    striking_ = true;
    // The exact comparisons work because strikeScale_ is only assigned 1.0 and 0.5, which a float
    // stores exactly.
    if (strikeScale_ == 1.0f) {
        helping::playSounds(kStrikeSound);
        dent->setScale(0.5f);
        strikeScale_ = 0.5f;
        ++dentCount_;
    } else if (strikeScale_ == 0.5f) {
        helping::playSounds(kStrikeSound);
        dent->setScale(0.1f);
        // Out of the robot's area, where the head can no longer reach it.
        dent->setPosition(-dent->getPositionX(), -dent->getPositionY());
        strikeScale_ = 1.0f;
        // The ninth strike, the first on the fifth dent, already makes the count 5. The step to 6
        // waits for the tenth, so hammerStroke() does not end the station one strike early.
        if (dentCount_ == kFinalDentCount - 1) dentCount_ = kFinalDentCount;
    }
    dent->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kStrikeSeconds),
         engine::CallFuncN::create([this](engine::Node* node) { hammerStroke(node); })}));
}

void HammerRobot::hammerStroke(engine::Node*) {
    hammer_->setAnchorPoint({0.5f, 0.5f});
    // The raise with its sign turned: -20 degrees and then +20 bring the hammer back to the angle
    // it had.
    hammer_->runAction(engine::RotateBy::create(kLowerSeconds, -kRaiseDegrees));
    engine::log("dentCount %d", dentCount_);
    if (dentCount_ == kFinalDentCount) {
        engine::log("dentCount if = %d", dentCount_);
        scheduleOnce([this](float) { hammerMoveOut(); }, kHammerMoveOutDelay, kHammerMoveOutKey);
    }
    striking_ = false;
    setTouchEnabled(true);
}

void HammerRobot::hammerMoveOut() {
    setTouchEnabled(false);
    hintStop();
    hammer_->runAction(engine::MoveTo::create(
        0.5f, engine::Point(-hammer_->getPositionX(), hammer_->getPositionY())));
    scheduleOnce([this](float) { replace(); }, kReplaceDelay, kReplaceKey);
}

} // namespace game
