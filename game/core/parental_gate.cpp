/*
 * Covers the running scene with a panel and runs a callback once the player holds one button and,
 * still holding, taps the number that is spelled out. guard runs the callback at once when the
 * gate is disabled, and otherwise adds the gate to the scene, where onEnter switches off the input
 * of the nodes beside it. The touch handlers and the scheduled tick share holdTouch_, the finger
 * on the button or -1, and held_, the time it has stayed there. close and pass both set done_,
 * give the input back and remove the gate, but close drops the callback.
 */
#include "game/core/parental_gate.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/work_queue.h"
#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/utils.h"

namespace game {

namespace {

constexpr const char* kPanelImage = "gate-panel.png";
constexpr const char* kHoldImage = "gate-hold.png";
constexpr const char* kHoldFillImage = "gate-fill.png";
constexpr const char* kChoiceImage = "gate-number.png";
constexpr const char* kCloseImage = "gate-close.png";
constexpr const char* kBackdropImage = "cp_transparent_bg.png";
constexpr const char* kScheduleKey = "parentalGateTick";

// Positions as fractions of the panel's content size.
constexpr engine::Point kTitleAt{0.5f, 0.88f};
// Heights count from the panel's bottom: on a panel 400 high the question sits at 286 and the hold
// button at 100.
constexpr engine::Point kQuestionAt{0.5f, 0.715f};
constexpr float kChoicesY = 0.5f;
constexpr engine::Point kHoldAt{0.5f, 0.25f};
constexpr engine::Point kHoldFillAt{0.5f, 0.105f};
constexpr engine::Point kCloseAt{0.92f, 0.9f};

// Two-digit numbers in words: the grown-up reads "forty-seven"; a child who knows digits does
// not. The other buttons swap or shift its digits, so guessing by sight does not help either.
std::string inWords(int n) {
    static const char* const kUnits[] = {"",        "one",     "two",       "three",    "four",
                                         "five",    "six",     "seven",     "eight",    "nine",
                                         "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                         "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                        "fifty", "sixty", "seventy", "eighty", "ninety"};
    // Takes 0 to 99, and newChallenge passes 11 to 99. Returning here for numbers below 20 means
    // the two blank tens are not read. 47 joins kTens[4] and kUnits[7], while 40 stays "forty"
    // without a hyphen.
    if (n < 20) return kUnits[n];
    std::string words = kTens[n / 10];
    if (n % 10) words += std::string("-") + kUnits[n % 10];
    return words;
}

// Tests the drawn rectangle on the window, since touches come in window space while the buttons
// are children of a scaled panel. A null or hidden node is not hit.
bool hits(engine::Node* node, engine::Point p) {
    return node && node->isVisible() && helping::drawnOnWindow(node).containsPoint(p);
}

} // namespace

bool ParentalGate::enabled() {
    return engine::SettingsStore::shared().getBool(keys::kParentalGate);
}

void ParentalGate::guard(std::function<void()> passed) {
    if (!enabled()) {
        passed();
        return;
    }
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    // Without a running scene there is nowhere to ask, so the callback is dropped. The same
    // happens when create returns null.
    if (!scene) return;
    if (auto* gate = create(std::move(passed))) scene->addChild(gate, kZOrder);
}

ParentalGate* ParentalGate::create(std::function<void()> passed) {
    auto* gate = new ParentalGate(std::move(passed));
    // The gate starts with the reference that new gives it. A failed init releases that one, which
    // also frees the children added so far; a successful one hands it to the autorelease pool, and
    // the scene holds its own.
    if (!gate->init()) {
        gate->release();
        return nullptr;
    }
    gate->autorelease();
    return gate;
}

ParentalGate::~ParentalGate() {
    removeAllChildrenWithCleanup(true);
}

bool ParentalGate::init() {
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    setBackKeyEnabled(true);
    engine::Size win = engine::Director::shared().getWinSize();

    backdrop_ = engine::Sprite::create(kBackdropImage);
    // The backdrop may be missing without harm to the question. The panel, number, hold, fill and
    // close pictures may not: without one of them init fails.
    if (backdrop_) {
        Utils::makeFullSize(backdrop_);
        backdrop_->setPosition(win.width / 2, win.height / 2);
        addChild(backdrop_, 0);
    }
    panel_ = engine::Sprite::create(kPanelImage);
    if (!panel_) {
        engine::log("ParentalGate: no \"%s\"; nothing leaves the app", kPanelImage);
        return false;
    }
    Utils::makeMultiResolution(panel_);
    panel_->setPosition(win.width / 2, win.height / 2);
    addChild(panel_, 1);
    const engine::Size size = panel_->getContentSize();
    auto at = [&size](engine::Point f) {
        return engine::Point{f.x * size.width, f.y * size.height};
    };

    auto* title = engine::Label::create("For grown-ups", "bold", 34, {size.width * 0.8f, 0},
                                        engine::TextAlignment::Center);
    title->setColor(0x5a, 0x3d, 0x2b);
    title->setPosition(at(kTitleAt));
    panel_->addChild(title, 1);

    question_ = engine::Label::create("", "", 27, {size.width * 0.84f, size.height * 0.21f},
                                      engine::TextAlignment::Center);
    question_->setColor(0x3a, 0x30, 0x28);
    question_->setPosition(at(kQuestionAt));
    panel_->addChild(question_, 1);

    for (int i = 0; i < kChoices; ++i) {
        choiceButtons_[i] = engine::Sprite::create(kChoiceImage);
        if (!choiceButtons_[i]) return false;
        // The row spans 8% to 92% of the panel's width, and each button stands in the middle of
        // its equal share. Three choices, for instance, would stand at 0.22, 0.5 and 0.78.
        choiceButtons_[i]->setPosition(
            at({(i + 0.5f) / static_cast<float>(kChoices) * 0.84f + 0.08f, kChoicesY}));
        panel_->addChild(choiceButtons_[i], 1);
        const engine::Size button = choiceButtons_[i]->getContentSize();
        choiceLabels_[i] = engine::Label::create("", "bold", 40);
        choiceLabels_[i]->setColor(0x3a, 0x30, 0x28);
        // The label is a child of the button, so its place is measured in the button's own size,
        // not the panel's.
        choiceLabels_[i]->setPosition(button.width / 2, button.height * 0.54f);
        choiceButtons_[i]->addChild(choiceLabels_[i]);
    }

    hold_ = engine::Sprite::create(kHoldImage);
    holdFill_ = engine::Sprite::create(kHoldFillImage);
    close_ = engine::Sprite::create(kCloseImage);
    if (!hold_ || !holdFill_ || !close_) return false;
    hold_->setPosition(at(kHoldAt));
    panel_->addChild(hold_, 1);
    // Anchored at its left edge so that scaling x makes it grow to the right. Starting half its
    // width left of kHoldFillAt centres the full strip there: one 200 wide starts 100 to the left.
    holdFill_->setAnchorPoint({0, 0.5f});
    holdFill_->setPosition(at(kHoldFillAt) -
                           engine::Point{holdFill_->getContentSize().width / 2, 0});
    holdFill_->setScaleX(0);
    panel_->addChild(holdFill_, 1);
    close_->setPosition(at(kCloseAt));
    panel_->addChild(close_, 1);

    // Comes after the labels and the question exist, because it writes their texts; tick likewise
    // needs holdFill_.
    newChallenge();
    schedule([this](float dt) { tick(dt); }, kScheduleKey);
    return true;
}

// The input is switched off here and not in init, because create runs init before the gate has a
// parent whose children could be walked.
void ParentalGate::onEnter() {
    engine::Layer::onEnter();
    quietenBeneath();
}

void ParentalGate::newChallenge() {
    auto& random = engine::RandomSource::shared();
    // uniform(89) gives 0 to 88, so the answer lies between 11 and 99 and has two digits.
    answer_ = 11 + static_cast<int>(random.uniform(89));
    int tens = answer_ / 10, units = answer_ % 10;
    // Look-alikes: the digits swapped, and the tens or the units moved by one.
    std::vector<int> others;
    for (int n :
         {units * 10 + tens, answer_ + 10, answer_ - 10, answer_ + 1, answer_ - 1, answer_ + 11}) {
        // Keeps two-digit numbers that are new, differ from the answer and do not end in 0. For 47
        // the candidates are 74, 57, 37, 48, 46 and 58, and the first kChoices - 1 of them are
        // used.
        if (n >= 10 && n <= 99 && n != answer_ && n % 10 != 0 &&
            std::find(others.begin(), others.end(), n) == others.end())
            others.push_back(n);
    }
    // Far-off numbers make up the rest, found without drawing again, so any source ends.
    for (int step = 37; others.size() < kChoices - 1; step += 37) {
        // 89 is prime and 37 is no multiple of it, so the steps pass through all 89 values before
        // repeating and the loop finds enough. For 99 the look-alikes leave only 89 and 98; the
        // first step then adds 11 + (88 + 37) % 89 = 47.
        int n = 11 + (answer_ - 11 + step) % 89;
        if (n != answer_ && std::find(others.begin(), others.end(), n) == others.end())
            others.push_back(n);
    }
    std::vector<int> shown{answer_};
    shown.insert(shown.end(), others.begin(), others.begin() + (kChoices - 1));
    // Shuffled because the answer was put in first and would otherwise always be on the first
    // button.
    helping::randomArray(shown);
    for (int i = 0; i < kChoices; ++i) {
        choices_[i] = shown[i];
        choiceLabels_[i]->setString(std::to_string(shown[i]));
    }
    question_->setString("Keep holding the orange button and after three seconds tap " +
                         inWords(answer_));
}

void ParentalGate::tick(float dt) {
    // Time counts only while a finger is on the button. The strip shows the share of kHoldSeconds
    // reached and stays full after that.
    if (holdTouch_ >= 0) held_ += dt;
    holdFill_->setScaleX(std::min(held_ / kHoldSeconds, 1.0f));
}

void ParentalGate::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    for (engine::Touch* touch : touches) {
        // The first finger on the button owns the hold; a second one there does not restart the
        // time.
        if (holdTouch_ < 0 && hits(hold_, touch->getLocation())) {
            holdTouch_ = touch->getId();
            held_ = 0;
        }
    }
}

void ParentalGate::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    for (engine::Touch* touch : touches) {
        // Sliding off the button lets go of it.
        if (touch->getId() == holdTouch_ && !hits(hold_, touch->getLocation())) {
            holdTouch_ = -1;
            held_ = 0;
        }
    }
}

void ParentalGate::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
    for (engine::Touch* touch : touches) {
        // An earlier touch in the same batch may already have closed or passed the gate.
        if (done_) return;
        engine::Point p = touch->getLocation();
        // Lifting the holding finger ends the hold and is not judged as a tap on anything else.
        if (touch->getId() == holdTouch_) {
            holdTouch_ = -1;
            held_ = 0;
            continue;
        }
        if (hits(close_, p) && hits(close_, touch->getStartLocation())) {
            close();
            return;
        }
        for (int i = 0; i < kChoices; ++i) {
            // A tap has to start and end on the same button, so a finger that slides onto a number
            // does not choose it.
            if (!hits(choiceButtons_[i], p) || !hits(choiceButtons_[i], touch->getStartLocation()))
                continue;
            // The right number counts only while the other finger is still down and has been long
            // enough; tapped too early, it is treated like a wrong one.
            if (choices_[i] == answer_ && holdTouch_ >= 0 && held_ >= kHoldSeconds) {
                pass();
                return;
            }
            // Any other tap on a number asks anew and starts the hold again.
            newChallenge();
            held_ = 0;
            // The finger still resting on the button no longer counts, since only a new touch sets
            // holdTouch_. It has to lift and press again.
            holdTouch_ = -1;
        }
    }
}

void ParentalGate::onTouchesCancelled(const std::vector<engine::Touch*>& touches) {
    for (engine::Touch* touch : touches) {
        if (touch->getId() == holdTouch_) {
            holdTouch_ = -1;
            held_ = 0;
        }
    }
}

void ParentalGate::onBackKey() {
    close();
}

// Leaves without running the callback. The check on done_ makes a second call do nothing, so the
// input is given back once.
void ParentalGate::close() {
    if (done_) return;
    done_ = true;
    restoreBeneath();
    if (getParent()) removeFromParentAndCleanup(true);
}

// Does not check done_ itself; onTouchesEnded does so before it calls this.
void ParentalGate::pass() {
    done_ = true;
    restoreBeneath();
    // Off the screen first, so a picture taken next does not show the gate.
    engine::RefPtr<ParentalGate> keep(this);
    // Taken out of the member so that the call below works on a local copy, while keep holds the
    // gate alive through its own removal from the scene.
    std::function<void()> passed = std::move(passed_);
    if (getParent()) removeFromParentAndCleanup(true);
    if (passed) passed();
}

void ParentalGate::quietenBeneath() {
    engine::Node* scene = getParent();
    if (!scene) return;
    // Walks the whole tree under the gate's parent with an explicit stack, because layers and
    // menus can sit at any depth.
    std::vector<engine::Node*> stack(scene->getChildren().begin(), scene->getChildren().end());
    while (!stack.empty()) {
        engine::Node* node = stack.back();
        stack.pop_back();
        // Skipping the gate also skips its children, so its own touches and back key stay on.
        if (node == this) continue;
        // The reference keeps the node alive until its input is given back, even if its screen is
        // removed in the meantime.
        Quietened q{engine::RefPtr<engine::Node>(node)};
        if (auto* layer = dynamic_cast<engine::Layer*>(node)) {
            // Each state is read before it is switched off. Layer and menu are tested separately,
            // so a node that is both has both recorded.
            q.touch = layer->isTouchEnabled();
            q.backKey = layer->isBackKeyEnabled();
            layer->setTouchEnabled(false);
            layer->setBackKeyEnabled(false);
        }
        if (auto* menu = dynamic_cast<engine::Menu*>(node)) {
            q.menu = menu->isEnabled();
            menu->setEnabled(false);
        }
        // Nodes with nothing switched on are not recorded, so restoring cannot enable input that
        // was off before the gate came.
        if (q.touch || q.backKey || q.menu) quietened_.push_back(std::move(q));
        for (engine::Node* child : node->getChildren())
            stack.push_back(child);
    }
}

void ParentalGate::restoreBeneath() {
    // At the next tick: the key or touch that closed the gate is still being handed to the
    // layers beneath, and must not reach them too.
    engine::MainThreadQueue::shared().post([quietened = std::move(quietened_)] {
        // The task owns the list and does not reach for the gate, which may be gone by the time
        // this runs.
        for (const Quietened& q : quietened) {
            if (auto* layer = dynamic_cast<engine::Layer*>(q.node.get())) {
                if (q.touch) layer->setTouchEnabled(true);
                if (q.backKey) layer->setBackKeyEnabled(true);
            }
            if (auto* menu = dynamic_cast<engine::Menu*>(q.node.get())) {
                if (q.menu) menu->setEnabled(true);
            }
        }
    });
    quietened_.clear();
}

} // namespace game
