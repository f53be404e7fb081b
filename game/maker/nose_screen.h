// The maker screen: a robot on the work table, a dial of part buttons, a cutting machine the
// player drags sideways to cut a part off, and the popups that offer the four variants of it.
#pragma once

#include <array>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/core/hint.h"
#include "game/core/settings.h"
#include "game/core/tool_dial.h"
#include "game/maker/body_parts.h"
#include "game/maker/robot_assembly.h"

namespace game {

class NoseScreen : public engine::Layer {
  public:
    static engine::Scene* scene();
    static NoseScreen* create();
    NoseScreen();
    ~NoseScreen() override;

    bool init() override;

    void circleRotation();
    void menuClicked();
    void menuMakeFalse();

    void noseClicked() { partClicked(BodyPart::Nose); }
    void headClicked() { partClicked(BodyPart::Head); }
    void eyesClicked() { partClicked(BodyPart::Eyes); }
    void chestClicked() { partClicked(BodyPart::Chest); }
    void handsClicked() { partClicked(BodyPart::Hands); }
    void legsClicked() { partClicked(BodyPart::Legs); }

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onBackKey() override;

    void machineStopActions();
    void machineGoesOut();

    void nosePopup() { partPopup(BodyPart::Nose); }
    void headPopup() { partPopup(BodyPart::Head); }
    void eyesPopup() { partPopup(BodyPart::Eyes); }
    void chestPopup() { partPopup(BodyPart::Chest); }
    void handsPopup() { partPopup(BodyPart::Hands); }
    void legsPopup() { partPopup(BodyPart::Legs); }

    void noseSelection(engine::Ref* sender) { partSelection(BodyPart::Nose, sender); }
    void headSelection(engine::Ref* sender) { partSelection(BodyPart::Head, sender); }
    void eyesSelection(engine::Ref* sender) { partSelection(BodyPart::Eyes, sender); }
    void chestSelection(engine::Ref* sender) { partSelection(BodyPart::Chest, sender); }
    void handsSelection(engine::Ref* sender) { partSelection(BodyPart::Hands, sender); }
    void legsSelection(engine::Ref* sender) { partSelection(BodyPart::Legs, sender); }

    void nextScene();
    void inmobiDelay();
    void callAdd();

    // The chest's height above the ring when the screen is built, and when it is put back after a
    // cut; the second sits the chest a little lower.
    static constexpr float kChestBuildFactor = 1.293f;
    static constexpr float kChestReplaceFactor = 1.292f;
    // How deep the saw's disc must bite into a part on the design's row for the machine to keep
    // that row: this share of the smaller of the two heights.
    static constexpr float kRowBite = 0.25f;

  private:
    // What the hint shows now: the dial button, a part button, or the machine's way to the part.
    std::vector<engine::Point> hintPath() const;
    // The flows every part shares; the named handlers above enter them.
    void partClicked(BodyPart part);
    void partPopup(BodyPart part);
    void partSelection(BodyPart part, engine::Ref* sender);
    // The first part in work, in table order; false when none is.
    bool partInWork(BodyPart& part) const;
    void schedulePopup(BodyPart part);
    // The room each part button has on the dial disc, in the disc's own space: a button's size,
    // or less where two of them sit closer.
    float partButtonPitch() const;
    // The sprite whose drawn picture the saw's drawn disc has to touch to cut the part off: the
    // part itself (its contact marker stays on it, unused by the cut).
    engine::Sprite* cutTarget(BodyPart part) const;
    // The machine's height for cutting the part: the design's row while the disc (the machine's
    // body without the saw's picture), moving sideways there, bites into the part by kRowBite;
    // else it comes level with the part's middle.
    float cuttingRow(BodyPart part, float designRow) const;
    // The cut's test: the saw's drawn disc touches the target's drawn picture.
    bool sawTouches(engine::Sprite* target) const;

    engine::Size windowSize_;
    engine::Sprite* table_ = nullptr;
    engine::Sprite* ringAnchor_ = nullptr;
    Settings* settings_ = nullptr;
    engine::Menu* controlMenu_ = nullptr;
    ToolDial dial_;
    engine::MenuItemImage* nextButton_ = nullptr;
    engine::Menu* partButtonMenu_ = nullptr;
    RobotParts robot_;
    engine::Sprite* machine_ = nullptr;
    engine::Sprite* blade_ = nullptr;
    engine::Sprite* partPopup_ = nullptr;
    engine::Menu* popupMenu_ = nullptr;
    Hint* hint_ = nullptr;
    bool machineBusy_ = false;
    std::array<bool, kBodyPartCount> inWork_{};
    std::array<int, kBodyPartCount> choices_{};
};

} // namespace game
