// A picture resampled bilinearly through any affine map and blended over a target, with pixman's
// arithmetic to the last bit: its 16.16 sample positions, 7-bit weights, its rounding of the
// blend and of an opacity. pixman has fast paths only for pictures scaled without turning or
// mirroring; a turned one goes through its general path at 10-15 ns a pixel, this in a third to
// a half of that.
#pragma once

#include <pixman.h>

#include <cstdint>

#include "engine/render/image.h"

namespace engine {

struct BilinearSource {
    const std::uint32_t* pixels = nullptr; // Premultiplied, the part's first pixel.
    int width = 0, height = 0;
    int rowPixels = 0; // Pixels from one row to the next.
    // Texels beyond the edges repeat the edge (pixman's PIXMAN_REPEAT_PAD), else are transparent.
    bool pad = false;
};

// Blends `source` over the pixels of `area` in `target` (rows targetRowPixels apart): target
// pixel (x, y) shows the source at `inverse` applied to the centre of (x - originX, y - originY),
// as pixman_image_composite32(OVER) of the source with that transform, a bilinear filter and an
// opacity mask (none at 255) would. Pixels whose sample is wholly transparent are not written.
void drawBilinearOver(const BilinearSource& source, const pixman_transform_t& inverse,
                      std::uint8_t opacity, std::uint32_t* target, int targetRowPixels,
                      const PixelBox& area, int originX, int originY);

} // namespace engine
