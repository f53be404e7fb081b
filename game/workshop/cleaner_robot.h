// The cleaner station: the player rubs the rotary cleaner over the robot; each stain under the
// brush fades by a random step and vanishes when faint, and a progress bar rises with them.
#pragma once

#include <vector>

#include "engine/actions/action.h"
#include "engine/base/ref.h"
#include "engine/scene/progress_timer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/workshop/station.h"
#include "game/workshop/tool_grab.h"

namespace game {

class CleanerRobot : public Station {
  public:
    static engine::Scene* scene();
    static CleanerRobot* create();

    CleanerRobot();

    // Callback of the cleaner tool item: puts the cleaner, its hint and the empty bar out.
    void cleanerClicked();
    void createProgressBar();
    // Raises the bar by one step of 7.6 from wherever it stands now.
    void progress();
    // Ends the station once every stain is gone.
    void cleanCheck();
    void cleanerMoveOut();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override;
    // Leaving with a finger still on the tool (back key, home) delivers no touch end: the loop
    // and spin that finger started end here.
    void onExit() override;

    static const StationDescription kDescription;
    static constexpr int kStainCount = 14;
    static constexpr float kProgressStep = 7.6f;
    // Lifting the finger with the bar at this percentage or more ends the station.
    static constexpr float kReleasePercentage = 80.0f;
    // A stain fainter than this is gone.
    static constexpr int kRemovalOpacity = 50;

  protected:
    void toolHandler() override { cleanerClicked(); }
    engine::Node* hintTool() const override { return cleaner_; }
    engine::Sprite* hintWorkingEnd() const override { return brush_; }
    engine::Node* hintTarget() const override;
    void createStationElements() override;

  private:
    // The stains not yet removed, dirt first, then rust; the list keeps them alive.
    std::vector<engine::RefPtr<engine::Sprite>> stains_;
    int cleanCount_ = 0;
    bool cleanerTaken_ = false;
    engine::Sprite* cleaner_ = nullptr;
    engine::Sprite* brush_ = nullptr;
    // The invisible marker at the brush; rubbing tests the drawn brush.
    engine::Sprite* brushMarker_ = nullptr;
    engine::Sprite* cleanerHelp_ = nullptr;
    engine::Sprite* progressFrame_ = nullptr;
    engine::ProgressTimer* progressBar_ = nullptr;
    // The cleaning sound and the brush's spin of the touch that took the cleaner.
    ToolGrab grab_;
    engine::Node* draggedSprite_ = nullptr;
};

} // namespace game
