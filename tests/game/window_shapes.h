// The window shapes the game is laid out for: the phones and tablets sold today, from 4:3 to
// 21:9 in portrait, and a few landscape windows, which need not look right but must play.
#pragma once

#include <array>

#include "engine/base/geometry.h"

namespace window_shapes {

// Portrait shapes, split in two: a sample of every kind, which the sanitizer run plays too, and
// the rest, which only the release run plays (CI time; the layout is the same arithmetic).
inline constexpr std::array<engine::Size, 5> kPortraitSample = {{
    {768, 1024},  // 4:3 tablets, the design's own shape
    {1536, 2048}, // the same at twice the pixels
    {640, 1136},  // 16:9 small phones, counted 960 high
    {720, 1280},  // 16:9 phones
    {1080, 2400}, // 20:9 phones
}};
inline constexpr std::array<engine::Size, 12> kPortraitMore = {{
    {2048, 2732}, // large 4:3 tablets
    {1668, 2388}, // 10:7 tablets
    {1200, 1920}, // 16:10 tablets
    {800, 1280},  // 16:10 small tablets
    {750, 1334},  // 16:9 phones
    {1080, 1920}, // 16:9 phones
    {1080, 2340}, // 19.5:9 phones
    {1170, 2532}, // 19.5:9 phones
    {1284, 2778}, // 19.5:9 phones
    {1440, 3200}, // 20:9 phones
    {720, 1600},  // 20:9 small phones
    {1080, 2520}, // 21:9 phones
}};

inline constexpr std::array<engine::Size, 1> kLandscapeSample = {{{1024, 768}}};
inline constexpr std::array<engine::Size, 2> kLandscapeMore = {{{1920, 1080}, {2400, 1080}}};

// The two shapes whose every position, scale and timing is the design's own.
inline constexpr bool isDesignShape(engine::Size window) {
    return (window.width == 768 && window.height == 1024) ||
           (window.width == 1536 && window.height == 2048);
}

} // namespace window_shapes
