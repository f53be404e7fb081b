/*
 * Plays the game inside the benchmark process and stops it in a chosen state to measure. The
 * constructor boots a host::Automation on a temporary directory; play() then lets host::DemoRun
 * issue commands through a callback that forwards them to that automation. A moment can be noticed
 * in two places, the callback and the director's tick listener, and both end in the same local
 * reached(), which runs the measurement once. They also share the clock variables from which each
 * tick's time is put together. Director, texture cache and settings store are process-wide, so the
 * destructor clears them for the next session.
 */
#include "bench/game_session.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/base/background_work.h"
#include "engine/base/work_queue.h"
#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "engine/services/settings_store.h"
#include "game/core/host_bridge.h"
#include "host/desktop/demo_run.h"

namespace bench {

// The wait has to come first: a result posted after runPending() would stay queued until someone
// runs the queue again.
void landWorkHandedOver() {
    engine::BackgroundWork::shared().waitForAll();
    engine::MainThreadQueue::shared().runPending();
}

using host::Json;

GameSession::GameSession(engine::Size window) : window_(window) {
    // mkdtemp writes the final name into its argument, so this must be a writable array and not a
    // string literal. dir_ takes a copy, as the array ends with the constructor.
    char pattern[] = "/tmp/boltwick-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    // The closing slash lets names be appended directly, as play() does for the picture directory.
    dir_ += "/";
    host::Automation::Options options;
    options.window = window;
    options.dataDir = dir_;
    automation_ = std::make_unique<host::Automation>(options);
    // The benchmarks play as a host on the wall clock does: work done off the main thread lands
    // when it is done, not at the next tick by force.
    engine::BackgroundWork::shared().setAwaitedEachTick(false);
}

// The order matters. The listener goes first so that nothing below can call into it, and the
// automation is destroyed by hand because as a member it would otherwise outlive the resets and
// the removal of its data directory.
GameSession::~GameSession() {
    engine::Director::shared().setTickListener(nullptr);
    automation_.reset();
    engine::Director::shared().reset();
    game::HostBridge::shared().clearCallbacks();
    engine::SettingsStore::shared().close();
    engine::TextureCache::shared().removeAll();
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do; the directory then simply stays behind.
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
}

// Nearest-rank percentile, so the result is a tick that really occurred and never an average of
// two. With 10 samples, p = 50 gives rank 5 (index 4) and p = 95 gives ceil(9.5) = 10, the
// longest. The clamp turns rank 0, from p = 0, into the shortest tick. Without samples the result
// is 0.
double TickTimes::percentile(double p) const {
    if (ms.empty()) return 0;
    // Works on a copy because nth_element reorders its range, while ms keeps the ticks in the
    // order they ran.
    std::vector<double> sorted = ms;
    auto at = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    at = std::clamp<std::size_t>(at, 1, sorted.size()) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at),
                     sorted.end());
    return sorted[at];
}

// The comparison is strict: a tick of exactly limitMs is within the limit.
int TickTimes::countOver(double limitMs) const {
    return static_cast<int>(
        std::count_if(ms.begin(), ms.end(), [&](double t) { return t > limitMs; }));
}

std::string GameSession::describeNow() {
    std::string name = sceneName();
    return name.empty() ? "(no screen)" : name;
}

// Asks the automation, so it costs a command and a parse each time. A reply that does not parse,
// or has no string under "scene", gives an empty name.
std::string GameSession::sceneName() {
    std::optional<Json> reply = Json::parse(automation_->handle(R"({"cmd":"scene"})"));
    if (!reply || !reply->find("scene") || !reply->find("scene")->isString()) return {};
    return reply->find("scene")->asString();
}

// Without a moment reached() returns at once, so the null measure is never dereferenced and
// nothing cuts the run short.
bool GameSession::playAll() {
    return play(nullptr, nullptr);
}

bool GameSession::playUntil(const Moment& moment, const std::function<void()>& measure) {
    return play(&moment, &measure);
}

// With a moment the result tells whether it was reached, whatever DemoRun says about a run that
// was cut off; without one it is DemoRun's own verdict.
bool GameSession::play(const Moment* moment, const std::function<void()>* measure) {
    auto& director = engine::Director::shared();
    bool done = false, touchDown = false, dragging = false;
    int moves = 0;
    std::string movesScene;
    // Tick timing: the game's own work since the last tick ended (input handled in between
    // included), and the command that started it.
    auto msSince = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    // BOLTWICK_BENCH_TICKS=MS prints every tick longer than MS milliseconds, named.
    const char* printOver = std::getenv("BOLTWICK_BENCH_TICKS");
    // Unset, the limit is 1e9 ms, over eleven days, so no tick is printed. Text that atof cannot
    // read counts as 0, which prints practically every tick.
    const double printTicksOverMs = printOver ? std::atof(printOver) : 1e9;
    Clock::time_point since = Clock::now();
    // Time of game commands that ended before the next tick did. A tap handled in 2 ms, followed
    // by an advance whose tick takes 5 ms, is recorded as one tick of 7 ms.
    double carried = 0;
    std::string current, cause;
    std::string lastFound;
    engine::Scene* lastScene = director.getRunningScene();
    std::string lastSceneName = timeTicks ? describeNow() : "";
    // done is set before setup and measure run, because either may cause ticks that enter the
    // listener again; the flag keeps them from starting a second measurement.
    auto reached = [&] {
        if (done || !moment) return;
        done = true;
        if (moment->setup) moment->setup(*this);
        (*measure)();
    };
    // Counts moves per screen: a new scene name starts again from zero, while lifting the finger
    // does not. If the count is reached during a transition, the first later move outside one
    // triggers the moment.
    auto countMove = [&] {
        std::string now = sceneName();
        if (now != movesScene) {
            movesScene = now;
            moves = 0;
        }
        ++moves;
        if (moment && moment->when == Moment::When::WhileDragging && now == moment->scene &&
            moves >= moment->moves && !director.isInTransition())
            reached();
    };
    Clock::time_point tickStart = Clock::now();
    // Captures the locals of play() by reference, so it must be removed before play() returns.
    director.setTickListener([&] {
        // Comes before the time is taken, so a frame drawn here is part of the tick.
        if (onTick) onTick();
        if (timeTicks) {
            double ms = carried + msSince(since);
            // Backdated by the whole measured time, so that pacing sets input, tick and drawing
            // against the frame: after 6 ms of work about 10.7 ms are slept.
            tickStart = Clock::now() - std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double, std::milli>(ms));
            carried = 0;
            tickTimes.ms.push_back(ms);
            engine::Scene* now = director.getRunningScene();
            std::string from;
            if (std::getenv("BOLTWICK_BENCH_RSS")) {
                // Static, so the peak carries over from one session to the next in the same
                // process.
                static long peak = 0;
                long pages = 0, resident = 0;
                if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
                    std::fclose(f);
                }
                // Reports only growth of more than 256 pages beyond the last reported peak, 1 MiB
                // at the 4096 bytes used below, to keep the output short.
                if (resident > peak + 256) {
                    peak = resident;
                    std::fprintf(stderr,
                                 "rss %.1f MB at tick %zu, %s (pictures %.1f MB, kept drawings "
                                 "%.1f MB)\n",
                                 resident * 4096.0 / 1e6, tickTimes.ms.size(),
                                 lastSceneName.c_str(),
                                 engine::TextureCache::shared().pixelBytes() / 1e6,
                                 engine::Canvas::keptDrawingBytes() / 1e6);
                }
            }
            if (std::getenv("BOLTWICK_BENCH_ON_DEMAND"))
                for (const std::string& n : engine::TextureCache::shared().takeDecodedOnDemand())
                    std::fprintf(stderr, "on demand: %s\n", n.c_str());
            if (now != lastScene) {
                from = ", from " + lastSceneName;
                lastScene = now;
                lastSceneName = describeNow();
            }
            if (ms > printTicksOverMs)
                std::fprintf(stderr, "tick %zu: %.2f ms, %s: %s%s\n", tickTimes.ms.size(), ms,
                             lastSceneName.c_str(), (cause.empty() ? current : cause).c_str(),
                             from.c_str());
            if (ms > tickTimes.longestMs) {
                tickTimes.longestMs = ms;
                tickTimes.longest = lastSceneName +
                                    (director.isInTransition() ? " (in a transition)" : "") + ": " +
                                    (cause.empty() ? current : cause) + from;
            }
            cause = current;
        }
        // A host draws at 60 frames a second and the worker gets what the frames leave: while
        // work is on its way, the rest of the frame is waited out, as a phone would idle.
        if (paceWhileWorking && engine::BackgroundWork::shared().pendingCount() > 0) {
            double used = msSince(tickStart);
            if (used < 1000.0 / 60.0)
                std::this_thread::sleep_for(
                    std::chrono::duration<double, std::milli>(1000.0 / 60.0 - used));
        }
        // Whatever the listener does besides drawing is the benchmark's, not the game's.
        struct Restart {
            // Done in a destructor so that it happens on every way out, the early return and a
            // long measurement in reached() included.
            Clock::time_point& since;
            ~Restart() { since = Clock::now(); }
        } restart{since};
        if (done || !moment) return;
        // A drag is a single command that plays over several ticks, so each tick inside it counts
        // as a move; single touch moves are counted in the callback.
        if (dragging) countMove();
        // The time test comes first and spares the scene look-up on earlier ticks. If the time
        // passes on another screen, the moment comes at the first later tick on the named one.
        if (moment->when == Moment::When::AfterSeconds && director.totalTime() >= moment->seconds &&
            sceneName() == moment->scene)
            reached();
    });
    host::DemoRun::Options options = runOptions;
    options.window = window_;
    // Pictures mark moments of the run; they are answered here, not taken.
    options.pictureDir = dir_ + "pictures";
    host::DemoRun run(
        [&](const Json& command) -> std::optional<Json> {
            // An empty answer is what stops the run, so once the moment is over no further command
            // reaches the game.
            if (done) return std::nullopt;
            const Json* name = command.find("cmd");
            std::string cmd = name && name->isString() ? name->asString() : "";
            if (cmd == "screenshot") {
                const Json* path = command.find("path");
                std::string file = path && path->isString() ? path->asString() : "";
                // The marker is matched against the end of the path. The length test must come
                // first, since the unsigned subtraction would wrap for a shorter path.
                if (moment && moment->when == Moment::When::AtPicture &&
                    file.size() >= moment->marker.size() &&
                    file.compare(file.size() - moment->marker.size(), moment->marker.size(),
                                 moment->marker) == 0)
                    reached();
                Json ok = Json::object();
                ok.set("ok", true);
                return done ? std::nullopt : std::optional<Json>(ok);
            }
            // Tested before the command is forwarded, so the measurement sees the game as it was
            // before the look-up.
            if (cmd == "find" && moment && moment->when == Moment::When::BeforeFind) {
                const Json* image = command.find("image");
                if (image && image->isString() && image->asString() == moment->marker &&
                    sceneName() == moment->scene)
                    reached();
                if (done) return std::nullopt;
            }
            dragging = cmd == "drag";
            if (dragging) {
                const Json* points = command.find("points");
                if (points && points->isArray() && !points->asArray().empty()) {
                    const Json& first = points->asArray().front();
                    const Json& last = points->asArray().back();
                    // A measurement may fall anywhere within the drag, so its midpoint serves as
                    // the finger: from (100, 200) to (300, 400) it is (200, 300).
                    finger_ = engine::Point(static_cast<float>(first.asArray()[0].asNumber() +
                                                               last.asArray()[0].asNumber()) /
                                                2,
                                            static_cast<float>(first.asArray()[1].asNumber() +
                                                               last.asArray()[1].asNumber()) /
                                                2);
                }
            }
            // Look-ups of the run are the automation's work; everything else is the game's.
            bool lookUp = cmd == "find" || cmd == "scene" || cmd == "tree" || cmd == "messages" ||
                          cmd == "sounds" || cmd == "log" || cmd == "store" || cmd == "files";
            if (cmd == "find") {
                const Json* image = command.find("image");
                lastFound = image && image->isString() ? image->asString() : "";
            }
            if (!lookUp) {
                current = cmd == "tap" ? "tap on " + lastFound : cmd;
                if (cmd == "touch") {
                    const Json* phase = command.find("phase");
                    current += " " + (phase && phase->isString() ? phase->asString() : "");
                }
                if (carried == 0) cause = current;
                since = Clock::now();
            }
            std::optional<Json> reply = Json::parse(automation_->handle(command.dump()));
            // If the command ran ticks, the listener has restarted since, so only the part after
            // the last tick is carried on.
            if (!lookUp) carried += msSince(since);
            dragging = false;
            if (cmd == "touch") {
                const Json* phase = command.find("phase");
                std::string p = phase && phase->isString() ? phase->asString() : "";
                const Json* x = command.find("x");
                const Json* y = command.find("y");
                if (x && y && x->isNumber() && y->isNumber())
                    finger_ = engine::Point(static_cast<float>(x->asNumber()),
                                            static_cast<float>(y->asNumber()));
                touchDown = p == "began" || p == "moved";
                if (p == "moved" && touchDown) countMove();
                // A tool that acts on its first move is measured as it is picked up.
                if (p == "began" && moment && moment->when == Moment::When::WhileDragging &&
                    moment->moves == 0 && sceneName() == moment->scene &&
                    !director.isInTransition())
                    reached();
            }
            if (done) return std::nullopt;
            return reply;
        },
        options);
    bool played = run.play();
    director.setTickListener(nullptr);
    return moment ? done : played;
}

} // namespace bench
