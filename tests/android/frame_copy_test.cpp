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
    EXPECT_EQ(host::rgbaByteCount(frame), 24u);
    std::vector<std::uint8_t> out(23, 0x5A);
    EXPECT_EQ(host::copyFrameAsRgba(frame, out.data(), out.size()), -1);
    EXPECT_EQ(out, std::vector<std::uint8_t>(23, 0x5A));
    EXPECT_EQ(host::copyFrameAsRgba(frame, nullptr, 24), -1);
}

} // namespace
