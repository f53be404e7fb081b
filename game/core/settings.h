// The settings overlay that screens add on top of their content: a settings button that slides
// out a sound on/off button and a home button, and slides them back in.
#pragma once

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/scene/layer.h"

namespace game {

class Settings : public engine::Layer {
  public:
    static Settings* create();
    bool init() override;

    void settingsClicked();
    void soundClicked(engine::Ref* item);
    void homeClicked();

    // Tags under which the overlay finds its nodes again.
    static constexpr int kMenuTag = 99;
    static constexpr int kSettingsButtonTag = 99;
    static constexpr int kSoundButtonTag = 1;
    static constexpr int kHomeButtonTag = 2;

  private:
    void openPopOut(engine::Node* menu, engine::Node* settingsButton);
    void closePopOut(engine::Node* button, engine::Point home);

    engine::Size designSize_;
    bool open_ = false;
};

} // namespace game
