/*
 * Keeps a menu item's state and reports it through two callbacks, one for being held or let go and
 * one for activation. Both are run from a copy with a reference to the item held, so the code
 * called may replace the callback or drop the item.
 */
#include "engine/scene/menu_item.h"

#include <algorithm>

namespace engine {

MenuItem* MenuItem::create(Callback callback) {
    return autoreleased(new MenuItem,
                        [&](auto& item) { return item.initWithCallback(std::move(callback)); });
}

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
}

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    callback_ = std::move(callback);
    return true;
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    markFrameDirty();
}

void MenuItem::selected() {
    selected_ = true;
    markFrameDirty();
    // Told last, so the callback already sees the new state; a repeated call tells it again.
    tellHeld(true);
}

void MenuItem::unselected() {
    selected_ = false;
    markFrameDirty();
    tellHeld(false);
}

void MenuItem::tellHeld(bool held) {
    if (!held_) return;
    RefPtr<MenuItem> keep(this);
    // A copy, as for the tap's callback.
    HeldCallback tell = held_;
    tell(this, held);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keep(this);
    // A copy: the callback may replace this item's callback or drop the item.
    Callback callback = callback_;
    callback(this);
}

bool MenuItem::containsWorldPoint(Point world) const {
    // Testing in the item's own space follows its rotation and scale, whereas nearWorldPoint uses
    // the upright box around it.
    Point local = convertToNodeSpace(world);
    Size size = getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

bool MenuItem::nearWorldPoint(Point world, float minimumSize) const {
    Size size = getContentSize();
    Rect box = nodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
    // A box 30 wide with a minimum of 44 grows by 7 on each side; one already wider grows by 0.
    float growX = std::max(0.0f, minimumSize - box.size.width) / 2;
    float growY = std::max(0.0f, minimumSize - box.size.height) / 2;
    Rect grown(box.minX() - growX, box.minY() - growY, box.size.width + 2 * growX,
               box.size.height + 2 * growY);
    return grown.containsPoint(world);
}

} // namespace engine
