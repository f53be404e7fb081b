// The last screen of the repair workshop: the repaired robot, clean on its ring, and a Next
// button that leads back to the mode selection or on to the robot maker.
#pragma once

#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/core/settings.h"

namespace game {

class CleanRobot : public engine::Layer {
  public:
    static engine::Scene* scene();
    static CleanRobot* create();
    ~CleanRobot() override;

    bool init() override;
    void createGameScreen();
    void nextButtonScreen();
    void onBackKey() override;

    static constexpr const char* kCheerSound = "robotCheer.mp3";
    // What holds the confetti of the burst; empty once it has ended.
    engine::Node* burst() const { return burst_; }

  private:
    template <typename T> friend T* createScreenLayer();
    CleanRobot() = default;

    engine::Size winSize_;
    int robotIndex_ = 0;
    engine::Sprite* background_ = nullptr;
    Settings* settingsLayer_ = nullptr;
    engine::Sprite* ring_ = nullptr;
    engine::Sprite* robotChar_ = nullptr;
    engine::Sprite* chestDial_ = nullptr;
    engine::MenuItemImage* nextButton_ = nullptr;
    engine::Menu* nextMenu_ = nullptr;
    engine::Node* burst_ = nullptr;
};

} // namespace game
