// Text rendered into a picture with SDL2_ttf: a font by name, size in pixels, wrapped inside a
// box, aligned left, centre or right, top-aligned, in one colour.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/geometry.h"
#include "engine/render/image.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

struct TextStyle {
    std::string fontName; // "bold" or "" (the default face); other names fall back to the default.
    float fontSize = 16;  // Pixels.
    Size box;             // Wrapping box; a zero width means one unwrapped line.
    TextAlignment alignment = TextAlignment::Left;
    std::uint8_t red = 255, green = 255, blue = 255;
};

// The picture of `text`, `box` sized when a box is given (text that does not fit is cut at the
// box's bottom). An empty image when the font cannot be opened (logged once).
Image renderText(const std::string& text, const TextStyle& style);

} // namespace engine
