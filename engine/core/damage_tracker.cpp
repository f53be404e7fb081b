#include "engine/core/damage_tracker.h"

#include <algorithm>
#include <cmath>

#include "engine/base/digest.h"
#include "engine/scene/node.h"

namespace engine {
namespace {

// Pixels around a drawing's hull that rounding to whole pixels and bilinear edges may touch.
constexpr int kMargin = 2;
// Less than this left of the window's edge covers no pixel's centre.
constexpr float kLeftOfEdge = 1e-3f;

std::int64_t unitedArea(const PixelBox& a, const PixelBox& b) {
    return a.unite(b).area();
}

} // namespace

void DamageTracker::forget() {
    records_.clear();
    damage_.clear();
}

std::int64_t DamageTracker::damagedArea() const {
    std::int64_t area = 0;
    for (const PixelBox& box : damage_)
        area += box.area();
    return area;
}

const std::vector<PixelBox>& DamageTracker::collect(Node* root, int width, int height,
                                                    int leftReach) {
    damage_.clear();
    left_.clear();
    leftReach_ = leftReach;
    if (width != width_ || height != height_) records_.clear();
    width_ = width;
    height_ = height;
    ++pass_;
    if (root) walk(root, AffineTransform::identity(), 0);
    // What was drawn last time and is not any more (removed, hidden) leaves its box behind.
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.pass != pass_) {
            add(it->second.box);
            if (!it->second.left.empty()) left_.emplace_back(it->second.left, PixelBox{});
            it = records_.erase(it);
        } else {
            ++it;
        }
    }
    return damage_;
}

void DamageTracker::walk(Node* node, const AffineTransform& parentToWorld, std::uint64_t order) {
    if (!node->isVisible()) return;
    AffineTransform toWorld = parentToWorld.after(node->nodeToParentTransform());
    // The order key changes for a whole subtree when it is added or moved among its siblings,
    // since that changes what it covers and what covers it.
    std::uint64_t key = Digest().add(order).add(node->getOrderOfArrival()).value();
    const std::vector<Node*>& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        walk(children[i], toWorld, key);
    note(node, toWorld, key);
    for (; i < children.size(); ++i)
        walk(children[i], toWorld, key);
}

void DamageTracker::note(Node* node, const AffineTransform& toWorld, std::uint64_t order) {
    Node::Drawing drawing;
    if (!node->describeDrawing(drawing) || drawing.local.isEmpty()) return;
    Rect world = toWorld.applyToRect(drawing.local);
    PixelBox box = pixelsOf(world);
    // A picture whose edge lies on the window's (a background) reaches no further left for the
    // margin alone.
    PixelBox left = leftReach_ > 0 && world.minX() < -kLeftOfEdge
                        ? unclampedPixelsOf(world).intersect({-leftReach_, 0, 0, height_})
                        : PixelBox{};
    std::uint64_t look = Digest().add(drawing.look).add(toWorld).add(order).value();
    std::uint64_t stamp = drawing.image ? drawing.image->changeStamp() : 0;
    AffineTransform imageToWorld = toWorld.after(drawing.imageToLocal);
    auto [it, added] = records_.try_emplace(node);
    Record& record = it->second;
    if (added) {
        add(box);
    } else if (record.look != look || record.image != drawing.image) {
        add(record.box);
        add(box);
    } else if (drawing.image && record.stamp != stamp) {
        // Same picture, same place: only the part of it that changed is redrawn.
        PixelBox changed = drawing.image->changedSince(record.stamp);
        if (!changed.empty()) {
            Rect texels(static_cast<float>(changed.x0), static_cast<float>(changed.y0),
                        static_cast<float>(changed.width()), static_cast<float>(changed.height()));
            add(pixelsOf(imageToWorld.applyToRect(texels)).intersect(box));
        }
    }
    if (!left.empty() || !record.left.empty()) left_.emplace_back(record.left, left);
    record.box = box;
    record.left = left;
    record.look = look;
    record.image = drawing.image;
    record.stamp = stamp;
    record.imageToWorld = imageToWorld;
    record.pass = pass_;
}

PixelBox DamageTracker::unclampedPixelsOf(const Rect& world) const {
    auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    return {clampInt(std::floor(world.minX())) - kMargin,
            clampInt(std::floor(height_ - world.maxY())) - kMargin,
            clampInt(std::ceil(world.maxX())) + kMargin,
            clampInt(std::ceil(height_ - world.minY())) + kMargin};
}

PixelBox DamageTracker::pixelsOf(const Rect& world) const {
    return unclampedPixelsOf(world).intersect(PixelBox{0, 0, width_, height_});
}

void DamageTracker::add(PixelBox box) {
    addTo(damage_, box);
}

void DamageTracker::addTo(std::vector<PixelBox>& boxes, PixelBox box) {
    if (box.empty()) return;
    // Boxes that overlap, or whose union wastes little, become one; it repeats because the
    // grown box may now reach others.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const PixelBox& other = boxes[i];
            bool overlap = !box.intersect(other).empty();
            std::int64_t waste = unitedArea(box, other) - box.area() - other.area();
            if (overlap || waste <= (box.area() + other.area()) / 4) {
                box = box.unite(other);
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    boxes.push_back(box);
    while (boxes.size() > kMaxBoxes) {
        // The pair whose union adds the fewest pixels.
        std::size_t bestI = 0, bestJ = 1;
        std::int64_t best = -1;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                std::int64_t cost =
                    unitedArea(boxes[i], boxes[j]) - boxes[i].area() - boxes[j].area();
                if (best < 0 || cost < best) {
                    best = cost;
                    bestI = i;
                    bestJ = j;
                }
            }
        boxes[bestI] = boxes[bestI].unite(boxes[bestJ]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
}

} // namespace engine
