// The blend factors and colour mask the game names with their OpenGL ES names. We draw with
// pixman, so each supported combination maps to a compositing operator (see Canvas).
#pragma once

#include <cstdint>

namespace engine {

using GLenum = std::uint32_t;
inline constexpr GLenum GL_ZERO = 0;
inline constexpr GLenum GL_ONE = 1;
inline constexpr GLenum GL_SRC_ALPHA = 0x0302;
inline constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;

struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
    constexpr bool operator==(const BlendFunc&) const = default;
};
// Our pixels are premultiplied, so (ONE, ONE_MINUS_SRC_ALPHA) is ordinary alpha blending.
inline constexpr BlendFunc kBlendNormal{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc kBlendErase{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};

struct ColorMask {
    bool red = true, green = true, blue = true, alpha = true;
    constexpr bool operator==(const ColorMask&) const = default;
};
inline constexpr ColorMask kColorMaskAll{};
inline constexpr ColorMask kColorMaskAlphaOnly{false, false, false, true};

} // namespace engine
