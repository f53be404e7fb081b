/*
 * Renders text to pictures and judges the result by where its visible pixels lie, not by exact
 * glyphs, so the checks hold for small differences in rasterising. inkOf reduces a picture to a
 * pixel count and bounds, which the tests compare with the style's box, alignment and face.
 */
#include "engine/render/text.h"

#include <gtest/gtest.h>

#include "engine/render/canvas.h"

namespace engine {
namespace {

struct Ink {
    int count = 0;
    // The bounds start reversed, so the first visible pixel sets all four. With no ink they stay
    // meaningless, which is why tests assert the count before using them.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

Ink inkOf(const Image& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Faint edge pixels count as well; only fully clear ones are passed over.
            if (alphaOf(image.pixel(x, y)) == 0) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

TEST(Text, LabelDrawsInsideItsBoxAndNothingOutside) {
    TextStyle style;
    style.fontSize = 20;
    style.box = Size(120, 50);
    style.red = 255;
    style.green = 0;
    style.blue = 0;
    Image label = renderText("Hello robot workshop friends", style);
    ASSERT_EQ(label.width(), 120);
    ASSERT_EQ(label.height(), 50);

    Image screen(200, 200);
    Canvas canvas(screen);
    // Engine y runs upwards from the bottom, so the label's top row lands at 200 - 60 - 50 = 90.
    canvas.drawImage(label, AffineTransform::translation(40, 60));
    Ink ink = inkOf(screen);
    ASSERT_GT(ink.count, 50);
    // The box spans x 40..160 and engine y 60..110, that is rows 90..140 from the top.
    EXPECT_GE(ink.minX, 40);
    EXPECT_LT(ink.maxX, 160);
    EXPECT_GE(ink.minY, 90);
    EXPECT_LT(ink.maxY, 140);
    // Top-aligned: the first line starts near the box's top.
    EXPECT_LT(ink.minY, 90 + 8);
    // Its colour is the label's.
    bool sawRed = false;
    // Antialiased edges blend, so one pixel of pure red is enough to prove the colour.
    for (int y = 90; y < 140 && !sawRed; ++y)
        for (int x = 40; x < 160; ++x)
            if (screen.pixel(x, y) == argb(255, 255, 0, 0)) sawRed = true;
    EXPECT_TRUE(sawRed);
}

TEST(Text, LongTextWrapsInsideTheBoxWidth) {
    TextStyle style;
    style.fontSize = 16;
    style.box = Size(100, 200);
    Image wrapped = renderText("one two three four five six seven", style);
    Ink ink = inkOf(wrapped);
    ASSERT_GT(ink.count, 0);
    EXPECT_LT(ink.maxX, 100);
    EXPECT_GT(ink.maxY, 40); // Several lines.

    // An empty box means no wrapping: the picture takes its size from the text, wider than the box
    // before and one line high.
    style.box = Size();
    Image oneLine = renderText("one two three four five six seven", style);
    EXPECT_GT(oneLine.width(), 100);
    EXPECT_LT(oneLine.height(), 30);
}

TEST(Text, AlignmentMovesTheLineInsideTheBox) {
    TextStyle style;
    style.fontSize = 16;
    style.box = Size(200, 30);
    Ink left, centre, right;
    // The pairs hold pointers because the list's elements are const copies; the results must reach
    // the three variables outside.
    for (auto [alignment, ink] :
         {std::pair{TextAlignment::Left, &left}, std::pair{TextAlignment::Center, &centre},
          std::pair{TextAlignment::Right, &right}}) {
        style.alignment = alignment;
        *ink = inkOf(renderText("Hi", style));
        ASSERT_GT(ink->count, 0);
    }
    EXPECT_LT(left.minX, 5);
    EXPECT_GT(right.maxX, 190);
    // The middle of the ink should be near 100, half the box's width of 200; the 6 pixels allow
    // for uneven space around the glyphs.
    EXPECT_NEAR((centre.minX + centre.maxX) / 2.0, 100, 6);
}

TEST(Text, BoldFaceIsHeavierThanTheDefault) {
    TextStyle regular;
    regular.fontSize = 24;
    TextStyle bold = regular;
    bold.fontName = "bold";
    EXPECT_GT(inkOf(renderText("Workshop", bold)).count,
              inkOf(renderText("Workshop", regular)).count);
    // An unknown face name falls back to the default face, so the same amount of ink is expected.
    TextStyle unknown = regular;
    unknown.fontName = "no-such-face";
    EXPECT_EQ(inkOf(renderText("Workshop", unknown)).count,
              inkOf(renderText("Workshop", regular)).count);
}

} // namespace
} // namespace engine
