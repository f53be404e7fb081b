/*
 * Runs the battery station as a chain of steps on top of Station. A tap on the tool shows the cell
 * on the tray, a touch on the cell opens the lid, and dragging it over the compartment fits it.
 * From there timers close the lid, show the current and hand over to the next scene. cellTaken_
 * and cellFitted_ record how far the player has come and decide which taps, drags and hints still
 * count.
 */
#include "game/workshop/cell_robot.h"

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "game/core/helping.h"
#include "game/core/host_messages.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/workshop/hammer_robot.h"

namespace game {

namespace {

constexpr const char* kCompartment = "cell-black-space.png";
constexpr const char* kLidFormat = "cell%d.png";
constexpr const char* kBatteryCell = "Cell.png";
constexpr const char* kBatteryHelp = "battery-help.png";
constexpr const char* kCurrent = "current.png";
constexpr const char* kLidSound = "panelopenclose.mp3";
constexpr const char* kFitSound = "cellFit.mp3";
constexpr const char* kEnergySound = "energizedTrim.mp3";
constexpr float kLidSeconds = 0.2f;
constexpr float kCurrentFadeSeconds = 0.2f;

// Schedule keys and delays, in seconds.
constexpr const char* kSlotBackToPositionKey = "slotBackToPosition";
constexpr const char* kEnergyVisiblityKey = "energyVisiblity";
constexpr const char* kEnergyInvisibleKey = "energyInvisible";
// Counted from the fit, while the next two both count from slotBackToPosition. The current
// therefore appears 0.75 seconds after the fit and the hand-over comes at 1.5 seconds.
constexpr float kSlotBackToPositionDelay = 0.5f;
// Longer than the lid's 0.2 second move, so the compartment is shut before the current shows.
constexpr float kEnergyVisiblityDelay = 0.25f;
constexpr float kEnergyInvisibleDelay = 1.0f;

} // namespace

// nextScene holds a function, not a scene, so the hammer station is not built along with this
// description.
const StationDescription CellRobot::kDescription = {
    .screenName = screens::kCellRobot,
    .tool = StationTool::Battery,
    .dialStart = DialStart::SwingsIn,
    .tray = TrayMode::Toggles,
    .trayStartsIn = false,
    .robotImageFormat = "Character-dirty-%d.png",
    .damage = {.dirt = true, .dents = true, .screws = true, .rust = true, .chestDial = true},
    .playsScreenChange = true,
    .adMessage = messages::kCallAdmob,
    .adTiming = AdTiming::SentAtBuild,
    .adDelay = 0,
    .hideAdmobAtHandOver = true,
    .nextScene = &HammerRobot::scene,
};

engine::Scene* CellRobot::scene() {
    return sceneWithLayer<CellRobot>();
}

CellRobot* CellRobot::create() {
    return createScreenLayer<CellRobot>();
}

CellRobot::CellRobot() : Station(kDescription) {}

void CellRobot::createTrayElements() {
    compartment_ = spriteOrStandIn(kCompartment);
    Utils::makeMultiResolution(compartment_);
    addChild(compartment_, 3);

    engine::log("cell%d", robotIndex_);
    compartmentLid_ = spriteOrStandIn(formatName(kLidFormat, robotIndex_));
    Utils::makeMultiResolution(compartmentLid_);
    // One layer above the compartment and the cell, so the closing lid slides over the fitted
    // cell.
    addChild(compartmentLid_, 4);
}

void CellRobot::createStationElements() {
    batteryCell_ = spriteOrStandIn(kBatteryCell);
    Utils::makeMultiResolution(batteryCell_);
    addChild(batteryCell_, 3);
    // The cell and its help picture exist from the start and stay hidden until cellClicked places
    // them.
    batteryCell_->setVisible(false);

    batteryHelp_ = spriteOrStandIn(kBatteryHelp);
    Utils::makeMultiResolution(batteryHelp_);
    addChild(batteryHelp_, 3);
    batteryHelp_->setVisible(false);
}

engine::Point CellRobot::lidClosedPosition() const {
    return {robotImage_->getPositionX() - 0.08f * compartmentLid_->boundingBox().size.width,
            robotImage_->getPositionY() + 0.088f * robotImage_->boundingBox().size.height};
}

// Same x as the closed place but lower: for a robot drawn 1000 high the lid sits 88 above the
// robot's position when closed and 55 when open, a slide of 33 down. Both places are worked out
// from the robot at each call.
engine::Point CellRobot::lidOpenPosition() const {
    return {robotImage_->getPositionX() - 0.08f * compartmentLid_->boundingBox().size.width,
            robotImage_->getPositionY() + 0.055f * robotImage_->boundingBox().size.height};
}

void CellRobot::positionStationElements() {
    compartmentLid_->setPosition(lidClosedPosition());
    compartment_->setPosition(
        robotImage_->getPositionX() - 0.068f * compartmentLid_->boundingBox().size.width,
        robotImage_->getPositionY() + 0.088f * robotImage_->boundingBox().size.height);
}

void CellRobot::onDialTapped() {
    engine::log("cell created %d", cellTaken_ ? 1 : 0);
}

void CellRobot::onTrayMovedOut() {
    if (!cellTaken_) return;
    batteryCell_->setVisible(false);
    batteryHelp_->setVisible(false);
    // Lets the tool be taken again once the tray is back in.
    cellTaken_ = false;
}

void CellRobot::cellClicked() {
    // A repeated tap must not pull a cell already being dragged back to the tray, and with the
    // tray out there is nowhere to put it.
    if (cellTaken_ || !trayIn_) return;
    setTouchEnabled(true);
    batteryCell_->setPosition(designPoint(kTrayIn));
    batteryHelp_->setPosition(designPoint(kHelpPosition));
    batteryCell_->setVisible(true);
    batteryHelp_->setVisible(true);
    cellTaken_ = true;
}

engine::Node* CellRobot::hintTool() const {
    // A hint makes sense only between taking the cell and fitting it.
    return cellTaken_ && !cellFitted_ ? batteryCell_ : nullptr;
}

engine::Node* CellRobot::strayTap(engine::Point at) const {
    if (cellFitted_) return nullptr;
    // A touch on the cell itself is the right one; the station takes it.
    if (batteryCell_ && batteryCell_->isVisible() &&
        helping::drawnOnWindow(batteryCell_).containsPoint(at))
        return nullptr;
    // The lid is tried first because it lies over the robot, whose box would otherwise claim the
    // same touch.
    for (engine::Node* poked :
         {static_cast<engine::Node*>(compartmentLid_), static_cast<engine::Node*>(robotImage_)}) {
        if (poked && helping::drawnOnWindow(poked).containsPoint(at)) return poked;
    }
    return nullptr;
}

void CellRobot::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    engine::Point location = touches.front()->getLocation();
    if (!helping::ifContainPoint(batteryCell_, location)) return;
    hintProgress();
    // The target is a fixed place, so picking the cell up again does not push an open lid any
    // further.
    compartmentLid_->runAction(engine::MoveTo::create(kLidSeconds, lidOpenPosition()));
    helping::playSounds(kLidSound);
    draggedSprite_ = batteryCell_;
}

void CellRobot::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    engine::Point location = touches.front()->getLocation();
    // Once the cell is fitted, a late move event must not drag it out of place or start the
    // finishing sequence twice.
    if (draggedSprite_ != batteryCell_ || cellFitted_) return;
    hintProgress();
    batteryCell_->setPosition(location);
    // The cell's box has to reach the compartment's position itself; touching edges are not
    // enough.
    if (helping::ifContainPoint(batteryCell_, compartment_->getPosition())) cellToPostion();
}

// Lifting the finger changes nothing: the cell stays where it was left and the lid stays open.
void CellRobot::onTouchesEnded(const std::vector<engine::Touch*>&) {}

void CellRobot::cellToPostion() {
    helping::playSounds(kFitSound);
    setTouchEnabled(false);
    hintStop();
    // The cell snaps to the lid's closed place, wherever in the compartment the drag brought it.
    batteryCell_->setPosition(lidClosedPosition());
    cellFitted_ = true;
    scheduleOnce([this](float) { slotBackToPosition(); }, kSlotBackToPositionDelay,
                 kSlotBackToPositionKey);
}

void CellRobot::slotBackToPosition() {
    helping::playSounds(kLidSound);
    compartmentLid_->runAction(engine::MoveTo::create(kLidSeconds, lidClosedPosition()));
    // Both timers start together under keys of their own, so the hand-over does not depend on the
    // current having been shown.
    scheduleOnce([this](float) { energyVisiblity(); }, kEnergyVisiblityDelay, kEnergyVisiblityKey);
    scheduleOnce([this](float) { energyInvisible(); }, kEnergyInvisibleDelay, kEnergyInvisibleKey);
}

void CellRobot::energyVisiblity() {
    helping::playSounds(kEnergySound);
    current_ = spriteOrStandIn(kCurrent);
    robotImage_->addChild(current_);
    // The unscaled size, since the current is a child of the robot; it sits near the middle of the
    // robot's width, at its top edge.
    engine::Size robot = robotImage_->getContentSize();
    current_->setPosition(0.48f * robot.width, 1.0f * robot.height);
    current_->runAction(engine::FadeIn::create(kCurrentFadeSeconds));
}

void CellRobot::energyInvisible() {
    replace();
}

} // namespace game
