#include "game/app/native_entry.h"

#include <memory>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/notification_center.h"
#include "game/app/game_application.h"
#include "game/core/utils.h"

namespace game {

namespace {

constexpr const char* kComeToForeground = "event_come_to_foreground";

// The process's application object. A phone process makes exactly one; a test harness that
// resets the director between runs gets a fresh one with the next first surface.
std::unique_ptr<GameApplication>& application() {
    static std::unique_ptr<GameApplication> app;
    return app;
}

} // namespace

void rendererInit(int width, int height) {
    auto& director = engine::Director::shared();
    if (!director.hasView()) {
        director.setView(engine::Size(static_cast<float>(width), static_cast<float>(height)));
        // Small buttons still take a finger that lands just beside them.
        director.inputDispatcher().setMinimumTouchSize(Utils::minimumTouchSize());
        application().reset();
        application() = std::make_unique<GameApplication>();
        application()->run();
        return;
    }
    director.reloadRenderingResources();
    engine::NotificationCenter::shared().postNotification(kComeToForeground);
}

void appPause() {
    // Before the first surface there is no game to send to the background.
    if (!engine::Director::shared().hasView()) return;
    engine::Application::notifyBackground();
}

void appResume() {
    // Only an app whose surface exists has anything to resume.
    if (!engine::Director::shared().hasView()) return;
    engine::Application::notifyForeground();
}

} // namespace game
