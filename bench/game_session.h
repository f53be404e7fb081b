// The whole game booted in the benchmark process on a fresh data directory, played through the
// typical run by the desktop demo's script, with a hook to stop in a chosen state and measure.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/geometry.h"
#include "host/desktop/automation.h"
#include "host/desktop/json.h"

namespace bench {

class GameSession;

// Where a screen is at its busiest, as the run reaches it.
struct Moment {
    std::string name;  // The benchmark's screen name, e.g. "Hammer".
    std::string scene; // The screen layer's class, e.g. "HammerRobot".
    enum class When { AfterSeconds, WhileDragging, AtPicture, BeforeFind } when;
    double seconds = 0; // AfterSeconds: game time since launch.
    int moves = 1;      // WhileDragging: touch moves (or drag ticks) made on the screen; 0
                        // measures as the tool is picked up.
    std::string marker; // AtPicture: the demo's picture name; BeforeFind: the image looked up.
    // Run at the moment, before measuring (to bring up something the run itself never shows).
    std::function<void(GameSession&)> setup;
};

class GameSession {
  public:
    explicit GameSession(engine::Size window);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Plays the typical run until `moment`, calls `measure` there once (the game stays in that
    // state while it runs), and stops the run. False when the run never got there.
    bool playUntil(const Moment& moment, const std::function<void()>& measure);
    // Plays the whole run; false if it did not finish.
    bool playAll();

    // The finger's last point while a touch is down.
    engine::Point finger() const { return finger_; }
    std::string sceneName();
    // Runs one automation command line and returns its reply line.
    std::string command(const std::string& line) { return automation_->handle(line); }
    // Called after every tick of the run (a host drawing its frame).
    std::function<void()> onTick;

  private:
    bool play(const Moment* moment, const std::function<void()>* measure);

    engine::Size window_;
    std::string dir_;
    std::unique_ptr<host::Automation> automation_;
    engine::Point finger_;
};

} // namespace bench
