/*
 * Turns a text and its style into a picture and keeps it until something it depends on changes.
 * Setters store their value and call changed(), which renders at once; drawing goes through
 * image(), which renders again if the rendering generation or the picture factor has moved on. The
 * content size is in units while the picture has factor_ pixels per unit, so draw() and
 * describeDrawing() both divide by factor_ and have to place the picture alike.
 */
#include "engine/scene/label.h"

#include "engine/base/digest.h"
#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"

namespace engine {

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, Size box,
                     TextAlignment alignment) {
    auto* label = autoreleased(new Label);
    label->setAnchorPoint({0.5f, 0.5f});
    label->text_ = text;
    label->style_.fontName = fontName;
    label->style_.fontSize = fontSize;
    label->style_.box = box;
    label->style_.alignment = alignment;
    label->changed();
    return label;
}

void Label::changed() {
    stale_ = true;
    // The content size has to be right for layout before the first frame, so render now.
    render();
    markFrameDirty();
}

void Label::render() {
    factor_ = TextureCache::shared().factor();
    stale_ = false;
    renderedGeneration_ = Director::shared().renderingGeneration();
    // The size comes from the 1x rendering (glyphs do not scale exactly), so the layout is the
    // same whatever the factor; a box of both dimensions needs no rendering to know it.
    bool boxed = style_.box.width > 0 && style_.box.height > 0;
    // At factor 2 a 200x0 box still needs this rendering for its height, while a 200x50 box leaves
    // oneX empty. At factor 1 it is always made, being the final picture.
    Image oneX = factor_ == 1 || !boxed ? renderText(text_, style_) : Image();
    if (boxed) {
        setContentSize(style_.box);
    } else if (style_.box.width > 0) {
        setContentSize(Size(style_.box.width, static_cast<float>(oneX.height())));
    } else {
        setContentSize(Size(static_cast<float>(oneX.width()), static_cast<float>(oneX.height())));
    }
    if (factor_ == 1) {
        image_ = std::move(oneX);
        return;
    }
    TextStyle sharp = style_;
    auto factor = static_cast<float>(factor_);
    // Font size and box grow together so that lines wrap much as at 1x: size 20 in a width of 200
    // becomes 40 in 400 at factor 2. A zero box dimension stays zero, so it still counts as unset.
    sharp.fontSize *= factor;
    sharp.box = Size(style_.box.width * factor, style_.box.height * factor);
    image_ = renderText(text_, sharp);
}

void Label::setString(const std::string& text) {
    // The same text again costs only this comparison; the other setters render even when the value
    // is unchanged.
    if (text == text_) return;
    text_ = text;
    changed();
}

void Label::setFontName(const std::string& fontName) {
    style_.fontName = fontName;
    changed();
}

void Label::setFontSize(float fontSize) {
    style_.fontSize = fontSize;
    changed();
}

void Label::setBox(Size box) {
    style_.box = box;
    changed();
}

void Label::setAlignment(TextAlignment alignment) {
    style_.alignment = alignment;
    changed();
}

void Label::setColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    style_.red = red;
    style_.green = green;
    style_.blue = blue;
    changed();
}

const Image& Label::image() {
    if (stale_ || renderedGeneration_ != Director::shared().renderingGeneration() ||
        factor_ != TextureCache::shared().factor())
        render();
    return image_;
}

bool Label::describeDrawing(Drawing& drawing) {
    const Image& picture = image();
    if (picture.empty()) return false;
    // Read after image(), which may render again and so change both factor_ and the content size.
    auto factor = static_cast<float>(factor_);
    Size shown(static_cast<float>(picture.width()) / factor,
               static_cast<float>(picture.height()) / factor);
    // Content 100 high with a picture of 120 pixels at factor 2 gives 60 units shown and an offset
    // of 40. The offset goes negative when the picture is the taller.
    float offset = getContentSize().height - shown.height;
    drawing.local = Rect(0, offset, shown.width, shown.height);
    drawing.image = &picture;
    drawing.imageToLocal =
        AffineTransform::translation(0, offset).after(pixelsToPicture(picture, factor_));
    drawing.look = Digest()
                       .add(&picture)
                       .add(picture.width())
                       .add(picture.height())
                       .add(factor_)
                       .add(picture.colorKeptUnderAlpha())
                       .add(offset)
                       .add(unsigned{getOpacity()})
                       .value();
    return true;
}

void Label::draw(Canvas& canvas, const AffineTransform& nodeToTarget) {
    const Image& picture = image();
    if (picture.empty()) return;
    // The picture's top edge sits at the top of the content rectangle (text is top-aligned).
    auto factor = static_cast<float>(factor_);
    float offset = getContentSize().height - static_cast<float>(picture.height()) / factor;
    AffineTransform toTarget = nodeToTarget.after(AffineTransform::translation(0, offset));
    // The scale applies first, turning pixels into units, so the offset above stays in units.
    if (factor_ != 1) toTarget = toTarget.after(AffineTransform::scale(1 / factor, 1 / factor));
    canvas.drawImage(picture, toTarget, getOpacity());
}

} // namespace engine
