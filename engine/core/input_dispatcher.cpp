/*
 * Sorts each touch by id into one of two maps when it begins: held by a menu, or bound for the
 * layers. Moves and ends look the id up there, so a touch never changes sides, and an id found in
 * neither map is skipped. Menu items react while the batch is being walked; layer touches are
 * collected and delivered together afterwards. Menu lookup, layer delivery and the back key share
 * one topmost-first list of the scene's nodes, and menus and layers are tested again at each phase
 * because callbacks can change the scene.
 */
#include "engine/core/input_dispatcher.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

bool visibleWithAncestors(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// Appends the subtree's nodes in drawing order (children with negative z, the node, the rest).
void inDrawingOrder(Node* node, std::vector<RefPtr<Node>>& out) {
    // The split relies on the children being sorted by z, since the first loop stops at the first
    // non-negative one. Children with z -1, 0, 2 give -1, node, 0, 2, which topmostFirst turns
    // into 2, 0, node, -1.
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        inDrawingOrder(children[i], out);
    }
    out.emplace_back(node);
    for (; i < children.size(); ++i)
        inDrawingOrder(children[i], out);
}

// Topmost first.
std::vector<RefPtr<Node>> topmostFirst(Scene* scene) {
    // The list holds references, so a node that a handler removes stays alive until the walk is
    // over. A null scene gives an empty list.
    std::vector<RefPtr<Node>> nodes;
    if (scene) inDrawingOrder(scene, nodes);
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
}

bool menuTakesTouches(const Menu* menu) {
    return menu->isRunning() && menu->isEnabled() && visibleWithAncestors(menu);
}

} // namespace

MenuItem* InputDispatcher::itemForTouch(Scene* scene, Point location, Menu** owner) const {
    std::vector<Menu*> menus;
    for (auto& node : topmostFirst(scene)) {
        auto* menu = dynamic_cast<Menu*>(node.get());
        if (menu && menuTakesTouches(menu)) menus.push_back(menu);
    }
    // Exact boxes of all menus are tried before any grown box, so an exact hit in a lower menu
    // beats the grown margin of an item in a higher one.
    for (bool grown : {false, true}) {
        if (grown && minimumTouchSize_ <= 0) break;
        for (Menu* menu : menus) {
            MenuItem* hit = grown ? menu->itemNearTouch(location, minimumTouchSize_)
                                  : menu->itemForTouch(location);
            if (hit) {
                if (owner) *owner = menu;
                return hit;
            }
        }
    }
    return nullptr;
}

// Asks only the menu that already holds the touch, exact box first, so sliding onto another menu's
// item yields null or an item of the first menu.
MenuItem* InputDispatcher::itemOfMenu(const Menu* menu, Point location) const {
    if (MenuItem* hit = menu->itemForTouch(location)) return hit;
    return minimumTouchSize_ > 0 ? menu->itemNearTouch(location, minimumTouchSize_) : nullptr;
}

void InputDispatcher::touchesBegan(Scene* scene,
                                   const std::vector<std::pair<int, Point>>& touches) {
    std::vector<Touch*> forLayers;
    for (const auto& [id, location] : touches) {
        // A repeated id keeps its first record; overwriting it would leave a held item selected
        // with nothing to unselect it.
        if (menuTouches_.count(id) || layerTouches_.count(id)) {
            logAt(LogLevel::Warning, "touch %d began twice; the second start is ignored", id);
            continue;
        }
        Menu* owner = nullptr;
        if (MenuItem* hit = itemForTouch(scene, location, &owner)) {
            menuTouches_[id] = MenuTouch{RefPtr<Menu>(owner), RefPtr<MenuItem>(hit)};
            hit->selected();
            continue;
        }
        auto touch = owned(new Touch(id, location));
        forLayers.push_back(touch.get());
        layerTouches_[id] = std::move(touch);
    }
    // With began set, the phase argument is not looked at.
    if (!forLayers.empty()) deliverToLayers(scene, forLayers, Phase::Moved, true);
}

void InputDispatcher::touchesMoved(Scene* scene,
                                   const std::vector<std::pair<int, Point>>& touches) {
    std::vector<Touch*> forLayers;
    for (const auto& [id, location] : touches) {
        if (auto it = menuTouches_.find(id); it != menuTouches_.end()) {
            MenuTouch& mt = it->second;
            // A menu that was disabled or hidden meanwhile counts as off every item. The record
            // stays, so the touch still doesn't reach the layers, and coming back onto an item
            // selects it again.
            MenuItem* now =
                menuTakesTouches(mt.menu.get()) ? itemOfMenu(mt.menu.get(), location) : nullptr;
            if (now != mt.item.get()) {
                if (mt.item) mt.item->unselected();
                mt.item = now;
                if (now) now->selected();
            }
            continue;
        }
        if (auto it = layerTouches_.find(id); it != layerTouches_.end()) {
            it->second->moveTo(location);
            forLayers.push_back(it->second.get());
        }
    }
    if (!forLayers.empty()) deliverToLayers(scene, forLayers, Phase::Moved, false);
}

void InputDispatcher::touchesEnded(Scene* scene,
                                   const std::vector<std::pair<int, Point>>& touches) {
    finish(scene, touches, Phase::Ended);
}

void InputDispatcher::touchesCancelled(Scene* scene,
                                       const std::vector<std::pair<int, Point>>& touches) {
    finish(scene, touches, Phase::Cancelled);
}

void InputDispatcher::finish(Scene* scene, const std::vector<std::pair<int, Point>>& touches,
                             Phase phase) {
    std::vector<RefPtr<Touch>> ending;
    for (const auto& [id, location] : touches) {
        if (auto it = menuTouches_.find(id); it != menuTouches_.end()) {
            // The record leaves the map before any item callback runs, as activate() may end in
            // clear(), which empties the map.
            MenuTouch mt = std::move(it->second);
            menuTouches_.erase(it);
            if (mt.item) mt.item->unselected();
            if (phase != Phase::Ended || !menuTakesTouches(mt.menu.get())) continue;
            RefPtr<MenuItem> item(itemOfMenu(mt.menu.get(), location));
            // Activation needs the item under the final location to be the one last held: a touch
            // last moved over A and ended over B activates neither. mayCallBack comes last because
            // it counts a stray callback when it refuses.
            if (item && item.get() == mt.item.get() &&
                Director::shared().mayCallBack("menu item", item.get())) {
                item->activate();
            }
            continue;
        }
        if (auto it = layerTouches_.find(id); it != layerTouches_.end()) {
            RefPtr<Touch> touch = std::move(it->second);
            layerTouches_.erase(it);
            // An end at the unchanged location must not call moveTo, which would zero the delta.
            // After a move from x 10 to 15, ending at 15 keeps a delta of 5, while ending at 18
            // gives 3.
            if (touch->getLocation() != location) touch->moveTo(location);
            ending.push_back(std::move(touch));
        }
    }
    if (ending.empty()) return;
    std::vector<Touch*> forLayers;
    forLayers.reserve(ending.size());
    for (auto& t : ending)
        forLayers.push_back(t.get());
    deliverToLayers(scene, forLayers, phase, false);
}

void InputDispatcher::deliverToLayers(Scene* scene, const std::vector<Touch*>& touches, Phase phase,
                                      bool began) {
    // Hold the touches: a handler that replaces the scene clears the dispatcher's own records.
    std::vector<RefPtr<Touch>> keep(touches.begin(), touches.end());
    Director& director = Director::shared();
    for (auto& node : topmostFirst(scene)) {
        auto* layer = dynamic_cast<Layer*>(node.get());
        if (!layer || !layer->isTouchEnabled()) continue;
        // Checked at delivery: an earlier handler may have removed this layer or left the scene.
        if (!layer->isRunning()) continue;
        if (!director.mayCallBack("touch", layer)) continue;
        if (began) {
            layer->onTouchesBegan(touches);
        } else if (phase == Phase::Moved) {
            layer->onTouchesMoved(touches);
        } else if (phase == Phase::Ended) {
            layer->onTouchesEnded(touches);
        } else {
            layer->onTouchesCancelled(touches);
        }
    }
}

void InputDispatcher::backKey(Scene* scene) {
    Director& director = Director::shared();
    for (auto& node : topmostFirst(scene)) {
        auto* layer = dynamic_cast<Layer*>(node.get());
        if (!layer || !layer->isBackKeyEnabled() || !layer->isRunning()) continue;
        if (!director.mayCallBack("back key", layer)) continue;
        // No layer consumes the key: the walk goes on to the layers below.
        layer->onBackKey();
    }
}

void InputDispatcher::clear() {
    // The records are moved out first, so unselected() runs with the dispatcher already empty.
    // Layers are not told about their dropped touches.
    auto menuTouches = std::move(menuTouches_);
    menuTouches_.clear();
    layerTouches_.clear();
    for (auto& [id, mt] : menuTouches) {
        if (mt.item) mt.item->unselected();
    }
}

} // namespace engine
