/*
 * Draws the part of a sprite's picture that matches a percentage, as a bar growing from a
 * midpoint. The sprite is not added as a child; its texture, rectangle, opacity and blend are read
 * whenever the timer is described or drawn. filledRect turns the percentage, midpoint and rates
 * into a local rectangle, which describeDrawing reports and draw paints, so the two must keep
 * using the same geometry.
 */
#include "engine/scene/progress_timer.h"

#include <algorithm>

#include "engine/base/digest.h"
#include "engine/render/canvas.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* timer = autoreleased(new ProgressTimer);
    timer->sprite_ = sprite;
    timer->setAnchorPoint({0.5f, 0.5f});
    // The size is copied once, here; later changes to the sprite's size do not resize the timer.
    timer->setContentSize(sprite->getContentSize());
    return timer;
}

void ProgressTimer::setMidpoint(Point midpoint) {
    // Keeping the midpoint within 0 to 1 keeps the filled rectangle inside the content size.
    midpoint_ = {std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
    markFrameDirty();
}

void ProgressTimer::setBarChangeRate(Point rate) {
    barChangeRate_ = {std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f)};
    markFrameDirty();
}

void ProgressTimer::setPercentage(float percentage) {
    float clamped = std::clamp(percentage, 0.0f, 100.0f);
    // The comparison uses the clamped value, so setting 150 on a full bar causes no redraw.
    if (clamped == percentage_) return;
    percentage_ = clamped;
    markFrameDirty();
}

Rect ProgressTimer::filledRect() const {
    float alpha = percentage_ / 100.0f;
    Size size = getContentSize();
    // Per axis: a rate of 0 keeps the whole extent, a rate of 1 shows the fraction alpha,
    // placed so that the midpoint stays where the bar grows from.
    auto extent = [&](float rate, float mid, float length, float& from, float& to) {
        // At 25 percent with rate 1, midpoint 0.5 and length 200, shown is 0.25, from is 0.5 *
        // 0.75 * 200 = 75 and to is 125. With rate 0, shown is 1 and the span is 0 to 200.
        float shown = 1 - (1 - alpha) * rate;
        from = mid * (1 - shown) * length;
        to = from + shown * length;
    };
    float x0, x1, y0, y1;
    extent(barChangeRate_.x, midpoint_.x, size.width, x0, x1);
    extent(barChangeRate_.y, midpoint_.y, size.height, y0, y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool ProgressTimer::describeDrawing(Drawing& drawing) {
    if (!sprite_ || !sprite_->getTexture()) return false;
    Rect filled = filledRect();
    Size size = getContentSize();
    const Image& image = sprite_->getTexture()->image();
    if (filled.isEmpty() || size.width <= 0 || size.height <= 0 || image.empty()) return false;
    Rect rect = sprite_->getTextureRect();
    float sx = rect.size.width / size.width, sy = rect.size.height / size.height;
    drawing.local = filled;
    drawing.image = &image;
    // Read from the last factor: picture pixels become texture units, the rectangle's origin moves
    // to zero, and the result is stretched to the content size.
    drawing.imageToLocal = AffineTransform::scale(1 / sx, 1 / sy)
                               .after(AffineTransform::translation(-rect.origin.x, -rect.origin.y))
                               .after(pixelsToPicture(image, sprite_->getTexture()->factor()));
    BlendFunc blend = sprite_->getBlendFunc();
    // Whatever draw reads besides the node's transform has to be fed in here, or a change to it
    // would leave the digest the same. The filled rectangle stands for percentage, midpoint and
    // rates together.
    drawing.look = Digest()
                       .add(&image)
                       .add(image.width())
                       .add(image.height())
                       .add(image.colorKeptUnderAlpha())
                       .add(filled)
                       .add(rect)
                       .add(sprite_->getTexture()->factor())
                       .add(size.width)
                       .add(size.height)
                       .add(unsigned{getOpacity()})
                       .add(unsigned{sprite_->getOpacity()})
                       .add(blend.src)
                       .add(blend.dst)
                       .value();
    return true;
}

void ProgressTimer::draw(Canvas& canvas, const AffineTransform& nodeToTarget) {
    if (!sprite_ || !sprite_->getTexture()) return;
    Rect filled = filledRect();
    if (filled.isEmpty()) return;
    const Image& image = sprite_->getTexture()->image();
    Rect rect = sprite_->getTextureRect();
    Size size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // The picture's rectangle is stretched over the content size (they are equal unless the
    // content size was changed), and only the filled part of it is drawn.
    float sx = rect.size.width / size.width, sy = rect.size.height / size.height;
    // With a texture rectangle at x 10, 100 wide, over a content width of 200, sx is 0.5; a fill
    // from 75 to 125 reads from x 47.5, 25 wide.
    Rect source(rect.origin.x + filled.origin.x * sx, rect.origin.y + filled.origin.y * sy,
                filled.size.width * sx, filled.size.height * sy);
    AffineTransform toTarget =
        nodeToTarget.after(AffineTransform::scale(1 / sx, 1 / sy))
            .after(AffineTransform::translation(-rect.origin.x, -rect.origin.y));
    // The rectangles are in the texture's units; the canvas works in the picture's pixels.
    const Texture& texture = *sprite_->getTexture();
    if (auto factor = static_cast<float>(texture.factor()); factor != 1) {
        source = texture.pixelsOf(source);
        toTarget = toTarget.after(AffineTransform::scale(1 / factor, 1 / factor));
    }
    // The product is computed as int before the division, so it does not wrap: 128 and 128 give
    // 16384 / 255 = 64.
    auto opacity = static_cast<std::uint8_t>(getOpacity() * sprite_->getOpacity() / 255);
    canvas.drawImage(image, toTarget, opacity, sprite_->getBlendFunc(), &source);
}

} // namespace engine
