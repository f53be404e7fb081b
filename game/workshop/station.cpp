/*
 * Builds the screen shared by the repair stations and runs it, steered by a StationDescription.
 * Control starts in init, which prepares input and flags and calls createGameScreen; that makes
 * the common layers, lets the subclass add its own sprites through virtual hooks, and then places
 * everything. From there on callbacks drive the station: the dial button swings the disc and moves
 * the tray, the tool item runs the subclass's toolHandler, and replace or onBackKey leaves the
 * screen. The flag leaving_ ties these exits together and also silences the station's timed host
 * message.
 */
#include "game/workshop/station.h"

#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/services/audio_engine.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"

namespace game {

namespace {

constexpr const char* kBackground = "cleaning-bg.png";
constexpr const char* kRing = "ring.png";
constexpr const char* kWorkbench = "cleaning-table.png";
constexpr const char* kTray = "tray.png";
constexpr const char* kChestDial = "Dial-1.png";
constexpr const char* kScreenChangeSound = "screenChange.mp3";

constexpr const char* kCallAddKey = "callAdd";
constexpr const char* kPopupKey = "popup";
// Both tray moves carry this tag, so that starting one can cancel the other while it is still
// running.
constexpr int kTrayActionTag = 31;

// The dial clicks only when a tap is taken; the battery cell station's button, which starts
// folded, glides back in 2.0 s after it swung out.
constexpr ToolDialStyle kDialStyle{nullptr, ToolDial::kSound, 2.0f, DialSwingIn::Glides};

// A damage overlay: its picture and its place as fractions of the robot image's content size.
struct Overlay {
    const char* file;
    float x;
    float y;
};

// Table order becomes the index order of dirt_, because creation and placement both walk the table
// by index. The same holds for the dents, screws and rust.
constexpr Overlay kDirt[] = {{"blackDirt1.png", 0.46f, 0.95f}, {"blackDirt2.png", 0.4f, 0.86f},
                             {"blackDirt3.png", 0.56f, 0.83f}, {"blackDirt4.png", 0.4f, 0.66f},
                             {"blackDirt5.png", 0.85f, 0.5f},  {"blackDirt6.png", 0.33f, 0.42f},
                             {"blackDirt7.png", 0.08f, 0.34f}};
constexpr Overlay kDents[] = {{"dent1.png", 0.38f, 0.64f},
                              {"dent2.png", 0.6f, 0.63f},
                              {"dent3.png", 0.77f, 0.62f},
                              {"dent4.png", 0.32f, 0.16f},
                              {"dent5.png", 0.65f, 0.18f}};
constexpr Overlay kScrews[] = {{"screw2.png", 0.33f, 0.75f}, {"screw3.png", 0.64f, 0.75f},
                               {"screw4.png", 0.11f, 0.65f}, {"screw5.png", 0.3f, 0.59f},
                               {"screw6.png", 0.73f, 0.55f}, {"screw7.png", 0.92f, 0.45f},
                               {"screw8.png", 0.69f, 0.43f}, {"screw9.png", 0.2f, 0.18f}};
constexpr Overlay kRust[] = {{"rust1.png", 0.4f, 0.93f},  {"rust2.png", 0.58f, 0.7f},
                             {"rust3.png", 0.8f, 0.68f},  {"rust4.png", 0.23f, 0.63f},
                             {"rust5.png", 0.48f, 0.48f}, {"rust6.png", 0.34f, 0.198f},
                             {"rust7.png", 0.62f, 0.14f}};
constexpr Overlay kChestDialPlace{kChestDial, 0.49f, 0.7f};
// Screws lie beneath the robot image; every other overlay above it.
constexpr int kScrewZ = -1;
constexpr int kOverlayZ = 4;

// The result is in the node's own space, so it suits children of that node only. On a node with a
// content size of 200 by 400, the fractions 0.46 and 0.95 give (92, 380).
engine::Point fractionOf(engine::Node* node, float x, float y) {
    engine::Size size = node->getContentSize();
    return {x * size.width, y * size.height};
}

} // namespace

// Indexed by StationTool cast to int, so the rows must keep the order of that enum. Fractions may
// pass 1 or fall below 0, which puts a tool's position just outside the disc's content area.
const std::array<ToolSlot, kToolCount>& Station::toolSlots() {
    static const std::array<ToolSlot, kToolCount> slots = {{
        {"Bettry-1.png", "Bettry-2.png", 0.29f, 1.03f},
        {"Hammer-1.png", "Hammer-2.png", 0.72f, 0.93f},
        {"Cleaning-1.png", "Cleaning-2.png", 1.0f, 0.72f},
        {"Oil-1.png", "Oil-2.png", 1.04f, 0.36f},
        {"Pelass-1.png", "Pelass-2.png", 0.8f, 0.06f},
        {"Polish-1.png", "Polish-2.png", 0.3f, -0.03f},
    }};
    return slots;
}

// The description is held by reference, not copied, so it must outlive the station.
Station::Station(const StationDescription& description)
    : dial_(this, kDialStyle), description_(description) {}

// The format must take exactly one int: "robot%d.png" with 3 gives "robot3.png". A result longer
// than 127 characters is cut off there, as snprintf keeps the last byte for the terminator.
std::string Station::formatName(const char* format, int number) {
    char name[128];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

engine::Sprite* Station::robotPicture(const StationDescription& description, int robotIndex) {
    engine::Sprite* robot = spriteOrStandIn(formatName(description.robotImageFormat, robotIndex));
    Utils::makeMultiResolution(robot);
    return robot;
}

engine::Point Station::designPoint(engine::Point point) {
    return Utils::makeMultiresolutionPoints(point);
}

bool Station::init() {
    if (!engine::Layer::init()) return false;
    setBackKeyEnabled(true);
    winSize_ = engine::Director::shared().getWinSize();
    // The battery cell station takes touches from the start and drops them again in menuOpen;
    // the others wait until the tool handler switches them on.
    if (description_.dialStart == DialStart::SwingsIn) setTouchEnabled(true);
    // Must match where the tray is first placed, since a toggling station decides from this flag
    // which way the first dial tap sends it.
    trayIn_ = description_.trayStartsIn;
    startFlurry(description_.screenName);
    // The folded dial is put up before the screen is built; an already open one waits until the
    // end of createGameScreen, when the station's own elements exist.
    if (description_.dialStart == DialStart::SwingsIn) menuOpen();
    createGameScreen();
    if (description_.adTiming == AdTiming::CallAddAfterInitialisation) scheduleAdTimer();
    return true;
}

// Sprites are all made before they are placed, because the robot's place depends on the ring and
// the overlays' places on the robot. A subclass can count on the damage overlays existing in
// createStationElements, but on the common layers having their positions only from
// positionStationElements onwards.
void Station::createGameScreen() {
    engine::AudioEngine::shared().pauseAllEffects();
    robotIndex_ = engine::SettingsStore::shared().getInt(keys::kRobotSelect);
    if (description_.playsScreenChange) helping::playSounds(kScreenChangeSound);

    background_ = spriteOrStandIn(kBackground);
    Utils::makeFullSize(background_);
    addChild(background_, 0);

    settings_ = addSettingsOverlay(this);

    ringAnchor_ = spriteOrStandIn(kRing);
    Utils::makeMultiResolution(ringAnchor_);
    addChild(ringAnchor_, 1);
    // Never meant to be seen: it serves as the point from which the robot and the workbench are
    // placed.
    ringAnchor_->setOpacity(0);

    workbench_ = spriteOrStandIn(kWorkbench);
    Utils::makeMultiResolution(workbench_);
    addChild(workbench_);

    robotImage_ = robotPicture(description_, robotIndex_);
    addChild(robotImage_, 2);

    // With TrayMode::None tray_ stays null, and the placement below and both tray moves test for
    // that.
    if (description_.tray != TrayMode::None) {
        tray_ = spriteOrStandIn(kTray);
        Utils::makeMultiResolution(tray_);
        addChild(tray_, 2);
    }
    createTrayElements();

    addDamageOverlays();
    createStationElements();

    background_->setPosition(winSize_.width / 2, winSize_.height / 2);
    ringAnchor_->setPosition(designPoint({384.0f, 81.92f}));
    // Stacks the ring's height and 0.3 of the robot's height on the ring's position. With the ring
    // at y 80 and 100 high, and a robot 500 high, y becomes 80 + 100 + 150 = 330.
    engine::Point robotAt(ringAnchor_->getPositionX(),
                          ringAnchor_->getPositionY() + ringAnchor_->boundingBox().size.height +
                              0.3f * robotImage_->boundingBox().size.height);
    robotImage_->setPosition(robotAt);
    workbench_->setPosition(robotAt);
    if (tray_) {
        tray_->setPosition(designPoint(description_.trayStartsIn ? kTrayIn : kTrayStartOffScreen));
    }
    // Overlays go to their places in the order they were made.
    auto place = [this](const std::vector<engine::Sprite*>& sprites, const Overlay* table) {
        // Bounded by the sprites, not the table, so a damage set this station leaves out is an
        // empty vector and places nothing.
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            sprites[i]->setPosition(fractionOf(robotImage_, table[i].x, table[i].y));
        }
    };
    place(dirt_, kDirt);
    place(dents_, kDents);
    place(screws_, kScrews);
    place(rust_, kRust);
    if (chestDial_ && description_.damage.chestDial) {
        chestDial_->setPosition(fractionOf(robotImage_, kChestDialPlace.x, kChestDialPlace.y));
    }
    positionStationElements();

    startStationElements();
    if (description_.adTiming == AdTiming::SentAtBuild) sendAdMessage();

    if (description_.dialStart == DialStart::AlreadyOpen) {
        // The tools must be on the disc before the hook runs, since afterDialOpen may build on
        // them.
        alreadyOpen();
        afterDialOpen();
    }
    if (description_.adTiming == AdTiming::CallAddAfterBuild ||
        description_.adTiming == AdTiming::PopupAfterBuild) {
        scheduleAdTimer();
    }

    // Comes last, when the dial and the station's elements are in place. The path is worked out
    // when the callback runs, so it follows the state of the tool and dial at that moment.
    hint_ = Hint::create([this] { return hintPath(); });
    if (hint_) {
        addChild(hint_, kHintZ);
        hint_->answerTaps([this](engine::Point at) { return strayTap(at); });
    }
}

// Stages are tried from the latest to the earliest, so a tool already taken wins even while the
// dial is open. The list is empty when there is no dial button to point at either.
std::vector<engine::Point> Station::hintPath() const {
    if (engine::Node* tool = hintTool()) {
        return Hint::dragPath(tool, hintWorkingEnd(), hintTarget());
    }
    // The tool waits on the dial: point at it when the disc is open, else at the dial button.
    if (toolItem_ && dial_.isOpen()) return {Hint::centreOf(toolItem_)};
    if (dial_.button()) return {Hint::centreOf(dial_.button())};
    return {};
}

void Station::hintProgress() {
    if (hint_) hint_->progress();
}

void Station::hintStop() {
    if (hint_) hint_->stop();
}

// Overlays become children of the robot image, so robotImage_ must exist first, and their
// positions are relative to it.
void Station::addDamageOverlays() {
    auto add = [this](std::vector<engine::Sprite*>& into, const Overlay* table, std::size_t count,
                      int z) {
        for (std::size_t i = 0; i < count; ++i) {
            engine::Sprite* overlay = spriteOrStandIn(table[i].file);
            robotImage_->addChild(overlay, z);
            into.push_back(overlay);
        }
    };
    const DamageSets& sets = description_.damage;
    if (sets.dirt) add(dirt_, kDirt, std::size(kDirt), kOverlayZ);
    if (sets.dents) add(dents_, kDents, std::size(kDents), kOverlayZ);
    if (sets.screws) add(screws_, kScrews, std::size(kScrews), kScrewZ);
    if (sets.rust) add(rust_, kRust, std::size(kRust), kOverlayZ);
    if (sets.chestDial) {
        chestDial_ = spriteOrStandIn(kChestDial);
        robotImage_->addChild(chestDial_, kOverlayZ);
    }
}

// Makes no tools: for a folded dial they are built on the first accepted tap, in menuClicked.
void Station::menuOpen() {
    setTouchEnabled(false);
    dial_.addMenu([this] { menuClicked(); });
    dial_.startFolded();
}

void Station::circleRotation() {
    dial_.circleRotation();
}

void Station::alreadyOpen() {
    dial_.addMenu([this] { menuClicked(); });
    dial_.startOpen();
    createTools();
}

// Only the station's own tool is a live menu item; the others are plain dimmed sprites that run no
// handler. For Oil, own is 3, so slots 0, 1, 2, 4 and 5 are dimmed. The dial's disc must exist, as
// its size sets the places.
void Station::createTools() {
    const auto& slots = toolSlots();
    const int own = static_cast<int>(description_.tool);
    toolItem_ = engine::MenuItemImage::create(slots[own].normalImage, slots[own].selectedImage,
                                              [this](engine::Ref*) {
                                                  hintProgress();
                                                  toolHandler();
                                              });
    toolMenu_ = engine::Menu::create();
    toolMenu_->setPosition(0, 0);
    if (toolItem_) {
        toolItem_->setPosition(fractionOf(dial_.disc(), slots[own].x, slots[own].y));
        toolMenu_->addChild(toolItem_);
    } else {
        engine::log("Station: the tool picture \"%s\" is missing", slots[own].normalImage);
    }
    for (int tool = 0; tool < kToolCount; ++tool) {
        if (tool == own) continue;
        engine::Sprite* icon = spriteOrStandIn(slots[tool].normalImage);
        icon->setOpacity(kDimmedOpacity);
        icon->setPosition(fractionOf(dial_.disc(), slots[tool].x, slots[tool].y));
        dial_.disc()->addChild(icon, -1);
        dimmedIcons_.push_back(icon);
    }
    // As with the screws on the robot, z -1 puts the tools beneath the disc's own picture.
    dial_.disc()->addChild(toolMenu_, -1);
}

void Station::menuClicked() {
    dial_.press([this] {
        hintProgress();
        // A set toolMenu_ means the tools have been made, so later taps do not add a second set.
        if (!toolMenu_) createTools();
        onDialTapped();
        if (description_.tray == TrayMode::Toggles) {
            if (trayIn_) {
                trayMoveOut();
            } else {
                trayMoveIn();
            }
        } else if (description_.tray == TrayMode::SlidesInOnly) {
            trayMoveIn();
        }
    });
}

void Station::menuMakeFalse() {
    dial_.menuMakeFalse();
}

// The flag flips as the slide starts, not when it ends, so a tap within the 0.5 s turns the tray
// round from wherever it is. The running move is stopped first, or two moves would pull at the
// tray at once.
void Station::trayMoveIn() {
    if (!tray_) return;
    tray_->stopActionByTag(kTrayActionTag);
    engine::Action* move = engine::MoveTo::create(kTraySeconds, designPoint(kTrayIn));
    move->setTag(kTrayActionTag);
    tray_->runAction(move);
    trayIn_ = true;
}

// Ends at x -153.6, further left than the off-screen start at -122.88. The hook runs as the slide
// begins, and not at all without a tray.
void Station::trayMoveOut() {
    if (!tray_) return;
    tray_->stopActionByTag(kTrayActionTag);
    engine::Action* move = engine::MoveTo::create(kTraySeconds, designPoint(kTrayOut));
    move->setTag(kTrayActionTag);
    tray_->runAction(move);
    trayIn_ = false;
    onTrayMovedOut();
}

// Whichever of this and onBackKey comes first sets leaving_, and the other then does nothing, so
// the station is finished and left only once.
void Station::replace() {
    if (leaving_) return;
    leaving_ = true;
    finishFlurry(description_.screenName);
    if (description_.hideAdmobAtHandOver) HostBridge::shared().send(messages::kHideAdmob);
    if (!description_.nextScene) {
        engine::log("Station: %s names no next screen", description_.screenName);
        return;
    }
    engine::Director::shared().replaceScene(description_.nextScene());
}

void Station::onBackKey() {
    if (leaving_) return;
    leaving_ = true;
    backToMainMenu(description_.screenName);
}

void Station::callAdd() {
    sendAdMessage();
}

void Station::popup() {
    sendAdMessage();
}

void Station::sendAdMessage() {
    // The one-shot timer can fire after the station has begun to leave, and the message is then
    // dropped.
    if (leaving_ || !description_.adMessage) return;
    HostBridge::shared().send(description_.adMessage);
}

// Reached only for the three timed values of adTiming: init schedules one of them and
// createGameScreen the other two, so a station never gets two timers.
void Station::scheduleAdTimer() {
    if (description_.adTiming == AdTiming::PopupAfterBuild) {
        scheduleOnce([this](float) { popup(); }, description_.adDelay, kPopupKey);
    } else {
        scheduleOnce([this](float) { callAdd(); }, description_.adDelay, kCallAddKey);
    }
}

} // namespace game
