// The final screen: the robot the player built, standing on its ring, with buttons to save a
// picture of it, share one, and start on the next robot.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/background_work.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/prepared_image.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/core/host_bridge.h"
#include "game/core/settings.h"
#include "game/maker/body_parts.h"
#include "game/maker/robot_assembly.h"

namespace engine {
class Image;
class RenderTexture;
} // namespace engine

namespace game {

class FinalScreen : public engine::Layer {
  public:
    static engine::Scene* scene();
    static FinalScreen* create();
    FinalScreen() = default;
    ~FinalScreen() override;

    bool init() override;
    // A picture still on its way to its file is finished (and announced) before the screen goes.
    void onExit() override;

    void saveClick();
    void fbClick();
    // What share does once the parents' gate is passed.
    void sharePicture();
    void nextClick();
    void onBackKey() override;
    void callAdd();

    // Saved pictures are named with this prefix and the stored counter.
    static constexpr const char* kScreenShotPrefix = "screen_shot_";
    static constexpr const char* kScreenShotSuffix = ".png";
    // The one picture that sharing overwrites each time.
    static constexpr const char* kSharePicture = "picture.png";
    // Saved pictures kept in the writable directory; the gallery keeps its own copies.
    static constexpr int kKeptScreenShots = 50;
    // The gentle sign shown when a picture could not be written (full disk, no permission).
    static constexpr const char* kSaveFailedImage = "could-not-save.png";
    static constexpr float kSaveFailedFadeIn = 0.3f;
    static constexpr float kSaveFailedShown = 2.0f;
    static constexpr float kSaveFailedFadeOut = 0.5f;

    // The sign, hidden while no save has failed.
    engine::Sprite* saveFailedSign() const { return saveFailedSign_; }
    // What holds the answer to a taken picture; empty once it has ended.
    engine::Node* pictureSign() const { return pictureSign_; }
    // Whether the memory of the next picture is made and waiting for a tap.
    bool hasSparePicture() const;

  private:
    using Written = std::function<void(engine::RenderTexture& picture)>;

    // Draws the running scene without the buttons into a window-sized picture and hands it to
    // `saveAndSend` together with the "width" and "height" parameters; `handedOn` for a share.
    // An earlier picture of the same kind still on its way is finished first.
    template <typename SaveAndSend> void takePicture(bool handedOn, SaveAndSend saveAndSend);
    // Writes the picture as `fileName` on the worker (the main thread only draws it); on the
    // first tick after, `written` runs once the file is complete, or the log line says why
    // `message` is not sent and the sign shows.
    void writePicture(engine::RenderTexture& picture, bool handedOn, const std::string& fileName,
                      const char* message, Written written);
    // Waits for the pictures on their way, if any, and runs their answers now, in order.
    void finishPicturesInFlight();
    void showSaveFailedSign();
    // Once a picture is written and handed on: the flash and the picture shrinking to just above
    // the button that took it (save, or share when `handedOn`), sliding into it when shared.
    void showPictureTaken(engine::RenderTexture& picture, bool handedOn);

    engine::Size windowSize_;
    Settings* settings_ = nullptr;
    engine::Menu* buttonMenu_ = nullptr;
    std::array<engine::MenuItem*, 3> buttonItems_{}; // Share, save, next robot.
    engine::Sprite* ring_ = nullptr;
    engine::Sprite* saveFailedSign_ = nullptr;
    engine::Node* pictureSign_ = nullptr;
    std::array<int, kBodyPartCount> choices_{};
    RobotParts robot_;
    // The pictures being written, oldest first: their pixels are read on the worker until the
    // answer.
    struct PictureInFlight {
        engine::BackgroundWork::Handle job;
        engine::RefPtr<engine::RenderTexture> picture;
        bool handedOn = false;
    };
    std::vector<PictureInFlight> picturesInFlight_;

    // Fresh pages for a window-sized picture cost the tap's tick 1.5 ms at 768 × 1024 and 6 ms at
    // 1536 × 2048, so the worker makes a picture's memory before a tap needs it: once the screen
    // has arrived, and at a tap that leaves no other picture held, for a second picture soon
    // after (let go if none comes while the first one's sign lasts). The screen never holds more
    // pictures than a save and a share taken together would.
    void makeSparePicture();
    void makeSparePictureOnceArrived(float);
    void letGoOfSparePicture();
    // The picture for a tap: over the spare memory when it is ready, otherwise made now.
    engine::RenderTexture* newPicture();
    engine::PreparedImage spare_;
};

} // namespace game
