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

    // The enabled item, visible with all its ancestors, that contains the window point; where
    // several do, the one whose box's centre is nearest (the topmost of equally near ones). Null
    // when none does. Only the menu's direct MenuItem children are items.
    MenuItem* itemForTouch(Point world) const;
    // The same with every item's window box grown to at least `minimumSize` across, so that a
    // small button still takes a finger that lands just beside it.
    MenuItem* itemNearTouch(Point world, float minimumSize) const;

  private:
    bool enabled_ = true;
};

} // namespace engine
