#include "host/desktop/desktop_shell.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>

#include "engine/base/background_work.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/base/work_queue.h"
#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/services/files.h"
#include "host/desktop/tick_clock.h"

namespace host {
namespace {

constexpr const char* kWindowTitle = "Boltwick robot workshop";
// While nothing needs ticking the loop still wakes this often, so work that another thread
// posts to the main-thread queue (an HTTP answer) is picked up without an event.
constexpr int kIdleWaitMs = 100;
// After a stall (a debugger, a suspended laptop) at most this many ticks catch up; the rest of
// the lost time is dropped rather than replayed in a burst.
constexpr int kMaxCatchUpTicks = 4;
constexpr int kMouseTouchId = 0;
// The right button is a second finger that stays where it was pressed until the button is let
// go, so a mouse can do what takes two hands on a phone (the parents' gate: hold one button,
// tap a number with the other hand). Finger touches count up from 1 and the screens take -1 for
// "no touch", so this id is nobody else's.
constexpr int kHeldMouseTouchId = 1 << 30;

} // namespace

DesktopShell::DesktopShell(Options options, Hooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)),
      width_(static_cast<int>(options_.window.width)),
      height_(static_cast<int>(options_.window.height)), frame_(width_, height_),
      canvas_(std::make_unique<engine::Canvas>(frame_)), start_(Clock::now()) {}

DesktopShell::~DesktopShell() {
    closeWindow();
}

engine::Point DesktopShell::toEngine(float x, float y, engine::Size window) {
    return {x, window.height - y};
}

bool DesktopShell::isMinimised() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

bool DesktopShell::isBackKey(std::int32_t keycode) {
    return keycode == SDLK_ESCAPE || keycode == SDLK_BACKSPACE || keycode == SDLK_AC_BACK;
}

double DesktopShell::secondsSinceStart() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

std::uint64_t DesktopShell::framesDrawnInLast(double seconds) const {
    double from = secondsSinceStart() - seconds;
    return static_cast<std::uint64_t>(std::count_if(frameTimes_.begin(), frameTimes_.end(),
                                                    [from](double t) { return t >= from; }));
}

int DesktopShell::run() {
    start_ = Clock::now();
    int code = options_.headless ? runHeadless() : runWindowed();
    if (options_.countFrames) printFrameCounts();
    return code;
}

void DesktopShell::printFrameCounts() const {
    std::printf("frames drawn: %llu, in the last second: %llu\n",
                static_cast<unsigned long long>(framesDrawn()),
                static_cast<unsigned long long>(framesDrawnInLast(1.0)));
    std::fflush(stdout);
}

int DesktopShell::runHeadless() {
    if (options_.screenshotFile.empty()) {
        engine::log("Shell: --headless needs --screenshot");
        return 2;
    }
    if (hooks_.launch) hooks_.launch(width_, height_);
    engine::Director::shared().advance(options_.screenshotAfter);
    drawFrame();
    return saveScreenshot() ? 0 : 1;
}

bool DesktopShell::hasWork() const {
    auto& director = engine::Director::shared();
    if (!director.isAnimating()) return false;
    return director.scheduler().count() > 0 || director.actionManager().count() > 0 ||
           director.isInTransition() || director.getActiveScene() != director.getRunningScene() ||
           engine::MainThreadQueue::shared().pendingCount() > 0 ||
           engine::BackgroundWork::shared().pendingCount() > 0 ||
           engine::AutoreleasePool::shared().size() > 0;
}

void DesktopShell::drawFrame() {
    auto& director = engine::Director::shared();
    director.drawFrame(*canvas_);
    // A frame in which nothing changed drew nothing, and the window keeps showing the last one.
    if (director.lastDrawnBoxes().empty()) return;
    frameTimes_.push_back(secondsSinceStart());
    if (!texture_) return;
    // Only the boxes the director drew again go to the window's texture; read access keeps the
    // frame's change stamp, so the next frame can be drawn where it changed only.
    const engine::Image& frame = frame_;
    for (const engine::PixelBox& box : director.lastDrawnBoxes()) {
        SDL_Rect rect{box.x0, box.y0, box.width(), box.height()};
        SDL_UpdateTexture(texture_, &rect, frame.row(box.y0) + box.x0, frame.strideBytes());
    }
    present();
}

void DesktopShell::present() {
    if (!renderer_ || !texture_) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool DesktopShell::saveScreenshot() {
    engine::Image shot = frame_;
    bool fromWindow = false;
    if (renderer_ && texture_) {
        // What the window shows, read back from the renderer, when it shows the frame 1:1.
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
        if (outW == width_ && outH == height_) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            engine::Image shown(width_, height_);
            if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(),
                                     shown.strideBytes()) == 0) {
                for (int y = 0; y < height_; ++y)
                    for (std::uint32_t* p = shown.row(y); p != shown.row(y) + width_; ++p)
                        *p |= 0xFF000000u;
                shot = std::move(shown);
                fromWindow = true;
            } else {
                engine::log("Shell: cannot read the window back (%s); saving the frame as drawn",
                            SDL_GetError());
            }
            SDL_RenderPresent(renderer_);
        } else {
            engine::log("Shell: the window is scaled to %dx%d; saving the frame as drawn", outW,
                        outH);
        }
    }
    if (!shot.savePng(options_.screenshotFile, false)) return false;
    engine::log("Shell: screenshot %swritten to %s", fromWindow ? "of the window " : "",
                options_.screenshotFile.c_str());
    return true;
}

bool DesktopShell::openWindow() {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::log("Shell: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    sdlStarted_ = true;
    // A device size larger than the screen is shown scaled down, keeping its proportions.
    int shownW = width_, shownH = height_;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        double scale = std::min(
            {1.0, static_cast<double>(usable.w) / width_, static_cast<double>(usable.h) / height_});
        shownW = std::max(1, static_cast<int>(width_ * scale));
        shownH = std::max(1, static_cast<int>(height_ * scale));
    }
    window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shownW,
                               shownH, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        engine::log("Shell: cannot open a window: %s", SDL_GetError());
        return false;
    }
    // Without its picture the window keeps the system's icon; nothing else depends on it.
    if (SDL_Surface* icon = loadWindowIcon()) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        engine::log("Shell: cannot create a renderer: %s", SDL_GetError());
        return false;
    }
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width_, height_);
    if (!texture_) {
        engine::log("Shell: cannot create the frame texture: %s", SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    return true;
}

SDL_Surface* DesktopShell::loadWindowIcon() {
    std::string path = engine::FileUtils::shared().fullPathForFilename(kWindowIcon);
    if (path.empty()) {
        engine::log("Shell: no %s; the window keeps the system's icon", kWindowIcon);
        return nullptr;
    }
    SDL_Surface* icon = IMG_Load(path.c_str());
    if (!icon) engine::log("Shell: cannot read %s: %s", path.c_str(), IMG_GetError());
    return icon;
}

void DesktopShell::closeWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlStarted_ = false;
}

int DesktopShell::runWindowed() {
    if (!openWindow()) return 1;
    // The window follows the wall clock: work done off the main thread lands when it is done.
    engine::BackgroundWork::shared().setAwaitedEachTick(false);
    if (hooks_.launch) hooks_.launch(width_, height_);
    // Wall-clock limits count from the moment the game runs, not from a slow window start.
    start_ = Clock::now();
    auto& director = engine::Director::shared();
    TickClock clock(engine::Director::kTickSeconds, kMaxCatchUpTicks);
    clock.restart(secondsSinceStart());
    bool wantScreenshot = !options_.screenshotFile.empty();

    while (!quit_ && !director.hasEnded()) {
        bool work = hasWork();
        int waitMs = kIdleWaitMs;
        if (work) {
            double until = clock.secondsUntilNext(secondsSinceStart());
            waitMs = std::min(kIdleWaitMs, static_cast<int>(std::ceil(until * 1000)));
        }
        // A minimised window draws nothing, so a pending frame waits for the restore.
        if (director.needsRedraw() && !isMinimised()) waitMs = 0;
        if (wantScreenshot || options_.quitAfter > 0) {
            double deadline = wantScreenshot ? options_.screenshotAfter : options_.quitAfter;
            double left = deadline - secondsSinceStart();
            waitMs = std::min(waitMs, std::max(0, static_cast<int>(std::ceil(left * 1000))));
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, waitMs)) {
            handleEvent(event);
            while (SDL_PollEvent(&event))
                handleEvent(event);
        }
        if (quit_) break;

        double now = secondsSinceStart();
        if (hasWork()) {
            if (!work) clock.restart(now); // Work just began: no backlog from the idle time.
            for (int due = clock.takeDueTicks(now); due > 0 && !director.hasEnded(); --due)
                director.tick();
        }

        if (director.needsRedraw() && !isMinimised()) drawFrame();

        double elapsed = secondsSinceStart();
        if (wantScreenshot && elapsed >= options_.screenshotAfter) {
            director.markDirty();
            drawFrame();
            return saveScreenshot() ? 0 : 1;
        }
        if (options_.quitAfter > 0 && elapsed >= options_.quitAfter) break;
    }
    return 0;
}

void DesktopShell::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    if (hooks_.background) hooks_.background();
}

void DesktopShell::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (hooks_.foreground) hooks_.foreground();
}

void DesktopShell::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!isMinimised()) enterForeground();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        present();
        break;
    default:
        break;
    }
}

void DesktopShell::handleEvent(const SDL_Event& event) {
    auto& director = engine::Director::shared();
    engine::Size window(static_cast<float>(width_), static_cast<float>(height_));
    auto one = [](int id, engine::Point p) {
        return std::vector<std::pair<int, engine::Point>>{{id, p}};
    };
    switch (event.type) {
    case SDL_QUIT:
        // A phone app goes to the background before it is ended: what waits for that (a
        // picture still being written, a requested flush) is done before the window goes.
        enterBackground();
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The renderer lost its textures: upload the last frame again.
        if (renderer_) {
            if (event.type == SDL_RENDER_DEVICE_RESET && texture_) {
                SDL_DestroyTexture(texture_);
                texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width_, height_);
                if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
            }
            if (texture_)
                SDL_UpdateTexture(texture_, nullptr, std::as_const(frame_).data(),
                                  frame_.strideBytes());
            present();
        }
        break;
    case SDL_KEYDOWN:
        if (!event.key.repeat && isBackKey(event.key.keysym.sym)) director.handleBackKey();
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        if (event.button.button == SDL_BUTTON_RIGHT && !heldMouseDown_) {
            heldMouseDown_ = true;
            heldMouseAt_ = toEngine(static_cast<float>(event.button.x),
                                    static_cast<float>(event.button.y), window);
            director.handleTouchesBegan(one(kHeldMouseTouchId, heldMouseAt_));
            break;
        }
        if (event.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = true;
        director.handleTouchesBegan(
            one(kMouseTouchId, toEngine(static_cast<float>(event.button.x),
                                        static_cast<float>(event.button.y), window)));
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        director.handleTouchesMoved(
            one(kMouseTouchId, toEngine(static_cast<float>(event.motion.x),
                                        static_cast<float>(event.motion.y), window)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        if (event.button.button == SDL_BUTTON_RIGHT && heldMouseDown_) {
            // The held finger lifts where it was pressed: it never followed the pointer.
            heldMouseDown_ = false;
            director.handleTouchesEnded(one(kHeldMouseTouchId, heldMouseAt_));
            break;
        }
        if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        director.handleTouchesEnded(
            one(kMouseTouchId, toEngine(static_cast<float>(event.button.x),
                                        static_cast<float>(event.button.y), window)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions are fractions of the window; the renderer knows the letterbox.
        float lx = event.tfinger.x * static_cast<float>(width_);
        float ly = event.tfinger.y * static_cast<float>(height_);
        if (window_ && renderer_) {
            int winW = 0, winH = 0;
            SDL_GetWindowSize(window_, &winW, &winH);
            SDL_RenderWindowToLogical(
                renderer_, static_cast<int>(event.tfinger.x * static_cast<float>(winW)),
                static_cast<int>(event.tfinger.y * static_cast<float>(winH)), &lx, &ly);
        }
        engine::Point p = toEngine(lx, ly, window);
        auto id = static_cast<std::int64_t>(event.tfinger.fingerId);
        if (event.type == SDL_FINGERDOWN) {
            if (fingers_.count(id)) break;
            fingers_[id] = nextFingerId_++;
            director.handleTouchesBegan(one(fingers_[id], p));
        } else {
            auto found = fingers_.find(id);
            if (found == fingers_.end()) break;
            if (event.type == SDL_FINGERMOTION) {
                director.handleTouchesMoved(one(found->second, p));
            } else {
                director.handleTouchesEnded(one(found->second, p));
                fingers_.erase(found);
            }
        }
        break;
    }
    default:
        break;
    }
}

} // namespace host
