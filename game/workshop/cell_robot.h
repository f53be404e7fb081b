// The battery cell station: the player takes the cell from the tool dial, drags it into the
// compartment on the robot's body, and a current flashes over the powered robot.
#pragma once

#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/workshop/station.h"

namespace game {

class CellRobot : public Station {
  public:
    static engine::Scene* scene();
    static CellRobot* create();

    CellRobot();

    // Callback of the battery tool item: puts the cell on the tray and shows the hint.
    void cellClicked();
    // Fits the cell into the compartment and starts the finishing sequence.
    void cellToPostion();
    void slotBackToPosition();
    void energyVisiblity();
    // This station's hand-over to the hammer station.
    void energyInvisible();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

    static const StationDescription kDescription;

  protected:
    void toolHandler() override { cellClicked(); }
    engine::Node* hintTool() const override;
    engine::Node* hintTarget() const override { return compartment_; }
    // Taps on the robot or the lid, before they can do anything, answer with a bounce and the
    // hint.
    engine::Node* strayTap(engine::Point at) const override;
    void createTrayElements() override;
    void createStationElements() override;
    void positionStationElements() override;
    void onDialTapped() override;
    void onTrayMovedOut() override;

  private:
    // The lid's closed place over the compartment, where the fitted cell also sits.
    engine::Point lidClosedPosition() const;
    engine::Point lidOpenPosition() const;

    engine::Sprite* compartment_ = nullptr;
    engine::Sprite* compartmentLid_ = nullptr;
    engine::Sprite* batteryCell_ = nullptr;
    engine::Sprite* batteryHelp_ = nullptr;
    engine::Sprite* current_ = nullptr;
    engine::Node* draggedSprite_ = nullptr;
    bool cellTaken_ = false;
    bool cellFitted_ = false;
};

} // namespace game
