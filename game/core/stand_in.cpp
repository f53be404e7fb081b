/*
 * Loads a sprite and turns a failed load into a logged, empty one for the caller.
 */
#include "game/core/stand_in.h"

#include "engine/base/log.h"

namespace game {

engine::Sprite* spriteOrStandIn(const std::string& file) {
    if (engine::Sprite* sprite = engine::Sprite::create(file)) return sprite;
    engine::log("Picture \"%s\" is missing; an empty sprite stands in", file.c_str());
    return engine::Sprite::create();
}

} // namespace game
