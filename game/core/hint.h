// A friendly hint for a screen that waits for the player: after a few seconds without progress
// a hand shows what to touch next (it taps on the first point, then moves along the others) and
// goes away at the first right move. It is a picture, not a button, so every touch still reaches
// the screen; it schedules only on itself, so the screen's timing and messages stay as they are.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/core/touch.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"

namespace game {

class Hint : public engine::Layer {
  public:
    // The points (window space) the hand shows, asked afresh each time it shows: the first is
    // tapped, the hand then moves through the rest. Empty: nothing to show now.
    using Path = std::function<std::vector<engine::Point>()>;

    // Null when the layer cannot be made.
    static Hint* create(Path path);

    // The player made a right move: the hand goes and the wait starts again.
    void progress();
    // No more hints on this screen (it is finishing).
    void stop();
    // Taps on what a child pokes at while not knowing what to do answer at once: `tapped` names
    // the node under a touch's start (or null for none), which gives a little bounce, and the
    // hand shows now. The hint then takes touches too; it never keeps them from the screen.
    void answerTaps(std::function<engine::Node*(engine::Point)> tapped);

    bool isShowing() const;

    // The middle of what a node draws, on the window.
    static engine::Point centreOf(const engine::Node* node);
    // The way a finger drags `tool` so that its working end (on `end`, the tool or its turning
    // part; without one, the tool's middle) comes onto the middle of `target`.
    static std::vector<engine::Point> dragPath(const engine::Node* tool, const engine::Sprite* end,
                                               const engine::Node* target);
    engine::Sprite* hand() const { return hand_; }

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;

    static constexpr float kIdleSeconds = 4.0f;
    static constexpr const char* kHandPicture = "hint-hand.png";

  private:
    Hint() = default;
    bool initWithPath(Path path);
    // Shows one round of the hand along a fresh path; the round ends by starting the next.
    void showRound();
    void hideHand();
    void waitForIdle();

    Path path_;
    engine::Sprite* hand_ = nullptr;
    std::function<engine::Node*(engine::Point)> tapped_;
    bool stopped_ = false;
};

} // namespace game
