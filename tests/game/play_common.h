// What the play helpers of the station, maker and workshop tests share: the rectangle the game's
// collision tests build for a sprite, pictures and menu items, and the messages of a station's
// hand-over.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "engine/services/audio_engine.h"
#include "engine/services/recording_audio_backend.h"
#include "game/core/helping.h"
#include "game/core/host_messages.h"
#include "host/bridge/recording_transport.h"
#include "tests/support/game_driver.h"

namespace play_common {

// The rectangle a `helping` collision test builds for a sprite: its position taken into window
// space through its parent, with the size of its bounding box.
inline engine::Rect testRect(const engine::Node* sprite) {
    const engine::Node* parent = sprite->getParent();
    engine::Point origin =
        parent ? parent->convertToWorldSpace(sprite->getPosition()) : sprite->getPosition();
    return {origin, sprite->boundingBox().size};
}

inline engine::Point centre(const engine::Rect& rect) {
    return {rect.midX(), rect.midY()};
}

// The sprite whose picture carries the tool's working end: the tool itself (hammer, oil can,
// pliers) or its turning part (the cleaner's brush, the polishing disc).
inline engine::Sprite* workingEndOf(const engine::Node* tool) {
    auto has = [](const engine::Node* node) {
        auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite && game::helping::workingEndOnWindow(sprite).has_value();
    };
    if (has(tool)) return const_cast<engine::Sprite*>(dynamic_cast<const engine::Sprite*>(tool));
    for (engine::Node* child : tool->getChildren()) {
        if (has(child)) return dynamic_cast<engine::Sprite*>(child);
    }
    ADD_FAILURE() << "the tool has no working end";
    return nullptr;
}

// The working end on the window: its rectangle's hull (for a round end, the square around its
// circle).
inline engine::Rect workingEndBox(const engine::Sprite* end) {
    auto onWindow = game::helping::workingEndOnWindow(end);
    return onWindow ? onWindow->box : engine::Rect();
}

// How many effects of `file` that this process started are still playing (not paused, not
// stopped): a loop left behind by a touch shows here.
inline int effectsStillPlaying(const std::vector<engine::AudioCall>& calls,
                               const std::string& file) {
    int playing = 0;
    for (const engine::AudioCall& call : calls) {
        if (call.op != "playEffect" || call.file != file || !call.id) continue;
        playing +=
            engine::AudioEngine::shared().effectState(*call.id) == engine::EffectState::Playing;
    }
    return playing;
}

// The picture a sprite shows; "" for a node that is no sprite.
inline std::string textureOf(const engine::Node* node) {
    auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite ? sprite->getTextureName() : std::string();
}

// Menu items whose normal picture is `image`, in drawing order (the newest last).
inline std::vector<engine::MenuItemImage*> menuItems(const GameDriver& game,
                                                     const std::string& image) {
    std::vector<engine::MenuItemImage*> found;
    for (engine::Node* node : game.find(image)) {
        if (auto* item = dynamic_cast<engine::MenuItemImage*>(node)) found.push_back(item);
    }
    return found;
}

// The "screenName" a message carries, or "" when it has none.
inline std::string screenNameOf(const host::HostMessage& message) {
    if (!message.params) return {};
    auto it = message.params->find(game::messages::kScreenName);
    return it == message.params->end() ? std::string() : it->second;
}

// A station's hand-over sends exactly two messages: its own session closes, then the next
// screen's opens.
inline void expectHandOver(const std::vector<host::HostMessage>& sent, const char* from,
                           const char* to) {
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, game::messages::kFinishFlurry);
    EXPECT_EQ(screenNameOf(sent[0]), from);
    EXPECT_EQ(sent[1].name, game::messages::kStartFlurry);
    EXPECT_EQ(screenNameOf(sent[1]), to);
}

} // namespace play_common
