#include "game/core/helping.h"

#include "engine/actions/actions.h"
#include "engine/services/audio_engine.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"

namespace game {

namespace {

constexpr const char* kBackgroundMusic = "backgroundSound.mp3";

bool soundOn() {
    return engine::SettingsStore::shared().getBool(keys::kSound);
}

} // namespace

void helping::playSounds(const std::string& name) {
    if (!soundOn()) return;
    engine::AudioEngine::shared().playEffect(name, false);
}

void helping::playBackGroundSounds() {
    engine::AudioEngine::shared().playBackgroundMusic(kBackgroundMusic, true);
}

void helping::playSoundInLoop(const std::string& name) {
    if (!soundOn()) return;
    unsigned id = engine::AudioEngine::shared().playEffect(name, true);
    engine::SettingsStore::shared().setInt(keys::kSoundId, static_cast<int>(id));
}

void helping::pauseSoundInLoop() {
    if (!soundOn()) return;
    int id = engine::SettingsStore::shared().getInt(keys::kSoundId);
    engine::AudioEngine::shared().pauseEffect(static_cast<unsigned>(id));
}

bool helping::ifContainPoint(engine::Node* sprite, engine::Point point) {
    return sprite && sprite->boundingBox().containsPoint(point);
}

bool helping::childToChildCollision(engine::Node* parentA, engine::Node* spriteA,
                                    engine::Node* parentB, engine::Node* spriteB) {
    if (!parentA || !spriteA || !parentB || !spriteB) return false;
    return collisionRect(parentA, spriteA).intersectsRect(collisionRect(parentB, spriteB));
}

engine::Rect helping::collisionRect(engine::Node* parent, engine::Node* sprite) {
    return {parent->convertToWorldSpace(sprite->getPosition()), sprite->boundingBox().size};
}

engine::Point helping::getPositionInParent(engine::Node* node, engine::Node* child) {
    if (!node || !child) return {};
    return node->convertToWorldSpace(child->getPosition());
}

int helping::randomIntegerBetween(int a, int b) {
    std::uint32_t r = engine::RandomSource::shared().next32();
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
