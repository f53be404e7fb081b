// The game's application object: seeds the settings store on the first launch, resets the
// per-run values, opens the main menu, and reacts to the app going to and from the background.
#pragma once

#include "engine/core/application.h"

namespace game {

// Holds no state of its own; one is made on the first surface creation and lives for the rest of
// the process.
class GameApplication : public engine::Application {
  public:
    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;

    // Shows the promotion popup over the screen that is running when it fires.
    static void callToScene();

    // The largest 32-bit z-order, so the popup lies above everything a screen shows.
    static constexpr int kPopupZOrder = 2147483647;
    static constexpr float kPopupDelaySeconds = 6.0f;
};

} // namespace game
