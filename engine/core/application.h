// The base of the game's application object: one per process, launched once when the first
// surface exists, told when the app goes to the background and comes back.
#pragma once

namespace engine {

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object, or null before it is created.
    static Application* instance();

    // Sets up the game and runs its first scene; false means the launch failed.
    virtual bool launch() = 0;
    virtual void enterBackground() {}
    virtual void enterForeground() {}

    // Calls launch() the first time; later calls do nothing and return the first result.
    bool run();
    bool hasLaunched() const { return launched_; }

    // Host entry points: forward to the application if one has launched, else do nothing (a
    // resume before the first surface is ignored).
    static void notifyBackground();
    static void notifyForeground();

  private:
    bool launched_ = false;
    bool launchResult_ = false;
};

} // namespace engine
