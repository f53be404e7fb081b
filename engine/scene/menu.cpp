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

MenuItem* Menu::itemForTouch(Point world) const {
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isEnabled()) continue;
        bool visible = true;
        for (const Node* n = item; n; n = n->getParent())
            visible = visible && n->isVisible();
        if (visible && item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

} // namespace engine
