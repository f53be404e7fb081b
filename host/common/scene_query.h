// What the desktop's automation and monkey and the tests' game driver ask of the running scene
// (its root, the picture a node shows, where a node is on the window) and the touches they send
// to it. It needs only the engine.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"

namespace engine {
class Node;
} // namespace engine

namespace host::scene_query {

// The scene being shown: the one a transition brings in, else the running one; null before launch.
engine::Node* root();

// The file a node shows: a menu item's normal image, or a sprite's texture; none for other nodes
// and for a menu item without a normal image.
std::optional<std::string> pictureOf(const engine::Node* node);
// The pictures inside a menu item are part of the item.
bool isMenuItemPicture(const engine::Node* node);
// It and all its ancestors are visible.
bool visibleInTree(const engine::Node* node);
// The node's content box in window coordinates.
engine::Rect worldBox(const engine::Node* node);

enum class TouchPhase { Began, Moved, Ended, Cancelled };
// "began", "moved", "ended" or "cancelled"; none for any other name.
std::optional<TouchPhase> touchPhaseNamed(std::string_view name);

using Touches = std::vector<std::pair<int, engine::Point>>;
// Delivers one touch event to the director at once.
void sendTouches(TouchPhase phase, const Touches& touches);

// How a drag spreads its moves along the path: evenly by distance travelled (the automation's
// `drag`), or the same number of moves on every segment (the monkey, whose seeds replay runs
// recorded with it).
enum class Spacing { ByDistance, BySegment };

// When a drag's clock runs: a tick before each move (the automation and the monkey, which then
// answer at once), or after each (the tests' driver, so each move is seen by a tick before the
// finger lifts).
enum class TickAt { BeforeEachMove, AfterEachMove };

// Touch 0 goes down at the first point of `path` (not empty) and makes max(ticks, segments) moves,
// so every segment gets at least one, `tick` running once per move; it lifts at the last point
// when `release`.
void drag(const std::vector<engine::Point>& path, std::size_t ticks, bool release, Spacing spacing,
          const std::function<void()>& tick, TickAt tickAt = TickAt::BeforeEachMove);

} // namespace host::scene_query
