// The oil station: the player drags the oil can until its spout meets the chest dial; the can
// snaps into place, pours while the dial shows full, tips back and flies off.
#pragma once

#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/workshop/station.h"

namespace game {

class OilRobot : public Station {
  public:
    static engine::Scene* scene();
    static OilRobot* create();

    OilRobot();

    // Callback of the oil tool item: puts the can, tilted back, and its hint on the screen.
    void oilClicked();
    // Snaps the can onto the chest dial and starts pouring.
    void oilMoveInPosition();
    void dialTextureOpen();
    void dialTextureClose();
    void oilMoveOut();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

    static const StationDescription kDescription;

  protected:
    void toolHandler() override { oilClicked(); }
    engine::Node* hintTool() const override { return oilCan_; }
    engine::Node* hintTarget() const override { return chestDial_; }

  private:
    engine::Sprite* oilCan_ = nullptr;
    // The invisible marker at the spout; pouring tests the drawn spout tip.
    engine::Sprite* spoutMarker_ = nullptr;
    engine::Sprite* oilHelp_ = nullptr;
    engine::Node* draggedSprite_ = nullptr;
    bool oilTaken_ = false;
};

} // namespace game
