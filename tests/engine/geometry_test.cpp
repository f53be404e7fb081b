/*
 * Checks the edge rules of rectangles and the inverse of an affine transform. Two tables drive the
 * rectangle tests: each row carries its input and the expected answer, GoogleTest runs the test
 * body once per row, and a lambda turns the row into its test name. Edges and corners count as
 * part of a rectangle in both tables, so rows lying just off an edge mark where the answer flips.
 */
#include "engine/base/geometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/param_names.h"

using namespace engine;

namespace {

struct ContainsCase {
    Point point;
    bool inside;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ContainsCase; without it a failing row would be shown as raw bytes.
void PrintTo(const ContainsCase& c, std::ostream* out) {
    *out << "(" << c.point.x << ", " << c.point.y << ") " << (c.inside ? "inside" : "outside");
}

class RectContainsPoint : public testing::TestWithParam<ContainsCase> {};

TEST_P(RectContainsPoint, CountsEdgesAsInside) {
    // Origin and size, not two corners: it spans x 10 to 40 and y 20 to 60, so (9.99, 30) misses
    // by 0.01 on the left.
    Rect rect(10, 20, 30, 40);
    EXPECT_EQ(rect.containsPoint(GetParam().point), GetParam().inside)
        << GetParam().point.x << ", " << GetParam().point.y;
}

INSTANTIATE_TEST_SUITE_P(Table, RectContainsPoint,
                         testing::Values(ContainsCase{{25, 40}, true}, // Middle.
                                         ContainsCase{{10, 20}, true}, // Lower-left corner.
                                         ContainsCase{{40, 60}, true}, // Upper-right corner.
                                         ContainsCase{{10, 45}, true}, // Left edge.
                                         ContainsCase{{40, 30}, true}, // Right edge.
                                         ContainsCase{{9.99f, 30}, false},
                                         ContainsCase{{25, 60.01f}, false},
                                         ContainsCase{{41, 61}, false}),
                         [](const testing::TestParamInfo<ContainsCase>& info) {
                             // Test names may hold letters, digits and underscores and must differ
                             // within the suite, so coordinates go through a helper instead of
                             // being printed with their points and minus signs.
                             const ContainsCase& c = info.param;
                             return "at" + param_names::number(c.point.x) + "_" +
                                    param_names::number(c.point.y) +
                                    (c.inside ? "_inside" : "_outside");
                         });

struct IntersectCase {
    Rect other;
    bool intersects;
};

void PrintTo(const IntersectCase& c, std::ostream* out) {
    *out << "(" << c.other.minX() << ", " << c.other.minY() << ", " << c.other.size.width << " x "
         << c.other.size.height << ") " << (c.intersects ? "meets" : "misses");
}

class RectIntersectsRect : public testing::TestWithParam<IntersectCase> {};

TEST_P(RectIntersectsRect, CountsTouchingRectanglesAsIntersecting) {
    Rect rect(0, 0, 10, 10);
    EXPECT_EQ(rect.intersectsRect(GetParam().other), GetParam().intersects);
    // Asked the other way round as well, because the answer must not depend on which rectangle is
    // the receiver.
    EXPECT_EQ(GetParam().other.intersectsRect(rect), GetParam().intersects);
}

// The last row spans y from -5.5 to -0.5, so it stops half a unit short of the rectangle's lower
// edge at 0.
INSTANTIATE_TEST_SUITE_P(Table, RectIntersectsRect,
                         testing::Values(IntersectCase{{5, 5, 10, 10}, true}, // Overlap.
                                         IntersectCase{{10, 0, 5, 5}, true},  // Shared edge.
                                         IntersectCase{{10, 10, 5, 5}, true}, // Shared corner.
                                         IntersectCase{{2, 2, 2, 2}, true},   // Inside.
                                         IntersectCase{{10.01f, 0, 5, 5}, false},
                                         IntersectCase{{0, -5.5f, 10, 5}, false}),
                         [](const testing::TestParamInfo<IntersectCase>& info) {
                             const Rect& r = info.param.other;
                             return "at" + param_names::number(r.minX()) + "_" +
                                    param_names::number(r.minY()) + "_size" +
                                    param_names::number(r.size.width) + "x" +
                                    param_names::number(r.size.height) +
                                    (info.param.intersects ? "_meets" : "_misses");
                         });

// Rotation and uneven scaling do not commute, so an inverse that undid the steps in the wrong
// order would not bring the point back. The tolerance leaves room for float rounding.
TEST(AffineTransform, InvertedUndoesTheTransform) {
    AffineTransform t = AffineTransform::translation(5, 7)
                            .after(AffineTransform::rotation(30))
                            .after(AffineTransform::scale(2, 3));
    Point p = t.inverted().apply(t.apply({3, -4}));
    EXPECT_NEAR(p.x, 3, 1e-4);
    EXPECT_NEAR(p.y, -4, 1e-4);
}

} // namespace
