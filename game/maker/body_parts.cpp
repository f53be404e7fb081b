/*
 * Fills the table that the robot assembly, the dial, the cutting machine and the popups read. Rows
 * must stay in enum order, because bodyPartInfo uses the enum's value as the index, and the
 * initialisers are positional, so they must follow the struct's field order. The drop factor
 * multiplies a part's y in its parent when it is cut, so its sign has to send the part downwards:
 * the nose at 0.38 of the head's height goes to -3.8 with -10, while the legs, already at -0.54,
 * need a positive 8 to reach -4.32.
 */
#include "game/maker/body_parts.h"

#include "game/app/settings_keys.h"

namespace game {

namespace {

using engine::Point;

// Popup grids: the nose has its own spacing, the head sits a little higher, the others share one.
constexpr std::array<Point, kVariantCount> kNoseGrid = {Point{0.2f, 0.7f}, Point{0.8f, 0.7f},
                                                        Point{0.2f, 0.3f}, Point{0.8f, 0.3f}};
// Entry variant - 1 places the picture tagged with that variant, as a fraction of the popup's size
// with y upwards: variant 3 reads entry 2 and lands lower left.
constexpr std::array<Point, kVariantCount> kHeadGrid = {Point{0.25f, 0.74f}, Point{0.75f, 0.74f},
                                                        Point{0.25f, 0.32f}, Point{0.75f, 0.32f}};
// Shared by the eyes and the chest, so a change here moves the choices in both popups.
constexpr std::array<Point, kVariantCount> kGrid = {Point{0.25f, 0.7f}, Point{0.75f, 0.7f},
                                                    Point{0.25f, 0.3f}, Point{0.75f, 0.3f}};
// Hands and legs stand side by side at one height, a fifth of the popup's width apart; wider
// pictures would overlap their neighbours.
constexpr std::array<Point, kVariantCount> kRow = {Point{0.2f, 0.52f}, Point{0.4f, 0.52f},
                                                   Point{0.6f, 0.52f}, Point{0.8f, 0.52f}};

}  // namespace

// The chest is the root of the robot; its parent entry names itself.
const std::array<BodyPartInfo, kBodyPartCount> kBodyParts = {{
    {BodyPart::Nose, keys::kNose, "Character-%d-Nose.png", BodyPart::Head, {0.5f, 0.38f}, 0, true,
     {0.3f, 0.3f}, true, 821.248f, 821.248f, -10.0f, "Nose-2.png", "Nose-1.png", {0.29f, 1.03f},
     {"Popup-1-nose.png", "Popup-2-nose.png", "Popup-3-nose.png", "Popup-4-nose.png"}, kNoseGrid},
    {BodyPart::Head, keys::kHead, "Character-%d-Head.png", BodyPart::Chest, {0.5f, 1.3f}, 0, true,
     {0.3f, 0.2f}, true, 819.2f, 821.248f, -2.0f, "Head-1.png", "Head-2.png", {0.72f, 0.93f},
     {"Popup-1-head.png", "Popup-2-head.png", "Popup-3-head.png", "Popup-4-head.png"}, kHeadGrid},
    {BodyPart::Eyes, keys::kEyes, "Character-%d-Eyes.png", BodyPart::Head, {0.5f, 0.48f}, 0, false,
     {0, 0}, false, 819.2f, 821.248f, -2.0f, "Eye 1.png", "Eye-2.png", {1.0f, 0.72f},
     {"Popup-1-eyes.png", "Popup-2-eyes.png", "Popup-3-eyes.png", "Popup-4-eyes.png"}, kGrid},
    {BodyPart::Chest, keys::kChest, "Character-%d-Chest.png", BodyPart::Chest, {0, 0}, 2, true,
     {0.5f, 0.9f}, false, 716.8f, 716.8f, 0.0f, "Chest-1.png", "Chest-2.png", {1.04f, 0.36f},
     {"Popup-1-chest.png", "Popup-2-chest.png", "Popup-3-chest.png", "Popup-4-chest.png"}, kGrid},
    {BodyPart::Hands, keys::kHands, "Character-%d-Hands.png", BodyPart::Chest, {0.5f, 0.14f}, -1,
     true, {0.2f, 0.95f}, true, 696.32f, 696.32f, -8.0f, "Hand-1.png", "Hand-2.png", {0.8f, 0.06f},
     {"Popup-1-arm.png", "Popup-2-arm.png", "Popup-3-arm.png", "Popup-4-arm.png"}, kRow},
    {BodyPart::Legs, keys::kLegs, "Character-%d-Legs.png", BodyPart::Chest, {0.5f, -0.54f}, -1,
     true, {0.2f, 0.95f}, true, 532.48f, 532.48f, 8.0f, "Leg-1.png", "Leg-2.png", {0.3f, -0.03f},
     {"Popup-leg-1.png", "Popup-leg-2.png", "Popup-leg-3.png", "Popup-leg-4.png"}, kRow},
}};

}  // namespace game
