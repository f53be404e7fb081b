// Remembers where the last frame drew each picture and works out which window pixels the next
// frame has to redraw: the old and new boxes of whatever moved, appeared, vanished or changed.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/render/image.h"

namespace engine {

class Node;

class DamageTracker {
  public:
    // Most boxes a frame is drawn in; more are merged, since each one walks the scene again.
    static constexpr std::size_t kMaxBoxes = 6;

    // Walks `root` the way Node::visit draws it into a window of `width` × `height` pixels and
    // returns the boxes (rows from the top) that differ from what the previous walk found.
    // `leftReach` columns left of the window are looked at too: a scene drawn moved right by that
    // much (sliding in over another) shows what lies there, which is listed apart (leftBoxes()).
    const std::vector<PixelBox>& collect(Node* root, int width, int height, int leftReach = 0);
    const std::vector<PixelBox>& damage() const { return damage_; }
    // The parts left of the window of drawings that reach there, as the walk before this one found
    // them (first) and as this one does (second); for a moved scene, where its last frame left
    // them and where they are now.
    const std::vector<std::pair<PixelBox, PixelBox>>& leftBoxes() const { return left_; }
    // Forgets the last frame, as when something else was drawn; the next walk damages all.
    void forget();
    // Adds `box` to `boxes` as damage is gathered: boxes that overlap or nearly touch become
    // one, and there are never more than kMaxBoxes.
    static void addTo(std::vector<PixelBox>& boxes, PixelBox box);
    // Pixels of the damage, counting overlaps once per box.
    std::int64_t damagedArea() const;

  private:
    struct Record {
        PixelBox box;
        PixelBox left; // The part within leftReach columns left of the window.
        std::uint64_t look = 0;
        const Image* image = nullptr;
        std::uint64_t stamp = 0;
        AffineTransform imageToWorld;
        std::uint64_t pass = 0;
    };
    void walk(Node* node, const AffineTransform& parentToWorld, std::uint64_t order);
    void note(Node* node, const AffineTransform& toWorld, std::uint64_t order);
    PixelBox pixelsOf(const Rect& world) const;
    PixelBox unclampedPixelsOf(const Rect& world) const;
    void add(PixelBox box);

    std::unordered_map<const Node*, Record> records_;
    std::vector<PixelBox> damage_;
    std::vector<std::pair<PixelBox, PixelBox>> left_;
    int leftReach_ = 0;
    std::uint64_t pass_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace engine
