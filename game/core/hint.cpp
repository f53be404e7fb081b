/*
 * Runs a timer that, once it expires, moves a hand picture along points supplied by a callback,
 * and repeats until the screen reports progress. Control alternates between waitForIdle, which
 * arms the timer under one key, and showRound, which builds an action sequence whose last step
 * calls showRound again. progress cuts that chain and arms the timer anew, while stop ends both
 * for good through stopped_. A tap can skip the wait if answerTaps has supplied a function that
 * finds a node under it.
 */
#include "game/core/hint.h"

#include <utility>

#include "engine/actions/actions.h"
#include "engine/base/ref.h"
#include "game/core/helping.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"

namespace game {

namespace {

constexpr const char* kIdleKey = "hintIdle";
constexpr float kFadeSeconds = 0.25f;
constexpr float kPressSeconds = 0.2f;
constexpr float kPressScale = 0.85f;
constexpr float kMoveSeconds = 0.9f;
constexpr float kRestSeconds = 0.6f;
constexpr float kBetweenRounds = 1.2f;
constexpr int kBounceTag = 0x4b1d;
constexpr float kBounceScale = 1.04f;
constexpr float kBounceSeconds = 0.1f;

} // namespace

Hint* Hint::create(Path path) {
    return engine::autoreleased(new Hint(),
                                [&path](Hint& hint) { return hint.initWithPath(std::move(path)); });
}

bool Hint::initWithPath(Path path) {
    if (!Layer::init()) return false;
    path_ = std::move(path);
    hand_ = spriteOrStandIn(kHandPicture);
    Utils::makeMultiResolution(hand_);
    // The hand hangs from its fingertip (the picture's working end), so it points at the point.
    if (auto tip = helping::workingEndFractions(kHandPicture)) {
        // Rectangles start at the lower left, so maxY is the top edge of the working end. Anchor
        // points are fractions of the picture too, so the values fit without conversion.
        hand_->setAnchorPoint({tip->midX(), tip->maxY()});
    }
    hand_->setVisible(false);
    addChild(hand_);
    waitForIdle();
    return true;
}

void Hint::progress() {
    if (stopped_) return;
    hideHand();
    waitForIdle();
}

void Hint::stop() {
    // Nothing sets this back, so later calls to progress, taps and rounds return early.
    stopped_ = true;
    unschedule(kIdleKey);
    hideHand();
}

void Hint::answerTaps(std::function<engine::Node*(engine::Point)> tapped) {
    tapped_ = std::move(tapped);
    // An empty function switches the layer's touches off again.
    setTouchEnabled(static_cast<bool>(tapped_));
}

bool Hint::isShowing() const {
    return hand_->isVisible();
}

void Hint::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (stopped_ || touches.empty() || !tapped_) return;
    engine::Node* node = tapped_(touches.front()->getLocation());
    if (!node) return;
    // A little bounce says "I felt that"; the hand then shows what to do instead.
    if (!node->getActionByTag(kBounceTag)) {
        // Read only while no bounce runs: halfway through one the scale might be 1.02 instead of
        // 1, and a second bounce would settle there.
        float rest = node->getScale();
        engine::Action* bounce =
            engine::Sequence::create({engine::ScaleTo::create(kBounceSeconds, kBounceScale * rest),
                                      engine::ScaleTo::create(kBounceSeconds, rest)});
        bounce->setTag(kBounceTag);
        node->runAction(bounce);
    }
    if (!isShowing()) {
        // Left armed, the timer would fire during this round and start it over.
        unschedule(kIdleKey);
        showRound();
    }
}

engine::Point Hint::centreOf(const engine::Node* node) {
    engine::Rect drawn = helping::drawnOnWindow(node);
    return {drawn.midX(), drawn.midY()};
}

std::vector<engine::Point> Hint::dragPath(const engine::Node* tool, const engine::Sprite* end,
                                          const engine::Node* target) {
    if (!tool || !target) return {};
    engine::Point from = centreOf(tool);
    engine::Point working = from;
    if (auto onWindow = helping::workingEndOnWindow(end)) {
        working = {onWindow->box.midX(), onWindow->box.midY()};
    }
    // Moves the tool's middle by what the working end still lacks. With the middle at (100, 100),
    // the end at (130, 120) and the target at (300, 200), the drag stops at (270, 180), which puts
    // the end on the target.
    return {from, centreOf(target) - (working - from)};
}

void Hint::waitForIdle() {
    scheduleOnce([this](float) { showRound(); }, kIdleSeconds, kIdleKey);
}

void Hint::hideHand() {
    hand_->stopAllActions();
    hand_->setVisible(false);
}

void Hint::showRound() {
    if (stopped_) return;
    std::vector<engine::Point> points = path_ ? path_() : std::vector<engine::Point>();
    // Nothing to show now is not final: the path is asked again after another idle wait.
    if (points.empty()) {
        hideHand();
        waitForIdle();
        return;
    }
    float scale = hand_->getScaleX();
    hand_->stopAllActions();
    hand_->setPosition(convertToNodeSpace(points.front()));
    hand_->setOpacity(0);
    hand_->setVisible(true);
    // With two points a round takes 0.25 + 0.2 + 0.2 + 0.9 + 0.6 + 0.25 + 1.2 = 3.6 seconds; each
    // further point adds 0.9.
    std::vector<engine::FiniteTimeAction*> steps{
        engine::FadeIn::create(kFadeSeconds),
        engine::ScaleTo::create(kPressSeconds, kPressScale * scale),
        engine::ScaleTo::create(kPressSeconds, scale)};
    for (std::size_t i = 1; i < points.size(); ++i)
        steps.push_back(engine::MoveTo::create(kMoveSeconds, convertToNodeSpace(points[i])));
    steps.push_back(engine::DelayTime::create(kRestSeconds));
    steps.push_back(engine::FadeOut::create(kFadeSeconds));
    steps.push_back(engine::DelayTime::create(kBetweenRounds));
    // The hand is faded out but still flagged visible during the pause before this, so isShowing
    // stays true between rounds and a tap does not start another.
    steps.push_back(engine::CallFunc::create([this] { showRound(); }));
    hand_->runAction(engine::Sequence::create(steps));
}

} // namespace game
