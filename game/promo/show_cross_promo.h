// The promotion popup: a dimmed backdrop and a panel rising from the bottom edge with the promoted
// app's image, name and text, an OK button that opens the app's store link and a Not-now button.
#pragma once

#include <string>

#include "engine/base/geometry.h"
#include "engine/scene/label.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/sprite.h"
#include "engine/services/http_client.h"
#include "engine/services/http_response.h"

namespace game {

// Takes no touches of its own, so the menus of the screen beneath keep working while it shows;
// its only input is its two buttons.
class ShowCrossPromo : public engine::Layer {
  public:
    static ShowCrossPromo* create();
    // The popup is on its way (the app came back to the foreground): the promoted app's picture
    // and the popup's own are decoded on the background worker meanwhile, so the popup's
    // arrival decodes nothing on the main thread.
    static void prepareAhead();
    // True whenever the layer base initialises, also when there turned out to be nothing to show.
    bool init() override;
    // A popup that gave up while it was being created leaves as soon as it has been added.
    void onEnter() override;

    void createScreen();
    void animateScreenFromTop();
    void animateScreentoDown();
    void notNowButtonClick();
    void okButtonClick();
    // What OK does once the parents' gate is passed: open the store link, report, close.
    void openPromotedApp();
    void hitToServer(const std::string& url);
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void removeSceneFromParent();

    // The download report's address for the promoted app, every value percent-encoded.
    std::string trackingUrl() const;
    // Nothing was shown: no app name or no loadable image.
    bool gaveUp() const { return gaveUp_; }
    engine::Sprite* panel() const { return panel_; }

  private:
    void giveUp();

    std::string name_;
    std::string storeLink_;
    std::string imageUrl_;
    std::string promoText_;
    std::string imagePath_;
    engine::Size win_;
    engine::Sprite* backdrop_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    engine::Sprite* appImage_ = nullptr;
    engine::Menu* buttonMenu_ = nullptr;
    engine::Label* titleLabel_ = nullptr;
    engine::Label* promoLabel_ = nullptr;
    engine::MenuItemImage* okItem_ = nullptr;
    engine::MenuItemImage* notNowItem_ = nullptr;
    bool gaveUp_ = false;
    bool leaving_ = false;
};

} // namespace game
