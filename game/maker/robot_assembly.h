// The robot of the maker and the final screen: six part sprites rooted at the chest, their
// pictures chosen by the stored variants, standing on a ring.
#pragma once

#include <array>
#include <string>

#include "engine/base/geometry.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "game/maker/body_parts.h"

namespace game {

// The built robot's sprites, every one set once the robot is assembled; a picture that failed to
// load has an empty stand-in sprite in its place.
struct RobotParts {
    std::array<engine::Sprite*, kBodyPartCount> parts{};
    // "collide.png" inside each part that has one (maker only).
    std::array<engine::Sprite*, kBodyPartCount> markers{};
    engine::Sprite* chestDial = nullptr;

    engine::Sprite* part(BodyPart p) const { return parts[bodyPartIndex(p)]; }
    engine::Sprite* marker(BodyPart p) const { return markers[bodyPartIndex(p)]; }
};

// The stored variant of every part, read from the settings store in the order of the keys table.
std::array<int, kBodyPartCount> readBodyPartChoices();

// The part's picture for a variant, e.g. "Character-3-Head.png".
std::string bodyPartImage(BodyPart part, int variant);

// Where the chest stands: on top of the ring, `factor` chest heights above it (scaled boxes).
engine::Point chestPositionOnRing(engine::Node* ring, engine::Node* chest, float factor);

// A part's place in its parent: the table's fraction of the parent's content size.
engine::Point partPositionInParent(BodyPart part, engine::Node* parent);

// Builds the robot onto `screen`: the chest (scaled for the window, placed on `ring` with
// `chestFactor`) at z 2, then, in this order, the chest's contact marker, hands, legs, the chest
// dial "Dial-1.png" at `chestDialZ`, the head, the head's marker, nose and eyes. Contact markers
// are made only when `withContactMarkers` is set.
RobotParts assembleRobot(engine::Node* screen, engine::Node* ring,
                         const std::array<int, kBodyPartCount>& choices, float chestFactor,
                         bool withContactMarkers, int chestDialZ);

// Puts what hangs from `part` (the parts, its contact marker, on the chest the chest dial) at its
// places in the part's current size: a stand-in that has taken a picture has grown from nothing.
void placeHangingParts(RobotParts& robot, BodyPart part);

} // namespace game
