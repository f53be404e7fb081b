// The steps every screen layer repeats: building a layer and its scene, its background and
// settings overlay, opening and closing the analytics session, and the back key's way home.
#pragma once

#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace game {

class Settings;

// The settings overlay stays above every other part of a screen.
inline constexpr int kSettingsOverlayZ = 27;
// A screen's hint hand shows above everything but the settings overlay.
inline constexpr int kHintZ = kSettingsOverlayZ - 1;

// Allocates, initialises and autoreleases a screen layer; null when its init() fails.
template <typename T> [[nodiscard]] T* createScreenLayer() {
    return engine::autoreleased(new T(), [](T& layer) { return layer.init(); });
}

// A new scene holding one new layer of the screen.
template <typename T> engine::Scene* sceneWithLayer() {
    engine::Scene* scene = engine::Scene::create();
    if (T* layer = T::create()) scene->addChild(layer);
    return scene;
}

// Adds `image` to `layer` as its background: scaled to fill the window, centred, behind
// everything else. A missing picture has a stand-in (spriteOrStandIn).
engine::Sprite* addWindowBackground(engine::Node* layer, const char* image);
// Adds the settings overlay to `layer`, above everything else; null when it could not be built.
Settings* addSettingsOverlay(engine::Node* layer);

// "startFlurry" with the screen's name, sent when a screen has been built.
void startFlurry(const char* screenName);
// "finishFlurry" with the screen's name, sent when a screen is left.
void finishFlurry(const char* screenName);
// The back key of every screen but the main menu: close the session, hide the banner, offer the
// dialog, and fade to the main menu in 1.0 s.
void backToMainMenu(const char* screenName);
// Moves on to the next screen by sliding it in from the right.
void slideToScene(engine::Scene* scene, float seconds);

} // namespace game
