#include "engine/render/bilinear_over.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

constexpr std::int64_t kOne = 1 << 16; // 1.0 in pixman's 16.16 fixed point.
constexpr std::uint32_t kRedBlue = 0x00FF00FFu;

// pixman's bilinear_interpolation: 7-bit weights widened to 8, each channel the floor of its
// weighted sum over 65536.
inline std::uint32_t interpolate(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl,
                                 std::uint32_t br, std::uint64_t distx, std::uint64_t disty) {
    distx <<= 1;
    disty <<= 1;
    std::uint64_t wxy = distx * disty, wxiy = distx * (256 - disty), wixy = (256 - distx) * disty,
                  wixiy = (256 - distx) * (256 - disty);
    // Alpha and blue apart in one 64-bit word, then red and green.
    auto ab = [](std::uint64_t p) { return p & 0xFF0000FFu; };
    std::uint64_t f = ab(tl) * wixiy + ab(tr) * wxiy + ab(bl) * wixy + ab(br) * wxy;
    std::uint64_t r = f & 0x0000FF0000FF0000ull;
    auto rg = [](std::uint64_t p) { return ((p << 16) & 0x000000FF00000000ull) | (p & 0xFF00u); };
    f = rg(tl) * wixiy + rg(tr) * wxiy + rg(bl) * wixy + rg(br) * wxy;
    r |= ((f >> 16) & 0x000000FF00000000ull) | (f & 0xFF000000ull);
    return static_cast<std::uint32_t>(r >> 16);
}

// Two channels (bits 0-7 and 16-23) times a / 255, rounded as pixman's UN8_rb_MUL_UN8.
inline std::uint32_t mulRedBlue(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & kRedBlue) * a + 0x00800080u;
    return ((t + ((t >> 8) & kRedBlue)) >> 8) & kRedBlue;
}

// Two channels added, each saturating at 255 (pixman's UN8_rb_ADD_UN8_rb).
inline std::uint32_t addRedBlue(std::uint32_t x, std::uint32_t y) {
    std::uint32_t t = x + y;
    t |= 0x10000100u - ((t >> 8) & kRedBlue);
    return t & kRedBlue;
}

// Every channel times a / 255 (UN8x4_MUL_UN8).
inline std::uint32_t mulChannels(std::uint32_t x, std::uint32_t a) {
    return mulRedBlue(x, a) | (mulRedBlue(x >> 8, a) << 8);
}

// Premultiplied s over d, as pixman's OVER combiner.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    std::uint32_t ia = 255 - (s >> 24);
    return addRedBlue(mulRedBlue(d, ia), s & kRedBlue) |
           (addRedBlue(mulRedBlue(d >> 8, ia), (s >> 8) & kRedBlue) << 8);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The steps i of [0, n) at which lo <= f0 + i * u < hi, as [first, last).
void stepsWithin(std::int64_t f0, std::int64_t u, std::int64_t lo, std::int64_t hi, int n,
                 int& first, int& last) {
    std::int64_t a = 0, b = n;
    if (u > 0) {
        a = -floorDiv(f0 - lo, u);
        b = -floorDiv(f0 - hi, u);
    } else if (u < 0) {
        a = floorDiv(f0 - hi, -u) + 1;
        b = floorDiv(f0 - lo, -u) + 1;
    } else if (f0 < lo || f0 >= hi) {
        b = 0;
    }
    first = static_cast<int>(std::clamp<std::int64_t>(a, 0, n));
    last = static_cast<int>(std::clamp<std::int64_t>(b, first, n));
}

// The sample at 16.16 position (x, y), as pixman's affine bilinear fetcher takes it. kInside: all
// four texels lie within the picture.
template <bool kInside>
inline std::uint32_t sample(const BilinearSource& s, std::int64_t x, std::int64_t y) {
    x -= kOne / 2;
    y -= kOne / 2;
    auto distx = static_cast<std::uint64_t>((x >> 9) & 0x7F);
    auto disty = static_cast<std::uint64_t>((y >> 9) & 0x7F);
    int x1 = static_cast<int>(x >> 16), y1 = static_cast<int>(y >> 16);
    if constexpr (kInside) {
        const std::uint32_t* p = s.pixels + static_cast<std::ptrdiff_t>(y1) * s.rowPixels + x1;
        return interpolate(p[0], p[1], p[s.rowPixels], p[s.rowPixels + 1], distx, disty);
    } else {
        int x2 = x1 + 1, y2 = y1 + 1;
        if (s.pad) {
            x1 = std::clamp(x1, 0, s.width - 1);
            x2 = std::clamp(x2, 0, s.width - 1);
            y1 = std::clamp(y1, 0, s.height - 1);
            y2 = std::clamp(y2, 0, s.height - 1);
        }
        auto texel = [&s](int tx, int ty) -> std::uint32_t {
            if (tx < 0 || ty < 0 || tx >= s.width || ty >= s.height) return 0;
            return s.pixels[static_cast<std::ptrdiff_t>(ty) * s.rowPixels + tx];
        };
        return interpolate(texel(x1, y1), texel(x2, y1), texel(x1, y2), texel(x2, y2), distx,
                           disty);
    }
}

template <bool kInside>
void blendSteps(const BilinearSource& s, std::int64_t x, std::int64_t y, std::int64_t ux,
                std::int64_t uy, int first, int last, std::uint8_t opacity, std::uint32_t* out) {
    for (int i = first; i < last; ++i) {
        std::uint32_t src = sample<kInside>(s, x + i * ux, y + i * uy);
        if (opacity != 255) src = mulChannels(src, opacity);
        if (src == 0) continue;
        out[i] = (src >> 24) == 255 ? src : over(src, out[i]);
    }
}

#if defined(__SSE2__)
// blendSteps<true> two pixels at a time, as pixman's SSE2 code computes a sample and blends it
// (the same sums, exact either way: 16384 times the 7-bit weights, then pixman's rounding).
void blendInside(const BilinearSource& s, std::int64_t x, std::int64_t y, std::int64_t ux,
                 std::int64_t uy, int first, int last, std::uint8_t opacity, std::uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i rounding = _mm_set1_epi16(0x0101);
    const __m128i scale = _mm_set1_epi16(opacity);
    const __m128i channelMax = _mm_set1_epi16(0xFF);
    // a * b / 255 in each 16-bit lane, rounded as pixman does.
    auto multiply = [&](__m128i a, __m128i b) {
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(a, b), half), rounding);
    };
    // Where a pixel's four texels are: its top pair at p, the bottom pair a row further.
    auto texels = [&s](std::int64_t sx, std::int64_t sy) {
        return s.pixels + static_cast<std::ptrdiff_t>((sy - kOne / 2) >> 16) * s.rowPixels +
               static_cast<std::ptrdiff_t>((sx - kOne / 2) >> 16);
    };
    auto load = [](const std::uint32_t* p) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    };
    // One pixel's sample as four 32-bit channels.
    auto sampleOf = [&](__m128i topPair, __m128i bottomPair, std::int64_t sx, std::int64_t sy) {
        int distx = static_cast<int>(((sx - kOne / 2) >> 9) & 0x7F);
        int disty = static_cast<int>(((sy - kOne / 2) >> 9) & 0x7F);
        __m128i top = _mm_unpacklo_epi8(topPair, zero);
        __m128i bottom = _mm_unpacklo_epi8(bottomPair, zero);
        __m128i vertical =
            _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(128 - disty))),
                          _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(disty))));
        __m128i pairs = _mm_unpacklo_epi16(vertical, _mm_srli_si128(vertical, 8));
        __m128i weights = _mm_set1_epi32((distx << 16) | (128 - distx));
        return _mm_srli_epi32(_mm_madd_epi16(pairs, weights), 14);
    };
    int i = first;
    for (; i + 1 < last; i += 2) {
        std::int64_t sx = x + i * ux, sy = y + i * uy;
        const std::uint32_t* a = texels(sx, sy);
        const std::uint32_t* b = texels(sx + ux, sy + uy);
        __m128i aTop = load(a), aBottom = load(a + s.rowPixels);
        __m128i bTop = load(b), bBottom = load(b + s.rowPixels);
        // Wholly transparent texels (a turned picture's empty corners) leave the target as it is.
        __m128i any = _mm_or_si128(_mm_or_si128(aTop, aBottom), _mm_or_si128(bTop, bBottom));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) continue;
        __m128i src = _mm_packs_epi32(sampleOf(aTop, aBottom, sx, sy),
                                      sampleOf(bTop, bBottom, sx + ux, sy + uy));
        if (opacity != 255) src = multiply(src, scale);
        __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
        __m128i dst = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<__m128i*>(out + i)), zero);
        dst = multiply(dst, _mm_xor_si128(alpha, channelMax));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                         _mm_adds_epu8(_mm_packus_epi16(src, zero), _mm_packus_epi16(dst, zero)));
    }
    blendSteps<true>(s, x, y, ux, uy, i, last, opacity, out);
}
#else
void blendInside(const BilinearSource& s, std::int64_t x, std::int64_t y, std::int64_t ux,
                 std::int64_t uy, int first, int last, std::uint8_t opacity, std::uint32_t* out) {
    blendSteps<true>(s, x, y, ux, uy, first, last, opacity, out);
}
#endif

} // namespace

void drawBilinearOver(const BilinearSource& source, const pixman_transform_t& inverse,
                      std::uint8_t opacity, std::uint32_t* target, int targetRowPixels,
                      const PixelBox& area, int originX, int originY) {
    if (area.empty() || source.width <= 0 || source.height <= 0 || opacity == 0) return;
    const std::int64_t ux = inverse.matrix[0][0], uy = inverse.matrix[1][0];
    const std::int64_t w = source.width, h = source.height;
    const int n = area.width();
    for (int row = area.y0; row < area.y1; ++row) {
        // The centre of the row's first pixel, mapped as pixman maps it; pixman draws nothing of
        // a row whose position does not fit its fixed point.
        pixman_vector_t start{{pixman_int_to_fixed(area.x0 - originX) + pixman_fixed_1 / 2,
                               pixman_int_to_fixed(row - originY) + pixman_fixed_1 / 2,
                               pixman_fixed_1}};
        if (!pixman_transform_point_3d(&inverse, &start)) continue;
        std::int64_t x = start.vector[0], y = start.vector[1];
        // Where any texel is within the picture (the rest samples transparent, or the padded
        // edge), and where all four are.
        int first = 0, last = n;
        if (!source.pad) {
            int xf, xl, yf, yl;
            stepsWithin(x - kOne / 2, ux, -kOne, w * kOne, n, xf, xl);
            stepsWithin(y - kOne / 2, uy, -kOne, h * kOne, n, yf, yl);
            first = std::max(xf, yf);
            last = std::max(first, std::min(xl, yl));
        }
        int xf, xl, yf, yl;
        stepsWithin(x - kOne / 2, ux, 0, (w - 1) * kOne, n, xf, xl);
        stepsWithin(y - kOne / 2, uy, 0, (h - 1) * kOne, n, yf, yl);
        int inFirst = std::clamp(std::max(xf, yf), first, last);
        int inLast = std::clamp(std::min(xl, yl), inFirst, last);
        std::uint32_t* out = target + static_cast<std::ptrdiff_t>(row) * targetRowPixels + area.x0;
        blendSteps<false>(source, x, y, ux, uy, first, inFirst, opacity, out);
        blendInside(source, x, y, ux, uy, inFirst, inLast, opacity, out);
        blendSteps<false>(source, x, y, ux, uy, inLast, last, opacity, out);
    }
}

} // namespace engine
