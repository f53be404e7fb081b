// Missing art, one policy for every screen: a picture that failed to ship is logged and an empty
// sprite stands in for it (no texture, zero size, draws nothing), so a screen never has to ask
// whether a node exists and plays on without the picture.
#pragma once

#include <string>

#include "engine/scene/sprite.h"

namespace game {

// The sprite of `file`, or a logged empty stand-in when the picture is missing or undecodable.
// The stand-in takes the size of the first picture later set on it (Sprite::setTexture).
engine::Sprite* spriteOrStandIn(const std::string& file);

} // namespace game
