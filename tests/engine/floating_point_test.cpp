// The engine's arithmetic rounds the same way on every processor, so a frame drawn on the phone
// equals the one drawn here. 64-bit ARM has a fused multiply-add, which GCC uses for a * b + c
// unless told not to (-ffp-contract=off); x86-64's baseline has none.
#include <gtest/gtest.h>

namespace {

TEST(FloatingPoint, AProductIsRoundedBeforeItIsAdded) {
    // a * a is 1 + 2^-11 + 2^-24 in float and 1 + 2^-26 + 2^-54 in double; rounding drops the last
    // term, so adding the negated rounded square gives 0. Fused, the dropped term would remain.
    volatile float af = 1.0f + 0x1p-12f, cf = -(1.0f + 0x1p-11f);
    volatile double ad = 1.0 + 0x1p-27, cd = -(1.0 + 0x1p-26);
    float xf = af, zf = cf;
    double xd = ad, zd = cd;
    EXPECT_EQ(xf * xf + zf, 0.0f);
    EXPECT_EQ(xd * xd + zd, 0.0);
}

} // namespace
