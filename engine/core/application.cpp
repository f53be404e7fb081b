/*
 * Keeps a process-wide pointer to the application constructed last, through which the static
 * notifications reach it.
 */
#include "engine/core/application.h"

#include "engine/base/log.h"

namespace engine {
namespace {

Application*& current() {
    static Application* app = nullptr;
    return app;
}

} // namespace

Application::Application() {
    if (current()) logAt(LogLevel::Error, "a second application object replaces the first");
    current() = this;
}

Application::~Application() {
    // An application already replaced must not clear its successor's registration.
    if (current() == this) current() = nullptr;
}

Application* Application::instance() {
    return current();
}

bool Application::run() {
    if (launched_) return launchResult_;
    // Set before launch(), so a nested run() returns false instead of launching twice, and
    // notifications during launch are forwarded.
    launched_ = true;
    launchResult_ = launch();
    return launchResult_;
}

void Application::notifyBackground() {
    if (Application* app = current(); app && app->launched_) app->enterBackground();
}

void Application::notifyForeground() {
    if (Application* app = current(); app && app->launched_) app->enterForeground();
}

} // namespace engine
