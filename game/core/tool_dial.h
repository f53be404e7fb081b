// The tool dial the repair stations and the maker share: a button hinged on the window's left
// edge and a disc that swings half a turn about the same hinge at every accepted tap, carrying
// what the screen puts on it (the tools, the part buttons). The screen keeps its own entry points
// (`menuClicked`, `menuMakeFalse`, `circleRotation`) and lets them call this.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace game {

// How the button comes back into view in `circleRotation`: it glides from its parked point to the
// hinge while it turns, or it is put on the hinge at once and only turns.
enum class DialSwingIn { Glides, Jumps };

// What one screen's dial does differently from another's.
struct ToolDialStyle {
    // Played at every tap on the button, also one refused while the disc still swings; null for
    // none.
    const char* everyTapSound;
    // Played when a tap is taken.
    const char* acceptedSound;
    // From the folded start to `circleRotation`, in seconds.
    float swingInDelay;
    DialSwingIn swingIn;
};

class ToolDial {
  public:
    // Design points and seconds.
    static constexpr engine::Point kHinge{0.768f, 788.48f};
    static constexpr engine::Point kParked{-153.6f, 788.48f};
    static constexpr float kSwingSeconds = 0.5f;
    static constexpr const char* kButtonPicture = "Emty-Butt.png";
    static constexpr const char* kDiscPicture = "Emty-Butt2.png";
    static constexpr const char* kSound = "ToolmenueUI.mp3";
    static constexpr int kDiscZ = 1;
    static constexpr int kMenuZ = 2;

    // `screen` is the layer the dial lives on: it holds the disc and the button's menu, and the
    // dial's timers run on it (so that the screen's own unscheduling cancels them too).
    ToolDial(engine::Node* screen, const ToolDialStyle& style);
    ToolDial(const ToolDial&) = delete;
    ToolDial& operator=(const ToolDial&) = delete;

    // Makes the button (callback `onTap`), scaled and anchored at its left middle, and a menu at
    // the screen's origin that holds it first and then `others`. The button is null (logged) when
    // its picture is missing; the menu is made regardless.
    engine::Menu* addMenu(std::function<void()> onTap,
                          const std::vector<engine::MenuItem*>& others = {});

    // The dial starts folded: the button and the disc turn half a turn out of view about the
    // parked point, and `circleRotation` is scheduled to bring the button back.
    void startFolded();
    // The dial starts open: the button rests on the hinge, the disc lies open at rotation 0.
    void startOpen();
    void circleRotation();

    // A tap on the button. While the disc still swings from the last accepted tap the tap is
    // refused (false). Otherwise the dial is busy, the disc starts half a turn about the hinge,
    // `accepted` puts on the disc what the screen wants there, and `menuMakeFalse` is scheduled.
    bool press(const std::function<void()>& accepted);
    void menuMakeFalse();
    // Half a turn about the hinge, without sound or busy flag: the disc opens from folded, folds
    // from open.
    void swing();

    // On a phone the dial grows, button and disc alike, until each `room` on its rim (in the
    // disc's own space) is a finger's size.
    void growToFit(engine::Size room);

    // The disc lies open and still (a hint can point at what it carries).
    bool isOpen() const;
    bool isBusy() const { return busy_; }
    engine::MenuItemImage* button() const { return button_; }
    // From the start on, never null: a missing picture has a stand-in.
    engine::Sprite* disc() const { return disc_; }

  private:
    void addDisc(engine::Point at);

    engine::Node* screen_;
    ToolDialStyle style_;
    engine::MenuItemImage* button_ = nullptr;
    engine::Sprite* disc_ = nullptr;
    bool busy_ = false;
};

} // namespace game
