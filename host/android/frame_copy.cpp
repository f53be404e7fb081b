#include "host/android/frame_copy.h"

namespace host {
namespace {

std::uint8_t unpremultiply(std::uint8_t channel, std::uint8_t alpha) {
    unsigned value = (static_cast<unsigned>(channel) * 255u + alpha / 2u) / alpha;
    return static_cast<std::uint8_t>(value > 255u ? 255u : value);
}

} // namespace

std::size_t rgbaByteCount(const engine::Image& frame) {
    if (frame.empty()) return 0;
    return static_cast<std::size_t>(frame.width()) * static_cast<std::size_t>(frame.height()) * 4u;
}

std::int64_t copyFrameAsRgba(const engine::Image& frame, std::uint8_t* out, std::size_t capacity) {
    std::size_t needed = rgbaByteCount(frame);
    if (capacity < needed || (needed > 0 && !out)) return -1;
    std::uint8_t* dst = out;
    for (int y = 0; y < frame.height(); ++y) {
        const std::uint32_t* row = frame.row(y);
        for (int x = 0; x < frame.width(); ++x) {
            std::uint32_t p = row[x];
            std::uint8_t a = engine::alphaOf(p);
            if (a == 255) {
                dst[0] = engine::redOf(p), dst[1] = engine::greenOf(p), dst[2] = engine::blueOf(p);
            } else if (a == 0) {
                dst[0] = dst[1] = dst[2] = 0;
            } else {
                dst[0] = unpremultiply(engine::redOf(p), a);
                dst[1] = unpremultiply(engine::greenOf(p), a);
                dst[2] = unpremultiply(engine::blueOf(p), a);
            }
            dst[3] = a;
            dst += 4;
        }
    }
    return static_cast<std::int64_t>(needed);
}

} // namespace host
