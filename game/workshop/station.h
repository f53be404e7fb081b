// The frame every repair station shares: its creation and initialisation, the common layers of
// its screen, the tool dial, the tray, the back key and the hand-over to the next station.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/core/touch.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/core/hint.h"
#include "game/core/settings.h"
#include "game/core/tool_dial.h"

namespace game {

// The six tools, in the order of the stations and of their slots on the dial disc.
enum class StationTool { Battery, Hammer, Cleaner, Oil, Pliers, Polish };
inline constexpr int kToolCount = 6;

// How the tool dial shows when the station opens: closed with the dial button swinging in
// (`menuOpen`, `circleRotation`), or already open with the tools on it (`alreadyOpen`).
enum class DialStart { SwingsIn, AlreadyOpen };

// What a tap on the dial button does to the tray, if the station has one.
enum class TrayMode { None, Toggles, SlidesInOnly };

// When the station's own host message goes out: at once at the end of `createGameScreen`, or
// through the one-shot `callAdd` / `popup`, scheduled by initialisation or by the screen build.
enum class AdTiming {
    None,
    SentAtBuild,
    CallAddAfterInitialisation,
    CallAddAfterBuild,
    PopupAfterBuild
};

// Which damage overlays the station puts on the robot image.
struct DamageSets {
    bool dirt = false;
    bool dents = false;
    bool screws = false;
    bool rust = false;
    bool chestDial = false;
};

// Everything in which the stations' frames differ; each station class holds one.
struct StationDescription {
    const char* screenName;
    StationTool tool;
    DialStart dialStart;
    TrayMode tray;
    bool trayStartsIn;
    // The robot picture, formatted with the robot index.
    const char* robotImageFormat;
    DamageSets damage;
    // Only the battery cell station greets the player with "screenChange.mp3".
    bool playsScreenChange;
    const char* adMessage;
    AdTiming adTiming;
    float adDelay;
    // The battery cell station also hides the banner when it hands over.
    bool hideAdmobAtHandOver;
    engine::Scene* (*nextScene)();
};

// A tool's place on the dial disc, as fractions of the disc's content size.
struct ToolSlot {
    const char* normalImage;
    const char* selectedImage;
    float x;
    float y;
};

class Station : public engine::Layer {
  public:
    // Initialisation: back key on, window size, flags, "startFlurry", then the screen. False
    // only when the engine's layer cannot be initialised.
    bool init() override;
    // Builds the common layers and the station's own elements, in the designed order.
    void createGameScreen();

    // The closed dial of the battery cell station: the dial button swings out and, 2.0 s later
    // (`circleRotation`), back in.
    void menuOpen();
    void circleRotation();
    // The open dial of the other stations, with the tools on it from the start.
    void alreadyOpen();
    // Callback of the dial button: swings the disc half a turn and moves the tray.
    void menuClicked();
    void menuMakeFalse();
    void trayMoveIn();
    void trayMoveOut();
    // Hand-over to the next station, at once and without a transition.
    void replace();
    // The station's timed host message (hammer and polish: `callAdd`; oil: `popup`).
    void callAdd();
    void popup();

    void onBackKey() override;

    const StationDescription& description() const { return description_; }
    // The robot of index `robotIndex` as the screen of a station so described makes it, before
    // it is placed.
    static engine::Sprite* robotPicture(const StationDescription& description, int robotIndex);

    // The dial's hinge and the tray's places, in design points and seconds.
    static constexpr engine::Point kDialHinge = ToolDial::kHinge;
    static constexpr engine::Point kTrayIn{122.88f, 153.6f};
    static constexpr engine::Point kTrayOut{-153.6f, 153.6f};
    static constexpr engine::Point kTrayStartOffScreen{-122.88f, 153.6f};
    static constexpr engine::Point kHelpPosition{614.4f, 778.24f};
    static constexpr float kTraySeconds = 0.5f;
    static constexpr std::uint8_t kDimmedOpacity = 155;
    static const std::array<ToolSlot, kToolCount>& toolSlots();

  protected:
    explicit Station(const StationDescription& description);

    // The station's tool handler (`cellClicked`, `hammerClicked`, ...).
    virtual void toolHandler() = 0;
    // The station's sprites that come right after the tray, before the damage overlays.
    virtual void createTrayElements() {}
    // The station's own sprites, made once the damage overlays are on the robot.
    virtual void createStationElements() {}
    // Places them, once the common layers have their positions.
    virtual void positionStationElements() {}
    // The station's remaining elements and timers, before the dial opens.
    virtual void startStationElements() {}
    // What the station builds after `alreadyOpen` has opened the dial.
    virtual void afterDialOpen() {}
    // Every accepted tap on the dial button, after the tools are on the disc.
    virtual void onDialTapped() {}
    // The tray has started sliding out.
    virtual void onTrayMovedOut() {}

    // What the hint shows once the tool is out: the dragged tool (null before it is taken), the
    // sprite carrying its working end, and what it should be brought to next (null: nothing).
    virtual engine::Node* hintTool() const { return nullptr; }
    virtual engine::Sprite* hintWorkingEnd() const {
        return dynamic_cast<engine::Sprite*>(hintTool());
    }
    virtual engine::Node* hintTarget() const { return nullptr; }
    // A tap that began here (window space) on something that does nothing yet: the node that
    // should answer it, or null.
    virtual engine::Node* strayTap(engine::Point) const { return nullptr; }
    // The player did something right (took or moved the tool): the hint goes and waits again.
    void hintProgress();
    // The station's work is done: no more hints.
    void hintStop();

    static std::string formatName(const char* format, int number);
    // A design point converted to window pixels.
    static engine::Point designPoint(engine::Point point);

    engine::Size winSize_;
    int robotIndex_ = 0;
    engine::Sprite* background_ = nullptr;
    Settings* settings_ = nullptr;
    engine::Sprite* ringAnchor_ = nullptr;
    engine::Sprite* workbench_ = nullptr;
    engine::Sprite* robotImage_ = nullptr;
    engine::Sprite* chestDial_ = nullptr;
    // The overlays of each damage set, in table order ("screw2.png" first among the screws).
    std::vector<engine::Sprite*> dirt_;
    std::vector<engine::Sprite*> dents_;
    std::vector<engine::Sprite*> screws_;
    std::vector<engine::Sprite*> rust_;

    ToolDial dial_;
    engine::Menu* toolMenu_ = nullptr;
    engine::MenuItemImage* toolItem_ = nullptr;
    std::vector<engine::Sprite*> dimmedIcons_;

    engine::Sprite* tray_ = nullptr;
    bool trayIn_ = false;

    Hint* hint_ = nullptr;

  private:
    // Puts the live tool item and the five dimmed icons on the disc, once per station.
    void createTools();
    void addDamageOverlays();
    void sendAdMessage();
    // The hint's points: the dial button or the tool on the disc, then the drag to the target.
    std::vector<engine::Point> hintPath() const;
    void scheduleAdTimer();
    // Set once the station has asked to leave, so that it never asks twice.
    bool leaving_ = false;

    const StationDescription& description_;
};

} // namespace game
