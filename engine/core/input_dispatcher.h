// Routes touches and the back key into the active scene: menus first, topmost first; the
// touches no menu took go, as sets, to every touch-enabled layer.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/touch.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item.h"

namespace engine {

class Layer;
class Menu;
class MenuItem;
class Node;
class Scene;

// A touch that begins on an enabled item (visible with all its ancestors) of an enabled, visible
// menu of the scene belongs to that menu for its whole life: the item under the finger shows
// its selected image, moving off unselects it, and ending on an item activates that item. No
// layer sees such a touch. Every other touch is delivered in each phase to every touch-enabled
// layer that is running at that moment, topmost first (reverse drawing order). A layer or menu
// that leaves the scene during a callback gets nothing more.
//
// With a minimum touch size set, a touch that begins on no item's box goes to the topmost item
// whose box, grown about its centre to that size, holds it; items keep their own boxes first, so
// a small button's grown margin never takes a touch from its neighbour.
class InputDispatcher {
  public:
    // In window pixels; 0 (the default) grows nothing.
    void setMinimumTouchSize(float pixels) { minimumTouchSize_ = pixels; }
    float minimumTouchSize() const { return minimumTouchSize_; }
    // The item a touch beginning at `location` belongs to, and its menu; null when it goes to
    // the layers.
    MenuItem* itemForTouch(Scene* scene, Point location, Menu** owner = nullptr) const;

    void touchesBegan(Scene* scene, const std::vector<std::pair<int, Point>>& touches);
    void touchesMoved(Scene* scene, const std::vector<std::pair<int, Point>>& touches);
    void touchesEnded(Scene* scene, const std::vector<std::pair<int, Point>>& touches);
    void touchesCancelled(Scene* scene, const std::vector<std::pair<int, Point>>& touches);
    // To every back-key-enabled, running layer of the scene, topmost first.
    void backKey(Scene* scene);

    // Forgets every touch in progress (the scene was left), unselecting held items.
    void clear();
    std::size_t activeTouchCount() const { return menuTouches_.size() + layerTouches_.size(); }

  private:
    struct MenuTouch {
        RefPtr<Menu> menu;
        RefPtr<MenuItem> item; // The item under the finger, null when off every item.
    };
    enum class Phase { Moved, Ended, Cancelled };
    void finish(Scene* scene, const std::vector<std::pair<int, Point>>& touches, Phase phase);
    void deliverToLayers(Scene* scene, const std::vector<Touch*>& touches, Phase phase, bool began);

    // The item of the menu holding a touch that is now at `location`, or null.
    MenuItem* itemOfMenu(const Menu* menu, Point location) const;

    float minimumTouchSize_ = 0;
    std::map<int, MenuTouch> menuTouches_;
    std::map<int, RefPtr<Touch>> layerTouches_;
};

} // namespace engine
