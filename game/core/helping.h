// Small operations every screen shares: sounds that respect the "sound" setting, the background
// music, the looping tool sound, hit tests across parents, random numbers and an endless turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "engine/services/random.h"

namespace game {

// Holds no state: everything depends on the arguments, the settings store and the engine, so
// screens call the operations without an instance of their own.
class helping : public engine::Node {
  public:
    helping() = delete;

    // Plays the effect once when "sound" is on.
    static void playSounds(const std::string& name);
    // Starts "backgroundSound.mp3" looping; callers decide whether sound is on.
    static void playBackGroundSounds();
    // Starts the effect looping when "sound" is on and remembers its id in "sound_Id"; returns
    // that id, 0 when nothing started.
    static unsigned playSoundInLoop(const std::string& name);
    // Pauses the looping effect started last, when "sound" is on.
    static void pauseSoundInLoop();
    // Pauses the looping effect of that id, whatever "sound" reads now (sound may have been
    // switched off while it played); 0 does nothing.
    static void pauseSoundInLoop(unsigned id);

    // The sprite's box in its parent's space holds the point (edges included).
    static bool ifContainPoint(engine::Node* sprite, engine::Point point);
    // Rectangles start at each sprite's position in window space, not at the corner of its
    // picture; the stations' marker sprites are placed with that in mind.
    static bool childToChildCollision(engine::Node* parentA, engine::Node* spriteA,
                                      engine::Node* parentB, engine::Node* spriteB);
    // The rectangle childToChildCollision tests for one sprite of `parent`.
    static engine::Rect collisionRect(engine::Node* parent, engine::Node* sprite);
    // The child's position taken in the node's space, converted to window space.
    static engine::Point getPositionInParent(engine::Node* node, engine::Node* child);

    // Where a tool's picture does its work (the working end the art catalogue gives beside the
    // picture), on the window: the hull of its rectangle, and for a round end its circle.
    struct WorkingEnd {
        engine::Rect box;
        bool round = false;
        engine::Point centre;
        float radius = 0;
    };
    // The working end of a picture as fractions of its size (origin lower left), if it has one.
    static std::optional<engine::Rect> workingEndFractions(const std::string& picture);
    // Nothing for a sprite whose picture has no working end.
    static std::optional<WorkingEnd> workingEndOnWindow(const engine::Sprite* tool);
    // What a node draws, on the window: its content rectangle's hull.
    static engine::Rect drawnOnWindow(const engine::Node* node);
    // The stations' hit test: the tool's drawn working end meets the target's drawn picture
    // (edges count). Unlike childToChildCollision it tests what the player sees.
    static bool workingEndTouches(const engine::Sprite* tool, const engine::Node* target);
    // The point (window space) lies on the tool's drawn working end.
    static bool workingEndContains(const engine::Sprite* tool, engine::Point point);

    // a + (r mod (b - a + 1)) in unsigned arithmetic, r from the shared random source.
    static int randomIntegerBetween(int a, int b);
    static int randomInt(int a, int b);
    // Swaps each element with one at a random index; returns the same vector.
    template <typename T> static std::vector<T>& randomArray(std::vector<T>& array);

    // One clockwise turn every 10 seconds, forever.
    static void indicationRedAnimation(engine::Node* node);
};

template <typename T> std::vector<T>& helping::randomArray(std::vector<T>& array) {
    auto count = static_cast<std::uint32_t>(array.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t j = engine::RandomSource::shared().next32() % count;
        std::swap(array[i], array[j]);
    }
    return array;
}

} // namespace game
