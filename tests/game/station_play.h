// Plays the repair stations the way a finger would, for the station tests: a fresh game with a
// chosen robot, the station's nodes found by picture, and touches that begin on a tool and move
// to points worked out from the nodes' world boxes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/core/director.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/node.h"
#include "engine/services/random.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/utils.h"
#include "game/workshop/cell_robot.h"
#include "game/workshop/cleaner_robot.h"
#include "game/workshop/hammer_robot.h"
#include "game/workshop/oil_robot.h"
#include "game/workshop/plas_robot.h"
#include "game/workshop/polish_robot.h"
#include "game/workshop/station.h"
#include "tests/game/play_common.h"
#include "tests/support/game_fixture.h"
#include "tests/support/param_names.h"

namespace station_play {

// The tool dial's slot table as the design gives it, in the order of StationTool; written out
// rather than read from the station's own table, so that a wrong entry there fails.
struct DesignToolSlot {
    const char* normalImage;
    const char* selectedImage;
    engine::Point slot; // fractions of the dial disc's content size
};
inline constexpr DesignToolSlot kDesignToolSlots[] = {
    {"Bettry-1.png", "Bettry-2.png", {0.29f, 1.03f}},
    {"Hammer-1.png", "Hammer-2.png", {0.72f, 0.93f}},
    {"Cleaning-1.png", "Cleaning-2.png", {1.0f, 0.72f}},
    {"Oil-1.png", "Oil-2.png", {1.04f, 0.36f}},
    {"Pelass-1.png", "Pelass-2.png", {0.8f, 0.06f}},
    {"Polish-1.png", "Polish-2.png", {0.3f, -0.03f}},
};
inline const DesignToolSlot& designToolSlot(game::StationTool tool) {
    return kDesignToolSlots[static_cast<int>(tool)];
}

using play_common::centre;
using play_common::expectHandOver;
using play_common::testRect;
using play_common::workingEndBox;
using play_common::workingEndOf;

// Every robot at the three window sizes the stations are played at.
inline auto everyRobotAndWindow() {
    return testing::Combine(testing::Values(1, 2, 3, 4),
                            testing::Values(engine::Size{768, 1024}, engine::Size{720, 1280},
                                            engine::Size{1536, 2048}));
}

// "robot2_720x1280", for the cases of everyRobotAndWindow().
inline std::string
robotAndWindowName(const testing::TestParamInfo<std::tuple<int, engine::Size>>& info) {
    return "robot" + std::to_string(std::get<0>(info.param)) + "_" +
           param_names::window(std::get<1>(info.param));
}

// The tool's name as a test name part: "Battery", "Hammer" and so on.
inline const char* toolName(game::StationTool tool) {
    static const char* const names[] = {"Battery", "Hammer", "Cleaner", "Oil", "Pliers", "Polish"};
    return names[static_cast<int>(tool)];
}

// Ticks run so far, to count a timed step's delay in whole ticks.
inline std::uint64_t ticksNow() {
    return engine::Director::shared().tickCount();
}

// The invisible hit marker a tool carries (the one child at opacity 0).
inline engine::Node* markerOf(const engine::Node* tool) {
    for (engine::Node* child : tool->getChildren()) {
        if (child->getOpacity() == 0) return child;
    }
    return nullptr;
}

inline engine::Rect grown(const engine::Rect& rect, float by) {
    return {rect.minX() - by, rect.minY() - by, rect.size.width + 2 * by,
            rect.size.height + 2 * by};
}

class StationGame : public GameFixture {
  public:
    explicit StationGame(int robot = 1, engine::Size window = {768, 1024}) : GameFixture(window) {
        store().setInt(game::keys::kRobotSelect, robot);
        store().setBool(game::keys::kSound, true);
    }
    ~StationGame() override { engine::RandomSource::shared().reset(); }

    // Replaces the main menu with the station at once; what the station sends from now on can
    // be taken with takeMessages().
    template <typename T> T* open() {
        mark();
        runScene(T::scene());
        return screen<T>();
    }

    // Opens the repair station of that tool.
    void openByTool(game::StationTool tool) {
        switch (tool) {
        case game::StationTool::Battery:
            open<game::CellRobot>();
            break;
        case game::StationTool::Hammer:
            open<game::HammerRobot>();
            break;
        case game::StationTool::Cleaner:
            open<game::CleanerRobot>();
            break;
        case game::StationTool::Oil:
            open<game::OilRobot>();
            break;
        case game::StationTool::Pliers:
            open<game::PlasRobot>();
            break;
        case game::StationTool::Polish:
            open<game::PolishRobot>();
            break;
        }
    }

    // Remembers how many messages and sounds there are, for the "since" readers below.
    void mark() {
        messageMark_ = messages().size();
        soundMark_ = sounds().size();
    }
    std::vector<host::HostMessage> messagesSinceMark() const {
        return {messages().begin() + static_cast<std::ptrdiff_t>(messageMark_), messages().end()};
    }
    std::vector<std::string> messageNamesSinceMark() const { return namesOf(messagesSinceMark()); }
    std::vector<std::string> effectsSinceMark() const {
        return effectFilesOf(
            {sounds().begin() + static_cast<std::ptrdiff_t>(soundMark_), sounds().end()});
    }
    int effectCountSinceMark(const std::string& file) const {
        int n = 0;
        for (const std::string& played : effectsSinceMark())
            n += played == file ? 1 : 0;
        return n;
    }

    engine::Node* node(const std::string& image) const { return findOne(image); }

    // The live tool item on the dial disc (the menu item whose normal image is the tool's).
    engine::MenuItemImage* toolItem(game::StationTool tool) const {
        const char* image = designToolSlot(tool).normalImage;
        auto items = play_common::menuItems(*this, image);
        return items.empty() ? nullptr : items.front();
    }
    // The five dimmed icons: sprites of tool pictures that are not the live item's images.
    std::vector<engine::Node*> dimmedIcons() const {
        std::vector<engine::Node*> icons;
        for (const DesignToolSlot& slot : kDesignToolSlots) {
            for (engine::Node* found : find(slot.normalImage)) {
                if (dynamic_cast<engine::MenuItemImage*>(found)) continue;
                if (dynamic_cast<engine::MenuItemImage*>(found->getParent())) continue;
                icons.push_back(found);
            }
        }
        return icons;
    }

    void tapDialButton() { tapNode(node("Emty-Butt.png")); }
    void tapTool(game::StationTool tool) { tapNode(toolItem(tool)); }

    // A touch that begins at `from` and moves to `to` in `steps` moves, one tick apart; the
    // finger stays down.
    void slide(engine::Point from, engine::Point to, int steps = 8) {
        touchBegan(from);
        for (int i = 1; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            touchMoved({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            tick();
        }
    }

    // Where the finger must be for the drawn working end `end` (of the tool) to be centred on
    // the target's drawn picture, given that the tool sits at the finger plus `fingerToTool`.
    static engine::Point aim(const engine::Node* tool, const engine::Sprite* end,
                             const engine::Node* target, engine::Point fingerToTool = {}) {
        engine::Point endOffset = centre(workingEndBox(end)) - tool->getPosition();
        return centre(game::helping::drawnOnWindow(target)) - endOffset - fingerToTool;
    }

    // Like aim(), but the drawn working end must meet the drawn target and none of `others`,
    // also a pixel either way, so that rubbing there touches the target alone. The candidates
    // are tried with the game's own test, nearest the target's middle first. Fails the test if
    // the art leaves no such point.
    static engine::Point aimAlone(const engine::Node* tool, const engine::Sprite* end,
                                  const engine::Node* target,
                                  const std::vector<const engine::Node*>& others,
                                  engine::Point fingerToTool = {}) {
        auto* moved = const_cast<engine::Node*>(tool);
        engine::Point rest = moved->getPosition();
        engine::Rect hull = workingEndBox(end);
        engine::Rect t = game::helping::drawnOnWindow(target);
        engine::Point endOffset = centre(hull) - rest;
        auto touchesAloneAt = [&](engine::Point toolAt) {
            for (engine::Point jiggle :
                 {engine::Point(0, 0), engine::Point(1, 0), engine::Point(-1, 0),
                  engine::Point(0, 1), engine::Point(0, -1)}) {
                moved->setPosition(toolAt + jiggle);
                if (!game::helping::workingEndTouches(end, target)) return false;
                for (const engine::Node* other : others) {
                    if (other != target && game::helping::workingEndTouches(end, other))
                        return false;
                }
            }
            return true;
        };
        std::vector<engine::Point> centres;
        constexpr int kGrid = 25;
        for (int iy = 0; iy < kGrid; ++iy) {
            for (int ix = 0; ix < kGrid; ++ix) {
                float fx = static_cast<float>(ix) / (kGrid - 1);
                float fy = static_cast<float>(iy) / (kGrid - 1);
                centres.emplace_back(
                    t.minX() - hull.size.width / 2 + fx * (t.size.width + hull.size.width),
                    t.minY() - hull.size.height / 2 + fy * (t.size.height + hull.size.height));
            }
        }
        std::stable_sort(centres.begin(), centres.end(), [&](engine::Point a, engine::Point b) {
            auto d = [&](engine::Point p) {
                return (p.x - t.midX()) * (p.x - t.midX()) + (p.y - t.midY()) * (p.y - t.midY());
            };
            return d(a) < d(b);
        });
        for (engine::Point c : centres) {
            if (touchesAloneAt(c - endOffset)) {
                moved->setPosition(rest);
                return c - endOffset - fingerToTool;
            }
        }
        moved->setPosition(rest);
        ADD_FAILURE() << "no point touches the target alone";
        return centre(t) - endOffset - fingerToTool;
    }

  private:
    std::size_t messageMark_ = 0;
    std::size_t soundMark_ = 0;
};

} // namespace station_play

namespace game {

// Tools in failure messages read by name.
inline void PrintTo(StationTool tool, std::ostream* out) {
    *out << station_play::toolName(tool);
}

} // namespace game
