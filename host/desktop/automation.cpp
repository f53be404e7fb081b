/*
 * Turns a line of JSON into one action on the running game and answers with a JSON object whose
 * "ok" tells success from failure. A line is parsed, its "cmd" looked up in a table, and the
 * handler found there reads its fields through a checker that remembers the first error before
 * anything is done. Handlers act on the engine's shared singletons, so state carries over from one
 * command to the next, and game time moves only in the commands that tick or advance the director.
 * Audio calls, host messages and log lines pile up in recorders installed at construction, and the
 * command that reports them also empties them.
 */
#include "host/desktop/automation.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <istream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <typeinfo>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/services/audio_engine.h"
#include "engine/services/files.h"
#include "engine/services/http_client.h"
#include "engine/services/recording_audio_backend.h"
#include "engine/services/settings_store.h"
#include "game/app/native_entry.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/host_bridge.h"
#include "game/promo/promo_config.h"
#include "host/bridge/recording_transport.h"
#include "host/common/scene_query.h"

namespace host {
namespace {

// The longest stretch of game time one command may run, so a typo cannot hang the harness.
constexpr double kMaxAdvanceSeconds = 3600;
// Upper bound of settle's "timeout". The error text there spells out 120, so the two must change
// together.
constexpr double kMaxSettleSeconds = 120;
// Once this many lines are waiting, the oldest is dropped for each new one, so a client that never
// asks for the log cannot make it grow without end.
constexpr size_t kMaxLogLines = 10000;
// The one command still answered once the game has ended.
constexpr std::string_view kQuit = "quit";
// Where --help starts the text of each command.
constexpr std::size_t kHelpColumn = 32;

// Builds a fresh object, so whatever a handler had already put in its own reply does not reach the
// client.
Json failure(const std::string& error) {
    Json reply = Json::object();
    reply.set("ok", false);
    reply.set("error", error);
    return reply;
}

Json success() {
    Json reply = Json::object();
    reply.set("ok", true);
    return reply;
}

// Reads one field of a command, checking its type; `error` names what is wrong.
class Fields {
  public:
    // Keeps a reference, so the parsed command must outlive this object and the pointers that
    // any() hands out.
    explicit Fields(const Json& command) : command_(command) {}

    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }

    // An absent field gives the fallback, or 0 with an error noted when there is none. A field of
    // the wrong type is an error even where a fallback exists. The 0 is only a filler: callers
    // test ok() before they use any value.
    double number(const char* name, std::optional<double> fallback = std::nullopt) {
        const Json* v = command_.find(name);
        if (!v) return missing(name, fallback).value_or(0);
        if (!v->isNumber()) return wrong(name, "a number"), 0;
        return v->asNumber();
    }
    std::string string(const char* name) {
        const Json* v = command_.find(name);
        if (!v) return missing(name, std::nullopt), std::string();
        if (!v->isString()) return wrong(name, "a string"), std::string();
        return v->asString();
    }
    // The fallback is handled here because missing() carries a number, not a boolean; it is called
    // only to note the error.
    bool boolean(const char* name, std::optional<bool> fallback = std::nullopt) {
        const Json* v = command_.find(name);
        if (!v) {
            if (fallback) return *fallback;
            return missing(name, std::nullopt), false;
        }
        if (!v->isBool()) return wrong(name, "true or false"), false;
        return v->asBool();
    }
    // Leaves the type to the caller, for fields that take several types or a nested value. Returns
    // null when the field is absent, and notes an error only if it was required.
    const Json* any(const char* name, bool required) {
        const Json* v = command_.find(name);
        if (!v && required) missing(name, std::nullopt);
        return v;
    }

  private:
    std::optional<double> missing(const char* name, std::optional<double> fallback) {
        if (fallback) return fallback;
        // The first problem wins: a command lacking both "x" and "y" is told about "x", since that
        // is read first.
        if (error_.empty()) error_ = std::string("missing field \"") + name + "\"";
        return std::nullopt;
    }
    void wrong(const char* name, const char* what) {
        if (error_.empty()) error_ = std::string("field \"") + name + "\" must be " + what;
    }

    const Json& command_;
    std::string error_;
};

// Names the object's real class, not the static Node type, because typeid looks through the
// reference; `node` must not be null. Only the part after the last "::" is kept, so game::Foo
// would give Foo. If demangling fails, the mangled name is used instead.
std::string typeName(const engine::Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates its result with malloc, so it is released here once copied; freeing
    // null after a failure does nothing.
    std::free(demangled);
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

Json point(engine::Point p) {
    return Json(Json::Array{Json(p.x), Json(p.y)});
}

// Flattened as [x, y, width, height], the form of "box" and "workingEnd" in replies.
Json rect(engine::Rect r) {
    return Json(
        Json::Array{Json(r.origin.x), Json(r.origin.y), Json(r.size.width), Json(r.size.height)});
}

bool finite(double v) {
    return std::isfinite(v);
}

// Serves both tree and find. With children it adds "type" and recurses through the whole subtree;
// without them it describes this one node, so a list of matches stays flat.
Json nodeJson(engine::Node* node, bool withChildren) {
    Json j = Json::object();
    std::string picture = scene_query::pictureOf(node).value_or("");
    if (withChildren) j.set("type", typeName(node));
    j.set("image", picture.empty() ? Json() : Json(picture));
    j.set("visible", scene_query::visibleInTree(node));
    j.set("opacity", static_cast<int>(node->getOpacity()));
    j.set("rotation", node->getRotation());
    j.set("scale", Json(Json::Array{Json(node->getScaleX()), Json(node->getScaleY())}));
    // A node's position is given in its parent's space, so the parent converts it to world space.
    // The root has no parent and its position is used as it stands.
    engine::Point position = node->getParent()
                                 ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    j.set("position", point(position));
    j.set("box", rect(scene_query::worldBox(node)));
    j.set("z", node->getLocalZOrder());
    j.set("tag", node->getTag());
    // A node that is not a sprite is passed on as null by the cast. "workingEnd" and "round"
    // appear only when there is a result, so a client must test for them.
    if (auto end = game::helping::workingEndOnWindow(dynamic_cast<engine::Sprite*>(node))) {
        j.set("workingEnd", rect(end->box));
        j.set("round", end->round);
    }
    if (withChildren) {
        Json children = Json::array();
        for (engine::Node* child : node->getChildren())
            children.push(nodeJson(child, true));
        j.set("children", std::move(children));
    }
    return j;
}

// Every node under `node` that shows `image`, menu items standing for the pictures inside them.
void collect(engine::Node* node, const std::string& image, Json& out) {
    // A picture inside a menu item is skipped here because the item itself reports it; otherwise
    // one button could be listed twice. Only the match is skipped, and the walk still goes on into
    // the node's children.
    if (!scene_query::isMenuItemPicture(node) && scene_query::pictureOf(node).value_or("") == image)
        out.push(nodeJson(node, false));
    for (engine::Node* child : node->getChildren())
        collect(child, image, out);
}

// A path of [x, y] points with finite coordinates, or none.
std::optional<std::vector<engine::Point>> pathOf(const Json& points) {
    // An empty list is refused because scene_query::drag needs at least one point to put the
    // finger down.
    if (!points.isArray() || points.asArray().empty()) return std::nullopt;
    std::vector<engine::Point> path;
    for (const Json& p : points.asArray()) {
        // One bad point rejects the whole path, so a drag is never run along part of what was
        // asked.
        if (!p.isArray() || p.asArray().size() != 2) return std::nullopt;
        const Json& x = p.asArray()[0];
        const Json& y = p.asArray()[1];
        if (!x.isNumber() || !y.isNumber() || !finite(x.asNumber()) || !finite(y.asNumber()))
            return std::nullopt;
        path.emplace_back(static_cast<float>(x.asNumber()), static_cast<float>(y.asNumber()));
    }
    return path;
}

} // namespace

// The order matters: the writable directory is chosen before the settings store opens, the log
// capture starts before the services that may log, and the recorders are in place before
// rendererInit launches the game, so that its first sounds and messages are caught.
Automation::Automation(const Options& options) : options_(options) {
    auto& files = engine::FileUtils::shared();
    files.setWritablePath(options_.dataDir.empty() ? files.writablePath() : options_.dataDir);
    engine::setLogSink(
        [this](engine::LogLevel, const std::string& line) {
            // The same lock is taken in takeLogLines(), so a line may be logged on another thread
            // while the log is being read.
            std::lock_guard<std::mutex> lock(logMutex_);
            if (logLines_.size() >= kMaxLogLines) logLines_.erase(logLines_.begin());
            logLines_.push_back(line);
        },
        true);
    engine::SettingsStore::shared().open(engine::SettingsStore::defaultPath());
    // Written at each launch, so a value left in the store by an earlier run in the same directory
    // does not decide the gate.
    engine::SettingsStore::shared().setBool(game::keys::kParentalGate, options_.parentalGate);

    // Stamps recorded calls with the director's game time, the same scale as the "time" that
    // advance and drag return, so a client can compare them. It captures nothing and so does not
    // depend on this object's lifetime.
    auto clock = [] { return engine::Director::shared().totalTime(); };
    auto audio = std::make_unique<engine::RecordingAudioBackend>(clock);
    // The plain pointer is taken before ownership moves to the audio engine, and transport_ is
    // handled the same way below. Both are borrowed: they hold only while the engine and the
    // bridge keep these objects installed.
    audio_ = audio.get();
    engine::AudioEngine::shared().setBackend(std::move(audio));
    auto transport = std::make_unique<RecordingTransport>(clock);
    transport_ = transport.get();
    game::HostBridge::shared().setTransport(std::move(transport));
    // Has to be set before the launch below to apply from the game's start; an empty option keeps
    // the server already configured.
    if (!options_.promoServer.empty()) game::PromoConfig::shared().server = options_.promoServer;

    game::rendererInit(static_cast<int>(options_.window.width),
                       static_cast<int>(options_.window.height));
}

// The log sink captures `this`, so it must be replaced before the mutex and the line buffer go
// away. The transport is taken out of the shared bridge as well, after which transport_ must not
// be used.
Automation::~Automation() {
    engine::HttpClient::shared().shutdown();
    game::HostBridge::shared().setTransport(nullptr);
    engine::setLogSink({}, true);
}

// Swaps the buffer out under the lock, so each line is handed over once and the lock is held only
// briefly.
std::vector<std::string> Automation::takeLogLines() {
    std::lock_guard<std::mutex> lock(logMutex_);
    std::vector<std::string> lines;
    lines.swap(logLines_);
    return lines;
}

// Each handler reads its fields, and acts only once they are all good; it returns an error, empty
// when it succeeded, and fills the reply's other fields.
struct Automation::Commands {
    using Handler = std::string (*)(Automation& automation, Fields& f, Json& reply);
    // `fields` is an empty string for a command without fields, never null, since commandsHelp()
    // reads its first character.
    struct Command {
        std::string_view name;
        const char* fields; // For --help.
        const char* effect;
        Handler run;
    };

    // The pointer leads into the static table and stays valid; null means there is no such
    // command. Names must match exactly, including case.
    static const Command* named(std::string_view name) {
        for (const Command& command : table()) {
            if (command.name == name) return &command;
        }
        return nullptr;
    }

    // Both the dispatch and the --help text read this table, so a new command needs a handler and
    // one row here. It is built on first use, and the help follows its order.
    static const std::vector<Command>& table() {
        static const std::vector<Command> commands = {
            {"advance", "seconds", "run that much game time (0-3600 s) in 1/60 s ticks", advance},
            {"touch", "phase x y [id]", "one touch event (began, moved, ended or cancelled)",
             touch},
            {"tap", "x y", "began, one tick, ended at the same point", tap},
            {"drag", "points [seconds] [release]",
             "touch along the [x, y] points over the time (default 0.5 s)", drag},
            {"back", "", "the back key", back},
            {"pause", "", "the app to the background", pause},
            {"resume", "", "the app to the foreground", resume},
            {"surface", "width height", "the renderer's initialisation again (a new surface)",
             surface},
            {"scene", "", "the running screen's layer and whether a transition runs", scene},
            {"find", "image", "every node of the running scene showing that picture", find},
            {"tree", "", "the running scene as nested nodes", tree},
            {"messages", "", "host messages sent since the last call", messages},
            {"sounds", "", "audio calls since the last call", sounds},
            {"log", "", "engine log lines since the last call", log},
            {"store", "", "every settings key with its value", store},
            {"set", "key value", "write the settings store as the phone app would", set},
            {"callback", "name [data]", "the host calls a registered callback", callback},
            {"settle", "[timeout]", "wait until no HTTP request is in flight, then one tick",
             settle},
            {"files", "", "the names in the writable directory", files},
            {"screenshot", "path", "draw the current frame and write it as PNG", screenshot},
            {kQuit, "", "reply, then exit 0", quit},
        };
        return commands;
    }

    // Zero is accepted and the reply then still tells the current time. The finite test comes
    // first because NaN would pass both comparisons of the range.
    static std::string advance(Automation&, Fields& f, Json& reply) {
        double seconds = f.number("seconds");
        if (!f.ok()) return f.error();
        if (!finite(seconds) || seconds < 0 || seconds > kMaxAdvanceSeconds)
            return "field \"seconds\" must be between 0 and 3600";
        auto& director = engine::Director::shared();
        director.advance(seconds);
        reply.set("time", director.totalTime());
        return {};
    }

    // Delivers the event without a tick, so game time stands still until another command moves it.
    // Several fingers are played by giving each its own "id"; without one it is touch 0, the
    // finger that tap and drag also use.
    static std::string touch(Automation&, Fields& f, Json&) {
        std::string phase = f.string("phase");
        double x = f.number("x"), y = f.number("y"), id = f.number("id", 0.0);
        if (!f.ok()) return f.error();
        if (!finite(x) || !finite(y)) return "coordinates must be finite";
        // Json's own integer test is borrowed here, since the field was read as a double and is
        // cast to int below.
        if (!Json(id).isInt()) return "field \"id\" must be an integer";
        std::optional<scene_query::TouchPhase> named = scene_query::touchPhaseNamed(phase);
        if (!named) return "field \"phase\" must be began, moved, ended or cancelled";
        scene_query::sendTouches(
            *named,
            {{static_cast<int>(id), engine::Point(static_cast<float>(x), static_cast<float>(y))}});
        return {};
    }

    // The tick in between gives the game one frame with the finger down. None follows the lift, so
    // whatever needs a later frame shows only after an advance.
    static std::string tap(Automation&, Fields& f, Json&) {
        double x = f.number("x"), y = f.number("y");
        if (!f.ok()) return f.error();
        if (!finite(x) || !finite(y)) return "coordinates must be finite";
        scene_query::Touches touches = {
            {0, engine::Point(static_cast<float>(x), static_cast<float>(y))}};
        scene_query::sendTouches(scene_query::TouchPhase::Began, touches);
        engine::Director::shared().tick();
        scene_query::sendTouches(scene_query::TouchPhase::Ended, touches);
        return {};
    }

    // With "release" false, touch 0 stays down at the last point, and a later touch command can
    // move or end it. The returned time shows how long the drag really took.
    static std::string drag(Automation&, Fields& f, Json& reply) {
        const Json* points = f.any("points", true);
        double seconds = f.number("seconds", 0.5);
        bool release = f.boolean("release", true);
        if (!f.ok()) return f.error();
        std::optional<std::vector<engine::Point>> path = pathOf(*points);
        if (!path) return "field \"points\" must be a list of [x, y] points";
        if (!finite(seconds) || seconds < 0 || seconds > kMaxAdvanceSeconds)
            return "field \"seconds\" must be between 0 and 3600";
        auto& director = engine::Director::shared();
        // Converts seconds to 1/60 s ticks, rounded to the nearest and at least one: 0.5 s gives
        // 30, 0.04 s gives 2.4 and so 2, and 0 s gives 1. A path with more segments than ticks
        // takes one tick per segment, so four points over 0 s still take three.
        std::size_t ticks =
            std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(seconds * 60)));
        // The ticks come before the moves by default, so the last move and the lift are not yet
        // followed by a tick when the reply is sent.
        scene_query::drag(*path, ticks, release, scene_query::Spacing::ByDistance,
                          [&director] { director.tick(); });
        reply.set("time", director.totalTime());
        return {};
    }

    static std::string back(Automation&, Fields&, Json&) {
        engine::Director::shared().handleBackKey();
        return {};
    }

    static std::string pause(Automation&, Fields&, Json&) {
        game::appPause();
        return {};
    }

    static std::string resume(Automation&, Fields&, Json&) {
        game::appResume();
        return {};
    }

    // Goes through the same entry point as the launch in the constructor, this time with the game
    // already running. The upper limit is repeated in the error text.
    static std::string surface(Automation&, Fields& f, Json&) {
        double w = f.number("width"), h = f.number("height");
        if (!f.ok()) return f.error();
        if (!Json(w).isInt() || !Json(h).isInt() || w < 1 || h < 1 || w > 8192 || h > 8192)
            return "width and height must be whole numbers from 1 to 8192";
        game::rendererInit(static_cast<int>(w), static_cast<int>(h));
        return {};
    }

    // Reports the class of the first direct child of the root that is a layer, and null when there
    // is none or no scene yet. During a transition the root is the incoming scene, so the name is
    // that of the screen being entered.
    static std::string scene(Automation&, Fields&, Json& reply) {
        Json layer;
        if (engine::Node* root = scene_query::root()) {
            for (engine::Node* child : root->getChildren()) {
                if (dynamic_cast<engine::Layer*>(child)) {
                    layer = typeName(child);
                    break;
                }
            }
        }
        reply.set("scene", layer);
        reply.set("transition", engine::Director::shared().isInTransition());
        return {};
    }

    // Finding nothing is a success with an empty "nodes" list, so a client can poll for a picture
    // to appear.
    static std::string find(Automation&, Fields& f, Json& reply) {
        std::string image = f.string("image");
        if (!f.ok()) return f.error();
        Json nodes = Json::array();
        if (engine::Node* root = scene_query::root()) collect(root, image, nodes);
        reply.set("nodes", std::move(nodes));
        return {};
    }

    static std::string tree(Automation&, Fields&, Json& reply) {
        engine::Node* root = scene_query::root();
        // Null stands for no scene, before launch.
        reply.set("tree", root ? nodeJson(root, true) : Json());
        return {};
    }

    // Takes the messages out of the recorder, so each is reported once. A message sent without
    // parameters gets null, which keeps it apart from one sent with an empty set, shown as {}.
    static std::string messages(Automation& automation, Fields&, Json& reply) {
        Json list = Json::array();
        for (const auto& m : automation.transport_->takeMessages()) {
            Json item = Json::object();
            item.set("name", m.name);
            if (m.params) {
                Json params = Json::object();
                for (const auto& [k, v] : *m.params)
                    params.set(k, v);
                item.set("params", std::move(params));
            } else {
                item.set("params", Json());
            }
            item.set("time", m.time);
            list.push(std::move(item));
        }
        reply.set("messages", std::move(list));
        return {};
    }

    // Unlike the null "params" of messages, a detail that a call does not have is left out of its
    // item altogether.
    static std::string sounds(Automation& automation, Fields&, Json& reply) {
        Json list = Json::array();
        for (const auto& call : automation.audio_->takeCalls()) {
            Json item = Json::object();
            item.set("op", call.op);
            if (call.file) item.set("file", *call.file);
            if (call.id) item.set("id", *call.id);
            if (call.loop) item.set("loop", *call.loop);
            if (call.volume) item.set("volume", *call.volume);
            item.set("time", call.time);
            list.push(std::move(item));
        }
        reply.set("sounds", std::move(list));
        return {};
    }

    static std::string log(Automation& automation, Fields&, Json& reply) {
        Json lines = Json::array();
        for (auto& l : automation.takeLogLines())
            lines.push(std::move(l));
        reply.set("lines", std::move(lines));
        return {};
    }

    static std::string store(Automation&, Fields&, Json& reply) {
        Json store = Json::object();
        for (const auto& entry : engine::SettingsStore::shared().entries()) {
            // The visitor is compiled for each type the store can hold, so a newly added value
            // type must also be convertible to Json.
            std::visit([&](const auto& v) { store.set(entry.key, Json(v)); }, entry.value);
        }
        reply.set("store", std::move(store));
        return {};
    }

    // The JSON type picks the setter: true is stored as a boolean, 1 as an integer and "1" as a
    // string. A fraction, null, list or object is refused and leaves the store untouched.
    static std::string set(Automation&, Fields& f, Json&) {
        std::string key = f.string("key");
        const Json* value = f.any("value", true);
        if (!f.ok()) return f.error();
        auto& store = engine::SettingsStore::shared();
        if (value->isBool())
            store.setBool(key, value->asBool());
        else if (value->isInt())
            store.setInt(key, value->asInt());
        else if (value->isString())
            store.setString(key, value->asString());
        else
            return "field \"value\" must be a boolean, a whole number or a string";
        return {};
    }

    // The data travels as JSON text, with "{}" standing in when the field is absent. The bridge's
    // result goes into "called", while "ok" is true whatever that result is.
    static std::string callback(Automation&, Fields& f, Json& reply) {
        std::string name = f.string("name");
        const Json* data = f.any("data", false);
        if (!f.ok()) return f.error();
        if (data && !data->isObject()) return "field \"data\" must be an object";
        reply.set("called", game::HostBridge::shared().call(name, data ? data->dump() : "{}"));
        return {};
    }

    // Running out of time is not a failure: "ok" stays true and the client looks at "pending" to
    // see whether requests remain. The tick must follow the wait, because the handlers of finished
    // requests run in it.
    static std::string settle(Automation&, Fields& f, Json& reply) {
        double timeout = f.number("timeout", 10.0);
        if (!f.ok()) return f.error();
        if (!finite(timeout) || timeout < 0 || timeout > kMaxSettleSeconds)
            return "field \"timeout\" must be between 0 and 120";
        auto& http = engine::HttpClient::shared();
        http.waitUntilIdle(timeout);
        engine::Director::shared().tick();
        // A handler that ran in the tick may have sent a request that has already ended: its own
        // handler is still queued, so it counts until it has run.
        reply.set("pending", http.pendingCount());
        return {};
    }

    // Lists one level only, subdirectories by name. With the error code passed in, a directory
    // that cannot be opened gives an empty list instead of an exception.
    static std::string files(Automation&, Fields&, Json& reply) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(engine::FileUtils::shared().writablePath(), ec))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order; sorting makes the replies of two runs
        // comparable.
        std::sort(names.begin(), names.end());
        Json::Array list(names.begin(), names.end());
        reply.set("files", Json(std::move(list)));
        return {};
    }

    static std::string screenshot(Automation&, Fields& f, Json& reply) {
        std::string path = f.string("path");
        if (!f.ok()) return f.error();
        if (path.empty()) return "field \"path\" must name a file";
        auto& director = engine::Director::shared();
        // The picture has the director's window size, which is returned as "width" and "height"
        // once the file is written.
        engine::Size size = director.getWinSize();
        engine::Image frame(static_cast<int>(size.width), static_cast<int>(size.height));
        {
            // The inner block ends the canvas's life before the image it draws on is saved.
            engine::Canvas canvas(frame);
            director.drawFrame(canvas);
        }
        if (!frame.savePng(path)) return "cannot write " + path;
        reply.set("width", frame.width());
        reply.set("height", frame.height());
        return {};
    }

    static std::string quit(Automation& automation, Fields&, Json&) {
        // Only raises the flag. run() looks at it before reading the next line, so the reply to
        // quit is still written.
        automation.quit_ = true;
        return {};
    }
};

std::string Automation::commandsHelp() {
    std::ostringstream out;
    out << "\nAutomation commands (--automation, --script), one JSON object a line, e.g.\n"
           "{\"cmd\":\"drag\",\"points\":[[100,200],[300,200]],\"seconds\":1}:\n";
    for (const Commands::Command& command : Commands::table()) {
        // The separating space is added only when there are fields, so a bare name has no trailing
        // blank.
        std::string left =
            std::string(command.name) + (*command.fields ? " " : "") + command.fields;
        out << "  " << left;
        // Pads the left part to a common width: "advance seconds" has 15 characters and gets 17
        // spaces. A longer entry gets none, and the single space after the loop still keeps it
        // apart from its text.
        for (std::size_t pad = left.size(); pad < kHelpColumn; ++pad)
            out << ' ';
        out << ' ' << command.effect << '\n';
    }
    return out.str();
}

// Each check relies on the one before it, and the first that fails gives the answer. Errors come
// back as replies, so the caller gets an object to print either way.
Json Automation::reply(const std::string& line) {
    std::string error;
    std::optional<Json> command = Json::parse(line, &error);
    if (!command) return failure("not JSON: " + error);
    if (!command->isObject()) return failure("a command must be a JSON object");
    const Json* cmd = command->find("cmd");
    if (!cmd) return failure("missing field \"cmd\"");
    if (!cmd->isString()) return failure("field \"cmd\" must be a string");
    // Tested before the name is looked up, so after the end even an unknown command is answered
    // with "ended".
    if (engine::Director::shared().hasEnded() && cmd->asString() != kQuit) return failure("ended");
    const Commands::Command* handler = Commands::named(cmd->asString());
    if (!handler) return failure("unknown command \"" + cmd->asString() + "\"");
    // Fields that the handler does not read are ignored, so a misspelt optional one quietly takes
    // its default: a drag with "second" lasts 0.5 s.
    Fields fields(*command);
    Json reply = success();
    std::string failed = handler->run(*this, fields, reply);
    // An empty string from the handler means success, so an error text must never be empty.
    return failed.empty() ? reply : failure(failed);
}

std::string Automation::handle(const std::string& line) {
    return reply(line).dump();
}

int Automation::run(std::istream& in, std::ostream& out, bool stopAtFailure) {
    std::string line;
    while (!quit_ && std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines may separate the commands of a script. On stdin they are answered with a
        // failure, which keeps the rule of one reply per line.
        if (stopAtFailure && line.find_first_not_of(" \t") == std::string::npos) continue;
        Json answer = reply(line);
        out << answer.dump() << '\n';
        // A client on a pipe may wait for this reply before it sends its next command; left in the
        // buffer, it would stall both sides.
        out.flush();
        const Json* ok = answer.find("ok");
        // The failed reply is already written at this point, so the script's output ends with the
        // reason it stopped.
        if (stopAtFailure && !(ok && ok->isBool() && ok->asBool())) return 1;
    }
    return 0;
}

// The script is opened before the game is set up, so an unreadable one returns 1 without a launch,
// and its message goes to the ordinary log, not to the capture.
int Automation::runMain(const Options& options, const std::string& scriptPath) {
    std::ifstream script;
    if (!scriptPath.empty()) {
        script.open(scriptPath);
        if (!script) {
            engine::log("Automation: cannot read the script %s", scriptPath.c_str());
            return 1;
        }
    }
    Automation automation(options);
    if (scriptPath.empty()) return automation.run(std::cin, std::cout, false);
    return automation.run(script, std::cout, true);
}

} // namespace host
