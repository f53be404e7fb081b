// What the finger helpers of the station, maker and workshop tests share: the rectangle the
// game's collision tests build for a sprite, and the menu items found by their picture.
#pragma once

#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/node.h"
#include "tests/support/game_driver.h"

namespace finger_play {

// The rectangle a `helping` collision test builds for a sprite: its position taken into window
// space through its parent, with the size of its bounding box.
inline engine::Rect testRect(const engine::Node* sprite) {
    const engine::Node* parent = sprite->getParent();
    engine::Point origin =
        parent ? parent->convertToWorldSpace(sprite->getPosition()) : sprite->getPosition();
    return {origin, sprite->boundingBox().size};
}

inline engine::Point centre(const engine::Rect& rect) {
    return {rect.midX(), rect.midY()};
}

// Menu items whose normal picture is `image`, in drawing order (the newest last).
inline std::vector<engine::MenuItemImage*> menuItems(const GameDriver& game,
                                                     const std::string& image) {
    std::vector<engine::MenuItemImage*> found;
    for (engine::Node* node : game.find(image)) {
        if (auto* item = dynamic_cast<engine::MenuItemImage*>(node)) found.push_back(item);
    }
    return found;
}

} // namespace finger_play
