// The hammer station: the player drags the hammer over the robot, and each time its head meets
// a dent it strikes; ten strikes flatten the five dents and the hammer flies off.
#pragma once

#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/workshop/station.h"

namespace game {

class HammerRobot : public Station {
  public:
    static engine::Scene* scene();
    static HammerRobot* create();

    HammerRobot();

    // Callback of the hammer tool item: puts the hammer and its hint on the screen.
    void hammerClicked();
    // One strike on `dent`: the first of a pair halves it, the second removes it.
    void hammerToPostion(engine::Node* dent);
    // End of a strike, 0.3 s after it began; the argument is the dent and is not needed.
    void hammerStroke(engine::Node* dent);
    void hammerMoveOut();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

    static const StationDescription kDescription;
    // The count of first strikes reaches this on the tenth strike.
    static constexpr int kFinalDentCount = 6;

  protected:
    void toolHandler() override { hammerClicked(); }
    engine::Node* hintTool() const override { return hammer_; }
    engine::Node* hintTarget() const override;

  private:
    int dentCount_ = 0;
    // 1.0 before the first strike of a pair, 0.5 before its second; shared by all dents.
    float strikeScale_ = 1.0f;
    bool striking_ = false;
    bool hammerTaken_ = false;
    engine::Sprite* hammer_ = nullptr;
    // The invisible marker the hammer carries at its head; the strikes test the drawn head.
    engine::Sprite* headMarker_ = nullptr;
    engine::Sprite* hammerHelp_ = nullptr;
    engine::Node* draggedSprite_ = nullptr;
};

} // namespace game
