// The whole game booted in the benchmark process on a fresh data directory, played through the
// typical run by the desktop demo's script, with a hook to stop in a chosen state and measure.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "host/desktop/automation.h"
#include "host/desktop/demo_run.h"
#include "host/desktop/json.h"

namespace bench {

class GameSession;

// What a tick does first: waits for the work handed to the worker and lands its results (a
// canvas's kept drawings are made there), for benchmarks that draw frames without ticks.
void landWorkHandedOver();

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

// How long each tick of a run took on the main thread: the input delivered before it, the tick
// and the frame drawn after it (onTick), but none of the automation's own look-ups.
struct TickTimes {
    std::vector<double> ms;
    double longestMs = 0;
    // The screen and what happened in the longest tick.
    std::string longest;
    double percentile(double p) const;
    int countOver(double limitMs) const;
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
    // What the run does beyond the typical run of the demo (sharing, the promotion popup).
    host::DemoRun::Options runOptions;
    // Filled while the run plays when `timeTicks` is set.
    bool timeTicks = false;
    // With background work on its way, each tick is followed by the rest of its 1/60 s.
    bool paceWhileWorking = false;
    TickTimes tickTimes;

  private:
    using Clock = std::chrono::steady_clock;
    bool play(const Moment* moment, const std::function<void()>* measure);
    // The running screen's name and whether a transition runs, for naming a tick.
    std::string describeNow();

    engine::Size window_;
    std::string dir_;
    std::unique_ptr<host::Automation> automation_;
    engine::Point finger_;
};

} // namespace bench
