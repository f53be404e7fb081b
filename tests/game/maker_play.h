// Plays the maker screen the way a finger would: the dial and part buttons found by picture, the
// cutting machine dragged sideways to the point where its blade meets the part's target, and a
// variant tapped in the popup.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "game/app/settings_keys.h"
#include "game/maker/body_parts.h"
#include "game/maker/nose_screen.h"
#include "tests/game/play_common.h"
#include "tests/support/game_fixture.h"

namespace maker_play {

using play_common::testRect;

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
        return item(game::bodyPartInfo(part).buttonNormal);
    }
    engine::Sprite* machine() const { return sprite("Cutter-1.png"); }
    engine::Sprite* blade() const { return sprite("Cutter-2.png"); }
    engine::Sprite* chestDial() const { return sprite("Dial-1.png"); }
    engine::Sprite* popup() const { return sprite("Popup.png"); }

    // The part's sprite, found by its current picture.
    engine::Sprite* part(game::BodyPart part) {
        int variant = store().getInt(game::bodyPartInfo(part).key);
        return sprite(game::bodyPartImage(part, variant));
    }
    // The sprite the blade has to meet: the part's contact marker, or the eyes themselves.
    engine::Node* target(game::BodyPart p) {
        engine::Sprite* owner = part(p);
        if (!owner || p == game::BodyPart::Eyes) return owner;
        for (engine::Node* child : owner->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(child);
            if (s && s->getTextureName() == "collide.png") return s;
        }
        return nullptr;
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

    // Where the machine's centre must be for the blade's test rectangle to meet the target's
    // (horizontally centred on it).
    float cuttingX(game::BodyPart p) {
        engine::Rect b = testRect(blade());
        engine::Rect t = testRect(target(p));
        float offset = b.midX() - machine()->getPositionX();
        return t.midX() - offset;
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
            engine::Rect b = testRect(blade());
            engine::Rect t = testRect(target(p));
            ADD_FAILURE() << "the blade never met the " << game::bodyPartInfo(p).key
                          << ": blade rows y " << b.minY() << ".." << b.maxY() << ", target y "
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
        return item(game::bodyPartInfo(p).popupPictures[variant - 1]);
    }
};

} // namespace maker_play
