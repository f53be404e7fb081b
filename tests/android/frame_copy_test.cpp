/*
 * Checks the copy that turns an engine image of premultiplied pixels into straight RGBA bytes, for
 * whole frames and for rectangles. Single pixels pin the colour arithmetic, and small frames whose
 * pixels differ pin where each one lands. The return value is the number of bytes written, 0 when
 * the rectangle misses the frame, or -1 when the buffer cannot be used.
 */
#include "host/android/frame_copy.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/param_names.h"

#include <array>
#include <vector>

namespace {

struct PixelCase {
    const char* what;
    std::uint32_t premultiplied;
    std::array<std::uint8_t, 4> rgba;
};

// GoogleTest finds this by the argument's type; without it a failing case would be printed as raw
// bytes.
void PrintTo(const PixelCase& c, std::ostream* out) {
    *out << c.what;
}

class FrameCopyPixels : public testing::TestWithParam<PixelCase> {};

TEST_P(FrameCopyPixels, BecomeStraightRgba) {
    engine::Image frame(1, 1);
    frame.setPixel(0, 0, GetParam().premultiplied);
    std::array<std::uint8_t, 4> out{};
    ASSERT_EQ(host::copyFrameAsRgba(frame, out.data(), out.size()), 4);
    EXPECT_EQ(out, GetParam().rgba) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, FrameCopyPixels,
    testing::Values(
        PixelCase{"opaque", engine::argb(255, 10, 200, 30), {10, 200, 30, 255}},
        PixelCase{"transparent", engine::argb(0, 0, 0, 0), {0, 0, 0, 0}},
        PixelCase{"half red", engine::argb(128, 128, 0, 0), {255, 0, 0, 128}},
        PixelCase{"half grey", engine::argb(128, 64, 64, 64), {128, 128, 128, 128}},
        PixelCase{"faint blue", engine::argb(1, 0, 0, 1), {0, 0, 255, 1}},
        PixelCase{"colour above alpha is clamped", engine::argb(100, 200, 0, 0), {255, 0, 0, 100}}),
    param_names::ByWhat());

TEST(FrameCopy, WritesTheTopRowFirst) {
    engine::Image frame(2, 2);
    frame.setPixel(0, 0, engine::argb(255, 1, 0, 0));
    frame.setPixel(1, 0, engine::argb(255, 2, 0, 0));
    frame.setPixel(0, 1, engine::argb(255, 3, 0, 0));
    frame.setPixel(1, 1, engine::argb(255, 4, 0, 0));
    std::vector<std::uint8_t> out(16);
    ASSERT_EQ(host::copyFrameAsRgba(frame, out.data(), out.size()), 16);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[4], 2);
    EXPECT_EQ(out[8], 3);
    EXPECT_EQ(out[12], 4);
}

TEST(FrameCopy, RefusesABufferTooSmallAndWritesNothing) {
    engine::Image frame(3, 2);
    frame.fill(engine::argb(255, 9, 9, 9));
    // 3 * 2 pixels of 4 bytes need 24, so the buffer below is one byte short.
    EXPECT_EQ(host::rgbaByteCount(frame), 24u);
    std::vector<std::uint8_t> out(23, 0x5A);
    EXPECT_EQ(host::copyFrameAsRgba(frame, out.data(), out.size()), -1);
    EXPECT_EQ(out, std::vector<std::uint8_t>(23, 0x5A));
    EXPECT_EQ(host::copyFrameAsRgba(frame, nullptr, 24), -1);
}

TEST(FrameCopy, ARectangleWritesOnlyItsPixelsEachAtItsPlace) {
    engine::Image frame(4, 3);
    // Red encodes the position as 10 * y + x, so a misplaced pixel shows: (2, 1) holds 12 and
    // belongs at byte (1 * 4 + 2) * 4 = 24.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            frame.setPixel(x, y, engine::argb(255, static_cast<std::uint8_t>(10 * y + x), 7, 9));
    std::vector<std::uint8_t> out(48, 0xEE);
    // The rectangle is left, top, right, bottom, with the last two exclusive: columns 1 and 2 of
    // rows 1 and 2, four pixels or 16 bytes.
    ASSERT_EQ(host::copyFrameRectAsRgba(frame, {1, 1, 3, 3}, out.data(), out.size()), 16);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* p = out.data() + (y * 4 + x) * 4;
            // y needs no upper test because the rectangle ends at the frame's last row.
            bool inside = x >= 1 && x < 3 && y >= 1;
            if (inside) {
                EXPECT_EQ(p[0], 10 * y + x) << x << "," << y;
                EXPECT_EQ(p[1], 7);
                EXPECT_EQ(p[2], 9);
                EXPECT_EQ(p[3], 255);
            } else {
                EXPECT_EQ(p[0], 0xEE) << "outside the rectangle " << x << "," << y;
            }
        }
    }
}

TEST(FrameCopy, ARectangleIsClippedToTheFrameAndNeedsAWholeFrameBuffer) {
    engine::Image frame(2, 2);
    frame.fill(engine::argb(255, 1, 2, 3));
    std::vector<std::uint8_t> out(16, 0);
    // Clipping leaves only column 1 of row 0, one pixel, which lands at byte 4.
    EXPECT_EQ(host::copyFrameRectAsRgba(frame, {1, -5, 9, 1}, out.data(), out.size()), 4);
    EXPECT_EQ(out[4], 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(host::copyFrameRectAsRgba(frame, {5, 5, 9, 9}, out.data(), out.size()), 0);
    // One pixel would fit in 15 bytes, but it is placed by its offset in the whole frame, so all
    // 16 are required.
    EXPECT_EQ(host::copyFrameRectAsRgba(frame, {0, 0, 1, 1}, out.data(), 15), -1);
}

// A row mixing opaque and translucent pixels takes the swap for the one and the division for
// the other.
TEST(FrameCopy, ARowOfOpaqueAndTranslucentPixelsConvertsEachRightly) {
    engine::Image frame(3, 1);
    frame.setPixel(0, 0, engine::argb(255, 10, 20, 30));
    frame.setPixel(1, 0, engine::argb(128, 128, 0, 0));
    frame.setPixel(2, 0, engine::argb(0, 0, 0, 0));
    std::vector<std::uint8_t> out(12);
    ASSERT_EQ(host::copyFrameAsRgba(frame, out.data(), out.size()), 12);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{10, 20, 30, 255, 255, 0, 0, 128, 0, 0, 0, 0}));
}

} // namespace
