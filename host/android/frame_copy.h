// The last drawn frame as the phone's Java part wants it: straight (not premultiplied) RGBA bytes,
// top row first, ready for a bitmap or a texture upload.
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

} // namespace host
