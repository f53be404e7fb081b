// Comparing pictures pixel for pixel in tests.
#pragma once

#include "engine/render/image.h"

namespace test_support {

// How many pixels of `a` differ from the pixel at the same place in `b` (the caller checks that
// both have the same size): 0 for the very same pixels.
inline int differingPixels(const engine::Image& a, const engine::Image& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return differing;
}

} // namespace test_support
