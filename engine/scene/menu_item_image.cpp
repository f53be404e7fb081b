/*
 * Shows one of up to three child sprites on a tappable item, chosen from its enabled and selected
 * flags. The factories pass their sprites to the setters, and each setter swaps its child through
 * replaceImage and then refreshes visibility. State changes call the base class first, because
 * updateImagesVisibility reads the flags back through isEnabled and isSelected.
 */
#include "engine/scene/menu_item_image.h"

namespace engine {

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     Callback callback) {
    return create(normal, selected, std::string(), std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback callback) {
    Sprite* normalSprite = Sprite::create(normal);
    if (!normalSprite) return nullptr;
    // An empty name and a failed load both end as null here, and the state then falls back to the
    // normal picture; only the normal sprite is required.
    Sprite* selectedSprite = selected.empty() ? nullptr : Sprite::create(selected);
    Sprite* disabledSprite = disabled.empty() ? nullptr : Sprite::create(disabled);
    return createWithSprites(normalSprite, selectedSprite, disabledSprite, std::move(callback));
}

MenuItemImage* MenuItemImage::createWithSprites(Sprite* normal, Sprite* selected, Sprite* disabled,
                                                Callback callback) {
    if (!normal) return nullptr;
    return autoreleased(new MenuItemImage, [&](MenuItemImage& item) {
        if (!item.initWithCallback(std::move(callback))) return false;
        item.setNormalImage(normal);
        item.setSelectedImage(selected);
        item.setDisabledImage(disabled);
        return true;
    });
}

void MenuItemImage::replaceImage(Sprite*& slot, Sprite* image) {
    // Setting the same sprite again must stop here: removing it first could drop its last
    // reference before it is added back.
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = nullptr;
    if (image) {
        if (image->getParent()) image->removeFromParentAndCleanup(false);
        // The images fill the item's content rectangle from its origin.
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        // Opacity is not inherited by children, and setOpacity reaches only the pictures present
        // at the time, so a new one copies the item's value.
        image->setOpacity(getOpacity());
        addChild(image);
        slot = image;
    }
}

void MenuItemImage::setNormalImage(Sprite* image) {
    replaceImage(normal_, image);
    // A null image leaves the previous content size in place.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemImage::setSelectedImage(Sprite* image) {
    replaceImage(selected_, image);
    updateImagesVisibility();
}

void MenuItemImage::setDisabledImage(Sprite* image) {
    replaceImage(disabled_, image);
    updateImagesVisibility();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemImage::setOpacity(std::uint8_t opacity) {
    MenuItem::setOpacity(opacity);
    for (Sprite* image : {normal_, selected_, disabled_}) {
        if (image) image->setOpacity(opacity);
    }
}

void MenuItemImage::updateImagesVisibility() {
    // Exactly one picture shows: disabled, else selected while held, else normal.
    Sprite* shown = normal_;
    // A disabled item without a disabled picture shows normal_, even if it is still marked
    // selected.
    if (!isEnabled() && disabled_) {
        shown = disabled_;
    } else if (isEnabled() && isSelected() && selected_) {
        shown = selected_;
    }
    for (Sprite* image : {normal_, selected_, disabled_}) {
        if (image) image->setVisible(image == shown);
    }
}

} // namespace engine
