// Mode selection: the cleaning door leads to robot selection and the repair workshop, the making
// door to the robot maker. The making door stays dimmed until one repair run is complete.
#pragma once

#include "engine/base/geometry.h"
#include "engine/scene/layer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

namespace game {

class GameSelection : public engine::Layer {
  public:
    static engine::Scene* scene();
    static GameSelection* create();
    bool init() override;
    void onBackKey() override;

    void createGameScreen();
    void makeFadeOut();
    void makeFadeIn();

    void cleanScreen();
    void makeScreen();

  private:
    void leaveForward(engine::Scene* (*nextScene)());

    engine::Size win_;
    int flashCounter_ = 0;
    // The closed sprite or the open menu item, whichever the progress allows.
    engine::Node* makingDoor_ = nullptr;
};

} // namespace game
