// The last drawn frame as the phone's Java part wants it: straight (not premultiplied) RGBA bytes,
// top row first, ready for a bitmap or a texture upload, whole or just the part that changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/render/image.h"

namespace host {

// Bytes a copy of `frame` needs: width × height × 4.
std::size_t rgbaByteCount(const engine::Image& frame);
// Writes the frame into `out`; returns the number of bytes written, or -1 when `capacity` is too
// small (nothing is written then). A fully transparent pixel becomes 0, 0, 0, 0.
std::int64_t copyFrameAsRgba(const engine::Image& frame, std::uint8_t* out, std::size_t capacity);
// Writes only the pixels of `box` (clipped to the frame) into `out`, a buffer laid out like a
// whole copy, each at its own place; the rest of `out` is left as it is. Returns the bytes
// written (the box's area × 4), or -1 when `capacity` is smaller than a whole copy needs.
std::int64_t copyFrameRectAsRgba(const engine::Image& frame, const engine::PixelBox& box,
                                 std::uint8_t* out, std::size_t capacity);

} // namespace host
