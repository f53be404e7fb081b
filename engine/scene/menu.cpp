/*
 * Holds menu items and finds the one a touch belongs to. Both lookups share nearestItem and differ
 * only in the hit test they pass. Neither looks at enabled_, so a caller that must respect a
 * disabled menu has to ask isEnabled() itself.
 */
#include "engine/scene/menu.h"

#include "engine/core/director.h"

namespace engine {

Menu* Menu::create() {
    return createWithItems({});
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    return autoreleased(new Menu, [&](Menu& menu) {
        if (!menu.init()) return false;
        for (MenuItem* item : items) {
            // Null entries are skipped, so the list may have gaps.
            if (item) menu.addChild(item);
        }
        return true;
    });
}

bool Menu::init() {
    if (!Node::init()) return false;
    setContentSize(Director::shared().getWinSize());
    return true;
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
}

namespace {

Point boxCentre(const MenuItem* item) {
    Size size = item->getContentSize();
    Rect box = item->nodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
    return {box.midX(), box.midY()};
}

// Of the enabled, visible items that `hit` the point, the one whose centre is nearest to it, so
// that where two buttons overlap each keeps the half nearer its own middle; the topmost of
// equally near ones.
template <typename Hit>
MenuItem* nearestItem(const std::vector<Node*>& children, Point world, Hit hit) {
    MenuItem* best = nullptr;
    float bestDistance = 0;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isEnabled()) continue;
        bool visible = true;
        // Starts at the item itself and climbs to the root, so one hidden ancestor is enough to
        // rule it out.
        for (const Node* n = item; n; n = n->getParent())
            visible = visible && n->isVisible();
        if (!visible || !hit(item)) continue;
        Point c = boxCentre(item);
        float distance = (c.x - world.x) * (c.x - world.x) + (c.y - world.y) * (c.y - world.y);
        // Squared distances order the same as real ones: centres at x 100 and 160 with a touch at
        // 125 compare 625 with 1225. Children are visited last to first, and the strict comparison
        // lets the topmost win a tie.
        if (!best || distance < bestDistance) {
            best = item;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

MenuItem* Menu::itemForTouch(Point world) const {
    return nearestItem(getChildren(), world,
                       [world](const MenuItem* item) { return item->containsWorldPoint(world); });
}

MenuItem* Menu::itemNearTouch(Point world, float minimumSize) const {
    return nearestItem(getChildren(), world, [world, minimumSize](const MenuItem* item) {
        return item->nearWorldPoint(world, minimumSize);
    });
}

} // namespace engine
