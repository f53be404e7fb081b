// The monkey: a seeded random stream of player and host events sent to the whole game on the
// virtual clock, with the game's invariants checked after every event.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"

namespace engine {
class Node;
} // namespace engine

namespace host {

class Automation;

// Taps anywhere and on visible menu items and pictures, drags along random paths and from one
// picture to another, multi-touch sets, the back key, pause and resume, surface re-creation,
// window sizes, host callbacks and now and then a child who knows the game playing it through.
// When the game quits (the back key on the main menu), or the window size changes, the monkey
// reopens the application on the same store, as a user would. Every random choice, the game's
// own included, comes from one generator seeded for the run, so a seed replays its run.
class Monkey {
  public:
    struct Options {
        std::uint64_t events = 1000;
        std::uint64_t seed = 1;
        // A fixed window size for the whole run; without one each launch takes a size from
        // windowSizes().
        std::optional<engine::Size> window;
        // Print a summary instead of every event.
        bool quiet = false;
        // The writable directory and store; empty makes a temporary one, removed at the end.
        std::string dataDir;
    };

    struct Report {
        std::uint64_t events = 0;
        std::uint64_t launches = 0;
        std::uint64_t guidedRuns = 0;
        std::uint64_t guidedRunsFinished = 0;
        std::map<std::string, std::uint64_t> screensVisited;
        std::map<std::string, std::uint64_t> windowSizesUsed;
        std::string failure; // Empty when every invariant held.
    };

    explicit Monkey(const Options& options);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Sends the events, writing them (or, quiet, a summary) to `out`. Stops at the first broken
    // invariant. Returns 0 when none broke, 1 otherwise.
    int run(std::ostream& out);
    const Report& report() const { return report_; }

    // The device sizes the game is made for.
    static const std::vector<engine::Size>& windowSizes();
    // The screen names the monkey recognises, in the order the player meets them.
    static const std::vector<std::string>& screenNames();

    // `boltwick --headless --monkey EVENTS --seed S`: returns the process exit code.
    static int runMain(const Options& options);

  private:
    enum class Kind {
        TapAnywhere,
        TapMenuItem,
        TapPicture,
        DragPath,
        DragPictureToPicture,
        MultiTouch,
        BackKey,
        PauseResume,
        SurfaceRecreated,
        WindowSize,
        HostCallback,
        Wait,
        GuidedRun,
    };

    void launch(engine::Size window);
    void relaunch(engine::Size window);
    void tearDown();

    Kind pickKind();
    void sendEvent(Kind kind);
    void afterEvent();

    std::uint32_t random(std::uint32_t bound);
    float randomFloat(float low, float high);
    engine::Point randomPoint();
    engine::Point pointIn(const engine::Rect& box);
    engine::Size randomWindow();

    void advanceTicks(int ticks);
    void tap(engine::Point at, int holdTicks);
    void drag(const std::vector<engine::Point>& path, int ticks, bool release);
    std::vector<engine::Node*> menuItems() const;
    std::vector<engine::Node*> pictures() const;
    void guidedRun();

    // The invariants; an empty string when they all hold.
    std::string check();
    std::string checkMessages();
    std::string checkStore(bool reopen);
    std::string currentScreen() const;

    void describe(const std::string& text);
    void fail(const std::string& why);

    Options options_;
    Report report_;
    std::string dataDir_;
    bool ownDataDir_ = false;
    std::unique_ptr<Automation> automation_;
    engine::Size window_;
    std::ostream* out_ = nullptr;

    // Per launch: open analytics sessions by screen name and the messages already read.
    std::map<std::string, int> openSessions_;
    std::size_t messagesSeen_ = 0;
    std::string lastScreen_;
    std::uint64_t lastStray_ = 0;

    std::deque<std::string> recentEvents_;
    std::deque<std::string> recentLog_;
    std::string current_;
};

} // namespace host
