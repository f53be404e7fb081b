/*
 * Turns a button and a disc in half-turn steps about a hinge on the left edge. The screen calls
 * addMenu and then startFolded or startOpen, which create the disc that press and swing need.
 * press turns the disc and sets busy_, and a timer on the screen clears it when the turn ends. The
 * timers capture this dial, so it has to outlive them.
 */
#include "game/core/tool_dial.h"

#include <cmath>

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "game/core/helping.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"

namespace game {

namespace {

constexpr const char* kCircleRotationKey = "circleRotation";
constexpr const char* kMenuMakeFalseKey = "menuMakeFalse";
constexpr float kHalfTurn = 180.0f;

engine::Point design(engine::Point point) {
    return Utils::makeMultiresolutionPoints(point);
}

} // namespace

ToolDial::ToolDial(engine::Node* screen, const ToolDialStyle& style)
    : screen_(screen), style_(style) {}

engine::Menu* ToolDial::addMenu(std::function<void()> onTap,
                                const std::vector<engine::MenuItem*>& others) {
    button_ = engine::MenuItemImage::create(kButtonPicture, kButtonPicture,
                                            [onTap = std::move(onTap)](engine::Ref*) { onTap(); });
    if (button_) {
        Utils::makeMultiResolution(button_);
        button_->setAnchorPoint({0.0f, 0.5f});
    } else {
        engine::log("ToolDial: the dial button's picture \"%s\" is missing", kButtonPicture);
    }
    std::vector<engine::MenuItem*> items = {button_};
    items.insert(items.end(), others.begin(), others.end());
    engine::Menu* menu = engine::Menu::createWithItems(items);
    menu->setPosition(0, 0);
    screen_->addChild(menu, kMenuZ);
    return menu;
}

void ToolDial::startFolded() {
    if (button_) {
        // Anchored at its left middle, the button turned by 180 degrees points left from the
        // parked x of -153.6, outside the window.
        button_->runAction(engine::RotateBy::create(kSwingSeconds, kHalfTurn));
        button_->setPosition(design(kParked));
    }
    screen_->scheduleOnce([this](float) { circleRotation(); }, style_.swingInDelay,
                          kCircleRotationKey);
    addDisc(kParked);
    disc_->runAction(engine::RotateBy::create(kSwingSeconds, kHalfTurn));
}

void ToolDial::startOpen() {
    if (button_) button_->setPosition(design(kHinge));
    addDisc(kHinge);
    disc_->setAnchorPoint({0.0f, 0.5f});
    disc_->setRotation(0);
}

void ToolDial::addDisc(engine::Point at) {
    disc_ = spriteOrStandIn(kDiscPicture);
    Utils::makeMultiResolution(disc_);
    screen_->addChild(disc_, kDiscZ);
    disc_->setPosition(design(at));
}

void ToolDial::circleRotation() {
    if (!button_) return;
    // Either way the turn adds 180 to the 180 from startFolded, so the button ends upright at 360.
    if (style_.swingIn == DialSwingIn::Glides) {
        button_->runAction(
            engine::Spawn::create({engine::MoveTo::create(kSwingSeconds, design(kHinge)),
                                   engine::RotateBy::create(kSwingSeconds, kHalfTurn)}));
    } else {
        button_->setPosition(design(kHinge));
        button_->runAction(engine::RotateBy::create(kSwingSeconds, kHalfTurn));
    }
}

bool ToolDial::press(const std::function<void()>& accepted) {
    if (style_.everyTapSound) helping::playSounds(style_.everyTapSound);
    // A second turn started midway would add to the first, 360 in all, and bring the disc back to
    // where it began.
    if (busy_) return false;
    helping::playSounds(style_.acceptedSound);
    busy_ = true;
    swing();
    if (accepted) accepted();
    screen_->scheduleOnce([this](float) { menuMakeFalse(); }, kSwingSeconds, kMenuMakeFalseKey);
    return true;
}

void ToolDial::menuMakeFalse() {
    busy_ = false;
}

void ToolDial::swing() {
    // startFolded leaves the disc at the parked point without this anchor, so both are set before
    // the turn.
    disc_->setAnchorPoint({0.0f, 0.5f});
    disc_->setPosition(design(kHinge));
    disc_->runAction(engine::RotateBy::create(kSwingSeconds, -kHalfTurn));
}

void ToolDial::growToFit(engine::Size room) {
    // The disc is already scaled when this returns; the button follows by the same factor. Before
    // a start method has run disc_ is null, the factor is 1 and nothing grows.
    float grown = Utils::fitTouchTargets(disc_, room);
    if (button_ && grown > 1) button_->setScale(button_->getScaleX() * grown);
}

bool ToolDial::isOpen() const {
    // Swings keep subtracting 180, so the angle is reduced first: -360 leaves 0, open, while -180
    // stays 180 in size, folded. The 1 degree margin absorbs rounding.
    return disc_ && !busy_ && std::fabs(std::remainder(disc_->getRotation(), 360.0f)) < 1.0f;
}

} // namespace game
