// The little celebrations a child sees: a camera flash and the picture shrinking into its corner
// when the final screen has taken it, and a confetti burst when the repaired robot is shown.
// Each runs on its own, removes its nodes when it ends and takes no touches.
#pragma once

#include "engine/base/geometry.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace game {

class Rewards {
  public:
    Rewards() = delete;

    // How a taken picture answers: where its thumbnail settles (window space), the badge shown
    // on it, and whether it then slides on into `handOverAt` (sharing handed on).
    struct PictureLook {
        engine::Point corner;
        const char* badge = nullptr;
        bool handedOn = false;
        engine::Point handOverAt;
    };

    // The camera flash over the window, then `picture` in a white frame shrinking from the full
    // window to a thumbnail at the look's corner, its badge, and the fade. Nodes go into
    // `holder` (a node at the window's origin); an earlier sign still showing is cut short.
    static void showPictureTaken(engine::Node* holder, engine::Texture* picture,
                                 const PictureLook& look);

    // Confetti and sparkles burst from `at` (in `holder`'s space), fly out, fall and fade.
    static void burstConfetti(engine::Node* holder, engine::Point at);

    static constexpr const char* kFlashImage = "photo-flash.png";
    static constexpr const char* kSavedBadge = "photo-saved.png";
    static constexpr const char* kSharedBadge = "photo-shared.png";
    static constexpr const char* kConfettiImages[] = {
        "confetti-1.png", "confetti-2.png", "confetti-3.png", "confetti-4.png", "Spark.png"};
    static constexpr int kConfettiPieces = 30;

    static constexpr float kFlashSeconds = 0.35f;
    static constexpr float kShrinkDelay = 0.1f;
    static constexpr float kShrinkSeconds = 0.5f;
    // The thumbnail's size as a share of the window.
    static constexpr float kThumbnailScale = 0.22f;
    static constexpr float kHoldSeconds = 1.1f;
    static constexpr float kFadeSeconds = 0.4f;
    // From the tap to the last node gone.
    static constexpr float kPictureSignSeconds =
        kShrinkDelay + kShrinkSeconds + kHoldSeconds + kFadeSeconds;

    static constexpr float kBurstOutSeconds = 0.45f;
    static constexpr float kBurstFallSeconds = 1.0f;
    static constexpr float kBurstSeconds = kBurstOutSeconds + kBurstFallSeconds;
};

} // namespace game
