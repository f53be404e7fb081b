/*
 * Plays sounds as the sound setting allows, works out where pictures lie on the window, and draws
 * random numbers. The sound functions share one value through the settings store: playSoundInLoop
 * writes the effect's id, and pauseSoundInLoop without an argument reads it back. The working-end
 * functions go from a texture name to the art table, whose fractions become a rectangle in the
 * sprite's own space and then, through its transform, a box or circle on the window that the touch
 * tests compare. A null tool or a picture without a table entry counts as no hit.
 */
#include "game/core/helping.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/actions.h"
#include "engine/services/audio_engine.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/art/working_ends.h"

namespace game {

namespace {

constexpr const char* kBackgroundMusic = "backgroundSound.mp3";

bool soundOn() {
    return engine::SettingsStore::shared().getBool(keys::kSound);
}

// The first entry with that exact picture name wins. The result points into the table itself, so
// the caller does not own it.
const art::WorkingEnd* workingEndOf(const std::string& picture) {
    for (const art::WorkingEnd& end : art::kWorkingEnds) {
        if (picture == end.picture) return &end;
    }
    return nullptr;
}

// Left squared so that the hit tests can compare it with a squared radius and need no square root.
float distanceSquared(engine::Point a, engine::Point b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

} // namespace

void helping::playSounds(const std::string& name) {
    if (!soundOn()) return;
    engine::AudioEngine::shared().playEffect(name, false);
}

void helping::playBackGroundSounds() {
    engine::AudioEngine::shared().playBackgroundMusic(kBackgroundMusic, true);
}

unsigned helping::playSoundInLoop(const std::string& name) {
    if (!soundOn()) return 0;
    unsigned id = engine::AudioEngine::shared().playEffect(name, true);
    // The store keeps ints, so the id is cast here and cast back when pausing. The next loop
    // overwrites it; an earlier one can then be paused only by the id returned here.
    engine::SettingsStore::shared().setInt(keys::kSoundId, static_cast<int>(id));
    return id;
}

void helping::pauseSoundInLoop() {
    if (!soundOn()) return;
    int id = engine::SettingsStore::shared().getInt(keys::kSoundId);
    engine::AudioEngine::shared().pauseEffect(static_cast<unsigned>(id));
}

void helping::pauseSoundInLoop(unsigned id) {
    if (id != 0) engine::AudioEngine::shared().pauseEffect(id);
}

bool helping::ifContainPoint(engine::Node* sprite, engine::Point point) {
    return sprite && sprite->boundingBox().containsPoint(point);
}

bool helping::childToChildCollision(engine::Node* parentA, engine::Node* spriteA,
                                    engine::Node* parentB, engine::Node* spriteB) {
    if (!parentA || !spriteA || !parentB || !spriteB) return false;
    return collisionRect(parentA, spriteA).intersectsRect(collisionRect(parentB, spriteB));
}

// Only the position is converted; the size stays in the parent's units. Under an unmoved, unscaled
// parent, a 20 by 10 sprite at (50, 40) is tested as 50 to 70 by 40 to 50, whatever its anchor.
engine::Rect helping::collisionRect(engine::Node* parent, engine::Node* sprite) {
    return {parent->convertToWorldSpace(sprite->getPosition()), sprite->boundingBox().size};
}

engine::Point helping::getPositionInParent(engine::Node* node, engine::Node* child) {
    if (!node || !child) return {};
    return node->convertToWorldSpace(child->getPosition());
}

std::optional<engine::Rect> helping::workingEndFractions(const std::string& picture) {
    const art::WorkingEnd* end = workingEndOf(picture);
    if (!end) return std::nullopt;
    return end->fractions;
}

std::optional<helping::WorkingEnd> helping::workingEndOnWindow(const engine::Sprite* tool) {
    if (!tool) return std::nullopt;
    const art::WorkingEnd* end = workingEndOf(tool->getTextureName());
    if (!end) return std::nullopt;
    engine::Size size = tool->getContentSize();
    // A 200 by 100 picture whose fractions start at (0.5, 0.2) gets a local corner of (100, 20).
    engine::Rect local(end->fractions.minX() * size.width, end->fractions.minY() * size.height,
                       end->fractions.size.width * size.width,
                       end->fractions.size.height * size.height);
    engine::AffineTransform toWindow = tool->nodeToWorldTransform();
    WorkingEnd onWindow;
    onWindow.box = toWindow.applyToRect(local);
    onWindow.round = end->round;
    engine::Point centre = toWindow.apply({local.midX(), local.midY()});
    // The rim is the middle of the right edge, measured after the transform so that the radius
    // follows the tool's scale: a half width of 10 drawn at double size gives 20. The box cannot
    // supply it, since the hull of a turned rectangle grows.
    engine::Point rim = toWindow.apply({local.maxX(), local.midY()});
    onWindow.centre = centre;
    onWindow.radius = std::sqrt(distanceSquared(centre, rim));
    return onWindow;
}

engine::Rect helping::drawnOnWindow(const engine::Node* node) {
    if (!node) return {};
    engine::Size size = node->getContentSize();
    return node->nodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
}

bool helping::workingEndTouches(const engine::Sprite* tool, const engine::Node* target) {
    std::optional<WorkingEnd> end = workingEndOnWindow(tool);
    if (!end || !target) return false;
    engine::Rect drawn = drawnOnWindow(target);
    if (!end->round) return end->box.intersectsRect(drawn);
    // Clamping the centre to the rectangle finds its nearest point. For a centre at (0, 0) and a
    // rectangle of 3 to 8 by 4 to 9 that is (3, 4), squared distance 25, so a radius of 5 just
    // touches. A centre inside gives 0.
    engine::Point nearest(std::clamp(end->centre.x, drawn.minX(), drawn.maxX()),
                          std::clamp(end->centre.y, drawn.minY(), drawn.maxY()));
    return distanceSquared(nearest, end->centre) <= end->radius * end->radius;
}

bool helping::workingEndContains(const engine::Sprite* tool, engine::Point point) {
    std::optional<WorkingEnd> end = workingEndOnWindow(tool);
    if (!end) return false;
    if (!end->round) return end->box.containsPoint(point);
    return distanceSquared(point, end->centre) <= end->radius * end->radius;
}

int helping::randomIntegerBetween(int a, int b) {
    std::uint32_t r = engine::RandomSource::shared().next32();
    // Unsigned arithmetic wraps where a signed difference of far-apart bounds would overflow. With
    // a = -2 and b = 3 the span is 6, so r = 10 gives offset 4 and the result 2. Expects a not
    // above b.
    std::uint32_t span = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a) + 1u;
    // A span of 0 means the whole 32-bit range; the modulo would divide by zero.
    std::uint32_t offset = span == 0 ? r : r % span;
    return static_cast<int>(static_cast<std::uint32_t>(a) + offset);
}

int helping::randomInt(int a, int b) {
    return randomIntegerBetween(a, b);
}

void helping::indicationRedAnimation(engine::Node* node) {
    if (!node) return;
    node->runAction(engine::RepeatForever::create(engine::RotateBy::create(10.0f, 360.0f)));
}

} // namespace game
