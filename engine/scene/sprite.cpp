#include "engine/scene/sprite.h"

#include "engine/base/digest.h"
#include "engine/render/canvas.h"

namespace engine {

Sprite* Sprite::create() {
    auto* sprite = autoreleased(new Sprite);
    sprite->setAnchorPoint({0.5f, 0.5f});
    return sprite;
}

Sprite* Sprite::create(const std::string& file) {
    return createWithTexture(TextureCache::shared().textureForFile(file));
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    return autoreleased(new Sprite, [&](auto& sprite) { return sprite.initWithTexture(texture); });
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!Node::init() || !texture) return false;
    setAnchorPoint({0.5f, 0.5f});
    setTexture(texture);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) return;
    bool first = !texture_;
    texture_ = texture;
    if (first) setTextureRect(Rect(0, 0, texture->size().width, texture->size().height));
    markFrameDirty();
}

void Sprite::setTexture(const std::string& file) {
    if (Texture* texture = TextureCache::shared().textureForFile(file)) setTexture(texture);
}

std::string Sprite::getTextureName() const {
    return texture_ ? texture_->name() : std::string();
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    setContentSize(rect.size);
    markFrameDirty();
}

void Sprite::setBlendFunc(BlendFunc blend) {
    blend_ = blend;
    markFrameDirty();
}

void Sprite::setFlippedY(bool flipped) {
    flippedY_ = flipped;
    markFrameDirty();
}

// A picture's pixels (rows from the top) in the picture's local space (origin lower left, y up).
AffineTransform pixelsToPicture(int height, int factor) {
    float unit = 1.0f / static_cast<float>(factor);
    return {unit, 0, 0, -unit, 0, static_cast<float>(height) * unit};
}

AffineTransform pixelsToPicture(const Image& image, int factor) {
    return pixelsToPicture(image.height(), factor);
}

bool Sprite::describeDrawing(Drawing& drawing) {
    // Described without decoding the picture (its decode ahead may be on its way, and a sprite
    // off the target never needs it): the size is the header's, and the decode, when it comes,
    // changes the picture's stamp, which redraws it.
    if (!texture_ || textureRect_.isEmpty()) return false;
    const Image& image = texture_->imageAsItIs();
    if (texture_->isDecoded() && image.empty()) return false; // A file that did not decode.
    drawing.local = Rect(0, 0, textureRect_.size.width, textureRect_.size.height);
    drawing.image = &image;
    AffineTransform toLocal =
        AffineTransform::translation(-textureRect_.origin.x, -textureRect_.origin.y);
    if (flippedY_) {
        toLocal = AffineTransform::translation(0, textureRect_.size.height)
                      .after(AffineTransform::scale(1, -1))
                      .after(toLocal);
    }
    drawing.imageToLocal = toLocal.after(pixelsToPicture(texture_->height(), texture_->factor()));
    // Only the part of the picture that shows, and the texel round it that filtering reaches,
    // can change a pixel: a tool or a saw blade with transparent margins damages less as it
    // moves or turns.
    PixelBox visible = texture_->visiblePart();
    if (visible.empty()) return false;
    Rect texels(static_cast<float>(visible.x0 - 1), static_cast<float>(visible.y0 - 1),
                static_cast<float>(visible.width() + 2), static_cast<float>(visible.height() + 2));
    drawing.local = drawing.local.intersection(drawing.imageToLocal.applyToRect(texels));
    drawing.look = Digest()
                       .add(&image)
                       .add(texture_->width())
                       .add(texture_->height())
                       .add(image.colorKeptUnderAlpha())
                       .add(unsigned{getOpacity()})
                       .add(blend_.src)
                       .add(blend_.dst)
                       .add(textureRect_)
                       .add(texture_->factor())
                       .add(flippedY_)
                       .value();
    return true;
}

void Sprite::draw(Canvas& canvas, const AffineTransform& nodeToTarget) {
    // Off the target (a screen sliding in, still outside the window), or only to be kept ahead,
    // a picture not decoded yet is not decoded: its decode ahead may still be on its way.
    if (texture_ && !texture_->isDecoded() &&
        (canvas.isKeepingAhead() ||
         !canvas.mayTouch(Rect(0, 0, textureRect_.size.width, textureRect_.size.height),
                          nodeToTarget)))
        return;
    if (!texture_ || texture_->image().empty() || textureRect_.isEmpty()) return;
    // Texel (x, y) of the rectangle lands at local (x - rect.x, y - rect.y).
    AffineTransform toTarget = nodeToTarget;
    if (flippedY_) {
        toTarget = toTarget.after(AffineTransform::translation(0, textureRect_.size.height))
                       .after(AffineTransform::scale(1, -1));
    }
    // A sharper set's texel is 1/factor of a unit: the canvas gets the picture's own pixels.
    auto factor = static_cast<float>(texture_->factor());
    toTarget = toTarget.after(
        AffineTransform::translation(-textureRect_.origin.x, -textureRect_.origin.y));
    if (factor != 1) toTarget = toTarget.after(AffineTransform::scale(1 / factor, 1 / factor));
    const Image& image = texture_->image();
    Rect pixels = texture_->pixelsOf(textureRect_);
    bool whole =
        pixels == Rect(0, 0, static_cast<float>(image.width()), static_cast<float>(image.height()));
    canvas.drawImage(image, toTarget, getOpacity(), blend_, whole ? nullptr : &pixels);
}

} // namespace engine
