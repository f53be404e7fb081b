/*
 * Lets the player wipe a dirt picture off a clean robot while a small body figure shows which
 * regions are done. afterDialOpen() lays the dirt down as a masked overlay, and polishClicked()
 * brings the polisher, its disc and the figure's markers. Each drag step then works out hitPoint_
 * from the disc, wipes the overlay there and lets contHit() complete the regions under it. Wiping
 * and completing are separate: the count of regions, not the amount of dirt left, ends the
 * station. hitZones_, regionMarkers_ and regions() share one index, the RegionIndex order.
 */
#include "game/workshop/polish_robot.h"

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "game/core/helping.h"
#include "game/core/host_messages.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/workshop/clean_robot.h"

namespace game {

namespace {

constexpr const char* kHitZone = "black_mask.png";
constexpr const char* kPolisher = "Polish-tool-1.png";
constexpr const char* kPolishingDisc = "Polish-disc-2.png";
constexpr const char* kPolishHelp = "polish-help.png";
constexpr const char* kEraser = "Polish-tool-2.png";
constexpr const char* kChestDial = "Dial-1.png";
constexpr const char* kDirtFormat = "Character-dirty-%d.png";
constexpr const char* kPolishSound = "Polish.mp3";
constexpr const char* kMenuCloseKey = "menuClose";
constexpr const char* kReplaceKey = "replace";

// Drawing order on the layer: markers at 2, help at 3 and dirt at 4, with the dial, the hit zones
// and the polisher above them at 10.
constexpr int kTopZ = 10;
constexpr int kHelpZ = 3;
constexpr int kDirtOverlayZ = 4;
constexpr int kMarkerZ = 2;
// Out of 255, so the markers are 80 % opaque.
constexpr std::uint8_t kMarkerOpacity = 204;
constexpr engine::Point kPolisherStart{153.6f, 204.8f};
constexpr engine::Point kFaceMarker{637.44f, 634.88f};
// The negative x matters as well as the distance: hintTarget() takes a zone with x below 0 as
// completed.
constexpr engine::Point kOutOfReach{-768.0f, -1024.0f};
// Fractions of the polisher's content size: on a 200 x 300 picture the disc sits at (100, 285).
constexpr engine::Point kDiscPlace{0.5f, 0.95f};
constexpr float kSpinSeconds = 0.1f;
constexpr float kSpinDegrees = 359.0f;
constexpr float kMoveOutSeconds = 0.5f;
// Must outlast the slide of kMoveOutSeconds, which starts at the same moment.
constexpr float kMenuCloseDelay = 0.52f;
constexpr float kReplaceDelay = 1.0f;

// The order must match the rows of regions(), because the same number picks the hit zone, the
// marker and the pictures. Right and left are the robot's own, so its right arm has the smaller x
// on the screen.
enum RegionIndex {
    kFace,
    kChest,
    kRightUpperArm,
    kLeftUpperArm,
    kRightLowerArm,
    kLeftLowerArm,
    kLowerBody,
    kRightUpperLeg,
    kLeftUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
};

// A marker of the body figure, placed from one placed before it:
// x = ref x + ownW × own w + refW × ref w, y = ref y + ownH × own h + refH × ref h.
struct FigurePlace {
    RegionIndex marker;
    RegionIndex ref;
    // Factors for the marker's own size and for its reference's size. The left upper arm has ownW
    // 1 and refW 0.3: with an arm 50 wide and a chest 100 wide it goes 50 + 30 = 80 to the right
    // of the chest, at the same height. Negative factors lead left or down.
    float ownW, refW, ownH, refH;
};

// From the face down, each line using markers placed by the lines before it.
constexpr FigurePlace kFigure[] = {
    {kChest, kFace, 0, 0, -1, 0},
    {kLeftUpperArm, kChest, 1, 0.3f, 0, 0},
    {kLeftLowerArm, kLeftUpperArm, 0.3f, 0, -0.75f, 0},
    {kRightUpperArm, kChest, -1, -0.3f, 0, 0},
    {kRightLowerArm, kRightUpperArm, -0.3f, 0, -0.75f, 0},
    {kLowerBody, kChest, 0, 0, -1, -0.3f},
    {kLeftUpperLeg, kLowerBody, 1, 0, -0.8f, 0},
    {kLeftLowerLeg, kLeftUpperLeg, 0.02f, 0, -0.8f, 0},
    {kRightUpperLeg, kLowerBody, -1, 0, -0.8f, 0},
    {kRightLowerLeg, kRightUpperLeg, -0.02f, 0, -0.8f, 0},
};

// The lower legs are drawn long, so they are shrunk more to fit the figure.
float markerShrink(RegionIndex region) {
    // A divisor, not a factor: a larger number gives a smaller marker.
    return region == kLeftLowerLeg || region == kRightLowerLeg ? 1.9f : 1.5f;
}

// The robot is shown clean; its dirt is the masked picture laid over it, not damage overlays.
const StationDescription kPolishDescription = {
    .screenName = screens::kPolishRobot,
    .tool = StationTool::Polish,
    .dialStart = DialStart::AlreadyOpen,
    .tray = TrayMode::None,
    .trayStartsIn = false,
    .robotImageFormat = "Character-clean-%d.png",
    .damage = {},
    .playsScreenChange = false,
    .adMessage = messages::kShowCharBoast,
    .adTiming = AdTiming::CallAddAfterBuild,
    .adDelay = 1.8f,
    .hideAdmobAtHandOver = false,
    .nextScene = &CleanRobot::scene,
};

} // namespace

// The table is built on the first call and shared from then on, so the returned reference stays
// valid. A new region needs a row here, a RegionIndex value at the same position, a kFigure line
// and a matching kRegionCount.
const std::array<PolishRobot::Region, PolishRobot::kRegionCount>& PolishRobot::regions() {
    static const std::array<Region, kRegionCount> table = {{
        {"face", {376.32f, 768.0f}, "faceR.png", "face.png"},
        {"chest", {376.32f, 552.96f}, "chestR.png", "chest.png"},
        {"right upper arm", {245.76f, 552.96f}, "hand-rite-upR.png", "hand-rite-up.png"},
        {"left upper arm", {506.88f, 552.96f}, "hand-left-upR.png", "hand-left-up.png"},
        {"right lower arm", {222.72f, 440.32f}, "hand-rite-downR.png", "hand-rite-down.png"},
        {"left lower arm", {529.92f, 440.32f}, "hand-left-downR.png", "hand-left-down.png"},
        {"lower body", {376.32f, 450.56f}, "lower-bodyR.png", "lower-body.png"},
        {"right upper leg", {307.2f, 389.12f}, "leg-rite-upR.png", "leg-rite-up.png"},
        {"left upper leg", {445.44f, 389.12f}, "leg-left-upR.png", "leg-left-up.png"},
        {"left lower leg", {445.44f, 204.8f}, "leg-left-downR.png", "leg-left-down.png"},
        {"right lower leg", {307.2f, 204.8f}, "leg-rite-downR.png", "leg-rite-down.png"},
    }};
    return table;
}

PolishRobot::PolishRobot()
    : Station(kPolishDescription), grab_(kPolishSound, kSpinSeconds, kSpinDegrees) {}

PolishRobot::~PolishRobot() = default;

engine::Scene* PolishRobot::scene() {
    return sceneWithLayer<PolishRobot>();
}

PolishRobot* PolishRobot::create() {
    return createScreenLayer<PolishRobot>();
}

void PolishRobot::createStationElements() {
    // Here the chest dial lies on the layer, so that it shows above the dirt overlay.
    chestDial_ = spriteOrStandIn(kChestDial);
    Utils::makeMultiResolution(chestDial_);
    addChild(chestDial_, kTopZ);
    // Taken by reference so that each new sprite is stored in hitZones_ itself; a plain copy of
    // the pointer would leave the array as it was.
    for (engine::Sprite*& zone : hitZones_) {
        zone = spriteOrStandIn(kHitZone);
        Utils::makeMultiResolution(zone);
        addChild(zone, kTopZ);
        // The zones are there only for the point test in contHit(), so they are made fully
        // transparent.
        zone->setOpacity(0);
    }
}

void PolishRobot::positionStationElements() {
    engine::Rect robotBox = robotImage_->boundingBox();
    // Offsets follow the drawn size of the robot: for a 400 x 600 box the dial lies 4 to the left
    // of the robot's position and 120 above it.
    chestDial_->setPosition(robotImage_->getPositionX() - 0.01f * robotBox.size.width,
                            robotImage_->getPositionY() + 0.2f * robotBox.size.height);
    engine::log("robotChar->boundingBox().size.height %f", robotBox.size.height);
    for (int i = 0; i < kRegionCount; ++i) {
        hitZones_[i]->setPosition(designPoint(regions()[i].hitZone));
    }
    engine::log("Rral Points %f  ", hitZones_[kFace]->getPositionX());
}

void PolishRobot::afterDialOpen() {
    changeMaskingImage(formatName(kDirtFormat, robotIndex_));
}

// The pliers station calls this before the switch to prepare the overlay's texture.
// changeMaskingImage() builds its picture through the same picture() call, so name and scaling
// agree; a change to one path must be made to the other.
engine::Sprite* PolishRobot::dirtPicture(int robotIndex) {
    return picture(formatName(kDirtFormat, robotIndex));
}

// Uses this station's description, so a caller in another station gets the clean robot and not its
// own dirty one.
engine::Sprite* PolishRobot::robotPicture(int robotIndex) {
    return Station::robotPicture(kPolishDescription, robotIndex);
}

engine::Sprite* PolishRobot::picture(const std::string& name) {
    engine::Sprite* sprite = spriteOrStandIn(name);
    Utils::makeMultiResolution(sprite);
    return sprite;
}

void PolishRobot::changeMaskingImage(const std::string& name) {
    eraser_ = picture(kEraser);

    // Never part of the scene, so the station keeps it alive itself; a new picture lets the
    // previous one go.
    dirtPicture_ = picture(name);
    // The height is built up from the ring anchor: with the anchor at y 100, a box 50 high and a
    // robot 600 high, the picture's y is 100 + 50 + 180 = 330.
    dirtPicture_->setPosition(ringAnchor_->getPositionX(),
                              ringAnchor_->getPositionY() + ringAnchor_->boundingBox().size.height +
                                  0.3f * robotImage_->boundingBox().size.height);

    dirtOverlay_ = GxMaskSpa::createMaskForObject(dirtPicture_.get(), eraser_);
    // Without an overlay the station can still be finished: onTouchesMoved() skips the wiping, and
    // contHit() goes on counting regions.
    if (!dirtOverlay_) {
        engine::log("PolishRobot: the dirt overlay could not be made");
        return;
    }
    addChild(dirtOverlay_, kDirtOverlayZ);
    // The eraser still sits at the origin, so these passes lay down the whole dirt picture.
    dirtOverlay_->setMask(eraser_);
    dirtOverlay_->setObject(dirtPicture_.get());
    dirtOverlay_->maskTwice();
    dirtPicture_->setVisible(false);
}

void PolishRobot::polishClicked() {
    // A second call would add another polisher and a second set of markers over the first.
    if (polisherTaken_) return;
    setTouchEnabled(true);

    polisher_ = spriteOrStandIn(kPolisher);
    Utils::makeMultiResolution(polisher_);
    addChild(polisher_, kTopZ);

    polishingDisc_ = spriteOrStandIn(kPolishingDisc);
    // The disc gets no makeMultiResolution() of its own: as a child it already takes on the
    // polisher's scaling, and the window's stretch would count twice.
    polisher_->addChild(polishingDisc_, -1);

    polishHelp_ = spriteOrStandIn(kPolishHelp);
    Utils::makeMultiResolution(polishHelp_);
    addChild(polishHelp_, kHelpZ);
    polishHelp_->setPosition(designPoint(kHelpPosition));

    for (int i = 0; i < kRegionCount; ++i) {
        engine::Sprite* marker = spriteOrStandIn(regions()[i].toDoPicture);
        Utils::makeMultiResolution(marker);
        addChild(marker, kMarkerZ);
        marker->setOpacity(kMarkerOpacity);
        // Divides the scale that makeMultiResolution() left, so it has to come after that call. A
        // scale of 1.2 becomes 0.8, or about 0.63 for a lower leg.
        marker->setScale(marker->getScale() / markerShrink(static_cast<RegionIndex>(i)));
        regionMarkers_[i] = marker;
    }

    polisherTaken_ = true;
    polisher_->setPosition(designPoint(kPolisherStart));
    engine::Size polisherSize = polisher_->getContentSize();
    polishingDisc_->setPosition(kDiscPlace.x * polisherSize.width,
                                kDiscPlace.y * polisherSize.height);
    // Comes after the loop because the layout measures the bounding boxes of markers that must
    // already exist and have their final scale.
    layOutBodyFigure();
}

void PolishRobot::layOutBodyFigure() {
    // The one marker with a fixed place; the other ten are reached from it through kFigure, so
    // moving this point moves the whole figure.
    regionMarkers_[kFace]->setPosition(designPoint(kFaceMarker));
    for (const FigurePlace& place : kFigure) {
        engine::Sprite* marker = regionMarkers_[place.marker];
        engine::Sprite* ref = regionMarkers_[place.ref];
        engine::Size own = marker->boundingBox().size;
        engine::Size refSize = ref->boundingBox().size;
        marker->setPosition(
            ref->getPositionX() + place.ownW * own.width + place.refW * refSize.width,
            ref->getPositionY() + place.ownH * own.height + place.refH * refSize.height);
    }
}

void PolishRobot::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || !polisher_) return;
    if (!helping::ifContainPoint(polisher_, touches.front()->getLocation())) return;
    draggedSprite_ = polisher_;
    // A second grab ends what the first one started, so no loop or spin is left behind.
    grab_.grab(*touches.front(), polisher_, polishingDisc_);
    hintProgress();
}

engine::Node* PolishRobot::hintTarget() const {
    // A completed zone lies far outside the screen.
    for (engine::Sprite* zone : hitZones_) {
        // The null test covers a call made before createStationElements() has filled the array.
        if (zone && zone->getPositionX() >= 0) return zone;
    }
    return nullptr;
}

void PolishRobot::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty() || draggedSprite_ != polisher_ || !polisher_) return;
    hintProgress();
    // The polisher keeps the offset from the finger at which it was taken; the eraser wipes
    // exactly under the drawn disc (it is the disc's own round) and the region under the
    // disc's middle is the one completed.
    polisher_->setPosition(grab_.follow(grab_.dragging(touches)->getLocation()));
    // Read after the polisher has moved, or the wiping and the hit test would trail one event
    // behind the finger.
    std::optional<helping::WorkingEnd> disc = helping::workingEndOnWindow(polishingDisc_);
    // Where no drawn end is found, the position of the disc's node stands in, so hitPoint_ is set
    // on every step.
    hitPoint_ = disc ? disc->centre : helping::getPositionInParent(polisher_, polishingDisc_);
    if (dirtOverlay_) {
        dirtOverlay_->maskSprite()->setPosition(hitPoint_);
        dirtOverlay_->reDrawMask();
    }
    contHit();
    // contHit() may have completed the last region in this very event, so the count is tested
    // right after it. polishMoveOut() then turns touches off, which keeps later moves from
    // starting the ending again.
    if (polishedCount_ == kRegionCount) {
        polishMoveOut();
        engine::log("Activity Count if %d", polishedCount_);
    }
}

void PolishRobot::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    grab_.release(touches);
}

// A touch the system takes away has to let go of the polisher just as a lifted finger does.
void PolishRobot::onTouchesCancelled(const std::vector<engine::Touch*>& touches) {
    grab_.release(touches);
}

void PolishRobot::onExit() {
    // Stops the sound loop and the spin before the base class leaves the screen, for the case that
    // the player goes away with the polisher still in hand.
    grab_.stop();
    Station::onExit();
}

void PolishRobot::contHit() {
    for (int i = 0; i < kRegionCount; ++i) {
        // The loop does not stop at the first match, so where zones overlap one point can complete
        // several of them in a single call.
        if (!helping::ifContainPoint(hitZones_[i], hitPoint_)) continue;
        // Moving the zone away is what keeps it from being counted twice. Each zone therefore adds
        // exactly 1, and polishedCount_ arrives at kRegionCount without passing it.
        hitZones_[i]->setPosition(designPoint(kOutOfReach));
        ++polishedCount_;
        // The markers come with the polisher, later than the zones, hence the null test.
        if (regionMarkers_[i]) regionMarkers_[i]->setTexture(regions()[i].donePicture);
    }
    engine::log("activity COunt %d", polishedCount_);
}

void PolishRobot::polishMoveOut() {
    // The grab is ended here by hand, because the finger is usually still down when the last
    // region is completed and touches are about to go off.
    grab_.stop();
    hintStop();
    setTouchEnabled(false);
    engine::Point at = polisher_->getPosition();
    polisher_->runAction(engine::MoveTo::create(kMoveOutSeconds, {-at.x, at.y}));
    scheduleOnce([this](float) { menuClose(); }, kMenuCloseDelay, kMenuCloseKey);
}

void PolishRobot::menuClose() {
    dial_.swing();
    // Gives the dial one second after its swing begins; with the 0.52 s before it, replace() runs
    // 1.52 s after the last region is done.
    scheduleOnce([this](float) { replace(); }, kReplaceDelay, kReplaceKey);
}

} // namespace game
