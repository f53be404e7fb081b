/*
 * Plays the game with seeded random input and checks its rules after each event, until one breaks
 * or the asked number of events is reached. After a launch through Automation, each round picks a
 * kind of event, plays it as touches, keys or lifecycle calls, lets a few ticks pass, checks, and
 * now and then draws a frame. The random choices here come from the shared engine::RandomSource,
 * so adding, dropping or reordering a draw changes everything that follows for a given seed. A
 * relaunch replaces the running game but keeps the data directory and the report. The first
 * failure recorded ends the run.
 */
#include "host/desktop/monkey.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <ostream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "game/app/native_entry.h"
#include "game/app/settings_keys.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/maker/final_screen.h"
#include "game/maker/nose_screen.h"
#include "game/menus/game_selection.h"
#include "game/menus/hello_world.h"
#include "game/menus/robot_selection.h"
#include "game/workshop/cell_robot.h"
#include "game/workshop/clean_robot.h"
#include "game/workshop/cleaner_robot.h"
#include "game/workshop/hammer_robot.h"
#include "game/workshop/oil_robot.h"
#include "game/workshop/plas_robot.h"
#include "game/workshop/polish_robot.h"
#include "host/bridge/recording_transport.h"
#include "host/common/scene_query.h"
#include "host/desktop/automation.h"
#include "host/desktop/demo_run.h"
#include "host/desktop/json.h"

namespace host {
namespace {

using scene_query::TouchPhase;

// Past these lengths the oldest line is dropped, so a failure report shows only what led up to it.
constexpr std::size_t kRecentEvents = 12;
constexpr std::size_t kRecentLog = 12;
// A frame is drawn this often (and whenever the screen changes), so drawing is exercised too
// without every event paying for a full frame.
constexpr std::uint64_t kDrawEvery = 8;
// The store is opened a second time, as a fresh process would, this often.
constexpr std::uint64_t kReopenEvery = 250;

struct ScreenType {
    const char* name;
    bool (*is)(const engine::Node*);
};

// Also true for classes derived from T, and false for a null node, since dynamic_cast of null
// gives null.
template <typename T> bool isA(const engine::Node* node) {
    return dynamic_cast<const T*>(node) != nullptr;
}

// The order matters twice: currentScreen returns the first entry that matches, and the summary
// lists screens in this order. The name "HelloWorld" is also compared in sendEvent, so change both
// together.
const ScreenType kScreens[] = {
    {"HelloWorld", isA<game::HelloWorld>},
    {"GameSelection", isA<game::GameSelection>},
    {"RobotSelection", isA<game::RobotSelection>},
    {"CellRobot", isA<game::CellRobot>},
    {"HammerRobot", isA<game::HammerRobot>},
    {"CleanerRobot", isA<game::CleanerRobot>},
    {"OilRobot", isA<game::OilRobot>},
    {"PlasRobot", isA<game::PlasRobot>},
    {"PolishRobot", isA<game::PolishRobot>},
    {"CleanRobot", isA<game::CleanRobot>},
    {"NoseScreen", isA<game::NoseScreen>},
    {"FinalScreen", isA<game::FinalScreen>},
};

std::string sizeText(engine::Size size) {
    return std::to_string(static_cast<int>(size.width)) + "x" +
           std::to_string(static_cast<int>(size.height));
}

std::string pointText(engine::Point p) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.0f,%.0f", p.x, p.y);
    return buffer;
}

// The file a node shows, for the event lines.
std::string pictureOf(const engine::Node* node) {
    return scene_query::pictureOf(node).value_or(isA<engine::MenuItemImage>(node) ? "item"
                                                                                  : "node");
}

// Lists parents before their children and skips everything below a hidden node. The pointers are
// borrowed from the scene, so callers must finish with them before the next tick or touch, which
// may remove nodes.
void collect(engine::Node* node, const std::function<bool(engine::Node*)>& wanted,
             std::vector<engine::Node*>& out) {
    if (!node->isVisible()) return;
    if (wanted(node)) out.push_back(node);
    for (engine::Node* child : node->getChildren())
        collect(child, wanted, out);
}

} // namespace

const std::vector<engine::Size>& Monkey::windowSizes() {
    static const std::vector<engine::Size> sizes = {
        {768, 1024}, {720, 1280}, {640, 1136}, {1536, 2048}};
    return sizes;
}

const std::vector<std::string>& Monkey::screenNames() {
    // Built once from kScreens, so the names reported cannot drift from the screens recognised.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& screen : kScreens)
            list.emplace_back(screen.name);
        return list;
    }();
    return names;
}

Monkey::Monkey(const Options& options) : options_(options) {
    // Seeded before anything is drawn, so even the first window size depends on the seed.
    engine::RandomSource::shared().seed(options_.seed);
    if (options_.dataDir.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "boltwick-monkey-XXXXXX").string();
        // mkdtemp overwrites the X's in place, which is why it gets the string's own buffer. On
        // failure dataDir_ stays empty, and run reports that instead of launching.
        if (mkdtemp(pattern.data())) {
            dataDir_ = pattern + "/";
            ownDataDir_ = true;
        }
    } else {
        dataDir_ = options_.dataDir;
        // Both branches leave the path ending in a slash. The string is not empty here, so back()
        // is valid.
        if (dataDir_.back() != '/') dataDir_ += '/';
        std::error_code ignored;
        std::filesystem::create_directories(dataDir_, ignored);
    }
}

// The game is torn down, and its store closed, before the directory is deleted. A directory given
// by the caller is left in place.
Monkey::~Monkey() {
    tearDown();
    engine::RandomSource::shared().reset();
    if (ownDataDir_) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }
}

std::uint32_t Monkey::random(std::uint32_t bound) {
    return engine::RandomSource::shared().uniform(bound);
}

// Uses 24 random bits because a float holds every integer up to 2^24 exactly, so unit stays below
// 1. A draw of 4194304 gives 0.25, which between 0.1 and 0.9 becomes 0.3.
float Monkey::randomFloat(float low, float high) {
    float unit = static_cast<float>(random(1u << 24)) / static_cast<float>(1u << 24);
    return low + (high - low) * unit;
}

engine::Point Monkey::randomPoint() {
    // Now and then a point just off the window, as a finger sliding off the glass gives.
    float margin = random(20) == 0 ? 40.f : 0.f;
    // A braced list is evaluated left to right, so x is drawn before y and a seed gives the same
    // point everywhere. With the margin, x on a 768 wide window runs from -40 to 808.
    return {randomFloat(-margin, window_.width + margin),
            randomFloat(-margin, window_.height + margin)};
}

// Keeps a tenth of the box clear at each edge: a box 100 wide starting at x 50 gives 60 to 140.
// Another node lying on top may still be what the touch meets.
engine::Point Monkey::pointIn(const engine::Rect& box) {
    return {box.origin.x + randomFloat(0.1f, 0.9f) * box.size.width,
            box.origin.y + randomFloat(0.1f, 0.9f) * box.size.height};
}

engine::Size Monkey::randomWindow() {
    // A fixed size makes no draw, so the same seed gives a different series of events with a fixed
    // window than without one.
    if (options_.window) return *options_.window;
    const auto& sizes = windowSizes();
    return sizes[random(static_cast<std::uint32_t>(sizes.size()))];
}

// Expects no game to be running: either this is the first launch or tearDown came before it.
void Monkey::launch(engine::Size window) {
    window_ = window;
    engine::SettingsStore::shared().close();
    Automation::Options automation;
    automation.window = window;
    automation.dataDir = dataDir_;
    automation_ = std::make_unique<Automation>(automation);
    // The monkey keeps the game's log lines itself and prints them only with a failure.
    engine::setLogSink(
        [this](engine::LogLevel, const std::string& line) {
            recentLog_.push_back(line);
            if (recentLog_.size() > kRecentLog) recentLog_.pop_front();
        },
        false);
    // These restart together because checkMessages counts sessions from the first message of a
    // launch. Clearing the last screen makes the first one seen count as a new visit.
    openSessions_.clear();
    messagesSeen_ = 0;
    lastScreen_.clear();
    ++report_.launches;
    ++report_.windowSizesUsed[sizeText(window)];
}

void Monkey::tearDown() {
    // Makes a second call harmless, and lets the destructor run when nothing was ever launched.
    if (!automation_) return;
    // The director and the callbacks are cleared while Automation still exists, and the log sink
    // is put back last, so lines logged while closing still reach recentLog_.
    engine::Director::shared().reset();
    game::HostBridge::shared().clearCallbacks();
    automation_.reset();
    engine::SettingsStore::shared().close();
    engine::setLogSink({}, true);
}

// The data directory stays the same, so the new launch meets the settings the previous one saved.
void Monkey::relaunch(engine::Size window) {
    tearDown();
    launch(window);
}

Monkey::Kind Monkey::pickKind() {
    // Weights out of 1000: mostly fingers on things that react, a steady trickle of everything
    // else, and rarely a child who plays the game through.
    struct Weighted {
        Kind kind;
        std::uint32_t weight;
    };
    static const Weighted table[] = {
        {Kind::TapAnywhere, 150}, {Kind::TapMenuItem, 250},          {Kind::TapPicture, 120},
        {Kind::DragPath, 100},    {Kind::DragPictureToPicture, 130}, {Kind::MultiTouch, 50},
        {Kind::BackKey, 20},      {Kind::PauseResume, 30},           {Kind::SurfaceRecreated, 20},
        {Kind::WindowSize, 4},    {Kind::HostCallback, 20},          {Kind::Wait, 80},
        {Kind::GuidedRun, 2},
    };
    // The total is added up from the table, 976 as it stands, so a weight can change without
    // adjusting the others.
    std::uint32_t total = 0;
    for (const auto& w : table)
        total += w.weight;
    // Each weight is a slice of the range. A pick of 420 passes TapAnywhere (270 left) and
    // TapMenuItem (20 left), then falls within the 120 of TapPicture.
    std::uint32_t pick = random(total);
    for (const auto& w : table) {
        if (pick < w.weight) return w.kind;
        pick -= w.weight;
    }
    return Kind::Wait;
}

// Stops early once the game has ended, so fewer ticks than asked may run; afterEvent then opens
// the game again.
void Monkey::advanceTicks(int ticks) {
    auto& director = engine::Director::shared();
    for (int i = 0; i < ticks && !director.hasEnded(); ++i)
        director.tick();
}

// With zero hold ticks the touch begins and ends with no tick between. About one tap in thirty is
// cancelled instead of lifted, as when the system takes the touch away.
void Monkey::tap(engine::Point at, int holdTicks) {
    scene_query::sendTouches(TouchPhase::Began, {{0, at}});
    advanceTicks(holdTicks);
    scene_query::sendTouches(random(30) == 0 ? TouchPhase::Cancelled : TouchPhase::Ended,
                             {{0, at}});
}

// Runs one game tick per step of the drag. Without release the finger is still down on return, and
// the caller must send the end itself.
void Monkey::drag(const std::vector<engine::Point>& path, int ticks, bool release) {
    scene_query::drag(path, static_cast<std::size_t>(ticks), release,
                      scene_query::Spacing::BySegment, [this] { advanceTicks(1); });
}

// Finds items that could react now: visible, enabled and directly inside an enabled menu. Empty
// when no scene is running.
std::vector<engine::Node*> Monkey::menuItems() const {
    std::vector<engine::Node*> items;
    engine::Node* root = scene_query::root();
    if (!root) return items;
    collect(
        root,
        [](engine::Node* node) {
            auto* item = dynamic_cast<engine::MenuItem*>(node);
            auto* menu = item ? dynamic_cast<engine::Menu*>(item->getParent()) : nullptr;
            return item && item->isEnabled() && menu && menu->isEnabled();
        },
        items);
    return items;
}

std::vector<engine::Node*> Monkey::pictures() const {
    std::vector<engine::Node*> found;
    engine::Node* root = scene_query::root();
    if (!root) return found;
    collect(
        root,
        [](engine::Node* node) {
            auto* sprite = dynamic_cast<engine::Sprite*>(node);
            // A sprite directly under a menu item is left out, since menuItems already offers the
            // item itself. Sprites without area are skipped too, as there is nothing to aim at.
            if (!sprite || dynamic_cast<engine::MenuItem*>(node->getParent())) return false;
            engine::Size size = sprite->getContentSize();
            return size.width > 0 && size.height > 0;
        },
        found);
    return found;
}

// Each case describes itself before acting, so the event is already in the list when something
// goes wrong. A case without a target passes on to a simpler kind before describing anything.
// These chains end: GuidedRun may become TapMenuItem, which may become TapAnywhere, and that needs
// no target.
void Monkey::sendEvent(Kind kind) {
    auto& director = engine::Director::shared();
    switch (kind) {
    case Kind::TapAnywhere: {
        engine::Point at = randomPoint();
        describe("tap " + pointText(at));
        tap(at, static_cast<int>(random(4)));
        break;
    }
    case Kind::TapMenuItem: {
        auto items = menuItems();
        if (items.empty()) return sendEvent(Kind::TapAnywhere);
        engine::Node* item = items[random(static_cast<std::uint32_t>(items.size()))];
        // The box and the name are read before the tap, because the tap may remove the item.
        engine::Point at = pointIn(scene_query::worldBox(item));
        describe("tap menu item " + pictureOf(item) + " at " + pointText(at));
        tap(at, static_cast<int>(random(6)));
        break;
    }
    case Kind::TapPicture: {
        auto found = pictures();
        if (found.empty()) return sendEvent(Kind::TapAnywhere);
        engine::Node* picture = found[random(static_cast<std::uint32_t>(found.size()))];
        engine::Point at = pointIn(scene_query::worldBox(picture));
        describe("tap " + pictureOf(picture) + " at " + pointText(at));
        tap(at, static_cast<int>(random(6)));
        break;
    }
    case Kind::DragPath: {
        std::vector<engine::Point> path;
        // Two to six points, so path always has a front and a back.
        int points = 2 + static_cast<int>(random(5));
        path.reserve(points);
        for (int i = 0; i < points; ++i)
            path.push_back(randomPoint());
        int ticks = 3 + static_cast<int>(random(60));
        bool release = random(10) != 0;
        describe("drag " + pointText(path.front()) + " .. " + pointText(path.back()) + " in " +
                 std::to_string(ticks) + " ticks" + (release ? "" : ", held"));
        drag(path, ticks, release);
        // A held finger rests for up to 29 ticks and is then lifted where it stopped, so no touch
        // outlives its event.
        if (!release) {
            advanceTicks(static_cast<int>(random(30)));
            scene_query::sendTouches(TouchPhase::Ended, {{0, path.back()}});
        }
        break;
    }
    case Kind::DragPictureToPicture: {
        auto found = pictures();
        auto items = menuItems();
        // Menu items join the pictures as both sources and targets, which also tries drags that
        // start or end on a button.
        found.insert(found.end(), items.begin(), items.end());
        if (found.size() < 2) return sendEvent(Kind::DragPath);
        // The two draws are independent, so both may give the same node; the drag then starts and
        // ends within it.
        engine::Node* from = found[random(static_cast<std::uint32_t>(found.size()))];
        engine::Node* to = found[random(static_cast<std::uint32_t>(found.size()))];
        std::vector<engine::Point> path = {pointIn(scene_query::worldBox(from))};
        int bends = static_cast<int>(random(3));
        for (int i = 0; i < bends; ++i)
            path.push_back(randomPoint());
        path.push_back(pointIn(scene_query::worldBox(to)));
        // Rubbing back and forth over the target, as the cleaning stations want.
        int rubs = random(3) == 0 ? static_cast<int>(random(8)) : 0;
        // Measured once, before the drag starts, so the rubbing stays where the target stood even
        // if it moves meanwhile.
        engine::Rect target = scene_query::worldBox(to);
        for (int i = 0; i < rubs; ++i)
            path.push_back(pointIn(target));
        int ticks = 5 + static_cast<int>(random(90));
        describe("drag " + pictureOf(from) + " to " + pictureOf(to) + " in " +
                 std::to_string(ticks) + " ticks");
        drag(path, ticks, true);
        break;
    }
    case Kind::MultiTouch: {
        // Two to five fingers, with ids counting from 0 so that each keeps its own through the
        // whole gesture.
        int fingers = 2 + static_cast<int>(random(4));
        std::vector<std::pair<int, engine::Point>> set;
        set.reserve(fingers);
        for (int i = 0; i < fingers; ++i)
            set.emplace_back(i, randomPoint());
        describe("multi-touch with " + std::to_string(fingers) + " fingers");
        scene_query::sendTouches(TouchPhase::Began, set);
        int moves = static_cast<int>(random(10));
        for (int m = 0; m < moves; ++m) {
            advanceTicks(1);
            // Each move adds to the stored position, so fingers wander and may leave the window.
            // The lifts below then use the last position sent.
            for (auto& [id, at] : set)
                at = at + engine::Point(randomFloat(-30, 30), randomFloat(-30, 30));
            scene_query::sendTouches(TouchPhase::Moved, set);
        }
        // Fingers lift one by one or all at once; sometimes the system takes them away.
        if (random(2) == 0) {
            scene_query::sendTouches(random(8) == 0 ? TouchPhase::Cancelled : TouchPhase::Ended,
                                     set);
        } else {
            for (const auto& finger : set) {
                // Waits 0 to 2 ticks before each lift, while the remaining fingers stay down.
                advanceTicks(static_cast<int>(random(3)));
                scene_query::sendTouches(TouchPhase::Ended, {finger});
            }
        }
        break;
    }
    case Kind::BackKey:
        describe("back key");
        // If this ends the game, afterEvent notices and relaunches it.
        director.handleBackKey();
        break;
    case Kind::PauseResume: {
        int away = static_cast<int>(random(120));
        describe("pause, " + std::to_string(away) + " ticks away, resume");
        game::appPause();
        // Ticks go on between pause and resume, up to 119 of them, so anything still running in a
        // paused game is exercised too.
        advanceTicks(away);
        game::appResume();
        break;
    }
    case Kind::SurfaceRecreated:
        describe("surface re-created at " + sizeText(window_));
        // Called on the running game without a pause or teardown, at the size it already has.
        game::rendererInit(static_cast<int>(window_.width), static_cast<int>(window_.height));
        break;
    case Kind::WindowSize: {
        // May draw the current size again, which is still a full relaunch.
        engine::Size next = randomWindow();
        describe("relaunch at " + sizeText(next));
        relaunch(next);
        break;
    }
    case Kind::HostCallback:
        describe("host calls getInformationOfDevice");
        game::HostBridge::shared().call(game::messages::kCallbackGetInformationOfDevice, "{}");
        break;
    case Kind::Wait: {
        int ticks =
            random(6) == 0 ? 60 + static_cast<int>(random(420)) : 1 + static_cast<int>(random(60));
        describe("wait " + std::to_string(ticks) + " ticks");
        advanceTicks(ticks);
        break;
    }
    case Kind::GuidedRun:
        // The planned run starts from this screen, and a transition still under way would get
        // between its first commands.
        if (currentScreen() != "HelloWorld" || director.isInTransition())
            return sendEvent(Kind::TapMenuItem);
        guidedRun();
        break;
    }
}

void Monkey::guidedRun() {
    DemoRun::Options options;
    options.window = window_;
    // Both choices run from 1 to 4, inside the ranges checkStore accepts.
    options.robot = 1 + static_cast<int>(random(4));
    options.headVariant = 1 + static_cast<int>(random(4));
    describe("a child plays through with robot " + std::to_string(options.robot) + " and head " +
             std::to_string(options.headVariant));
    ++report_.guidedRuns;
    // Every command of the run is checked like an event of the monkey's own.
    DemoRun run(
        [this](const Json& command) -> std::optional<Json> {
            // Once a failure is recorded, further commands are refused without reaching the game,
            // so its state stays as it was at the fault.
            if (!report_.failure.empty()) return std::nullopt;
            auto reply = Json::parse(automation_->handle(command.dump()));
            std::string broken = check();
            // The rule is recorded before nothing is returned, so the code below can tell a real
            // failure from a run that merely lost its way.
            if (!broken.empty()) {
                fail(broken + " during the played-through run, at " + command.dump());
                return std::nullopt;
            }
            return reply;
        },
        options);
    if (run.play()) {
        ++report_.guidedRunsFinished;
    } else if (report_.failure.empty()) {
        // Random events before it leave the game in states the planned run does not expect;
        // that is no fault of the game, and the run simply ends where it is.
        describe("the played-through run ended early: " + run.failure());
    }
}

// Looks only at the direct children of the running scene and returns the first one known, or empty
// text when there is none.
std::string Monkey::currentScreen() const {
    engine::Node* root = scene_query::root();
    if (!root) return {};
    for (engine::Node* child : root->getChildren()) {
        for (const auto& screen : kScreens) {
            if (screen.is(child)) return screen.name;
        }
    }
    return {};
}

// Reads only the messages added since the last call and keeps a count of open sessions per screen.
// Two starts and one finish of the same screen leave one open. Returns empty text when all is
// well.
std::string Monkey::checkMessages() {
    auto* transport = dynamic_cast<RecordingTransport*>(game::HostBridge::shared().transport());
    if (!transport) return "the recording host transport is gone";
    const auto& messages = transport->messages();
    const std::string start = game::messages::kStartFlurry;
    const std::string finish = game::messages::kFinishFlurry;
    auto screenOf = [](const HostMessage& m) -> std::string {
        if (!m.params) return {};
        auto it = m.params->find(game::messages::kScreenName);
        return it == m.params->end() ? std::string() : it->second;
    };
    // Home closes all twelve sessions at once, open or not.
    constexpr std::size_t kHome = std::size(game::screens::kAll);
    // True when the messages from i on are one finish for each screen, in exactly the order of
    // kAll. A burst only partly recorded does not match, so its first message would be judged as a
    // single finish.
    auto homeBurstAt = [&](std::size_t i) {
        if (i + kHome > messages.size()) return false;
        for (std::size_t k = 0; k < kHome; ++k) {
            if (messages[i + k].name != finish ||
                screenOf(messages[i + k]) != game::screens::kAll[k])
                return false;
        }
        return true;
    };
    while (messagesSeen_ < messages.size()) {
        const HostMessage& m = messages[messagesSeen_];
        if (m.name == start) {
            std::string screen = screenOf(m);
            if (screen.empty()) return "a \"startFlurry\" without a screen name";
            ++openSessions_[screen];
        } else if (m.name == finish) {
            // Tested before the single finish, because a burst also names screens that were never
            // opened. Their counts stay at zero, and the whole burst is stepped over at once.
            if (homeBurstAt(messagesSeen_)) {
                for (std::size_t k = 0; k < kHome; ++k) {
                    int& open = openSessions_[game::screens::kAll[k]];
                    if (open > 0) --open;
                }
                messagesSeen_ += kHome;
                continue;
            }
            std::string screen = screenOf(m);
            // A screen not seen before gets a count of 0 here, so its finish is reported like any
            // other without a start.
            int& open = openSessions_[screen];
            if (open <= 0)
                return "\"finishFlurry\" for \"" + screen +
                       "\" with no \"startFlurry\" of that screen open since the launch";
            --open;
        }
        ++messagesSeen_;
    }
    return {};
}

// The value ranges are checked on each call; reading the file again is slower and happens only
// when reopen is set.
std::string Monkey::checkStore(bool reopen) {
    auto& store = engine::SettingsStore::shared();
    if (!store.isOpen()) return "the settings store is not open";
    for (const char* key : game::keys::kBodyParts) {
        int value = store.getInt(key);
        if (value < 1 || value > 4)
            return std::string("\"") + key + "\" holds " + std::to_string(value) + ", not 1 to 4";
    }
    int robot = store.getInt(game::keys::kRobotSelect);
    if (robot < 0 || robot > 4)
        return "\"" + std::string(game::keys::kRobotSelect) + "\" holds " + std::to_string(robot) +
               ", not 0 to 4";
    if (!reopen) return {};
    // A second process opening the store now must find it readable, with the same contents.
    engine::SettingsStore second;
    if (!second.open(store.path())) return "the settings store does not open";
    // Compared with the store still in use, so a value that had not yet reached the file would
    // show up as a difference.
    if (second.entries() != store.entries())
        return "the settings store reads differently when opened again";
    second.close();
    std::error_code ignored;
    // Any file with this mark in its name counts, so a directory given by the caller must not
    // already hold one.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir_, ignored)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            return "the settings store was found unreadable and moved aside";
    }
    return {};
}

// Returns the first broken rule, or empty text. It also keeps lastScreen_ and the visit counts up
// to date, so it is more than a query.
std::string Monkey::check() {
    auto& director = engine::Director::shared();
    if (director.strayCallbackCount() != 0)
        return std::to_string(director.strayCallbackCount()) +
               " callbacks reached nodes of a screen that was left";
    std::string screen = currentScreen();
    if (screen.empty()) return "the running scene is not a known screen";
    // Counts changes, not checks: going from one screen to another and back counts the first
    // twice. A screen that comes and goes between two checks is not counted.
    if (screen != lastScreen_) {
        ++report_.screensVisited[screen];
        lastScreen_ = screen;
    }
    std::string broken = checkMessages();
    if (broken.empty()) broken = checkStore(false);
    return broken;
}

void Monkey::afterEvent() {
    auto& director = engine::Director::shared();
    if (director.hasEnded()) {
        // The game quit itself; the user opens it again.
        describe("the game quit; relaunch at " + sizeText(window_));
        relaunch(window_);
    } else {
        // Up to 7 ticks let the event take effect before the check. The game may end during them,
        // hence the second test.
        advanceTicks(static_cast<int>(random(8)));
        if (director.hasEnded()) relaunch(window_);
    }
    // Taken after a possible relaunch, which clears lastScreen_, so the first screen of a new
    // launch differs from it and gets drawn.
    std::string previous = lastScreen_;
    std::string broken = check();
    // Due at events 250, 500 and so on, and only if the quicker checks have passed.
    if (broken.empty() && report_.events % kReopenEvery == 0) broken = checkStore(true);
    if (!broken.empty()) return fail(broken);
    if (report_.events % kDrawEvery == 0 || lastScreen_ != previous) {
        engine::Size size = director.getWinSize();
        // The picture is thrown away; the point is that drawing the scene runs at all.
        engine::Image frame(static_cast<int>(size.width), static_cast<int>(size.height));
        engine::Canvas canvas(frame);
        director.drawFrame(canvas);
    }
}

// The line is kept even when quiet, since a failure report needs it. A played-through run can add
// two lines under the same event number.
void Monkey::describe(const std::string& text) {
    current_ = text;
    recentEvents_.push_back(std::to_string(report_.events) + " " + text);
    if (recentEvents_.size() > kRecentEvents) recentEvents_.pop_front();
    if (!options_.quiet && out_)
        *out_ << report_.events << " [" << lastScreen_ << "] " << text << '\n';
}

void Monkey::fail(const std::string& why) {
    // Only the first reason is kept, because later ones may merely follow from it.
    if (report_.failure.empty()) report_.failure = why;
}

// Returns 0 when all events passed and 1 on a failure. The summary is printed either way.
int Monkey::run(std::ostream& out) {
    out_ = &out;
    if (dataDir_.empty()) {
        // Recording the failure here also keeps the loop below from starting, so no event is sent
        // to a game that was never launched.
        fail("no writable directory could be made");
    } else {
        launch(randomWindow());
        std::string broken = check();
        if (!broken.empty()) fail(broken + " right after the launch");
    }
    while (report_.failure.empty() && report_.events < options_.events) {
        // Raised before the event is sent, so numbering starts at 1 and a failure names the event
        // that caused it.
        ++report_.events;
        sendEvent(pickKind());
        // A played-through run may already have failed inside sendEvent; the game is then left
        // alone.
        if (report_.failure.empty()) afterEvent();
    }
    if (report_.failure.empty()) {
        // Covers the events since the last reopening: a run of 300 was last reopened at 250.
        std::string broken = checkStore(true);
        if (!broken.empty()) fail(broken + " at the end");
    }

    out << "monkey: seed " << options_.seed << ", " << report_.events << " events, "
        << report_.launches << " launches, " << report_.guidedRuns << " played-through runs ("
        << report_.guidedRunsFinished << " to the end)\n";
    out << "monkey: window sizes";
    for (const auto& [size, count] : report_.windowSizesUsed)
        out << ' ' << size << " (" << count << ')';
    out << "\nmonkey: screens visited";
    // Goes through the known names rather than the visits, so a screen never reached shows up with
    // 0.
    for (const auto& name : screenNames()) {
        auto it = report_.screensVisited.find(name);
        out << ' ' << name << ' ' << (it == report_.screensVisited.end() ? 0 : it->second);
    }
    out << '\n';
    if (report_.failure.empty()) {
        out << "monkey: no failure\n";
        out.flush();
        return 0;
    }
    // The seed and event number are what is needed to play the same choices again with the same
    // options.
    out << "monkey: FAILED at event " << report_.events << " (seed " << options_.seed
        << "): " << report_.failure << "\nmonkey: the last events were:\n";
    for (const auto& line : recentEvents_)
        out << "  " << line << '\n';
    out << "monkey: the last log lines were:\n";
    for (const auto& line : recentLog_)
        out << "  " << line << '\n';
    out.flush();
    return 1;
}

int Monkey::runMain(const Options& options) {
    // Destroyed on return, after the report is printed, which closes the game and removes a
    // directory the monkey made itself.
    Monkey monkey(options);
    return monkey.run(std::cout);
}

} // namespace host
