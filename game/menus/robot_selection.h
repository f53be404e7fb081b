// Robot selection: one of four worn-out robots at a time on a ring, back and next arrows to
// cycle through them; tapping the robot stores the choice and opens the repair workshop.
#pragma once

#include <array>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/scene.h"
#include "game/core/hint.h"

namespace game {

class RobotSelection : public engine::Layer {
  public:
    static engine::Scene* scene();
    static RobotSelection* create();
    bool init() override;
    void onBackKey() override;

    void createGameScreen();
    void callAdd();

    void backRobot();
    void nextRobot();
    void robotClick(engine::Ref* sender);
    // A finger went down on a robot (its pictures are decoded ahead) or let go of it.
    void robotHeld(engine::MenuItem* robot, bool down);

    static constexpr int kRobotCount = 4;

  private:
    // Hides the visible robot and shows the one `step` places on, wrapping around.
    void showRobotAfter(int step);

    engine::Size win_;
    // Robot N sits at index N - 1 and carries tag N.
    std::array<engine::MenuItemImage*, kRobotCount> robots_{};
    // Points at the robot shown, for a child who does not know that it is chosen by a tap.
    Hint* hint_ = nullptr;
    // A robot was tapped: the screen is on its way out.
    bool chosen_ = false;
};

} // namespace game
