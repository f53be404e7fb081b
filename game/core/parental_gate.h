// The parents' gate: a small panel the game draws in front of every way out of the app (the
// promotion's OK, More Games, Share). It passes only a grown-up who holds the orange button for
// three seconds while tapping the number the panel names in words; a child tapping around never
// does. Close or the back key dismiss it with nothing sent.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/scene/label.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"

namespace game {

class ParentalGate : public engine::Layer {
  public:
    // Runs `passed` at once when the host gates on its own ("parentalGate" false); otherwise
    // shows the gate over the running scene and runs `passed` only once it is passed. The gate
    // dies with the scene, so a screen that was left never acts.
    static void guard(std::function<void()> passed);
    // Whether "parentalGate" asks for the game's own gate.
    static bool enabled();

    static ParentalGate* create(std::function<void()> passed);
    ~ParentalGate() override;

    bool init() override;
    void onEnter() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override;
    void onBackKey() override;

    // Closes the gate; nothing is sent.
    void close();

    static constexpr float kHoldSeconds = 3.0f;
    static constexpr int kChoices = 4;
    static constexpr int kZOrder = 2147483647;

    // What the panel shows, for tests and the automation: the number asked for, the numbers on
    // the buttons, and the pictures touched.
    int answer() const { return answer_; }
    const std::array<int, kChoices>& choices() const { return choices_; }
    engine::Sprite* holdButton() const { return hold_; }
    engine::Sprite* choiceButton(int i) const { return choiceButtons_[i]; }
    engine::Sprite* closeButton() const { return close_; }
    float heldSeconds() const { return held_; }

  private:
    explicit ParentalGate(std::function<void()> passed) : passed_(std::move(passed)) {}
    void newChallenge();
    void tick(float dt);
    // Layers and menus beneath stop taking touches and the back key while the gate shows.
    void quietenBeneath();
    void restoreBeneath();
    void pass();

    std::function<void()> passed_;
    engine::Sprite* backdrop_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    engine::Sprite* hold_ = nullptr;
    engine::Sprite* holdFill_ = nullptr;
    engine::Sprite* close_ = nullptr;
    engine::Label* question_ = nullptr;
    std::array<engine::Sprite*, kChoices> choiceButtons_{};
    std::array<engine::Label*, kChoices> choiceLabels_{};
    std::array<int, kChoices> choices_{};
    int answer_ = 0;
    int holdTouch_ = -1;
    float held_ = 0;
    bool done_ = false;

    struct Quietened {
        engine::RefPtr<engine::Node> node;
        bool touch = false, backKey = false, menu = false;
    };
    std::vector<Quietened> quietened_;
};

} // namespace game
