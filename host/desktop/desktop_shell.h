// The desktop host around the engine: an SDL2 window (or none, headless) showing the director's
// frames, turning the mouse, fingers and keys into engine input, and running the clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/render/image.h"
#include "host/desktop/options.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {
class Canvas;
}

namespace host {

class DesktopShell {
  public:
    struct Hooks {
        // Attaches the view of the window size and runs the first scene.
        std::function<void(int width, int height)> launch;
        // The app went to the background (minimised, focus lost) and came back.
        std::function<void()> background;
        std::function<void()> foreground;
    };

    DesktopShell(Options options, Hooks hooks);
    ~DesktopShell();
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    // Runs headless or in a window as the options say, until the window closes, the director
    // ends, the screenshot is written or --quit-after passes. Returns the exit code.
    int run();

    std::uint64_t framesDrawn() const { return frameTimes_.size(); }
    // Frames drawn in the last `seconds` before now (wall clock, windowed runs).
    std::uint64_t framesDrawnInLast(double seconds) const;

    // Where a window point (logical pixels, y down) lands in engine coordinates (y up).
    static engine::Point toEngine(float x, float y, engine::Size window);
    // Escape, Backspace and the Android back key.
    static bool isBackKey(std::int32_t keycode);

    // Feeds one SDL event to the engine as the loop does (tests feed events without a window).
    void handleEvent(const SDL_Event& event);
    bool inBackground() const { return inBackground_; }

    // The window's icon, the robot's face, from the built pictures; null (and a log line) when
    // it cannot be read. The caller frees it.
    static SDL_Surface* loadWindowIcon();
    static constexpr const char* kWindowIcon = "window-icon.png";

  private:
    using Clock = std::chrono::steady_clock;

    int runHeadless();
    int runWindowed();
    bool openWindow();
    void closeWindow();
    void handleWindowEvent(const SDL_Event& event);
    void enterBackground();
    void enterForeground();
    bool isMinimised() const;
    // True when the next tick has something to do: schedules, actions, a transition or scene
    // switch, queued main-thread work or objects waiting for the pool.
    bool hasWork() const;
    void drawFrame();
    // Shows the last frame again (after an expose) without drawing a new one.
    void present();
    bool saveScreenshot();
    void printFrameCounts() const;
    double secondsSinceStart() const;

    Options options_;
    Hooks hooks_;
    int width_;
    int height_;
    engine::Image frame_;
    std::unique_ptr<engine::Canvas> canvas_; // Over frame_, kept so its caches live on.
    std::vector<double> frameTimes_;
    Clock::time_point start_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool sdlStarted_ = false;
    bool quit_ = false;
    bool inBackground_ = false;
    bool mouseDown_ = false;
    bool heldMouseDown_ = false;          // the right button's finger
    engine::Point heldMouseAt_;           // where that finger was put down
    std::map<std::int64_t, int> fingers_; // SDL finger id -> engine touch id.
    int nextFingerId_ = 1;
};

} // namespace host
