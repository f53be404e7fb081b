// The six interchangeable body parts of the robot maker in one table: what the robot assembly,
// the part buttons, the cutting machine's rows, the popups and the choices each need to know.
#pragma once

#include <array>

#include "engine/base/geometry.h"

namespace game {

// Ordered as the dial lays out its buttons and as the maker looks for the part being cut.
enum class BodyPart { Nose, Head, Eyes, Chest, Hands, Legs };

inline constexpr int kBodyPartCount = 6;
inline constexpr int kVariantCount = 4;

struct BodyPartInfo {
    BodyPart part;
    const char* key;         // Settings key of the stored variant (game::keys).
    const char* imageFormat; // Part picture, with %d the variant.

    // Robot assembly: the chest stands on the screen; every other part hangs from its parent at a
    // fraction of the parent's content size.
    BodyPart parent;
    engine::Point position;
    int z;
    bool hasContactMarker; // "collide.png" inside the part (the saw cuts the part's own picture).
    engine::Point markerPosition;
    bool markerDoubleScale; // Twice the screen's scale; the chest's marker keeps scale 1.

    // Cutting machine rows, in design points.
    float machineStartY;
    float machineWorkY;
    // A cut part drops to (x, y * factor) in its parent; the chest vanishes instead.
    float dropFactor;

    // Part button on the dial disc, at a fraction of the disc's content size.
    const char* buttonNormal;
    const char* buttonSelected;
    engine::Point buttonPosition;

    // Popup variant pictures and their places, for tags 1 to 4.
    std::array<const char*, kVariantCount> popupPictures;
    std::array<engine::Point, kVariantCount> popupPositions;
};

// Indexed by BodyPart.
extern const std::array<BodyPartInfo, kBodyPartCount> kBodyParts;

// The order in which the assembly creates the parts: a parent always before its children.
inline constexpr std::array<BodyPart, kBodyPartCount> kAssemblyOrder = {
    BodyPart::Chest, BodyPart::Hands, BodyPart::Legs,
    BodyPart::Head,  BodyPart::Nose,  BodyPart::Eyes};

inline const BodyPartInfo& bodyPartInfo(BodyPart part) {
    return kBodyParts[static_cast<int>(part)];
}
inline int bodyPartIndex(BodyPart part) {
    return static_cast<int>(part);
}

} // namespace game
