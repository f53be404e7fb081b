/*
 * Finds and measures nodes in the running scene and plays touches into it. The query functions
 * read the scene graph without changing it. Touches go through one table that ties a phase to its
 * name and its director entry, and a drag combines that table with a path walker that works out
 * the finger's position for each step.
 */
#include "host/common/scene_query.h"

#include <algorithm>
#include <cmath>

#include "engine/core/director.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace host::scene_query {
namespace {

// Each phase's protocol name and the director's entry that delivers it.
struct PhaseEntry {
    TouchPhase phase;
    std::string_view name;
    void (engine::Director::*deliver)(const Touches&);
};

constexpr PhaseEntry kPhases[] = {
    {TouchPhase::Began, "began", &engine::Director::handleTouchesBegan},
    {TouchPhase::Moved, "moved", &engine::Director::handleTouchesMoved},
    {TouchPhase::Ended, "ended", &engine::Director::handleTouchesEnded},
    {TouchPhase::Cancelled, "cancelled", &engine::Director::handleTouchesCancelled},
};

// Where the finger is after `k` of `steps` moves along `path`.
class PathWalk {
  public:
    // Keeps a reference to the path, which must outlive the walker. The running lengths for (0,0),
    // (3,0), (3,4) are 0, 3, 7.
    PathWalk(const std::vector<engine::Point>& path, Spacing spacing)
        : path_(path), spacing_(spacing), lengths_{0} {
        for (std::size_t i = 1; i < path_.size(); ++i) {
            engine::Point d = path_[i] - path_[i - 1];
            lengths_.push_back(lengths_.back() + std::hypot(d.x, d.y));
        }
    }

    engine::Point at(std::size_t k, std::size_t steps) const {
        if (spacing_ == Spacing::BySegment) return bySegment(k, steps);
        // Returns the last point itself, so rounding cannot leave the final move short of where
        // the finger is lifted.
        if (k == steps) return path_.back();
        return byDistance(lengths_.back() * static_cast<float>(k) / static_cast<float>(steps));
    }

  private:
    // On that path a distance of 5 falls in the second segment, (5 - 3) / 4 = 0.5 along it, at
    // (3,2).
    engine::Point byDistance(float distance) const {
        for (std::size_t i = 1; i < path_.size(); ++i) {
            if (distance <= lengths_[i] || i + 1 == path_.size()) {
                float span = lengths_[i] - lengths_[i - 1];
                // Two equal points give a segment of no length; taking its end avoids dividing by
                // zero.
                float t =
                    span > 0 ? std::clamp((distance - lengths_[i - 1]) / span, 0.f, 1.f) : 1.f;
                return path_[i - 1] + (path_[i] - path_[i - 1]) * t;
            }
        }
        return path_.back();
    }

    // Gives each segment the same share of the steps, whatever its length. With three points, step
    // 3 of 4 gives t = 1.5, halfway along the second segment.
    engine::Point bySegment(std::size_t k, std::size_t steps) const {
        if (path_.size() < 2) return path_.back();
        float t = static_cast<float>(k) / static_cast<float>(steps) *
                  static_cast<float>(path_.size() - 1);
        // At the last step t equals the number of segments; the cap keeps i + 1 inside the path
        // and leaves f at 1.
        std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(t), path_.size() - 2);
        float f = t - static_cast<float>(i);
        return path_[i] + (path_[i + 1] - path_[i]) * f;
    }

    const std::vector<engine::Point>& path_;
    Spacing spacing_;
    std::vector<float> lengths_; // Distance from the first point to each point.
};

} // namespace

// Null when the director has neither an active nor a running scene.
engine::Node* root() {
    auto& director = engine::Director::shared();
    engine::Scene* scene = director.getActiveScene();
    return scene ? scene : director.getRunningScene();
}

std::optional<std::string> pictureOf(const engine::Node* node) {
    if (const auto* item = dynamic_cast<const engine::MenuItemImage*>(node)) {
        if (!item->getNormalImage()) return std::nullopt;
        return item->getNormalImage()->getTextureName();
    }
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node))
        return sprite->getTextureName();
    return std::nullopt;
}

bool isMenuItemPicture(const engine::Node* node) {
    // The cast of a null parent gives null, so a node without a parent is simply not a menu
    // picture.
    const auto* item = dynamic_cast<const engine::MenuItemImage*>(node->getParent());
    return item && (item->getNormalImage() == node || item->getSelectedImage() == node ||
                    item->getDisabledImage() == node);
}

// One hidden ancestor hides the node, so the walk goes up to the root.
bool visibleInTree(const engine::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

engine::Rect worldBox(const engine::Node* node) {
    engine::Size size = node->getContentSize();
    return node->nodeToWorldTransform().applyToRect(engine::Rect(0, 0, size.width, size.height));
}

std::optional<TouchPhase> touchPhaseNamed(std::string_view name) {
    for (const PhaseEntry& entry : kPhases) {
        if (entry.name == name) return entry.phase;
    }
    return std::nullopt;
}

void sendTouches(TouchPhase phase, const Touches& touches) {
    auto& director = engine::Director::shared();
    for (const PhaseEntry& entry : kPhases) {
        if (entry.phase == phase) (director.*entry.deliver)(touches);
    }
}

// Plays one finger, id 0, along the path, which needs at least one point. Without release the
// touch stays down and the caller has to end it.
void drag(const std::vector<engine::Point>& path, std::size_t ticks, bool release, Spacing spacing,
          const std::function<void()>& tick, TickAt tickAt) {
    PathWalk walk(path, spacing);
    // At least one step per segment: four points with one tick still make three moves, and so
    // three ticks.
    std::size_t steps = std::max(ticks, path.size() - 1);
    sendTouches(TouchPhase::Began, {{0, path.front()}});
    for (std::size_t k = 1; k <= steps; ++k) {
        if (tickAt == TickAt::BeforeEachMove) tick();
        sendTouches(TouchPhase::Moved, {{0, walk.at(k, steps)}});
        if (tickAt == TickAt::AfterEachMove) tick();
    }
    if (release) sendTouches(TouchPhase::Ended, {{0, path.back()}});
}

} // namespace host::scene_query
