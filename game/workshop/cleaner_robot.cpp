/*
 * Runs the station where a dragged cleaner rubs stains off the robot. Choosing the tool builds the
 * cleaner, its brush and the bar, and the touch handlers depend on those sprites. A touch on the
 * cleaner hands it to grab_, and each move shifts it and fades the stains that its brush overlaps.
 * Removing a stain raises the bar and the count. The station then ends in one of two ways: the
 * list runs empty with the full count, or the finger lifts with the bar high enough.
 */
#include "game/workshop/cleaner_robot.h"

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "game/core/helping.h"
#include "game/core/host_messages.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/workshop/oil_robot.h"

namespace game {

namespace {

constexpr const char* kCleaner = "Cleaning-tool-1.png";
constexpr const char* kBrush = "Cleaning-tool-2.png";
constexpr const char* kMarker = "black_container.png";
constexpr const char* kCleanerHelp = "cleaner-help.png";
constexpr const char* kProgressFrame = "progressBorder.png";
constexpr const char* kProgressFill = "mainProgress.png";
constexpr const char* kCleaningSound = "cleaner1Selected.mp3";
constexpr engine::Point kCleanerStart{153.6f, 204.8f};
constexpr engine::Point kProgressFramePosition{629.76f, 512.0f};
constexpr float kProgressSeconds = 0.5f;
constexpr float kSpinSeconds = 0.1f;
constexpr float kSpinDegrees = 359.0f;

// Schedule keys and delays, in seconds.
constexpr const char* kCleanerMoveOutKey = "cleanerMoveOut";
constexpr const char* kReplaceKey = "replace";
constexpr float kCleanerMoveOutDelay = 0.2f;
// Equals the 0.2 s before the cleaner starts to leave plus the 0.5 s of its slide in
// cleanerMoveOut, so the scene changes as the slide ends. Change the three together.
constexpr float kReplaceDelay = 0.7f;

} // namespace

// nextScene holds the address of a function, not a scene, so initialising this table builds
// nothing of the next station.
const StationDescription CleanerRobot::kDescription = {
    .screenName = screens::kCleanerRobot,
    .tool = StationTool::Cleaner,
    .dialStart = DialStart::AlreadyOpen,
    .tray = TrayMode::None,
    .trayStartsIn = false,
    .robotImageFormat = "Character-dirty-%d.png",
    .damage = {.dirt = true, .dents = false, .screws = true, .rust = true, .chestDial = true},
    .playsScreenChange = false,
    .adMessage = nullptr,
    .adTiming = AdTiming::None,
    .adDelay = 0,
    .hideAdmobAtHandOver = false,
    .nextScene = &OilRobot::scene,
};

engine::Scene* CleanerRobot::scene() {
    return sceneWithLayer<CleanerRobot>();
}

CleanerRobot* CleanerRobot::create() {
    return createScreenLayer<CleanerRobot>();
}

CleanerRobot::CleanerRobot()
    : Station(kDescription), grab_(kCleaningSound, kSpinSeconds, kSpinDegrees) {}

// cleanCheck compares the number removed with kStainCount, so the dirt and rust sprites must come
// to 14 together; a change to either list needs the same change there.
void CleanerRobot::createStationElements() {
    for (engine::Sprite* dirt : dirt_)
        stains_.emplace_back(dirt);
    for (engine::Sprite* rust : rust_)
        stains_.emplace_back(rust);
}

void CleanerRobot::cleanerClicked() {
    // A second click would otherwise add another set of sprites and replace the bar with an empty
    // one.
    if (cleanerTaken_) return;
    setTouchEnabled(true);

    cleaner_ = spriteOrStandIn(kCleaner);
    Utils::makeMultiResolution(cleaner_);
    addChild(cleaner_, 3);

    brush_ = spriteOrStandIn(kBrush);
    // As a child the brush travels with the cleaner, so moving the cleaner alone also moves the
    // area that rubs.
    cleaner_->addChild(brush_, -1);

    brushMarker_ = spriteOrStandIn(kMarker);
    Utils::makeMultiResolution(brushMarker_);
    brushMarker_->setScale(brushMarker_->getScale() / 2);
    brushMarker_->setOpacity(0);
    cleaner_->addChild(brushMarker_);

    cleanerHelp_ = spriteOrStandIn(kCleanerHelp);
    Utils::makeMultiResolution(cleanerHelp_);
    addChild(cleanerHelp_, 3);
    cleanerHelp_->setPosition(designPoint(kHelpPosition));

    cleanerTaken_ = true;

    cleaner_->setPosition(designPoint(kCleanerStart));
    engine::Size size = cleaner_->getContentSize();
    // Child positions count from the cleaner's lower left corner in its own unscaled size: a 200 x
    // 400 cleaner has its brush at (100, 380) and the marker at (100, 388).
    brush_->setPosition(0.5f * size.width, 0.95f * size.height);
    brushMarker_->setPosition(0.5f * size.width, 0.97f * size.height);

    createProgressBar();
}

void CleanerRobot::createProgressBar() {
    progressFrame_ = spriteOrStandIn(kProgressFrame);
    progressFrame_->setPosition(designPoint(kProgressFramePosition));
    addChild(progressFrame_, 100);
    Utils::makeMultiResolution(progressFrame_);

    progressBar_ = engine::ProgressTimer::create(spriteOrStandIn(kProgressFill));
    progressBar_->setType(engine::ProgressTimer::Type::Bar);
    // Only the height changes with the percentage, and the midpoint at the bottom makes the bar
    // fill upwards.
    progressBar_->setBarChangeRate({0.0f, 1.0f});
    progressBar_->setMidpoint({0.0f, 0.0f});
    progressBar_->setAnchorPoint({0.5f, 0.5f});
    engine::Size frame = progressFrame_->getContentSize();
    progressBar_->setPosition(frame.width / 2, frame.height / 2);
    progressFrame_->addChild(progressBar_, -1);
    progressBar_->setPercentage(0);
}

void CleanerRobot::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    if (!helping::ifContainPoint(cleaner_, touches.front()->getLocation())) return;
    draggedSprite_ = cleaner_;
    grab_.grab(*touches.front(), cleaner_, brush_);
    hintProgress();
}

engine::Node* CleanerRobot::hintTarget() const {
    // The front of the list is the target, so the hint passes to the next stain as soon as this
    // one is removed.
    return stains_.empty() ? nullptr : stains_.front().get();
}

void CleanerRobot::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || !cleaner_ || draggedSprite_ != cleaner_) return;
    hintProgress();
    // The cleaner keeps the offset from the finger at which it was taken, so it does not jump.
    cleaner_->setPosition(grab_.follow(grab_.dragging(touches)->getLocation()));

    // A removed stain shifts the later ones forward, so the one after it waits for the next move.
    for (std::size_t i = 0; i < stains_.size(); ++i) {
        engine::Sprite* stain = stains_[i].get();
        if (!helping::workingEndTouches(brush_, stain)) continue;
        int step = helping::randomIntegerBetween(10, 15);
        // The sum is done in int because an unsigned byte would wrap: 5 - 12 would become 249,
        // nearly opaque. A stain at 255 falls below 50 after 21 moves at steps of 10, or 14 at
        // steps of 15; both end at 45.
        int opacity = static_cast<int>(stain->getOpacity()) - step;
        stain->setOpacity(static_cast<std::uint8_t>(opacity < 0 ? 0 : opacity));
        if (opacity < kRemovalOpacity) {
            // Holds a reference across the erase, which drops the list's own, so the sprite can
            // still be moved afterwards.
            engine::RefPtr<engine::Sprite> removed = stains_[i];
            stains_.erase(stains_.begin() + static_cast<std::ptrdiff_t>(i));
            // Out of the robot's area, where the brush can no longer reach it.
            removed->setPosition(-removed->getPositionX(), -removed->getPositionY());
            progress();
            ++cleanCount_;
        }
        // Reached with an empty list just once, in the pass that removed the last stain; later
        // moves do not enter the loop, so the ending is not scheduled again.
        if (stains_.empty()) cleanCheck();
    }
}

void CleanerRobot::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    if (!cleaner_ || draggedSprite_ != cleaner_) return;
    grab_.release(touches);
    // Ten steps make 76 and eleven make 83.6, so at least 11 of the 14 stains must be gone. The
    // bar is read as it stands, even while still rising.
    if (progressBar_->getPercentage() >= kReleasePercentage) replace();
}

void CleanerRobot::onTouchesCancelled(const std::vector<engine::Touch*>& touches) {
    // The system took the touch: its sound and spin end, but nobody lifted a finger, so the
    // 80 % rule waits for the next real release.
    grab_.release(touches);
}

void CleanerRobot::onExit() {
    grab_.stop();
    Station::onExit();
}

// The target counts from the displayed value, so quick removals add up to less than full steps:
// with the bar at 3.8 on its way to 7.6, the next target is 11.4, not 15.2.
void CleanerRobot::progress() {
    progressBar_->runAction(engine::ProgressTo::create(
        kProgressSeconds, progressBar_->getPercentage() + kProgressStep));
}

void CleanerRobot::cleanCheck() {
    if (cleanCount_ != kStainCount) return;
    // Touches go off first, so the cleaner cannot be dragged while the two delayed calls are
    // pending.
    setTouchEnabled(false);
    hintStop();
    scheduleOnce([this](float) { cleanerMoveOut(); }, kCleanerMoveOutDelay, kCleanerMoveOutKey);
    scheduleOnce([this](float) { replace(); }, kReplaceDelay, kReplaceKey);
    engine::log("clean Count = %d", cleanCount_);
}

void CleanerRobot::cleanerMoveOut() {
    grab_.stop();
    // Mirrors x and keeps the height: a cleaner at x = 300 slides left to -300.
    cleaner_->runAction(engine::MoveTo::create(
        0.5f, engine::Point(-cleaner_->getPositionX(), cleaner_->getPositionY())));
}

} // namespace game
