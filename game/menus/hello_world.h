// The main menu: the workshop robot on its ring with a swinging head and hand and a blinking
// spark, the title banner and the play and more-games buttons. The back key quits the app.
#pragma once

#include "engine/base/geometry.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace game {

class HelloWorld : public engine::Layer {
  public:
    static engine::Scene* scene();
    static HelloWorld* create();
    bool init() override;
    void onBackKey() override;

    void createGameScreen();
    void moveHeadHand();
    void stopHeadHand();
    void sparkVisibility();
    void moveBanner();
    void moveButtons();
    void callAdd();

    void playButton();
    void moreGames();

  private:
    engine::Point headRest() const;
    engine::Point handRest() const;
    void scheduleSpark();

    engine::Size win_;
    engine::Sprite* background_ = nullptr;
    engine::Sprite* ring_ = nullptr;
    engine::Sprite* robot_ = nullptr;
    engine::Sprite* banner_ = nullptr;
    engine::Sprite* head_ = nullptr;
    engine::Sprite* hand_ = nullptr;
    engine::Sprite* spark_ = nullptr;
    engine::MenuItemImage* play_ = nullptr;
    engine::MenuItemImage* more_ = nullptr;
    bool blink_ = true;
    int blinkCounter_ = 0;
};

} // namespace game
