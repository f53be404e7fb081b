#include "game/maker/nose_screen.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/services/audio_engine.h"
#include "engine/services/settings_store.h"
#include "game/core/helping.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/core/pictures_ahead.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/maker/final_screen.h"

namespace game {

namespace {

using engine::Point;

constexpr const char* kBackgroundImage = "making-bg.png";
constexpr const char* kRingImage = "ring.png";
constexpr const char* kTableImage = "making-table.png";
constexpr const char* kNextNormal = "Next-button-1.png";
constexpr const char* kNextSelected = "Next-button-2.png";
constexpr const char* kMachineImage = "Cutter-1.png";
constexpr const char* kBladeImage = "Cutter-2.png";
constexpr const char* kPopupImage = "Popup.png";
constexpr const char* kButtonSound = "playButton.mp3";
constexpr const char* kCutSound = "Polish.mp3";

constexpr Point kRingPoint{384, 122.88f};
constexpr Point kNextPoint{99.84f, 225.28f};
constexpr Point kPopupPoint{368.64f, 563.2f};
constexpr float kMachineStartX = 921.6f;
constexpr float kMachineInX = 576;
constexpr float kMachineWorkX = 629.76f;
constexpr Point kBladePosition{0.002f, 0.05f};
constexpr Point kBladeAnchor{0.52f, 0.485f};

// The popup sits under the machine and over the robot.
constexpr int kMachineZ = 5;
constexpr int kPopupZ = 3;

// The named handlers, by BodyPart, so every flow that is shared can still enter through them.
using Handler = void (NoseScreen::*)();
using Selection = void (NoseScreen::*)(engine::Ref*);
constexpr std::array<Handler, kBodyPartCount> kPartButtons = {
    &NoseScreen::noseClicked,  &NoseScreen::headClicked,  &NoseScreen::eyesClicked,
    &NoseScreen::chestClicked, &NoseScreen::handsClicked, &NoseScreen::legsClicked};
constexpr std::array<Handler, kBodyPartCount> kPopups = {
    &NoseScreen::nosePopup,  &NoseScreen::headPopup,  &NoseScreen::eyesPopup,
    &NoseScreen::chestPopup, &NoseScreen::handsPopup, &NoseScreen::legsPopup};
constexpr std::array<Selection, kBodyPartCount> kSelections = {
    &NoseScreen::noseSelection,  &NoseScreen::headSelection,  &NoseScreen::eyesSelection,
    &NoseScreen::chestSelection, &NoseScreen::handsSelection, &NoseScreen::legsSelection};
constexpr std::array<const char*, kBodyPartCount> kPopupKeys = {
    "nosePopup", "headPopup", "eyesPopup", "chestPopup", "handsPopup", "legsPopup"};

Point design(Point p) {
    return Utils::makeMultiresolutionPoints(p);
}
Point design(float x, float y) {
    return design(Point(x, y));
}

Point fractionOf(engine::Node* node, Point fraction) {
    engine::Size size = node->getContentSize();
    return {size.width * fraction.x, size.height * fraction.y};
}

engine::Sprite* scaledSprite(const char* image) {
    engine::Sprite* sprite = spriteOrStandIn(image);
    Utils::makeMultiResolution(sprite);
    return sprite;
}

// Schedule keys and delays, in seconds.
constexpr const char* kInmobiDelayKey = "inmobiDelay";
constexpr const char* kCallAddKey = "callAdd";
constexpr const char* kMachineStopActionsKey = "machineStopActions";
constexpr const char* kMachineGoesOutKey = "machineGoesOut";
constexpr float kInmobiSeconds = 10.0f;
constexpr float kCallAddDelay = 0.8f;
constexpr float kMachineStopActionsDelay = 0.2f;
constexpr float kMachineGoesOutDelay = 1.0f;

// Every tap clicks; a taken one also plays the button sound. The button swings back in 0.5 s
// after it swung out, landing on the hinge at once.
constexpr ToolDialStyle kDialStyle{ToolDial::kSound, kButtonSound, 0.5f, DialSwingIn::Jumps};

} // namespace

engine::Scene* NoseScreen::scene() {
    return sceneWithLayer<NoseScreen>();
}

NoseScreen* NoseScreen::create() {
    return createScreenLayer<NoseScreen>();
}

NoseScreen::NoseScreen() : dial_(this, kDialStyle) {}

NoseScreen::~NoseScreen() {
    removeAllChildrenWithCleanup(true);
}

bool NoseScreen::init() {
    if (!engine::Layer::init()) return false;
    setBackKeyEnabled(true);
    startFlurry(screens::kNoseScreen);

    windowSize_ = engine::Director::shared().getWinSize();
    machineBusy_ = false;
    inWork_.fill(false);

    settings_ = addSettingsOverlay(this);

    choices_ = readBodyPartChoices();

    addWindowBackground(this, kBackgroundImage);

    // The invisible ring places the robot where it stood on the workshop's ring.
    ringAnchor_ = scaledSprite(kRingImage);
    addChild(ringAnchor_, 1);
    ringAnchor_->setPosition(design(kRingPoint));
    ringAnchor_->setOpacity(0);

    table_ = scaledSprite(kTableImage);
    addChild(table_, 0);

    robot_ = assembleRobot(this, ringAnchor_, choices_, kChestBuildFactor, true, 0);
    table_->setPosition(ringAnchor_->getPositionX(),
                        ringAnchor_->getPositionY() + ringAnchor_->boundingBox().size.height +
                            robot_.part(BodyPart::Chest)->boundingBox().size.height);

    nextButton_ = engine::MenuItemImage::create(kNextNormal, kNextSelected,
                                                [this](engine::Ref*) { nextScene(); });
    if (nextButton_) {
        Utils::makeMultiResolution(nextButton_);
        nextButton_->setPosition(design(kNextPoint));
    }
    // The dial button shares its menu with Next; it turns out of view beyond the left edge, then
    // swings back in.
    controlMenu_ = dial_.addMenu([this] { menuClicked(); }, {nextButton_});
    dial_.startFolded();
    // Each part button on the disc's rim gets a finger's room.
    dial_.growToFit({partButtonPitch(), partButtonPitch()});

    setTouchEnabled(false);

    scheduleOnce([this](float) { inmobiDelay(); }, kInmobiSeconds, kInmobiDelayKey);
    scheduleOnce([this](float) { callAdd(); }, kCallAddDelay, kCallAddKey);

    hint_ = Hint::create([this] { return hintPath(); });
    if (hint_) addChild(hint_, kHintZ);
    return true;
}

std::vector<Point> NoseScreen::hintPath() const {
    // While a variant is being chosen the popup speaks for itself.
    if (partPopup_ && partPopup_->isVisible()) return {};
    BodyPart part;
    if (partInWork(part)) {
        // Sideways until the saw is over the part.
        engine::Sprite* target = cutTarget(part);
        Point from = Hint::centreOf(machine_);
        Point saw = helping::getPositionInParent(machine_, blade_);
        return {from, {Hint::centreOf(target).x + (from.x - saw.x), from.y}};
    }
    if (machineBusy_) return {};
    if (dial_.isOpen() && partButtonMenu_ && !partButtonMenu_->getChildren().empty()) {
        return {Hint::centreOf(partButtonMenu_->getChildren().front())};
    }
    if (dial_.button()) return {Hint::centreOf(dial_.button())};
    return {};
}

void NoseScreen::circleRotation() {
    dial_.circleRotation();
}

void NoseScreen::menuClicked() {
    dial_.press([this] {
        if (hint_) hint_->progress();
        engine::Sprite* disc = dial_.disc();
        // Every accepted press lays a fresh set of buttons over the earlier ones.
        std::vector<engine::MenuItem*> buttons;
        for (const BodyPartInfo& info : kBodyParts) {
            Handler handler = kPartButtons[bodyPartIndex(info.part)];
            auto* button = engine::MenuItemImage::create(
                info.buttonNormal, info.buttonSelected,
                [this, handler](engine::Ref*) { (this->*handler)(); });
            if (!button) continue;
            button->setPosition(fractionOf(disc, info.buttonPosition));
            buttons.push_back(button);
        }
        partButtonMenu_ = engine::Menu::createWithItems(buttons);
        disc->addChild(partButtonMenu_, -1);
        partButtonMenu_->setPosition(0, 0);
    });
}

void NoseScreen::menuMakeFalse() {
    dial_.menuMakeFalse();
}

void NoseScreen::partClicked(BodyPart part) {
    setTouchEnabled(true);
    if (machineBusy_) return;
    helping::playSounds(kButtonSound);
    machineBusy_ = true;
    if (hint_) hint_->progress();
    inWork_[bodyPartIndex(part)] = true;
    // The part's popup comes once it is cut, seconds from now: its variants are decoded meanwhile.
    decodePicturesForPart(screens::kNoseScreen, part);

    const BodyPartInfo& info = bodyPartInfo(part);
    machine_ = scaledSprite(kMachineImage);
    Point start = design(kMachineStartX, info.machineStartY);
    machine_->setPosition(start);
    blade_ = spriteOrStandIn(kBladeImage);
    blade_->setPosition(fractionOf(machine_, kBladePosition));
    blade_->setAnchorPoint(kBladeAnchor);
    machine_->addChild(blade_);
    addChild(machine_, kMachineZ);
    float row = design(kMachineInX, info.machineWorkY).y;
    float fitted = cuttingRow(part, row);
    if (fitted != row) {
        // The robot stands elsewhere than the design's rows expect: the machine comes in level
        // with the part instead.
        row = fitted;
        machine_->setPositionY(row);
    }
    machine_->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.2f, Point(design(kMachineInX, 0).x, row)),
         engine::MoveTo::create(0.05f, Point(design(kMachineWorkX, 0).x, row))}));
    blade_->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.35f, 359)));
}

float NoseScreen::partButtonPitch() const {
    engine::Sprite* button = engine::Sprite::create(kBodyParts[0].buttonNormal);
    if (!button) return 0;
    engine::Size size = button->getContentSize();
    float pitch = std::min(size.width, size.height);
    // Neighbours closer than a button's size, along either axis, leave each other less room.
    engine::Size disc = dial_.disc()->getContentSize();
    for (const BodyPartInfo& a : kBodyParts) {
        for (const BodyPartInfo& b : kBodyParts) {
            if (&a == &b) continue;
            float dx = std::abs(a.buttonPosition.x - b.buttonPosition.x) * disc.width;
            float dy = std::abs(a.buttonPosition.y - b.buttonPosition.y) * disc.height;
            pitch = std::min(pitch, std::max(dx, dy));
        }
    }
    return pitch;
}

engine::Sprite* NoseScreen::cutTarget(BodyPart part) const {
    return robot_.part(part);
}

float NoseScreen::cuttingRow(BodyPart part, float designRow) const {
    engine::Sprite* target = cutTarget(part);
    // What cuts: the saw's disc, or the machine's body when the saw's picture is missing (see
    // sawTouches). The disc turns about its centre, so its height above the machine's row never
    // changes.
    float above = 0;
    float halfHeight = 0;
    if (std::optional<helping::WorkingEnd> disc = helping::workingEndOnWindow(blade_)) {
        above = disc->centre.y - machine_->getPositionY();
        halfHeight = disc->radius;
    } else {
        engine::Rect body = helping::drawnOnWindow(machine_);
        above = body.midY() - machine_->getPositionY();
        halfHeight = body.size.height / 2;
    }
    engine::Rect goal = helping::drawnOnWindow(target);
    float centre = designRow + above;
    float overlap =
        std::min(centre + halfHeight, goal.maxY()) - std::max(centre - halfHeight, goal.minY());
    if (overlap >= std::min(2 * halfHeight, goal.size.height) * kRowBite) return designRow;
    return goal.midY() - above;
}

bool NoseScreen::sawTouches(engine::Sprite* target) const {
    // Without the saw's picture (logged when it was missing) the machine's body cuts instead.
    if (!helping::workingEndOnWindow(blade_)) {
        return helping::drawnOnWindow(machine_).intersectsRect(helping::drawnOnWindow(target));
    }
    return helping::workingEndTouches(blade_, target);
}

bool NoseScreen::partInWork(BodyPart& part) const {
    for (const BodyPartInfo& info : kBodyParts) {
        if (inWork_[bodyPartIndex(info.part)]) {
            part = info.part;
            return true;
        }
    }
    return false;
}

void NoseScreen::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    // Nothing moves yet, but a finger on the machine or its saw is a right move for the hint.
    BodyPart part;
    if (touches.empty() || !hint_ || !partInWork(part)) return;
    Point location = touches.front()->getLocation();
    if (helping::ifContainPoint(machine_, convertToNodeSpace(location)) ||
        helping::workingEndContains(blade_, location)) {
        hint_->progress();
    }
}

void NoseScreen::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    Point location = touches.front()->getLocation();
    BodyPart part;
    if (!partInWork(part)) return;
    // Children take the spinning saw as readily as the machine's body: either one drags.
    if (!helping::ifContainPoint(machine_, convertToNodeSpace(location)) &&
        !helping::workingEndContains(blade_, location)) {
        return;
    }

    // The machine keeps to its row and follows the finger sideways only.
    machine_->setPosition(location.x, machine_->getPositionY());
    if (hint_) hint_->progress();

    engine::Sprite* target = cutTarget(part);
    if (!sawTouches(target)) return;

    setTouchEnabled(false);
    helping::playSounds(kCutSound);
    scheduleOnce([this](float) { machineStopActions(); }, kMachineStopActionsDelay,
                 kMachineStopActionsKey);

    engine::Sprite* sprite = robot_.part(part);
    if (part == BodyPart::Chest) {
        robot_.chestDial->setVisible(false);
        sprite->setOpacity(0);
    } else {
        float factor = bodyPartInfo(part).dropFactor;
        sprite->runAction(engine::MoveTo::create(
            1.5f, Point(sprite->getPositionX(), sprite->getPositionY() * factor)));
    }
}

void NoseScreen::machineStopActions() {
    blade_->stopAllActions();
    scheduleOnce([this](float) { machineGoesOut(); }, kMachineGoesOutDelay, kMachineGoesOutKey);
    engine::AudioEngine::shared().stopAllEffects();
}

void NoseScreen::machineGoesOut() {
    machine_->runAction(engine::MoveTo::create(
        1.0f, Point(machine_->getPositionX() * 10, machine_->getPositionY())));
    setTouchEnabled(false);
    BodyPart part;
    if (!partInWork(part)) return;
    inWork_[bodyPartIndex(part)] = false;
    schedulePopup(part);
}

void NoseScreen::schedulePopup(BodyPart part) {
    Handler popup = kPopups[bodyPartIndex(part)];
    scheduleOnce([this, popup](float) { (this->*popup)(); }, 0.4f, kPopupKeys[bodyPartIndex(part)]);
}

void NoseScreen::partPopup(BodyPart part) {
    setTouchEnabled(true);
    if (part == BodyPart::Chest) robot_.chestDial->setVisible(true);
    if (partButtonMenu_) partButtonMenu_->setEnabled(false);
    if (controlMenu_) controlMenu_->setEnabled(false);

    partPopup_ = scaledSprite(kPopupImage);
    partPopup_->setPosition(design(kPopupPoint));

    const BodyPartInfo& info = bodyPartInfo(part);
    Selection selection = kSelections[bodyPartIndex(part)];
    std::vector<engine::MenuItem*> items;
    for (int variant = 1; variant <= kVariantCount; ++variant) {
        const char* picture = info.popupPictures[variant - 1];
        auto* item =
            engine::MenuItemImage::create(picture, picture, [this, selection](engine::Ref* sender) {
                (this->*selection)(sender);
            });
        if (!item) continue;
        item->setTag(variant);
        item->setPosition(fractionOf(partPopup_, info.popupPositions[variant - 1]));
        items.push_back(item);
    }
    popupMenu_ = engine::Menu::createWithItems(items);
    popupMenu_->setPosition(0, 0);
    partPopup_->addChild(popupMenu_);
    addChild(partPopup_, kPopupZ);
}

void NoseScreen::partSelection(BodyPart part, engine::Ref* sender) {
    auto* item = static_cast<engine::Node*>(sender);
    int choice = item->getTag();
    choices_[bodyPartIndex(part)] = choice;
    engine::SettingsStore::shared().setInt(bodyPartInfo(part).key, choice);

    partPopup_->setVisible(false);
    if (partButtonMenu_) partButtonMenu_->setEnabled(true);
    if (controlMenu_) controlMenu_->setEnabled(true);

    // Show the chosen picture on the same sprite and undo the drop of the cut. A stand-in for a
    // missing picture takes the chosen one's size, so what hangs from it is laid out again.
    engine::Sprite* sprite = robot_.part(part);
    sprite->setTexture(bodyPartImage(part, choice));
    if (part == BodyPart::Chest) {
        sprite->setPosition(chestPositionOnRing(ringAnchor_, sprite, kChestReplaceFactor));
        sprite->setOpacity(255);
    } else {
        sprite->setPosition(partPositionInParent(part, sprite->getParent()));
    }
    placeHangingParts(robot_, part);
    machineBusy_ = false;
    if (hint_) hint_->progress();
}

void NoseScreen::nextScene() {
    helping::playSounds(kButtonSound);
    unscheduleAllCallbacks();
    if (hint_) hint_->stop();
    finishFlurry(screens::kNoseScreen);
    HostBridge::shared().send(messages::kHideAdmob);
    engine::Director::shared().replaceScene(
        engine::TransitionFade::create(1.5f, FinalScreen::scene()));
}

void NoseScreen::onBackKey() {
    backToMainMenu(screens::kNoseScreen);
}

void NoseScreen::inmobiDelay() {
    HostBridge::shared().send(messages::kCallAdmob);
}

void NoseScreen::callAdd() {
    HostBridge::shared().send(messages::kCallLeadBoltDirectDeal);
}

} // namespace game
