// Plays the maker screen the way a finger would: the dial and part buttons found by picture, the
// cutting machine dragged sideways to the point where its saw's drawn disc meets the drawn part,
// and a variant tapped in the popup.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/maker/body_parts.h"
#include "game/maker/nose_screen.h"
#include "tests/game/play_common.h"
#include "tests/support/game_fixture.h"

namespace maker_play {

using play_common::testRect;

// The six body parts as the design's tables give them, written out rather than read from the
// game's own table, so that a wrong entry there fails the tests that find or place parts by these.
struct DesignPart {
    const char* key;
    const char* format; // the part's picture, %d the variant
    game::BodyPart parent;
    engine::Point position; // in the parent, fractions of its content size (not for the chest)
    int z;
    bool hasMarker;
    engine::Point marker; // "collide.png" in the part, fractions of the part's content size
    bool markerDoubleScale;
    float dropFactor; // a cut part drops to (x, y * factor); the chest vanishes instead
    const char* buttonNormal;
    const char* buttonSelected;
    engine::Point buttonPosition; // fractions of the dial disc's content size
    std::array<const char*, game::kVariantCount> popupPictures;
    std::array<engine::Point, game::kVariantCount> popupPositions;
};

inline const DesignPart& designPart(game::BodyPart part) {
    using game::BodyPart;
    // In the order of BodyPart.
    static const DesignPart parts[] = {
        {"nose",
         "Character-%d-Nose.png",
         BodyPart::Head,
         {0.5f, 0.38f},
         0,
         true,
         {0.3f, 0.3f},
         true,
         -10,
         "Nose-2.png",
         "Nose-1.png",
         {0.29f, 1.03f},
         {"Popup-1-nose.png", "Popup-2-nose.png", "Popup-3-nose.png", "Popup-4-nose.png"},
         {{{0.2f, 0.7f}, {0.8f, 0.7f}, {0.2f, 0.3f}, {0.8f, 0.3f}}}},
        {"head",
         "Character-%d-Head.png",
         BodyPart::Chest,
         {0.5f, 1.3f},
         0,
         true,
         {0.3f, 0.2f},
         true,
         -2,
         "Head-1.png",
         "Head-2.png",
         {0.72f, 0.93f},
         {"Popup-1-head.png", "Popup-2-head.png", "Popup-3-head.png", "Popup-4-head.png"},
         {{{0.25f, 0.74f}, {0.75f, 0.74f}, {0.25f, 0.32f}, {0.75f, 0.32f}}}},
        {"eyes",
         "Character-%d-Eyes.png",
         BodyPart::Head,
         {0.5f, 0.48f},
         0,
         false,
         {},
         false,
         -2,
         "Eye 1.png",
         "Eye-2.png",
         {1.0f, 0.72f},
         {"Popup-1-eyes.png", "Popup-2-eyes.png", "Popup-3-eyes.png", "Popup-4-eyes.png"},
         {{{0.25f, 0.7f}, {0.75f, 0.7f}, {0.25f, 0.3f}, {0.75f, 0.3f}}}},
        {"chest",
         "Character-%d-Chest.png",
         BodyPart::Chest,
         {},
         2,
         true,
         {0.5f, 0.9f},
         false,
         0,
         "Chest-1.png",
         "Chest-2.png",
         {1.04f, 0.36f},
         {"Popup-1-chest.png", "Popup-2-chest.png", "Popup-3-chest.png", "Popup-4-chest.png"},
         {{{0.25f, 0.7f}, {0.75f, 0.7f}, {0.25f, 0.3f}, {0.75f, 0.3f}}}},
        {"hands",
         "Character-%d-Hands.png",
         BodyPart::Chest,
         {0.5f, 0.14f},
         -1,
         true,
         {0.2f, 0.95f},
         true,
         -8,
         "Hand-1.png",
         "Hand-2.png",
         {0.8f, 0.06f},
         {"Popup-1-arm.png", "Popup-2-arm.png", "Popup-3-arm.png", "Popup-4-arm.png"},
         {{{0.2f, 0.52f}, {0.4f, 0.52f}, {0.6f, 0.52f}, {0.8f, 0.52f}}}},
        {"legs",
         "Character-%d-Legs.png",
         BodyPart::Chest,
         {0.5f, -0.54f},
         -1,
         true,
         {0.2f, 0.95f},
         true,
         8,
         "Leg-1.png",
         "Leg-2.png",
         {0.3f, -0.03f},
         {"Popup-leg-1.png", "Popup-leg-2.png", "Popup-leg-3.png", "Popup-leg-4.png"},
         {{{0.2f, 0.52f}, {0.4f, 0.52f}, {0.6f, 0.52f}, {0.8f, 0.52f}}}},
    };
    return parts[static_cast<int>(part)];
}

// The part's picture for a variant, e.g. "Character-3-Head.png".
inline std::string partImage(game::BodyPart part, int variant) {
    std::string format = designPart(part).format;
    return format.replace(format.find("%d"), 2, std::to_string(variant));
}

// Where a part hangs in a parent of `parentSize`, as the design's fractions say.
inline engine::Point placeIn(engine::Size parentSize, engine::Point fraction) {
    return {parentSize.width * fraction.x, parentSize.height * fraction.y};
}

// The chest's place on the ring: ring top plus `factor` chest heights (scaled boxes).
inline engine::Point chestOnRing(engine::Node* ring, engine::Node* chest, float factor) {
    return {ring->getPositionX(), ring->getPositionY() + ring->boundingBox().size.height +
                                      factor * chest->boundingBox().size.height};
}

class MakerGame : public GameFixture {
  public:
    explicit MakerGame(engine::Size window = {768, 1024}, bool sound = true) : GameFixture(window) {
        store().setBool(game::keys::kSound, sound);
    }

    // Replaces the main menu with the maker screen at once, after storing the six choices.
    game::NoseScreen* open(int variant = 1) {
        for (const char* key : game::keys::kBodyParts)
            store().setInt(key, variant);
        runScene(game::NoseScreen::scene());
        takeMessages();
        takeSounds();
        return screen<game::NoseScreen>();
    }

    // Menu items whose normal picture is `image`, in drawing order (the newest last).
    std::vector<engine::MenuItemImage*> items(const std::string& image) const {
        return play_common::menuItems(*this, image);
    }
    engine::MenuItemImage* item(const std::string& image) const {
        auto found = items(image);
        return found.empty() ? nullptr : found.back();
    }
    // Sprites showing `image` that are not a menu item's pictures.
    std::vector<engine::Sprite*> sprites(const std::string& image) const {
        std::vector<engine::Sprite*> found;
        for (engine::Node* node : find(image)) {
            if (dynamic_cast<engine::MenuItemImage*>(node->getParent())) continue;
            if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) found.push_back(sprite);
        }
        return found;
    }
    engine::Sprite* sprite(const std::string& image) const {
        auto found = sprites(image);
        return found.empty() ? nullptr : found.back();
    }

    engine::MenuItemImage* partButton(game::BodyPart part) const {
        return item(designPart(part).buttonNormal);
    }
    engine::Sprite* machine() const { return sprite("Cutter-1.png"); }
    engine::Sprite* blade() const { return sprite("Cutter-2.png"); }
    engine::Sprite* chestDial() const { return sprite("Dial-1.png"); }
    engine::Sprite* popup() const { return sprite("Popup.png"); }

    // The part's sprite, found by its current picture.
    engine::Sprite* part(game::BodyPart part) {
        int variant = store().getInt(designPart(part).key);
        return sprite(partImage(part, variant));
    }
    // The sprite whose drawn picture the saw's drawn disc has to touch: the part itself.
    engine::Node* target(game::BodyPart p) { return part(p); }
    // The part's contact marker, which the cut no longer looks at.
    engine::Node* marker(game::BodyPart p) {
        engine::Sprite* owner = part(p);
        if (!owner) return nullptr;
        for (engine::Node* child : owner->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(child);
            if (s && s->getTextureName() == "collide.png") return s;
        }
        return nullptr;
    }
    // The saw's drawn disc on the window.
    game::helping::WorkingEnd disc() const {
        auto* saw = blade();
        auto end = game::helping::workingEndOnWindow(saw);
        EXPECT_TRUE(end.has_value()) << "the saw has no drawn disc";
        return end.value_or(game::helping::WorkingEnd{});
    }

    void tapDial() { tapNode(item("Emty-Butt.png")); }
    void tapNext() { tapNode(item("Next-button-1.png")); }

    // The dial button has swung in one second after the screen opened; the first press opens
    // the disc within half a second.
    void openDial() {
        advance(1.0);
        tapDial();
        advance(0.6);
    }

    // Presses the part's button and lets the machine settle in its row.
    void bringMachine(game::BodyPart part) {
        tapNode(partButton(part));
        advance(0.3);
    }

    // Where the machine's centre must be for the saw's disc to sit over the middle of the part.
    float cuttingX(game::BodyPart p) {
        float offset = disc().centre.x - machine()->getPositionX();
        return game::helping::drawnOnWindow(target(p)).midX() - offset;
    }

    // Drags the machine sideways towards the cutting point, one small move per tick with the
    // finger staying on it, and lifts the finger on the tick of the contact (the screen switches
    // touches off then). False if the blade never met the target. The finger holds the machine
    // below its centre, clear of the settings button, which its top passes over in the head's
    // and the eyes' rows.
    bool cut(game::BodyPart p, float stepPixels = 6) {
        auto* screen = this->screen<game::NoseScreen>();
        engine::Point at = machine()->getPosition();
        at.y -= machine()->boundingBox().size.height / 4;
        float goal = cuttingX(p);
        touchBegan(at);
        bool contact = false;
        for (int i = 0; i < 400 && !contact; ++i) {
            float dx = goal - at.x;
            if (dx > stepPixels) dx = stepPixels;
            if (dx < -stepPixels) dx = -stepPixels;
            at.x += dx;
            touchMoved(at);
            contact = !screen->isTouchEnabled();
            if (!contact) tick();
        }
        touchEnded(at);
        if (!contact) {
            game::helping::WorkingEnd d = disc();
            engine::Rect t = game::helping::drawnOnWindow(target(p));
            ADD_FAILURE() << "the saw never met the " << designPart(p).key << ": disc y "
                          << d.centre.y - d.radius << ".." << d.centre.y + d.radius << ", part y "
                          << t.minY() << ".." << t.maxY();
        }
        return contact;
    }

    // Cuts the part off and waits for its popup (0.2 + 1.0 + 0.4 s after the contact).
    void cutAndWaitForPopup(game::BodyPart p) {
        bringMachine(p);
        cut(p);
        advance(1.65);
    }

    engine::MenuItemImage* variantItem(game::BodyPart p, int variant) const {
        return item(designPart(p).popupPictures[variant - 1]);
    }
};

} // namespace maker_play
