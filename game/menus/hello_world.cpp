/*
 * Builds the main menu and brings it to life with keyed timers. createGameScreen places everything
 * in its starting state, then a stored flag picks the long opening, in which head and hand slide
 * onto the robot, or the short one, in which they are already attached. In both, the spark blinks
 * and the banner and buttons slide in later. Play leads to the game selection and the back key
 * ends the game, both closing this screen's session first, while the more-games button goes
 * through the parental gate and stays here.
 */
#include "game/menus/hello_world.h"

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "engine/services/audio_engine.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/core/parental_gate.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/menus/game_selection.h"
#include "game/promo/detail_for_cross_promotion.h"

namespace game {

namespace {

constexpr const char* kSparkKey = "sparkVisibility";
// The toggle out of step after every third flash.
constexpr const char* kSparkExtraKey = "sparkVisibilityExtra";

// The bounding box includes the node's scale, so sizes are right only after makeMultiResolution
// has run on the node.
engine::Size boxSize(engine::Node* node) {
    return node->boundingBox().size;
}

// Schedule keys and delays, in seconds.
constexpr const char* kMoveBannerKey = "moveBanner";
constexpr const char* kMoveButtonsKey = "moveButtons";
constexpr const char* kCallAddKey = "callAdd";
constexpr const char* kStopHeadHandKey = "stopHeadHand";
// The long opening needs the robot finished first: the slide ends at 1.2 s, and the settling move
// runs from 1.3 s to 1.4 s. The banner follows at 1.5 s and the buttons at 1.7 s.
constexpr float kMoveBannerFirstTimeDelay = 1.5f;
constexpr float kMoveButtonsFirstTimeDelay = 1.7f;
constexpr float kMoveBannerDelay = 0.5f;
constexpr float kMoveButtonsDelay = 0.8f;
constexpr float kCallAddDelay = 1.8f;
constexpr float kStopHeadHandDelay = 1.3f;

} // namespace

engine::Scene* HelloWorld::scene() {
    return sceneWithLayer<HelloWorld>();
}

HelloWorld* HelloWorld::create() {
    return createScreenLayer<HelloWorld>();
}

bool HelloWorld::init() {
    if (!engine::Layer::init()) return false;
    setBackKeyEnabled(true);
    win_ = engine::Director::shared().getWinSize();
    setTouchEnabled(true);
    // Only the first menu of a launch starts the fetch; the host bridge keeps that one alive.
    DetailForCrossPromotion::create()->callForInformation(this);
    // Starting with true makes the first sparkVisibility call an invisible one.
    blink_ = true;
    blinkCounter_ = 0;
    startFlurry(screens::kMain);
    createGameScreen();
    return true;
}

void HelloWorld::createGameScreen() {
    setTouchEnabled(false);

    background_ = spriteOrStandIn("Splash-bg-2.png");
    ring_ = spriteOrStandIn("ring.png");
    robot_ = spriteOrStandIn("Character.png");
    banner_ = spriteOrStandIn("Logo.png");
    head_ = spriteOrStandIn("Head.png");
    hand_ = spriteOrStandIn("Hand.png");
    spark_ = spriteOrStandIn("Spark.png");
    play_ = engine::MenuItemImage::create("Play-Butt-1.png", "Play-Butt-2.png",
                                          [this](engine::Ref*) { playButton(); });
    more_ = engine::MenuItemImage::create("More-Games-1.png", "More-Games-2.png",
                                          [this](engine::Ref*) { moreGames(); });
    // A missing button is not fatal: init still succeeds, and the later steps test play_ and more_
    // before using them.
    if (!play_ || !more_) {
        engine::log("HelloWorld: the main menu is missing a button and shows what it has");
    }

    Utils::makeFullSize(background_);
    for (engine::Node* node :
         {static_cast<engine::Node*>(ring_), static_cast<engine::Node*>(robot_),
          static_cast<engine::Node*>(banner_), static_cast<engine::Node*>(head_),
          static_cast<engine::Node*>(hand_), static_cast<engine::Node*>(spark_),
          static_cast<engine::Node*>(play_), static_cast<engine::Node*>(more_)}) {
        Utils::makeMultiResolution(node);
    }
    struct Placement {
        engine::Node* node;
        int z;
    };
    for (const Placement& p :
         {Placement{background_, 0}, Placement{ring_, 0}, Placement{robot_, 1},
          Placement{banner_, 1}, Placement{head_, 1}, Placement{hand_, 1}, Placement{spark_, 2}}) {
        addChild(p.node, p.z);
    }
    engine::Menu* menu = engine::Menu::create();
    // A menu at the origin lets moveButtons give the buttons plain window coordinates.
    menu->setPosition(0, 0);
    if (play_) menu->addChild(play_);
    if (more_) menu->addChild(more_);
    addChild(menu, 26);
    // These stay hidden until their own step shows them: sparkVisibility, moveBanner and
    // moveButtons.
    for (engine::Node* hidden :
         {static_cast<engine::Node*>(banner_), static_cast<engine::Node*>(spark_),
          static_cast<engine::Node*>(play_), static_cast<engine::Node*>(more_)}) {
        if (hidden) hidden->setVisible(false);
    }

    background_->setPosition(0.5f * win_.width, 0.5f * win_.height);
    // From here the places build on one another: the robot is measured from the ring, the head and
    // hand from the robot, and the spark from the head. Changing the order would read positions
    // that are not set yet.
    ring_->setPosition(Utils::makeMultiresolutionPoints({367.104f, 81.92f}));
    engine::Size rs = boxSize(robot_);
    robot_->setPosition(ring_->getPositionX() - 0.13f * rs.width,
                        ring_->getPositionY() + boxSize(ring_).height + 0.28f * rs.height);
    banner_->setPosition(Utils::makeMultiresolutionPoints({368.64f, 1024.0f}));
    engine::Point r = robot_->getPosition();
    engine::Size hs = boxSize(head_);
    // The head starts 1.03 robot widths left of its rest. With a robot 200 wide and a head 100
    // wide, it starts at r.x - 160 and rests at r.x + 46. The hand starts half its own width to
    // the right of its rest.
    head_->setPosition(r.x - 0.515f * rs.width - 0.57f * hs.width, r.y + 0.35f * rs.height);
    hand_->setPosition(r.x + rs.width + 0.25f * boxSize(hand_).width, r.y + 0.02f * rs.height);
    // Measured from the head's starting place, so this must stay ahead of the move to headRest
    // below, or the spark would shift by those 1.03 robot widths.
    spark_->setPosition(head_->getPositionX() + 0.85f * hs.width,
                        head_->getPositionY() + 0.25f * hs.height);

    if (engine::SettingsStore::shared().getBool(keys::kFirstTimeAnim)) {
        moveHeadHand();
        scheduleOnce([this](float) { moveBanner(); }, kMoveBannerFirstTimeDelay, kMoveBannerKey);
        scheduleOnce([this](float) { moveButtons(); }, kMoveButtonsFirstTimeDelay, kMoveButtonsKey);
    } else {
        // Without the slide there is nothing to wait for, so the spark starts at once, the banner
        // comes 1.0 s earlier and the buttons 0.9 s earlier.
        head_->setPosition(headRest());
        hand_->setPosition(handRest());
        scheduleSpark();
        scheduleOnce([this](float) { moveBanner(); }, kMoveBannerDelay, kMoveBannerKey);
        scheduleOnce([this](float) { moveButtons(); }, kMoveButtonsDelay, kMoveButtonsKey);
    }
    scheduleOnce([this](float) { callAdd(); }, kCallAddDelay, kCallAddKey);
}

// Worked out from the robot's current place and size, so the short opening and the settling move
// in stopHeadHand end at the same point.
engine::Point HelloWorld::headRest() const {
    engine::Point r = robot_->getPosition();
    engine::Size rs = boxSize(robot_);
    return {r.x + 0.515f * rs.width - 0.57f * boxSize(head_).width, r.y + 0.35f * rs.height};
}

engine::Point HelloWorld::handRest() const {
    engine::Point r = robot_->getPosition();
    engine::Size rs = boxSize(robot_);
    return {r.x + rs.width - 0.25f * boxSize(hand_).width, r.y + 0.02f * rs.height};
}

void HelloWorld::scheduleSpark() {
    schedule([this](float) { sparkVisibility(); }, kSparkKey, 0.3f, engine::kRepeatForever, 0.3f);
}

void HelloWorld::moveHeadHand() {
    helping::playSounds("HandandLegMove.mp3");
    engine::Point r = robot_->getPosition();
    engine::Size rs = boxSize(robot_);
    // The head aims 0.025 robot widths past its rest, 5 units for a robot 200 wide, and the hand
    // stops 0.03 of its width short. stopHeadHand then pulls both to their exact rest, which gives
    // a small snap.
    head_->runAction(engine::MoveTo::create(
        1.2f, {r.x + 0.54f * rs.width - 0.57f * boxSize(head_).width, r.y + 0.35f * rs.height}));
    hand_->runAction(engine::MoveTo::create(
        1.2f, {r.x + rs.width - 0.22f * boxSize(hand_).width, r.y + 0.02f * rs.height}));
    // 1.3 s leaves the 1.2 s moves time to finish; two moves running on one sprite would compete
    // for its position.
    scheduleOnce([this](float) { stopHeadHand(); }, kStopHeadHandDelay, kStopHeadHandKey);
}

void HelloWorld::stopHeadHand() {
    head_->runAction(engine::MoveTo::create(0.1f, headRest()));
    hand_->runAction(engine::MoveTo::create(0.1f, handRest()));
    scheduleSpark();
}

// Calls alternate between hiding and showing, and hiding does the counting. From the start, calls
// 1, 3 and 5 hide the spark and raise the counter to 3; call 6 shows it, schedules one extra call
// and resets the counter.
void HelloWorld::sparkVisibility() {
    spark_->setVisible(true);
    if (blink_) {
        spark_->setOpacity(0);
        blink_ = false;
        ++blinkCounter_;
    } else {
        spark_->setOpacity(255);
        if (blinkCounter_ == 3) {
            // The repeating timer keeps running, so this call lands between its fourth and fifth
            // tick, at 1.2 s and 1.5 s, and flips the rhythm. Its own key keeps it apart from the
            // repeating timer.
            scheduleOnce([this](float) { sparkVisibility(); }, 1.3f, kSparkExtraKey);
            blinkCounter_ = 0;
        }
        blink_ = true;
    }
}

void HelloWorld::moveBanner() {
    banner_->setVisible(true);
    banner_->runAction(engine::MoveTo::create(0.5f, {0.5f * win_.width, 0.91f * win_.height}));
}

void HelloWorld::moveButtons() {
    // In the long opening this also cuts off what is left of the head and hand sound, whose
    // movement is over by now.
    engine::AudioEngine::shared().pauseAllEffects();
    if (more_) {
        more_->setVisible(true);
        more_->setPosition(0.2f * win_.width, -0.1f * win_.height);
        more_->runAction(engine::MoveTo::create(0.7f, {0.2f * win_.width, 0.1f * win_.height}));
    }
    if (play_) {
        play_->setVisible(true);
        // Both buttons start below the window. In a window 1000 high, this one rises from -500 to
        // 400 in 1.5 s, while the other goes from -100 to 100 in 0.7 s.
        play_->setPosition(0.5f * win_.width, -0.5f * win_.height);
        play_->runAction(engine::MoveTo::create(1.5f, {0.5f * win_.width, 0.4f * win_.height}));
    }
}

void HelloWorld::callAdd() {
    HostBridge::shared().send(messages::kShowCharBoast);
}

void HelloWorld::playButton() {
    helping::playSounds("playButton.mp3");
    // Must come before GameSelection::scene(), whose init starts the session of the next screen.
    finishFlurry(screens::kMain);
    engine::AudioEngine::shared().setBackgroundMusicVolume(2.0f);
    slideToScene(GameSelection::scene(), 1.0f);
}

void HelloWorld::moreGames() {
    // The callback captures nothing, so it does not depend on this layer still existing when the
    // gate runs it.
    ParentalGate::guard([] { HostBridge::shared().send(messages::kCalMoreGame); });
}

void HelloWorld::onBackKey() {
    finishFlurry(screens::kMain);
    engine::Director::shared().end();
}

} // namespace game
