// A menu item drawn with pictures: the normal image, the selected image while held, and an
// optional disabled image. Its content size is the normal image's.
#pragma once

#include <string>

#include "engine/scene/menu_item.h"
#include "engine/scene/sprite.h"

namespace engine {

class MenuItemImage : public MenuItem {
  public:
    // Null when the normal image is missing; a missing selected or disabled image only leaves
    // that state showing the normal image.
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 Callback callback);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Callback callback);
    static MenuItemImage* createWithSprites(Sprite* normal, Sprite* selected, Sprite* disabled,
                                            Callback callback);

    // The images are children of the item, laid at its origin; setting one replaces the old.
    // The normal image also sets the item's content size.
    void setNormalImage(Sprite* image);
    void setSelectedImage(Sprite* image);
    void setDisabledImage(Sprite* image);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selected_; }
    Sprite* getDisabledImage() const { return disabled_; }

    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    // Also applies to the item's images, which are what shows of the item.
    void setOpacity(std::uint8_t opacity) override;

  private:
    void replaceImage(Sprite*& slot, Sprite* image);
    void updateImagesVisibility();

    Sprite* normal_ = nullptr; // Children, owned by the tree.
    Sprite* selected_ = nullptr;
    Sprite* disabled_ = nullptr;
};

} // namespace engine
