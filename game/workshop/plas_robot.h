// The pliers and screws station: the player drags the pliers onto the robot's eight screws,
// each marked by a spinning ring; every screw pulled is carried off and dropped on the tray.
#pragma once

#include <vector>

#include "engine/core/touch.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/workshop/station.h"

namespace game {

class PlasRobot : public Station {
  public:
    static engine::Scene* scene();
    static PlasRobot* create();
    PlasRobot();
    ~PlasRobot() override;

    // The station's tool handler: takes the pliers out once.
    void plasClicked();
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

    void plasToPosition(engine::Sprite* screw);
    void changeTexture(engine::Sprite* screw);
    void changeBackTexture(engine::Node* node);
    void touchProperty();
    void plasMoveOut();

    int takenCount() const { return takenCount_; }

    static constexpr int kScrewCount = 8;
    static constexpr int kFirstScrewNumber = 2;

  protected:
    void toolHandler() override { plasClicked(); }
    engine::Node* hintTool() const override { return pliers_; }
    engine::Node* hintTarget() const override;
    void createStationElements() override;

  private:
    engine::Sprite* pliers_ = nullptr;
    // The invisible marker at the jaws; a pull tests the drawn jaws.
    engine::Sprite* pliersTip_ = nullptr;
    engine::Sprite* pliersHelp_ = nullptr;
    std::vector<engine::Sprite*> indicators_;
    engine::Sprite* draggedSprite_ = nullptr;
    int carriedScrewNumber_ = 0;
    int takenCount_ = 0;
    engine::Sprite* droppedScrew_ = nullptr;
    bool pliersTaken_ = false;
};

} // namespace game
