/*
 * Turns the premultiplied 32-bit pixels of an engine image into straight RGBA bytes, one row at a
 * time. The whole-frame copy is the box copy with a box covering the frame, so both share one
 * capacity check and one buffer layout. Each row segment goes through a first pass that swaps
 * channels for all its pixels, and a second pass visits the translucent ones only if the run had
 * some. Nothing is kept between calls.
 */
#include "host/android/frame_copy.h"

#include <bit>
#include <cstring>

namespace host {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the red-blue swap writes RGBA bytes through little-endian words");

// Adding half of alpha makes the division round to nearest: channel 64 at alpha 128 gives (16320 +
// 64) / 128 = 128. A channel larger than its alpha would pass 255 and is capped. Alpha must not be
// 0; toRgba handles that case apart.
std::uint8_t unpremultiply(std::uint8_t channel, std::uint8_t alpha) {
    unsigned value = (static_cast<unsigned>(channel) * 255u + alpha / 2u) / alpha;
    return static_cast<std::uint8_t>(value > 255u ? 255u : value);
}

// Four pixels at a time, in the vector registers of any target (SSE2, NEON) through the
// compiler's vector types.
using FourPixels = std::uint32_t __attribute__((vector_size(16)));

// 0xFF112233 becomes 0xFF332211, which little-endian memory holds as 11 22 33 FF: red, green,
// blue, alpha.
template <typename Pixels> Pixels swapRedAndBlue(Pixels p) {
    return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
}

// One run of pixels. The window's pixels are opaque, where straight and premultiplied colour
// are the same, so the copy is a red-blue swap; a run holding anything else is divided back.
void toRgba(const std::uint32_t* in, std::uint8_t* out, int count) {
    // An alpha byte here stays 0xFF only while each pixel ANDed into it is opaque.
    FourPixels allA = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}, allB = allA;
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        FourPixels a, b;
        std::memcpy(&a, in + x, sizeof a);
        std::memcpy(&b, in + x + 4, sizeof b);
        allA &= a;
        allB &= b;
        a = swapRedAndBlue(a);
        b = swapRedAndBlue(b);
        std::memcpy(out + 4 * x, &a, sizeof a);
        std::memcpy(out + 4 * x + 16, &b, sizeof b);
    }
    allA &= allB;
    std::uint32_t allAlpha = allA[0] & allA[1] & allA[2] & allA[3];
    for (; x < count; ++x) {
        std::uint32_t p = in[x];
        allAlpha &= p;
        std::uint32_t rgba = swapRedAndBlue(p);
        std::memcpy(out + 4 * x, &rgba, 4);
    }
    if (allAlpha == 0xFF000000u) return;
    // Reads `in` again, since `out` is already swapped. The alpha byte written by the first pass
    // stays.
    for (int x = 0; x < count; ++x) {
        std::uint32_t p = in[x];
        std::uint8_t a = engine::alphaOf(p);
        if (a == 255) continue;
        std::uint8_t* dst = out + 4 * x;
        if (a == 0) {
            dst[0] = dst[1] = dst[2] = 0;
        } else {
            dst[0] = unpremultiply(engine::redOf(p), a);
            dst[1] = unpremultiply(engine::greenOf(p), a);
            dst[2] = unpremultiply(engine::blueOf(p), a);
        }
    }
}

} // namespace

std::size_t rgbaByteCount(const engine::Image& frame) {
    if (frame.empty()) return 0;
    return static_cast<std::size_t>(frame.width()) * static_cast<std::size_t>(frame.height()) * 4u;
}

std::int64_t copyFrameRectAsRgba(const engine::Image& frame, const engine::PixelBox& box,
                                 std::uint8_t* out, std::size_t capacity) {
    std::size_t needed = rgbaByteCount(frame);
    // A box copy also needs room for the whole frame, since pixels land at their frame position:
    // in a frame 10 wide, pixel (2, 3) goes to byte 3 × 40 + 8 = 128.
    if (capacity < needed || (needed > 0 && !out)) return -1;
    engine::PixelBox part = box.intersect({0, 0, frame.width(), frame.height()});
    if (part.empty()) return 0;
    std::size_t rowBytes = static_cast<std::size_t>(frame.width()) * 4u;
    for (int y = part.y0; y < part.y1; ++y)
        toRgba(frame.row(y) + part.x0, out + static_cast<std::size_t>(y) * rowBytes + part.x0 * 4u,
               part.width());
    return part.area() * 4;
}

std::int64_t copyFrameAsRgba(const engine::Image& frame, std::uint8_t* out, std::size_t capacity) {
    std::int64_t copied =
        copyFrameRectAsRgba(frame, {0, 0, frame.width(), frame.height()}, out, capacity);
    return copied < 0 ? -1 : static_cast<std::int64_t>(rgbaByteCount(frame));
}

} // namespace host
