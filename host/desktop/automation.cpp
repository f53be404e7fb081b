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
#include <typeinfo>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/scene.h"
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

namespace host {
namespace {

// The longest stretch of game time one command may run, so a typo cannot hang the harness.
constexpr double kMaxAdvanceSeconds = 3600;
constexpr double kMaxSettleSeconds = 120;
constexpr size_t kMaxLogLines = 10000;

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
    explicit Fields(const Json& command) : command_(command) {}

    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }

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
    bool boolean(const char* name, std::optional<bool> fallback = std::nullopt) {
        const Json* v = command_.find(name);
        if (!v) {
            if (fallback) return *fallback;
            return missing(name, std::nullopt), false;
        }
        if (!v->isBool()) return wrong(name, "true or false"), false;
        return v->asBool();
    }
    const Json* any(const char* name, bool required) {
        const Json* v = command_.find(name);
        if (!v && required) missing(name, std::nullopt);
        return v;
    }

  private:
    std::optional<double> missing(const char* name, std::optional<double> fallback) {
        if (fallback) return fallback;
        if (error_.empty()) error_ = std::string("missing field \"") + name + "\"";
        return std::nullopt;
    }
    void wrong(const char* name, const char* what) {
        if (error_.empty()) error_ = std::string("field \"") + name + "\" must be " + what;
    }

    const Json& command_;
    std::string error_;
};

std::string typeName(const engine::Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The file a node shows: a menu item's normal image, or a sprite's texture.
std::string pictureOf(const engine::Node* node) {
    if (const auto* item = dynamic_cast<const engine::MenuItemImage*>(node)) {
        return item->getNormalImage() ? item->getNormalImage()->getTextureName() : std::string();
    }
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        return sprite->getTextureName();
    }
    return {};
}

// The pictures inside a menu item are part of the item; find reports the item instead.
bool isMenuItemPicture(const engine::Node* node) {
    const auto* item = dynamic_cast<const engine::MenuItemImage*>(node->getParent());
    return item && (item->getNormalImage() == node || item->getSelectedImage() == node ||
                    item->getDisabledImage() == node);
}

bool visibleInTree(const engine::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

Json point(engine::Point p) {
    return Json(Json::Array{Json(p.x), Json(p.y)});
}

bool finite(double v) {
    return std::isfinite(v);
}

} // namespace

Automation::Automation(const Options& options) : options_(options) {
    auto& files = engine::FileUtils::shared();
    files.setWritablePath(options_.dataDir.empty() ? files.writablePath() : options_.dataDir);
    engine::setLogSink(
        [this](engine::LogLevel, const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex_);
            if (logLines_.size() >= kMaxLogLines) logLines_.erase(logLines_.begin());
            logLines_.push_back(line);
        },
        true);
    engine::SettingsStore::shared().open(engine::SettingsStore::defaultPath());
    engine::SettingsStore::shared().setBool(game::keys::kParentalGate, options_.parentalGate);

    auto clock = [] { return engine::Director::shared().totalTime(); };
    auto audio = std::make_unique<engine::RecordingAudioBackend>(clock);
    audio_ = audio.get();
    engine::AudioEngine::shared().setBackend(std::move(audio));
    auto transport = std::make_unique<RecordingTransport>(clock);
    transport_ = transport.get();
    game::HostBridge::shared().setTransport(std::move(transport));
    if (!options_.promoServer.empty()) game::PromoConfig::shared().server = options_.promoServer;

    game::rendererInit(static_cast<int>(options_.window.width),
                       static_cast<int>(options_.window.height));
}

Automation::~Automation() {
    engine::HttpClient::shared().shutdown();
    game::HostBridge::shared().setTransport(nullptr);
    engine::setLogSink({}, true);
}

std::vector<std::string> Automation::takeLogLines() {
    std::lock_guard<std::mutex> lock(logMutex_);
    std::vector<std::string> lines;
    lines.swap(logLines_);
    return lines;
}

std::string Automation::handle(const std::string& line) {
    std::string error;
    std::optional<Json> command = Json::parse(line, &error);
    if (!command) return failure("not JSON: " + error).dump();
    if (!command->isObject()) return failure("a command must be a JSON object").dump();
    const Json* cmd = command->find("cmd");
    if (!cmd) return failure("missing field \"cmd\"").dump();
    if (!cmd->isString()) return failure("field \"cmd\" must be a string").dump();
    if (engine::Director::shared().hasEnded() && cmd->asString() != "quit")
        return failure("ended").dump();
    return dispatch(cmd->asString(), *command).dump();
}

int Automation::run(std::istream& in, std::ostream& out, bool stopAtFailure) {
    std::string line;
    while (!quit_ && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (stopAtFailure && line.find_first_not_of(" \t") == std::string::npos) continue;
        std::string reply = handle(line);
        out << reply << '\n';
        out.flush();
        if (stopAtFailure && reply.rfind("{\"ok\":false", 0) == 0) return 1;
    }
    return 0;
}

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

engine::Node* Automation::sceneRoot() const {
    auto& director = engine::Director::shared();
    engine::Scene* scene = director.getActiveScene();
    return scene ? scene : director.getRunningScene();
}

Json Automation::nodeJson(engine::Node* node, bool withChildren) const {
    Json j = Json::object();
    std::string picture = pictureOf(node);
    if (withChildren) j.set("type", typeName(node));
    j.set("image", picture.empty() ? Json() : Json(picture));
    j.set("visible", visibleInTree(node));
    j.set("opacity", static_cast<int>(node->getOpacity()));
    j.set("rotation", node->getRotation());
    j.set("scale", Json(Json::Array{Json(node->getScaleX()), Json(node->getScaleY())}));
    engine::Point position = node->getParent()
                                 ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    j.set("position", point(position));
    engine::Size size = node->getContentSize();
    engine::Rect box =
        node->nodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height));
    j.set("box", Json(Json::Array{Json(box.origin.x), Json(box.origin.y), Json(box.size.width),
                                  Json(box.size.height)}));
    j.set("z", node->getLocalZOrder());
    j.set("tag", node->getTag());
    if (auto end = game::helping::workingEndOnWindow(dynamic_cast<engine::Sprite*>(node))) {
        j.set("workingEnd",
              Json(Json::Array{Json(end->box.origin.x), Json(end->box.origin.y),
                               Json(end->box.size.width), Json(end->box.size.height)}));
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

void Automation::collect(engine::Node* node, const std::string& image, Json& out) const {
    if (!isMenuItemPicture(node) && pictureOf(node) == image) out.push(nodeJson(node, false));
    for (engine::Node* child : node->getChildren())
        collect(child, image, out);
}

Json Automation::dispatch(const std::string& cmd, const Json& command) {
    auto& director = engine::Director::shared();
    Fields f(command);
    Json reply = success();

    if (cmd == "advance") {
        double seconds = f.number("seconds");
        if (!f.ok()) return failure(f.error());
        if (!finite(seconds) || seconds < 0 || seconds > kMaxAdvanceSeconds)
            return failure("field \"seconds\" must be between 0 and 3600");
        director.advance(seconds);
        reply.set("time", director.totalTime());
        return reply;
    }
    if (cmd == "touch") {
        std::string phase = f.string("phase");
        double x = f.number("x"), y = f.number("y"), id = f.number("id", 0.0);
        if (!f.ok()) return failure(f.error());
        if (!finite(x) || !finite(y)) return failure("coordinates must be finite");
        if (!Json(id).isInt()) return failure("field \"id\" must be an integer");
        std::vector<std::pair<int, engine::Point>> touches = {
            {static_cast<int>(id), engine::Point(static_cast<float>(x), static_cast<float>(y))}};
        if (phase == "began")
            director.handleTouchesBegan(touches);
        else if (phase == "moved")
            director.handleTouchesMoved(touches);
        else if (phase == "ended")
            director.handleTouchesEnded(touches);
        else if (phase == "cancelled")
            director.handleTouchesCancelled(touches);
        else
            return failure("field \"phase\" must be began, moved, ended or cancelled");
        return reply;
    }
    if (cmd == "tap") {
        double x = f.number("x"), y = f.number("y");
        if (!f.ok()) return failure(f.error());
        if (!finite(x) || !finite(y)) return failure("coordinates must be finite");
        std::vector<std::pair<int, engine::Point>> touches = {
            {0, engine::Point(static_cast<float>(x), static_cast<float>(y))}};
        director.handleTouchesBegan(touches);
        director.tick();
        director.handleTouchesEnded(touches);
        return reply;
    }
    if (cmd == "drag") {
        const Json* points = f.any("points", true);
        double seconds = f.number("seconds", 0.5);
        bool release = f.boolean("release", true);
        if (!f.ok()) return failure(f.error());
        if (!points->isArray() || points->asArray().empty())
            return failure("field \"points\" must be a list of [x, y] points");
        std::vector<engine::Point> path;
        for (const Json& p : points->asArray()) {
            if (!p.isArray() || p.asArray().size() != 2 || !p.asArray()[0].isNumber() ||
                !p.asArray()[1].isNumber() || !finite(p.asArray()[0].asNumber()) ||
                !finite(p.asArray()[1].asNumber()))
                return failure("field \"points\" must be a list of [x, y] points");
            path.emplace_back(static_cast<float>(p.asArray()[0].asNumber()),
                              static_cast<float>(p.asArray()[1].asNumber()));
        }
        if (!finite(seconds) || seconds < 0 || seconds > kMaxAdvanceSeconds)
            return failure("field \"seconds\" must be between 0 and 3600");
        // Positions along the path by distance, one per tick, and never fewer than the path
        // has segments, so every stretch gets at least one move.
        std::vector<float> lengths = {0};
        for (size_t i = 1; i < path.size(); ++i) {
            engine::Point d = path[i] - path[i - 1];
            lengths.push_back(lengths.back() + std::hypot(d.x, d.y));
        }
        auto at = [&](float distance) {
            for (size_t i = 1; i < path.size(); ++i) {
                if (distance <= lengths[i] || i + 1 == path.size()) {
                    float span = lengths[i] - lengths[i - 1];
                    float t =
                        span > 0 ? std::clamp((distance - lengths[i - 1]) / span, 0.f, 1.f) : 1.f;
                    return path[i - 1] + (path[i] - path[i - 1]) * t;
                }
            }
            return path.back();
        };
        size_t ticks = std::max<size_t>(1, static_cast<size_t>(std::lround(seconds * 60)));
        size_t steps = std::max(ticks, path.size() - 1);
        director.handleTouchesBegan({{0, path.front()}});
        for (size_t k = 1; k <= steps; ++k) {
            director.tick();
            float distance = lengths.back() * static_cast<float>(k) / static_cast<float>(steps);
            director.handleTouchesMoved({{0, k == steps ? path.back() : at(distance)}});
        }
        if (release) director.handleTouchesEnded({{0, path.back()}});
        reply.set("time", director.totalTime());
        return reply;
    }
    if (cmd == "back") {
        director.handleBackKey();
        return reply;
    }
    if (cmd == "pause") {
        game::appPause();
        return reply;
    }
    if (cmd == "resume") {
        game::appResume();
        return reply;
    }
    if (cmd == "surface") {
        double w = f.number("width"), h = f.number("height");
        if (!f.ok()) return failure(f.error());
        if (!Json(w).isInt() || !Json(h).isInt() || w < 1 || h < 1 || w > 8192 || h > 8192)
            return failure("width and height must be whole numbers from 1 to 8192");
        game::rendererInit(static_cast<int>(w), static_cast<int>(h));
        return reply;
    }
    if (cmd == "scene") {
        Json layer;
        if (engine::Node* root = sceneRoot()) {
            for (engine::Node* child : root->getChildren()) {
                if (dynamic_cast<engine::Layer*>(child)) {
                    layer = typeName(child);
                    break;
                }
            }
        }
        reply.set("scene", layer);
        reply.set("transition", director.isInTransition());
        return reply;
    }
    if (cmd == "find") {
        std::string image = f.string("image");
        if (!f.ok()) return failure(f.error());
        Json nodes = Json::array();
        if (engine::Node* root = sceneRoot()) collect(root, image, nodes);
        reply.set("nodes", std::move(nodes));
        return reply;
    }
    if (cmd == "tree") {
        engine::Node* root = sceneRoot();
        reply.set("tree", root ? nodeJson(root, true) : Json());
        return reply;
    }
    if (cmd == "messages") {
        Json list = Json::array();
        for (const auto& m : transport_->takeMessages()) {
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
        return reply;
    }
    if (cmd == "sounds") {
        Json list = Json::array();
        for (const auto& call : audio_->takeCalls()) {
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
        return reply;
    }
    if (cmd == "log") {
        Json lines = Json::array();
        for (auto& l : takeLogLines())
            lines.push(std::move(l));
        reply.set("lines", std::move(lines));
        return reply;
    }
    if (cmd == "store") {
        Json store = Json::object();
        for (const auto& entry : engine::SettingsStore::shared().entries()) {
            std::visit([&](const auto& v) { store.set(entry.key, Json(v)); }, entry.value);
        }
        reply.set("store", std::move(store));
        return reply;
    }
    if (cmd == "set") {
        std::string key = f.string("key");
        const Json* value = f.any("value", true);
        if (!f.ok()) return failure(f.error());
        auto& store = engine::SettingsStore::shared();
        if (value->isBool())
            store.setBool(key, value->asBool());
        else if (value->isInt())
            store.setInt(key, value->asInt());
        else if (value->isString())
            store.setString(key, value->asString());
        else
            return failure("field \"value\" must be a boolean, a whole number or a string");
        return reply;
    }
    if (cmd == "callback") {
        std::string name = f.string("name");
        const Json* data = f.any("data", false);
        if (!f.ok()) return failure(f.error());
        if (data && !data->isObject()) return failure("field \"data\" must be an object");
        reply.set("called", game::HostBridge::shared().call(name, data ? data->dump() : "{}"));
        return reply;
    }
    if (cmd == "settle") {
        double timeout = f.number("timeout", 10.0);
        if (!f.ok()) return failure(f.error());
        if (!finite(timeout) || timeout < 0 || timeout > kMaxSettleSeconds)
            return failure("field \"timeout\" must be between 0 and 120");
        auto& http = engine::HttpClient::shared();
        http.waitUntilIdle(timeout);
        director.tick();
        reply.set("pending", http.inFlightCount());
        return reply;
    }
    if (cmd == "files") {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(engine::FileUtils::shared().writablePath(), ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        Json::Array list(names.begin(), names.end());
        reply.set("files", Json(std::move(list)));
        return reply;
    }
    if (cmd == "screenshot") {
        std::string path = f.string("path");
        if (!f.ok()) return failure(f.error());
        if (path.empty()) return failure("field \"path\" must name a file");
        engine::Size size = director.getWinSize();
        engine::Image frame(static_cast<int>(size.width), static_cast<int>(size.height));
        {
            engine::Canvas canvas(frame);
            director.drawFrame(canvas);
        }
        if (!frame.savePng(path)) return failure("cannot write " + path);
        reply.set("width", frame.width());
        reply.set("height", frame.height());
        return reply;
    }
    if (cmd == "quit") {
        quit_ = true;
        return reply;
    }
    return failure("unknown command \"" + cmd + "\"");
}

} // namespace host
