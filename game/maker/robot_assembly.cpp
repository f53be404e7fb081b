/*
 * Turns the stored variant numbers into picture names and then into a tree of sprites. The chest
 * is added to the screen and stands on the ring; the other parts hang from a parent sprite, placed
 * by a fraction of that parent's content size. assembleRobot builds the tree once, and
 * placeHangingParts later applies the same fractions again when a part has changed size, so both
 * give the same layout.
 */
#include "game/maker/robot_assembly.h"

#include <cstdio>
#include <cstring>

#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"

namespace game {

namespace {

constexpr const char* kChestDialImage = "Dial-1.png";
constexpr const char* kContactMarkerImage = "collide.png";
constexpr engine::Point kChestDialPosition{0.49f, 0.75f};

// Content size ignores the node's scale, which suits child coordinates. In a parent of 200 by 100,
// the chest dial's fraction gives (98, 75).
engine::Point fractionOf(engine::Node* node, engine::Point fraction) {
    engine::Size size = node->getContentSize();
    return {size.width * fraction.x, size.height * fraction.y};
}

void addContactMarker(engine::Node* screen, BodyPart part, RobotParts& robot) {
    const BodyPartInfo& info = bodyPartInfo(part);
    if (!info.hasContactMarker) return;
    // The part's sprite must already be stored in robot.parts, since the marker is measured and
    // hung on it.
    engine::Sprite* owner = robot.part(part);
    engine::Sprite* marker = spriteOrStandIn(kContactMarkerImage);
    if (info.markerDoubleScale) marker->setScale(2 * screen->getScale());
    marker->setPosition(fractionOf(owner, info.markerPosition));
    owner->addChild(marker);
    robot.markers[bodyPartIndex(part)] = marker;
}

} // namespace

std::array<int, kBodyPartCount> readBodyPartChoices() {
    std::array<int, kBodyPartCount> choices{};
    for (const char* key : keys::kBodyParts) {
        int value = engine::SettingsStore::shared().getInt(key);
        for (const BodyPartInfo& info : kBodyParts) {
            // The key's text decides the slot, so the order of keys::kBodyParts need not follow
            // the BodyPart order. A part whose key matches nothing keeps variant 0.
            if (std::strcmp(info.key, key) == 0) choices[bodyPartIndex(info.part)] = value;
        }
    }
    return choices;
}

std::string bodyPartImage(BodyPart part, int variant) {
    char name[64];
    std::snprintf(name, sizeof name, bodyPartInfo(part).imageFormat, variant);
    return name;
}

// Both heights are scaled ones. With a ring at y 100 that is 50 high, a chest 200 high and factor
// 1.292, y is 100 + 50 + 258.4 = 408.4.
engine::Point chestPositionOnRing(engine::Node* ring, engine::Node* chest, float factor) {
    return {ring->getPositionX(), ring->getPositionY() + ring->boundingBox().size.height +
                                      factor * chest->boundingBox().size.height};
}

engine::Point partPositionInParent(BodyPart part, engine::Node* parent) {
    return fractionOf(parent, bodyPartInfo(part).position);
}

RobotParts assembleRobot(engine::Node* screen, engine::Node* ring,
                         const std::array<int, kBodyPartCount>& choices, float chestFactor,
                         bool withContactMarkers, int chestDialZ) {
    RobotParts robot;
    for (BodyPart part : kAssemblyOrder) {
        const BodyPartInfo& info = bodyPartInfo(part);
        std::string image = bodyPartImage(part, choices[bodyPartIndex(part)]);
        // A missing picture still gives the part a sprite (an empty stand-in), so every part
        // hangs in the scene and the ones hanging from it have a parent.
        engine::Sprite* sprite = spriteOrStandIn(image);
        robot.parts[bodyPartIndex(part)] = sprite;
        if (part == BodyPart::Chest) {
            // Scaling comes before placing, because chestPositionOnRing measures the scaled chest.
            // The hanging parts inherit this scale through the tree.
            Utils::makeMultiResolution(sprite);
            sprite->setPosition(chestPositionOnRing(ring, sprite, chestFactor));
            if (withContactMarkers) addContactMarker(screen, part, robot);
            screen->addChild(sprite, info.z);
            continue;
        }
        // kAssemblyOrder builds a parent before its children.
        engine::Sprite* parent = robot.part(info.parent);
        if (part == BodyPart::Head) {
            // The chest dial goes in between the lower limbs and the head.
            robot.chestDial = spriteOrStandIn(kChestDialImage);
            robot.chestDial->setPosition(fractionOf(parent, kChestDialPosition));
            parent->addChild(robot.chestDial, chestDialZ);
        }
        sprite->setPosition(partPositionInParent(part, parent));
        parent->addChild(sprite, info.z);
        if (withContactMarkers) addContactMarker(screen, part, robot);
    }
    return robot;
}

void placeHangingParts(RobotParts& robot, BodyPart part) {
    engine::Sprite* owner = robot.part(part);
    for (const BodyPartInfo& info : kBodyParts) {
        // The chest is passed over because its place comes from the ring. Parts further down stay
        // where they are in their own parent, so a caller repeats this for each part that has
        // grown.
        if (info.part == BodyPart::Chest || info.parent != part) continue;
        robot.part(info.part)->setPosition(partPositionInParent(info.part, owner));
    }
    if (engine::Sprite* marker = robot.marker(part))
        marker->setPosition(fractionOf(owner, bodyPartInfo(part).markerPosition));
    if (part == BodyPart::Chest)
        robot.chestDial->setPosition(fractionOf(owner, kChestDialPosition));
}

} // namespace game
