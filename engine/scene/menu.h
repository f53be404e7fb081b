// A window-sized holder of menu items that takes the touches beginning on them before any layer
// sees them. Position (0, 0) and anchor (0, 0) by default; items are laid out in menu space.
#pragma once

#include <vector>

#include "engine/scene/menu_item.h"
#include "engine/scene/node.h"

namespace engine {

class Menu : public Node {
  public:
    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItem*>& items);

    bool init() override;

    // A disabled menu takes no touches (the game "switches touch handling off" this way); a
    // touch it is tracking is dropped without a callback. Default enabled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The topmost enabled item, visible with all its ancestors, that contains the window point;
    // null when none does. Only the menu's direct MenuItem children are items.
    MenuItem* itemForTouch(Point world) const;

  private:
    bool enabled_ = true;
};

} // namespace engine
