/*
 * Walks the game from its main menu to the next robot's selection by sending JSON commands through
 * one channel and reading the replies. play() runs the screens in a fixed order; a step finds
 * nodes by picture name, turns their window boxes into finger points, sends touches and advances
 * game time. The helpers go through call(), which records the first failure and yields a false or
 * empty result, so a chain of && stops where something goes wrong. runMain() supplies a channel to
 * an in-process game on a temporary store and gathers the pictures afterwards.
 */
#include "host/desktop/demo_run.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/services/random.h"
#include "game/app/settings_keys.h"
#include "host/desktop/automation.h"

namespace host {

namespace {

using engine::Point;
using engine::Rect;

// waitForScene() counts its limit in this step while tick() advances the game by the same 1/60 s,
// so the two values must stay equal or the limits no longer measure game time.
constexpr double kTick = 1.0 / 60.0;
// How long the share sheet takes to come up over the game, from the share's message.
constexpr double kShareSheetSeconds = 0.5;
// How long a child's finger rests on the robot it chooses (80-200 ms).
constexpr double kRobotPressSeconds = 0.1;
// The demo's random choices (the cleaner's progress among them) follow one fixed sequence, so
// its pictures are the same on every run and every processor.
constexpr std::uint64_t kDemoSeed = 1;

Json command(const char* name) {
    Json c = Json::object();
    c.set("cmd", name);
    return c;
}

Json point(Point p) {
    return Json(Json::Array{Json(p.x), Json(p.y)});
}

// A missing key and a value of another type both give `otherwise`, so parseFound() reads an absent
// opacity, z or tag as 0.
double number(const Json& object, const char* key, double otherwise = 0) {
    const Json* value = object.find(key);
    return value && value->isNumber() ? value->asNumber() : otherwise;
}

// Reads leniently: a field that is missing or has the wrong type leaves the default in Found, and
// the node is still reported. Callers therefore have to test workingEnd before they use it.
DemoRun::Found parseFound(const Json& node) {
    DemoRun::Found f;
    if (const Json* image = node.find("image"); image && image->isString())
        f.image = image->asString();
    if (const Json* visible = node.find("visible"); visible && visible->isBool())
        f.visible = visible->asBool();
    f.opacity = static_cast<int>(number(node, "opacity"));
    f.z = static_cast<int>(number(node, "z"));
    f.tag = static_cast<int>(number(node, "tag"));
    if (const Json* p = node.find("position"); p && p->isArray() && p->asArray().size() == 2) {
        f.position = {static_cast<float>(p->asArray()[0].asNumber()),
                      static_cast<float>(p->asArray()[1].asNumber())};
    }
    // The four entries are x, y, width and height, in that order; an array of another length
    // counts as no rectangle.
    auto rectOf = [&node](const char* key) -> std::optional<Rect> {
        const Json* b = node.find(key);
        if (!b || !b->isArray() || b->asArray().size() != 4) return std::nullopt;
        const Json::Array& a = b->asArray();
        return Rect{static_cast<float>(a[0].asNumber()), static_cast<float>(a[1].asNumber()),
                    static_cast<float>(a[2].asNumber()), static_cast<float>(a[3].asNumber())};
    };
    if (auto box = rectOf("box")) f.box = *box;
    f.workingEnd = rectOf("workingEnd");
    if (const Json* round = node.find("round"); round && round->isBool()) f.round = round->asBool();
    return f;
}

// Moves every side out by `by`, so both dimensions change by twice that: 10 wide grown by 1 is 12
// wide and starts 1 earlier. A negative value shrinks the rectangle about the same centre.
Rect grown(const Rect& r, float by) {
    return {r.minX() - by, r.minY() - by, r.size.width + 2 * by, r.size.height + 2 * by};
}

Point centreOf(const Rect& r) {
    return {r.midX(), r.midY()};
}

} // namespace

DemoRun::DemoRun(Channel channel, const Options& options)
    : channel_(std::move(channel)), options_(options) {}

// Keeps the first reason, since later failures usually follow from it; those are still logged. It
// returns false so that a step can end with `return fail(...)`.
bool DemoRun::fail(const std::string& why) {
    if (failure_.empty()) failure_ = why;
    engine::log("Demo: %s", why.c_str());
    return false;
}

// A reply counts as success when it is an object whose "ok" is the boolean true. Everything else
// is recorded through fail() and comes back empty, so callers pass the emptiness on without a
// message of their own.
std::optional<Json> DemoRun::call(const Json& c) {
    std::optional<Json> reply = channel_(c);
    if (!reply || !reply->isObject()) {
        fail("no reply to " + c.dump());
        return std::nullopt;
    }
    const Json* okField = reply->find("ok");
    if (!okField || !okField->isBool() || !okField->asBool()) {
        fail("command " + c.dump() + " failed: " + reply->dump());
        return std::nullopt;
    }
    return reply;
}

bool DemoRun::ok(const std::optional<Json>& reply) {
    return reply.has_value();
}

bool DemoRun::advance(double seconds) {
    Json c = command("advance");
    c.set("seconds", seconds);
    return ok(call(c));
}

// Advances no time itself. Stations that want the game to run between two moves of the finger
// follow each touch with tick().
bool DemoRun::touch(const char* phase, Point at) {
    Json c = command("touch");
    c.set("phase", phase);
    c.set("x", at.x);
    c.set("y", at.y);
    return ok(call(c));
}

bool DemoRun::tap(Point at) {
    Json c = command("tap");
    c.set("x", at.x);
    c.set("y", at.y);
    return ok(call(c));
}

bool DemoRun::drag(const std::vector<Point>& path, double seconds) {
    Json points = Json::array();
    for (Point p : path)
        points.push(point(p));
    Json c = command("drag");
    c.set("points", std::move(points));
    c.set("seconds", seconds);
    return ok(call(c));
}

// An empty result means either that no node matched or that the command failed; failure_ tells the
// two apart.
std::vector<DemoRun::Found> DemoRun::find(const std::string& image) {
    Json c = command("find");
    c.set("image", image);
    std::vector<Found> found;
    std::optional<Json> reply = call(c);
    if (!reply) return found;
    if (const Json* nodes = reply->find("nodes"); nodes && nodes->isArray()) {
        for (const Json& node : nodes->asArray())
            found.push_back(parseFound(node));
    }
    return found;
}

// The result is a snapshot that does not follow the node. After a touch or an advance the stations
// look a tool or target up again when they need its new place.
std::optional<DemoRun::Found> DemoRun::need(const std::string& image) {
    std::vector<Found> found = find(image);
    if (found.empty()) {
        fail("nothing on screen shows " + image);
        return std::nullopt;
    }
    return found.front();
}

bool DemoRun::tapOn(const std::string& image) {
    std::optional<Found> node = need(image);
    return node && tap(node->centre());
}

// Both ends of the press use the one centre found beforehand, so the finger lifts where it went
// down even if the node moves meanwhile.
bool DemoRun::pressOn(const std::string& image, double seconds) {
    std::optional<Found> node = need(image);
    return node && touch("began", node->centre()) && advance(seconds) &&
           touch("ended", node->centre());
}

// Returns an empty string while a transition runs as well as on a failed call, so a screen that is
// still sliding in does not yet match its name.
std::string DemoRun::scene() {
    std::optional<Json> reply = call(command("scene"));
    if (!reply) return {};
    const Json* transition = reply->find("transition");
    if (transition && transition->isBool() && transition->asBool()) return {};
    const Json* name = reply->find("scene");
    return name && name->isString() ? name->asString() : std::string();
}

bool DemoRun::waitForScene(const std::string& name, double seconds) {
    // The scene is tested before the first tick, so a screen that is already up costs no game
    // time. With a limit of 2 s the loop makes about 120 ticks.
    for (double waited = 0; waited <= seconds; waited += kTick) {
        if (scene() == name) return true;
        // A failed scene() call looks like a scene that has not arrived; testing failure_ stops
        // the wait at once instead of running it to the limit.
        if (!failure_.empty() || !tick()) return false;
    }
    return fail("the " + name + " screen did not come within " + std::to_string(seconds) + " s");
}

bool DemoRun::picture(const std::string& name) {
    // Without a directory this succeeds and sends nothing, so the steps run the same with or
    // without pictures.
    if (options_.pictureDir.empty()) return true;
    std::string path = options_.pictureDir + "/" + name;
    Json c = command("screenshot");
    c.set("path", path);
    if (!ok(call(c))) return false;
    pictures_.push_back(path);
    return true;
}

// Tries marker places on a 9 by 9 grid and takes the first where the working end overlaps the
// target but clears the other boxes. The offsets come from the places of `tool` and `end` as
// found, so both must be looked up with no game time in between.
Point DemoRun::aimAlone(const Found& tool, const Found& end, const Found& target,
                        const std::vector<Found>& others, Point fingerToTool) {
    // Two rectangles are kept: `hull`, the whole end, must stay off the others, while `m`, the
    // part certain to be covered, must hit the target. For a round end 100 wide, `m` is inset by
    // 15 on each side to 70, just inside the 70.7 of the circle's inscribed square.
    Rect hull = end.workingEnd.value_or(end.box);
    // A round end surely covers the square inside its circle.
    Rect m = end.round ? grown(hull, -0.15f * hull.size.width) : hull;
    Rect t = target.box;
    Point markerOffset = m.origin - tool.position;
    Point hullOffset = hull.origin - m.origin;
    constexpr int kGrid = 9;
    // Even steps go up from the middle and odd steps down, so the indices run 4, 3, 5, 2, 6, 1, 7,
    // 0, 8 and the most central free place in this order wins.
    for (int iy = 0; iy < kGrid; ++iy) {
        for (int ix = 0; ix < kGrid; ++ix) {
            // Candidate marker corners over every overlap of the two rectangles, centre first.
            int cx = (ix % 2 == 0 ? ix / 2 : -(ix + 1) / 2) + kGrid / 2;
            int cy = (iy % 2 == 0 ? iy / 2 : -(iy + 1) / 2) + kGrid / 2;
            float fx = static_cast<float>(cx) / (kGrid - 1);
            float fy = static_cast<float>(cy) / (kGrid - 1);
            // The ends of the range leave an overlap of 2 units. For a target at x 100, 40 wide,
            // and a marker 20 wide, the corner runs from 82 to 138, and the middle index gives
            // 110, which centres the marker.
            Point origin(t.minX() - m.size.width + 2 + fx * (t.size.width + m.size.width - 4),
                         t.minY() - m.size.height + 2 + fy * (t.size.height + m.size.height - 4));
            Rect candidate(origin, m.size);
            // The marker is shrunk by 1 here and the reach is grown by 1 below, so a hit must be
            // clear and a near miss of another node counts as touching it.
            if (!grown(candidate, -1).intersectsRect(t)) continue;
            Rect reach(origin + hullOffset, hull.size);
            bool alone = true;
            for (const Found& other : others) {
                // The lists passed in contain the target itself. Found carries no node identity,
                // so an equal position is what marks it.
                if (other.position == target.position) continue;
                if (grown(reach, 1).intersectsRect(other.box)) {
                    alone = false;
                    break;
                }
            }
            // Works back from marker to tool to finger. If the marker sits at (10, -20) from the
            // tool, a corner of (110, 50) needs the tool at (100, 70), and the finger differs from
            // that by fingerToTool.
            if (alone) return origin - markerOffset - fingerToTool;
        }
    }
    // Nothing touches the target alone; aim at its centre and let the station decide.
    return centreOf(t) - (centreOf(m) - tool.position) - fingerToTool;
}

bool DemoRun::play() {
    struct Step {
        const char* name;
        bool (DemoRun::*run)();
    };
    // The order is that of the screens: each step starts on the scene the previous one left or is
    // about to open, so entries cannot be swapped or dropped alone.
    const Step steps[] = {
        {"main menu", &DemoRun::mainMenu},
        {"mode selection", &DemoRun::modeSelection},
        {"robot selection", &DemoRun::robotSelection},
        {"battery cell station", &DemoRun::cellStation},
        {"hammer station", &DemoRun::hammerStation},
        {"cleaner station", &DemoRun::cleanerStation},
        {"oil station", &DemoRun::oilStation},
        {"pliers and screws station", &DemoRun::pliersStation},
        {"polish station", &DemoRun::polishStation},
        {"clean robot showcase", &DemoRun::showcase},
        {"maker screen", &DemoRun::maker},
        {"final screen", &DemoRun::finalScreen},
    };
    for (const Step& step : steps) {
        engine::log("Demo: %s", step.name);
        // failure_ is tested even when the step returns true, because a find() that failed inside
        // it shows up there merely as an empty list.
        if (!(this->*step.run)() || !failure_.empty()) {
            // Some steps return false with no reason recorded, as the polish station does when its
            // disc has no working end; the step's name then makes the message.
            return fail(failure_.empty() ? std::string("the ") + step.name + " went wrong"
                                         : failure_);
        }
    }
    engine::log("Demo: done, at the next robot's selection");
    return true;
}

bool DemoRun::mainMenu() {
    // The long opening: the head and hand swing in, the banner and the buttons follow.
    if (!waitForScene("HelloWorld", 1) || !advance(3.3)) return false;
    return picture("01-main-menu.png") && tapOn("Play-Butt-1.png");
}

bool DemoRun::modeSelection() {
    if (!waitForScene("GameSelection", 2) || !advance(0.5)) return false;
    return picture("02-mode-selection.png") && tapOn("Cleaning-Door-2.png");
}

bool DemoRun::robotSelection() {
    if (!waitForScene("RobotSelection", 2) || !advance(1.0)) return false;
    // The selection is taken to open on robot 1, so robot 2 needs one press of Next and robot 1
    // none.
    for (int shown = 1; shown < options_.robot; ++shown) {
        if (!tapOn("Next-button-1.png") || !advance(0.5)) return false;
    }
    if (!picture("03-robot-selection.png")) return false;
    // Held as long as a child holds it: the robot's station is decoded ahead during the press.
    return pressOn("Char-select-" + std::to_string(options_.robot) + ".png", kRobotPressSeconds);
}

bool DemoRun::cellStation() {
    // The dial button swings back in after two seconds; the first tap opens the disc.
    if (!waitForScene("CellRobot", 2) || !advance(2.6)) return false;
    if (!tapOn("Emty-Butt.png") || !advance(0.6) || !tapOn("Bettry-1.png") || !advance(0.6))
        return false;
    if (!picture("04-battery-cell-station.png")) return false;
    std::optional<Found> cell = need("Cell.png");
    std::optional<Found> compartment = need("cell-black-space.png");
    if (!cell || !compartment) return false;
    Point from = cell->centre();
    // The goal is the compartment's position, not the centre of its box as for the cell.
    Point to = compartment->position;
    if (!touch("began", from)) return false;
    // Moves the cell in twelve equal parts with a tick after each, so the drag lasts 0.2 s of game
    // time; at i = 3 it is a quarter of the way.
    for (int i = 1; i <= 12; ++i) {
        float t = static_cast<float>(i) / 12.0f;
        if (!touch("moved", from + (to - from) * t) || !tick()) return false;
    }
    return touch("ended", to) && waitForScene("HammerRobot", 4);
}

bool DemoRun::hammerStation() {
    if (!advance(0.5) || !tapOn("Hammer-1.png") || !tick()) return false;
    if (!picture("05-hammer-station.png")) return false;
    // Two strikes flatten a dent: the first halves it, the second knocks it away.
    for (int dent = 1; dent <= 5; ++dent) {
        for (int strike = 0; strike < 2; ++strike) {
            // Hammer and dent are looked up again for each strike, since the strike before has
            // moved the one and may have changed the other.
            std::optional<Found> hammer = need("Hammer.png");
            std::optional<Found> target = need("dent" + std::to_string(dent) + ".png");
            if (!hammer || !target) return false;
            std::vector<Found> remaining;
            for (int other = 1; other <= 5; ++other) {
                for (const Found& f : find("dent" + std::to_string(other) + ".png")) {
                    // A negative x is read as a node put aside, so it no longer limits where the
                    // tool may land. The cleaner station uses the same test.
                    if (f.position.x >= 0) remaining.push_back(f);
                }
            }
            // The hammer is both the tool and its own working end, and the default fingerToTool
            // takes its position to be at the finger.
            Point to = aimAlone(*hammer, *hammer, *target, remaining);
            if (!touch("began", hammer->centre()) || !touch("moved", to) || !touch("ended", to))
                return false;
            if (!advance(0.55)) return false;
        }
    }
    return waitForScene("CleanerRobot", 4);
}

bool DemoRun::cleanerStation() {
    if (!advance(0.5) || !tapOn("Cleaning-1.png") || !tick()) return false;
    std::optional<Found> cleaner = need("Cleaning-tool-1.png");
    if (!cleaner) return false;
    // The cleaner keeps the offset at which it was taken: its centre, under the finger.
    Point fingerToTool(0, 0);
    std::vector<std::string> stains;
    // Gives fourteen names, blackDirt1 to blackDirt7 and then rust1 to rust7, and the stains are
    // rubbed in that order.
    for (const char* kind : {"blackDirt", "rust"}) {
        for (int i = 1; i <= 7; ++i)
            stains.push_back(kind + std::to_string(i) + ".png");
    }
    // The finger stays down from here until the last stain is done; lifting it in between would
    // let go of the cleaner.
    if (!touch("began", cleaner->centre())) return false;
    int rubbed = 0;
    for (const std::string& stain : stains) {
        // Forty moves bound the work on one stain. Running out is not a failure here: the loop
        // goes on to the next stain, and the wait for the next scene at the end decides.
        for (int move = 0; move < 40; ++move) {
            std::optional<Found> target = need(stain);
            if (!target) return false;
            // Tested before the finger moves, so a stain that went away together with an earlier
            // one takes no move.
            if (target->position.x < 0) break;
            std::optional<Found> tool = need("Cleaning-tool-1.png");
            std::optional<Found> brush = need("Cleaning-tool-2.png");
            if (!tool || !brush) return false;
            std::vector<Found> remaining;
            for (const std::string& other : stains) {
                for (const Found& f : find(other)) {
                    if (f.position.x >= 0) remaining.push_back(f);
                }
            }
            // The cleaner is what the finger carries, but the separate brush picture has to reach
            // the stain, so the brush's offset from the cleaner is worked out anew on each move.
            Point on = aimAlone(*tool, *brush, *target, remaining, fingerToTool);
            // Shifting by half a unit to alternate sides makes successive points differ even when
            // the aim is unchanged, so the brush keeps rubbing.
            if (!touch("moved", on + Point(move % 2 == 0 ? 0.5f : -0.5f, 0)) || !tick())
                return false;
        }
        // Seven is the end of the blackDirt stains, so the picture shows the station with the rust
        // still to do.
        if (++rubbed == 7 && !picture("06-cleaner-station.png")) return false;
    }
    std::optional<Found> tool = need("Cleaning-tool-1.png");
    return tool && touch("ended", tool->centre()) && waitForScene("OilRobot", 4);
}

bool DemoRun::oilStation() {
    // Found before the oil can is chosen; this snapshot is the goal of the whole drag.
    std::optional<Found> dial = need("Dial-1.png");
    if (!dial || !advance(0.5) || !tapOn("Oil-1.png") || !tick()) return false;
    std::optional<Found> can = need("OilClose.png");
    if (!can || !can->workingEnd) return fail("the oil can shows no spout tip");
    if (!picture("07-oil-station.png")) return false;
    // Where the tip lies relative to the can. With an offset of (-60, -30) and the dial's centre
    // at (400, 500), the finger must end at (460, 530) for the tip to meet the dial.
    Point tipOffset = centreOf(*can->workingEnd) - can->position;
    Point from = can->centre();
    Point to = dial->centre() - tipOffset;
    if (!touch("began", from)) return false;
    for (int i = 1; i <= 12; ++i) {
        float t = static_cast<float>(i) / 12.0f;
        if (!touch("moved", from + (to - from) * t) || !tick()) return false;
    }
    return touch("ended", to) && waitForScene("PlasRobot", 5);
}

bool DemoRun::pliersStation() {
    if (!advance(0.5) || !tapOn("Pelass-1.png") || !tick()) return false;
    if (!picture("08-pliers-station.png")) return false;
    for (int number = 2; number <= 9; ++number) {
        // The screw on the robot lies under it, at z -1; dropped screws lie on the tray.
        std::optional<Found> screw;
        for (const Found& f : find("screw" + std::to_string(number) + ".png")) {
            if (f.z == -1) screw = f;
        }
        if (!screw) return fail("screw " + std::to_string(number) + " is not on the robot");
        if (screw->centre().x < 0) continue; // Pulled together with an earlier one.
        std::optional<Found> pliers = need("Pelass.png");
        if (!pliers || !pliers->workingEnd) return fail("the pliers show no jaws");
        // Shifts the pliers by the distance from jaws to screw. With the jaws at (300, 200), the
        // screw at (350, 260) and the pliers' centre at (320, 400), the finger goes to (370, 460).
        Point to = pliers->centre() + (screw->centre() - centreOf(*pliers->workingEnd));
        if (!drag({pliers->centre(), to}, kTick)) return false;
        // The screw drops on the tray after 0.5 s and the pliers come back for the next.
        if (!advance(1.6)) return false;
    }
    return waitForScene("PolishRobot", 3);
}

bool DemoRun::polishStation() {
    // The regions are listed once, before the tool is chosen, and their places serve for the whole
    // pass. An empty list must end the step, or there would be nothing to polish.
    std::vector<Found> zones = find("black_mask.png");
    if (zones.empty()) return fail("the polish station shows no regions");
    if (!advance(0.5) || !tapOn("Polish-1.png") || !tick()) return false;
    std::optional<Found> polisher = need("Polish-tool-1.png");
    std::optional<Found> disc = need("Polish-disc-2.png");
    if (!polisher || !disc || !disc->workingEnd) return false;
    if (!touch("began", polisher->centre())) return false;
    // Taken at its centre, the polisher stays under the finger; the disc's middle completes.
    Point discOffset = centreOf(*disc->workingEnd) - polisher->centre();
    // One move and one tick per region, with the finger held down throughout.
    for (size_t i = 0; i < zones.size(); ++i) {
        Point finger = zones[i].centre() - discOffset;
        if (!touch("moved", finger) || !tick()) return false;
        // Taken once, about halfway: with nine regions that is after the fifth, with a single one
        // after that one.
        if (i == zones.size() / 2 && !picture("09-polish-station.png")) return false;
    }
    std::optional<Found> tool = need("Polish-tool-1.png");
    return tool && touch("ended", tool->centre()) && waitForScene("CleanRobot", 4);
}

bool DemoRun::showcase() {
    if (!advance(0.5) || !picture("10-clean-robot-showcase.png") || !tapOn("Next-button-1.png"))
        return false;
    // After the first completed run Next goes back to the mode selection, where the making
    // door now opens; on later runs it leads to the maker at once.
    for (double waited = 0; waited < 3; waited += kTick) {
        // During the transition this is empty, so neither branch is taken and the loop ticks on.
        std::string now = scene();
        if (now == "NoseScreen") return true;
        if (now == "GameSelection") {
            if (!advance(2.6) || !picture("11-mode-selection-maker-door-open.png")) return false;
            return tapOn("Making-Door-2.png") && waitForScene("NoseScreen", 2);
        }
        if (!failure_.empty() || !tick()) return false;
    }
    return fail("Next on the showcase led nowhere");
}

bool DemoRun::maker() {
    // The dial button swings in within a second; a press opens the disc of part buttons.
    if (!advance(1.0) || !tapOn("Emty-Butt.png") || !advance(0.6)) return false;
    if (!picture("12-maker-screen.png")) return false;
    if (!tapOn("Head-1.png") || !advance(0.3)) return false;

    // The head on the machine is named after the chosen robot, so with the default it is
    // Character-2-Head.png.
    std::string headImage = "Character-" + std::to_string(options_.robot) + "-Head.png";
    std::optional<Found> head = need(headImage);
    std::optional<Found> machine = need("Cutter-1.png");
    std::optional<Found> blade = need("Cutter-2.png");
    if (!head || !machine || !blade) return false;
    if (!blade->workingEnd) return fail("the saw shows no disc");
    if (!picture("12b-maker-saw-on-the-head.png")) return false;
    // The machine keeps its row; drag it sideways until the saw's drawn disc is over the head.
    float discOffset = centreOf(*blade->workingEnd).x - machine->position.x;
    // With the disc 40 to the right of the machine and the head's middle at x 384, the machine has
    // to go to x 344.
    float goal = head->box.midX() - discOffset;
    Point from = machine->position;
    if (!drag({from, Point(goal, from.y)}, 0.5)) return false;
    // Stop, leave, and the popup of head variants 1.6 s after the cut.
    if (!advance(1.8)) return false;
    if (!picture("13-maker-head-popup.png")) return false;
    if (!tapOn("Popup-" + std::to_string(options_.headVariant) + "-head.png") || !advance(0.5))
        return false;
    if (!picture("14-maker-new-head.png")) return false;
    return tapOn("Next-button-1.png") && waitForScene("FinalScreen", 3);
}

bool DemoRun::finalScreen() {
    if (!advance(0.5) || !picture("15-final-screen.png") || !tapOn("camra.png")) return false;
    if (!tick()) return false;
    // The phone app answers the share's message with its share sheet, so the app leaves for the
    // background (the popup's pause below) only a moment after the picture was written.
    if (options_.share && (!tapOn("facebook.png") || !advance(kShareSheetSeconds))) return false;
    // The popup is dismissed inside this call, so it no longer covers the screen when Next is
    // tapped.
    if (!options_.promotionImage.empty() && !promotionPopup()) return false;
    if (!tapOn("Next-Robot-button-1.png")) return false;
    if (!waitForScene("RobotSelection", 3) || !advance(1.0)) return false;
    return picture("17-next-robot-selection.png");
}

bool DemoRun::promotionPopup() {
    // What a finished catalogue download leaves in the store for the next showing.
    Json name = command("set");
    name.set("key", game::keys::kAppToShowName);
    name.set("value", "Gear Garage");
    Json link = command("set");
    link.set("key", game::keys::kAppToShowUrl);
    link.set("value", "https://example.com/apps/gear-garage");
    Json image = command("set");
    image.set("key", game::keys::kAppToShowImageBuffer);
    image.set("value", options_.promotionImage);
    // The three values must be in the store before the pause and resume, because the return to the
    // foreground is what brings the popup.
    if (!ok(call(name)) || !ok(call(link)) || !ok(call(image))) return false;
    // The popup comes six seconds after the return and takes 0.67 s to rise.
    if (!ok(call(command("pause"))) || !ok(call(command("resume"))) || !advance(6.8)) return false;
    return tapOn("cp_notnow_button.png") && advance(0.8);
}

int DemoRun::runMain(engine::Size window, const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A directory that already exists is not an error, so a second run writes over the pictures of
    // the first.
    fs::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "demo: cannot make the directory %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return 1;
    }
    std::string pictureDir = fs::absolute(dir).string();
    // A fresh store, so the demo plays a first run and leaves the player's own data alone.
    std::string pattern = (fs::temp_directory_path() / "boltwick-demo-XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here on `pattern` holds the real directory name.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "demo: cannot make a temporary data directory\n");
        return 1;
    }
    // File names are appended directly to this string, so the trailing slash is needed.
    std::string dataDir = pattern + "/";

    bool played = false;
    std::string failure;
    std::vector<std::string> pictures;
    // Seeded before the game is built, so numbers drawn while it starts up come from the fixed
    // sequence too.
    engine::RandomSource::shared().seed(kDemoSeed);
    {
        // The scope ends the run and the game before the random source is reset and the data
        // directory removed. The results are copied out first, as failure() and pictures() return
        // references into `run`.
        Automation::Options automationOptions;
        automationOptions.window = window;
        automationOptions.dataDir = dataDir;
        Automation automation(automationOptions);
        // The other options keep their defaults: robot 2, head variant 3, no sharing and no
        // promotion popup.
        DemoRun::Options options;
        options.window = window;
        options.pictureDir = pictureDir;
        DemoRun run(
            [&automation](const Json& c) { return Json::parse(automation.handle(c.dump())); },
            options);
        played = run.play();
        failure = run.failure();
        pictures = run.pictures();
    }
    engine::RandomSource::shared().reset();

    // The final screen's saved picture, as the player's gallery would get it.
    std::string saved = pictureDir + "/16-saved-picture.png";
    // A run that stopped before the photo has no such file, and the list simply goes without it.
    if (fs::exists(dataDir + "screen_shot_0.png")) {
        fs::copy_file(dataDir + "screen_shot_0.png", saved, fs::copy_options::overwrite_existing,
                      error);
        if (!error) pictures.push_back(saved);
    }
    // An error here is ignored; a leftover temporary directory does not change the exit code.
    fs::remove_all(dataDir, error);

    // The numbered names put the saved picture, 16, between 15 and 17 although it was added last.
    std::sort(pictures.begin(), pictures.end());
    std::printf("The demo wrote %zu pictures into %s:\n", pictures.size(), pictureDir.c_str());
    for (const std::string& p : pictures)
        std::printf("  %s\n", fs::path(p).filename().c_str());
    if (!played) {
        std::printf("The demo stopped early: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}

} // namespace host
