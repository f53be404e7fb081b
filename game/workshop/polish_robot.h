// The polish station: the clean robot lies under a picture of the dirty one, and the polisher
// wipes the dirt away while a small body figure ticks off the eleven regions it has reached.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/touch.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/workshop/gx_mask_spa.h"
#include "game/workshop/station.h"
#include "game/workshop/tool_grab.h"

namespace game {

class PolishRobot : public Station {
  public:
    static constexpr int kRegionCount = 11;

    // A body region: where its hit zone lies and its two looks on the body figure.
    struct Region {
        const char* name;
        engine::Point hitZone; // design point
        const char* toDoPicture;
        const char* donePicture;
    };
    // In the order in which the zones are tested.
    static const std::array<Region, kRegionCount>& regions();

    static engine::Scene* scene();
    static PolishRobot* create();
    PolishRobot();
    ~PolishRobot() override;

    void changeMaskingImage(const std::string& name);
    // The dirt picture of robot `robotIndex` as changeMaskingImage lays it (not placed yet): the
    // pliers station's robot is that picture, so a copy at its place tells what the dirt layer
    // will draw.
    static engine::Sprite* dirtPicture(int robotIndex);
    // This station's robot of index `robotIndex` as its screen makes it (not placed yet).
    static engine::Sprite* robotPicture(int robotIndex);
    // The station's tool handler: takes the polisher out once and shows the body figure.
    void polishClicked();
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override;
    // Leaving with a finger still on the tool (back key, home) delivers no touch end: the loop
    // and spin that finger started end here.
    void onExit() override;
    void contHit();
    void polishMoveOut();
    void menuClose();

    int polishedCount() const { return polishedCount_; }
    GxMaskSpa* dirtOverlay() const { return dirtOverlay_; }

  protected:
    void toolHandler() override { polishClicked(); }
    engine::Node* hintTool() const override { return polisher_; }
    engine::Sprite* hintWorkingEnd() const override { return polishingDisc_; }
    engine::Node* hintTarget() const override;
    void createStationElements() override;
    void positionStationElements() override;
    void afterDialOpen() override;

  private:
    // A sprite of `name` at the screen's resolution.
    static engine::Sprite* picture(const std::string& name);
    void layOutBodyFigure();

    std::array<engine::Sprite*, kRegionCount> hitZones_{};
    std::array<engine::Sprite*, kRegionCount> regionMarkers_{};
    engine::Sprite* polisher_ = nullptr;
    engine::Sprite* polishingDisc_ = nullptr;
    // The polishing sound and the disc's spin of the touch that took the polisher.
    ToolGrab grab_;
    engine::Sprite* polishHelp_ = nullptr;
    engine::Sprite* eraser_ = nullptr;
    engine::RefPtr<engine::Sprite> dirtPicture_;
    GxMaskSpa* dirtOverlay_ = nullptr;
    engine::Sprite* draggedSprite_ = nullptr;
    engine::Point hitPoint_;
    int polishedCount_ = 0;
    bool polisherTaken_ = false;
};

} // namespace game
