#include "engine/scene/label.h"

#include "engine/base/digest.h"
#include "engine/core/director.h"
#include "engine/render/canvas.h"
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
    image_ = renderText(text_, style_);
    stale_ = false;
    renderedGeneration_ = Director::shared().renderingGeneration();
    if (style_.box.width > 0) {
        setContentSize(style_.box.height > 0
                           ? style_.box
                           : Size(style_.box.width, static_cast<float>(image_.height())));
    } else {
        setContentSize(
            Size(static_cast<float>(image_.width()), static_cast<float>(image_.height())));
    }
}

void Label::setString(const std::string& text) {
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
    if (stale_ || renderedGeneration_ != Director::shared().renderingGeneration()) render();
    return image_;
}

bool Label::describeDrawing(Drawing& drawing) {
    const Image& picture = image();
    if (picture.empty()) return false;
    float offset = getContentSize().height - static_cast<float>(picture.height());
    drawing.local =
        Rect(0, offset, static_cast<float>(picture.width()), static_cast<float>(picture.height()));
    drawing.image = &picture;
    drawing.imageToLocal = AffineTransform::translation(0, offset).after(pixelsToPicture(picture));
    drawing.look = Digest()
                       .add(&picture)
                       .add(picture.width())
                       .add(picture.height())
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
    float offset = getContentSize().height - static_cast<float>(picture.height());
    canvas.drawImage(picture, nodeToTarget.after(AffineTransform::translation(0, offset)),
                     getOpacity());
}

} // namespace engine
