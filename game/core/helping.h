// Small operations every screen shares: sounds that respect the "sound" setting, the background
// music, the looping tool sound, hit tests across parents, random numbers and an endless turn.
#pragma once

#include <cstdint>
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
    // Starts the effect looping when "sound" is on and remembers its id in "sound_Id".
    static void playSoundInLoop(const std::string& name);
    // Pauses the looping effect started last, when "sound" is on.
    static void pauseSoundInLoop();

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
