// A node showing a text: font, size, wrapping box, alignment and colour, rendered with
// renderText and kept until a property changes or rendering resources are reloaded. The text is
// rendered at the picture set's factor (TextureCache::factor()), so it is as sharp as the
// pictures around it, while its content size stays what the 1x rendering gives.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/node.h"

namespace engine {

class Label : public Node {
  public:
    // Content size = the box when it has a width, else the rendered line's size. Anchor (0.5, 0.5).
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                         Size box = {}, TextAlignment alignment = TextAlignment::Left);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return style_.fontName; }
    void setFontSize(float fontSize);
    float getFontSize() const { return style_.fontSize; }
    void setBox(Size box);
    Size getBox() const { return style_.box; }
    void setAlignment(TextAlignment alignment);
    TextAlignment getAlignment() const { return style_.alignment; }
    // 0–255 per channel. Default white.
    void setColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    std::uint8_t getRed() const { return style_.red; }
    std::uint8_t getGreen() const { return style_.green; }
    std::uint8_t getBlue() const { return style_.blue; }
    const TextStyle& getStyle() const { return style_; }

    // The rendered picture (rendered now if stale), imageFactor() pixels per unit.
    const Image& image();
    int imageFactor() const { return factor_; }

    void draw(Canvas& canvas, const AffineTransform& nodeToTarget) override;
    bool describeDrawing(Drawing& drawing) override;

  private:
    void changed();
    void render();

    std::string text_;
    TextStyle style_;
    Image image_;
    int factor_ = 1;
    bool stale_ = true;
    std::uint64_t renderedGeneration_ = 0;
};

} // namespace engine
