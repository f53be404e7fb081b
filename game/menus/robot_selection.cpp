/*
 * Builds the choice screen and turns touches into a stored robot number. init() creates the robots
 * at one spot with only the first visible; the arrows then move that visibility through
 * showRobotAfter(), so no index of the current robot is kept. Pressing a robot requests its
 * pictures ahead, and letting go without a choice repeats the request one tick later with 0 in
 * place of its number. A tap reaches robotClick(), which sets chosen_ to silence that pending
 * step, writes the settings and slides to the workshop.
 */
#include "game/menus/robot_selection.h"

#include <string>

#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/services/audio_engine.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/core/pictures_ahead.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/workshop/cell_robot.h"

namespace game {

namespace {

// Schedule keys and delays, in seconds.
constexpr const char* kCallAddKey = "callAdd";
constexpr float kCallAddDelay = 1.8f;
// A finger let go of a robot: on the next tick, unless it chose the robot.
constexpr const char* kLetGoOfPressKey = "letGoOfPress";

} // namespace

engine::Scene* RobotSelection::scene() {
    return sceneWithLayer<RobotSelection>();
}

RobotSelection* RobotSelection::create() {
    return createScreenLayer<RobotSelection>();
}

bool RobotSelection::init() {
    if (!engine::Layer::init()) return false;
    setBackKeyEnabled(true);
    // The window size must be known before createGameScreen(), which places the banner from it.
    win_ = engine::Director::shared().getWinSize();
    setTouchEnabled(true);
    startFlurry(screens::kRobotSelection);
    createGameScreen();
    return true;
}

void RobotSelection::createGameScreen() {
    // Effects are paused before the new sound starts, so that the pause cannot catch it too.
    engine::AudioEngine::shared().pauseAllEffects();
    helping::playSounds("screenChange.mp3");

    addWindowBackground(this, "BG1.png");
    engine::Sprite* banner = spriteOrStandIn("character-select-banner.png");
    Utils::makeMultiResolution(banner);
    banner->setPosition(0.5f * win_.width, 0.91f * win_.height);
    addChild(banner, 1);
    engine::Sprite* ring = spriteOrStandIn("ring.png");
    Utils::makeMultiResolution(ring);
    ring->setPosition(Utils::makeMultiresolutionPoints({384.0f, 81.92f}));
    addChild(ring, 2);

    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(0, 0);
    // If create() gives null, the slot stays null, which is why the later loops over robots_ test
    // each pointer. Counting starts at 1 because the tag is the number robotClick() stores.
    for (int n = 1; n <= kRobotCount; ++n) {
        std::string file = "Char-select-" + std::to_string(n) + ".png";
        auto* robot = engine::MenuItemImage::create(
            file, file, [this](engine::Ref* sender) { robotClick(sender); });
        robots_[n - 1] = robot;
        if (!robot) continue;
        Utils::makeMultiResolution(robot);
        robot->setTag(n);
        // showRobotAfter() finds the current robot by its visibility, so no more than one may be
        // visible at a time.
        robot->setVisible(n == 1);
        robot->setHeldCallback(
            [this](engine::MenuItem* held, bool down) { robotHeld(held, down); });
        menu->addChild(robot);
    }
    // All four stand where robot 1 stands, measured after scaling.
    if (robots_[0]) {
        float lift = 0.295f * robots_[0]->boundingBox().size.height;
        // With the ring at y 82 and 100 tall and robot 1 400 tall, lift is 118 and the robots
        // stand at y 300.
        engine::Point at(ring->getPositionX(),
                         ring->getPositionY() + ring->boundingBox().size.height + lift);
        for (engine::MenuItemImage* robot : robots_) {
            if (robot) robot->setPosition(at);
        }
    }
    auto* back = engine::MenuItemImage::create("Back-button-1.png", "Back-button-2.png",
                                               [this](engine::Ref*) { backRobot(); });
    if (back) {
        Utils::makeMultiResolution(back);
        back->setPosition(Utils::makeMultiresolutionPoints({92.16f, 174.08f}));
        menu->addChild(back);
    }
    auto* next = engine::MenuItemImage::create("Next-button-1.png", "Next-button-2.png",
                                               [this](engine::Ref*) { nextRobot(); });
    if (next) {
        Utils::makeMultiResolution(next);
        next->setPosition(Utils::makeMultiresolutionPoints({637.44f, 174.08f}));
        menu->addChild(next);
    }
    addChild(menu, 26);

    // The target is looked up when the hint asks for it, so it follows the arrows; with no robot
    // visible the list is empty.
    hint_ = Hint::create([this]() -> std::vector<engine::Point> {
        for (engine::MenuItemImage* robot : robots_) {
            if (robot && robot->isVisible()) return {Hint::centreOf(robot)};
        }
        return {};
    });
    if (hint_) addChild(hint_, kHintZ);

    scheduleOnce([this](float) { callAdd(); }, kCallAddDelay, kCallAddKey);
}

void RobotSelection::callAdd() {
    HostBridge::shared().send(messages::kCallAdmobInterstitial);
}

void RobotSelection::showRobotAfter(int step) {
    helping::playSounds("changeRobot.mp3");
    if (hint_) hint_->progress();
    for (int i = 0; i < kRobotCount; ++i) {
        if (!robots_[i] || !robots_[i]->isVisible()) continue;
        robots_[i]->setVisible(false);
        // Adding kRobotCount keeps the left side of % from going negative: back from robot 1 gives
        // (0 - 1 + 4) % 4 = 3, robot 4, and next from robot 4 gives (3 + 1 + 4) % 4 = 0, robot 1.
        engine::MenuItemImage* following = robots_[(i + step + kRobotCount) % kRobotCount];
        if (following) following->setVisible(true);
        // Without this return, a step forward would meet the robot just shown later in the loop
        // and pass the visibility on again.
        return;
    }
}

void RobotSelection::nextRobot() {
    showRobotAfter(1);
}

void RobotSelection::backRobot() {
    showRobotAfter(-1);
}

void RobotSelection::robotHeld(engine::MenuItem* robot, bool down) {
    if (chosen_) return;
    if (down) {
        // A press lasts long enough for the worker to decode what this robot's station shows,
        // which the tap would otherwise decode on the main thread.
        unschedule(kLetGoOfPressKey);
        decodePicturesForRobot(screens::kRobotSelection, robot->getTag());
        return;
    }
    // The tap that chooses the robot comes just after the let-go, in the same input.
    scheduleOnce(
        [this](float) {
            // A screen left meanwhile (the back key) has handed the decoding to the next one.
            if (chosen_ || !isRunning()) return;
            // A robot selected again by now is under a finger, and its pictures are still wanted.
            for (engine::MenuItemImage* r : robots_)
                if (r && r->isSelected()) return;
            decodePicturesForRobot(screens::kRobotSelection, 0);
        },
        0, kLetGoOfPressKey);
}

void RobotSelection::robotClick(engine::Ref* sender) {
    auto* robot = dynamic_cast<engine::Node*>(sender);
    if (!robot) return;
    // Set before the settings are written and the slide begins, so that a let-go step already
    // scheduled by the same tap returns without replacing the decoding request.
    chosen_ = true;
    int index = robot->getTag();
    auto& store = engine::SettingsStore::shared();
    store.setInt(keys::kRobotSelect, index);
    store.flush();
    for (const char* part : keys::kBodyParts)
        store.setInt(part, index);
    finishFlurry(screens::kRobotSelection);
    slideToScene(CellRobot::scene(), 0.8f);
}

void RobotSelection::onBackKey() {
    backToMainMenu(screens::kRobotSelection);
}

} // namespace game
