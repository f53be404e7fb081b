#include "engine/scene/menu.h"

#include "engine/core/director.h"

namespace engine {

Menu* Menu::create() {
    return createWithItems({});
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu;
    if (!menu->init()) {
        delete menu;
        return nullptr;
    }
    for (MenuItem* item : items) {
        if (item) menu->addChild(item);
    }
    menu->autorelease();
    return menu;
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
