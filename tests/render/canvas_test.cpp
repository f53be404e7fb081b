#include "engine/render/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/background_work.h"
#include "engine/base/log.h"
#include "engine/base/work_queue.h"
#include "tests/support/pixels.h"

namespace engine {
namespace {

// What a tick does first: the drawings kept on the worker land.
void landKeptDrawings() {
    BackgroundWork::shared().waitForAll();
    MainThreadQueue::shared().runPending();
}

Image solidImage(int w, int h, std::uint32_t color) {
    Image image(w, h);
    image.fill(color);
    return image;
}

// The target pixel under an engine point (y up).
std::uint32_t pixelAt(const Image& image, Point p) {
    return image.pixel(static_cast<int>(std::floor(p.x)),
                       image.height() - 1 - static_cast<int>(std::floor(p.y)));
}

void expectNear(int actual, int expected, int tolerance, const char* what) {
    EXPECT_LE(std::abs(actual - expected), tolerance)
        << what << ": " << actual << " vs " << expected;
}

// Premultiplied speckles of every alpha between runs of opaque and of transparent pixels.
Image patchyPicture(int w, int h) {
    Image image(w, h);
    std::uint32_t seed = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::uint32_t a = seed >> 24;
            std::uint32_t p =
                argb(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>((seed >> 8) % (a + 1)),
                     static_cast<std::uint8_t>((seed >> 12) % (a + 1)),
                     static_cast<std::uint8_t>((seed >> 16) % (a + 1)));
            if ((x / 9 + y / 7) % 3 == 0) p = argb(255, 200, 100, 50);
            if ((x / 9 + y / 7) % 3 == 1) p = 0;
            image.setPixel(x, y, p);
        }
    return image;
}

TEST(Canvas, DrawingOverAFreshPictureGivesThePixelsOfDrawingOverAClearedOne) {
    // Over a fresh picture, known transparent, a drawing is written rather than blended; over
    // one cleared from a colour it is blended onto transparency. Both must give the same pixels,
    // in a small picture from the heap and in a large one that is a mapping of its own.
    Image picture = patchyPicture(83, 61);
    struct Case {
        const char* name;
        float scale, rotation;
        std::uint8_t opacity;
        bool clipped, again, filled;
    };
    const Case cases[] = {
        {"at scale 1", 1, 0, 255, false, false, false},
        {"scaled a little", 1.03f, 0, 255, false, false, false},
        {"scaled up", 2.37f, 0, 255, false, false, false},
        {"scaled down", 0.71f, 0, 255, false, false, false},
        {"turned", 1.2f, 23, 255, false, false, false},
        {"fainter", 1.03f, 0, 160, false, false, false},
        {"clipped", 1.37f, 0, 255, true, false, false},
        {"drawn again over itself, shifted", 1.03f, 0, 255, false, true, false},
        {"clipped and drawn again", 1.03f, 0, 255, true, true, false},
        {"a filled rectangle, then the picture", 1.03f, 0, 255, false, false, true},
    };
    for (std::pair<int, int> size : {std::pair{120, 90}, std::pair{640, 480}}) {
        int w = size.first, h = size.second;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(w) + " x " +
                         std::to_string(h));
            auto drawn = [&](bool fresh) {
                Image target(w, h);
                if (!fresh) target.fill(argb(255, 9, 99, 200));
                Canvas canvas(target);
                canvas.setKeepsDrawings(false);
                canvas.clear(0, 0, 0, 0);
                EXPECT_EQ(target.knownTransparent({0, 0, w, h}), fresh);
                if (c.clipped) canvas.setClip({w / 2.0f - 20.5f, h / 2.0f - 15, 47, 33});
                AffineTransform at = AffineTransform::translation(w / 2.0f + 0.3f, h / 2.0f - 0.4f)
                                         .after(AffineTransform::rotation(c.rotation))
                                         .after(AffineTransform::scale(c.scale, c.scale))
                                         .after(AffineTransform::translation(-41.5f, -30.5f));
                if (c.filled) canvas.fillRect({0, 0, 30, 20}, at, argb(128, 60, 0, 60), c.opacity);
                canvas.drawImage(picture, at, c.opacity);
                if (c.again)
                    canvas.drawImage(picture, AffineTransform::translation(7.5f, 3).after(at),
                                     c.opacity);
                return target;
            };
            Image before = drawn(false);
            Image now = drawn(true);
            int differing = 0, shown = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    differing += now.pixel(x, y) != before.pixel(x, y);
                    shown += now.pixel(x, y) != 0;
                }
            EXPECT_EQ(differing, 0);
            EXPECT_GT(shown, 100);
        }
    }
}

TEST(Canvas, OpaqueSpriteRotatedThirtyDegreesCoversExactlyItsShape) {
    Image target(100, 100);
    Canvas canvas(target);
    Image sprite = solidImage(20, 40, argb(255, 255, 0, 0));
    // Anchored at its centre, placed at (50, 50), turned 30 degrees clockwise.
    AffineTransform toTarget = AffineTransform::translation(50, 50)
                                   .after(AffineTransform::rotation(30))
                                   .after(AffineTransform::translation(-10, -20));
    canvas.drawImage(sprite, toTarget);

    struct Case {
        Point local;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true},     {{2, 2}, true},       {{18, 38}, true},     {{2, 38}, true},
        {{18, 2}, true},      {{10, 1.5f}, true},   {{-2.5f, 20}, false}, {{22.5f, 20}, false},
        {{10, -2.5f}, false}, {{10, 42.5f}, false}, {{-2, -2}, false},    {{22, 42}, false},
    };
    for (const Case& c : cases) {
        Point p = toTarget.apply(c.local);
        std::uint32_t px = pixelAt(target, p);
        if (c.inside) {
            EXPECT_EQ(px, argb(255, 255, 0, 0)) << "local " << c.local.x << "," << c.local.y;
        } else {
            EXPECT_EQ(px, 0u) << "local " << c.local.x << "," << c.local.y;
        }
    }
    // The top of the turned sprite leans right: its top-centre edge lies right of the centre.
    Point topCentre = toTarget.apply({10, 39});
    EXPECT_GT(topCentre.x, 55.0f);
}

TEST(Canvas, OpacityHalfOverWhiteGivesTheBlendedValue) {
    Image target = solidImage(8, 8, argb(255, 255, 255, 255));
    Canvas canvas(target);
    Image red = solidImage(4, 4, argb(255, 255, 0, 0));
    canvas.drawImage(red, AffineTransform::translation(2, 2), 128);
    std::uint32_t p = target.pixel(3, 3);
    // white × (1 − 128/255) + red × 128/255
    expectNear(alphaOf(p), 255, 0, "alpha");
    expectNear(redOf(p), 255, 1, "red");
    expectNear(greenOf(p), 127, 1, "green");
    expectNear(blueOf(p), 127, 1, "blue");
    EXPECT_EQ(target.pixel(0, 0), argb(255, 255, 255, 255));
}

TEST(Canvas, EraseWithAlphaOnlyMaskHalvesAlphaAndKeepsColour) {
    const std::uint32_t start = argb(255, 200, 100, 50);
    Image target = solidImage(6, 6, start);
    Canvas canvas(target);
    Image mask = solidImage(2, 2, argb(128, 128, 128, 128));
    canvas.setColorMask(kColorMaskAlphaOnly);
    canvas.drawImage(mask, AffineTransform::translation(2, 2), 255, kBlendErase);
    std::uint32_t once = target.pixel(2, 2);
    expectNear(alphaOf(once), 128, 1, "alpha after one erase");
    canvas.drawImage(mask, AffineTransform::translation(2, 2), 255, kBlendErase);
    std::uint32_t twice = target.pixel(3, 3);
    expectNear(alphaOf(twice), 64, 1, "alpha after two erases");
    for (std::uint32_t p : {once, twice}) {
        EXPECT_EQ(redOf(p), 200);
        EXPECT_EQ(greenOf(p), 100);
        EXPECT_EQ(blueOf(p), 50);
    }
    EXPECT_EQ(target.pixel(0, 0), start);
    EXPECT_EQ(target.pixel(4, 4), start);
    EXPECT_TRUE(target.colorKeptUnderAlpha());
}

TEST(Canvas, EraseWithAllChannelsScalesColourToo) {
    Image target = solidImage(4, 4, argb(255, 200, 100, 50));
    Canvas canvas(target);
    Image mask = solidImage(4, 4, argb(255, 255, 255, 255));
    canvas.drawImage(mask, AffineTransform::identity(), 255, kBlendErase);
    EXPECT_EQ(target.pixel(1, 1), 0u);
    EXPECT_FALSE(target.colorKeptUnderAlpha());
}

TEST(Canvas, ErasedPartsOfAPictureThatKeptItsColourDrawNothing) {
    Image layer = solidImage(4, 4, argb(255, 255, 0, 0));
    {
        Canvas layerCanvas(layer);
        layerCanvas.setColorMask(kColorMaskAlphaOnly);
        Image opaque = solidImage(2, 4, argb(255, 255, 255, 255));
        Image half = solidImage(2, 4, argb(128, 128, 128, 128));
        layerCanvas.drawImage(opaque, AffineTransform::identity(), 255, kBlendErase);
        layerCanvas.drawImage(half, AffineTransform::translation(2, 0), 255, kBlendErase);
    }
    ASSERT_EQ(redOf(layer.pixel(0, 0)), 255); // The colour stayed under the erased alpha.
    for (BlendFunc blend : {BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, kBlendNormal}) {
        Image screen = solidImage(4, 4, argb(255, 0, 0, 255));
        Canvas canvas(screen);
        canvas.drawImage(layer, AffineTransform::identity(), 255, blend);
        EXPECT_EQ(screen.pixel(0, 1), argb(255, 0, 0, 255)) << "fully erased half";
        std::uint32_t p = screen.pixel(3, 1);
        expectNear(redOf(p), 127, 1, "red of the half-erased half");
        expectNear(blueOf(p), 128, 1, "blue of the half-erased half");
        expectNear(alphaOf(p), 255, 1, "alpha of the half-erased half");
    }
}

TEST(Canvas, APictureThatKeptItsColourShowsEachChannelTimesItsAlphaOverWhatIsUnder) {
    // Every colour value under every alpha, the other channels differing, so a channel
    // multiplied by the wrong one or rounded otherwise shows.
    Image layer(256, 256);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            layer.setPixel(c, a, argb(a, c, 255 - c, c ^ a));
    layer.setColorKeptUnderAlpha(true);
    auto div255 = [](int v) { return (v + 127) / 255; };
    const std::uint32_t under = argb(255, 40, 200, 90);
    auto over = [&](int shown, int a, int d) {
        return std::min(255, shown + div255(d * (255 - a)));
    };
    auto expected = [&](int c, int a) {
        return argb(255, static_cast<std::uint8_t>(over(div255(c * a), a, redOf(under))),
                    static_cast<std::uint8_t>(over(div255((255 - c) * a), a, greenOf(under))),
                    static_cast<std::uint8_t>(over(div255((c ^ a) * a), a, blueOf(under))));
    };
    Image screen = solidImage(256, 256, under);
    Canvas canvas(screen);
    canvas.drawImage(layer, AffineTransform::identity());
    int wrong = 0;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            if (screen.pixel(c, a) != expected(c, a)) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST(Canvas, AnErasedPictureChangedAfterADrawIsShownAsItIsNow) {
    Image layer = solidImage(2, 2, argb(255, 255, 0, 0));
    Canvas layerCanvas(layer);
    layerCanvas.setColorMask(kColorMaskAlphaOnly);
    Image eraser = solidImage(2, 2, argb(255, 255, 255, 255));
    layerCanvas.drawImage(eraser, AffineTransform::translation(1, 0), 255, kBlendErase);
    Image screen = solidImage(2, 2, argb(255, 0, 0, 255));
    Canvas canvas(screen);
    canvas.drawImage(layer, AffineTransform::identity());
    EXPECT_EQ(screen.pixel(0, 0), argb(255, 255, 0, 0));
    EXPECT_EQ(screen.pixel(1, 0), argb(255, 0, 0, 255));
    // Erase the other half too: the same canvas must not show the picture as it was before.
    layerCanvas.drawImage(eraser, AffineTransform::translation(-1, 0), 255, kBlendErase);
    screen.fill(argb(255, 0, 0, 255));
    canvas.drawImage(layer, AffineTransform::identity());
    EXPECT_EQ(screen.pixel(0, 0), argb(255, 0, 0, 255));
}

TEST(Canvas, ClearToTransparentLeavesEveryPixelTransparent) {
    Image target = solidImage(5, 3, argb(255, 10, 20, 30));
    Canvas canvas(target);
    canvas.clear(0, 0, 0, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(target.pixel(x, y), 0u);
}

TEST(Canvas, ClearUsesPremultipliedColourAndStaysInsideTheClip) {
    Image target(4, 4);
    Canvas canvas(target);
    canvas.setClip(Rect(0, 0, 2, 2)); // Lower-left quarter: rows 2 and 3 from the top.
    canvas.clear(1, 0, 0, 0.5f);
    EXPECT_EQ(target.pixel(0, 3), argb(128, 128, 0, 0));
    EXPECT_EQ(target.pixel(1, 2), argb(128, 128, 0, 0));
    EXPECT_EQ(target.pixel(2, 3), 0u);
    EXPECT_EQ(target.pixel(0, 1), 0u);
}

TEST(Canvas, LowerHalfSourceRectFillsOnlyTheLowerHalf) {
    Image target(10, 10);
    Canvas canvas(target);
    Image bar(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            bar.setPixel(x, y, argb(255, 0, static_cast<std::uint8_t>(y * 20), 0));
    Rect lowerHalf(0, 0, 10, 5);
    canvas.drawImage(bar, AffineTransform::identity(), 255, kBlendNormal, &lowerHalf);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            if (y < 5) {
                EXPECT_EQ(target.pixel(x, y), 0u) << x << "," << y;
            } else {
                EXPECT_EQ(target.pixel(x, y), bar.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(Canvas, IntegerTranslationCopiesPixelsExactly) {
    Image picture(7, 5);
    std::uint32_t seed = 12345;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            seed = seed * 1103515245u + 12345u;
            std::uint8_t a = static_cast<std::uint8_t>(seed >> 24);
            auto c = [&](int shift) {
                return static_cast<std::uint8_t>(((seed >> shift) & 0xFF) * a / 255);
            };
            picture.setPixel(x, y, argb(a, c(0), c(8), c(16)));
        }
    }
    picture.setPixel(0, 0, argb(255, 1, 2, 3));
    Image target(20, 20);
    Canvas canvas(target);
    canvas.drawImage(picture, AffineTransform::translation(3, 4));
    // Engine y 4 is the bottom of the picture: its top row lands at target row 20 - 4 - 5.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(target.pixel(3 + x, 11 + y), picture.pixel(x, y));
    EXPECT_EQ(target.pixel(2, 11), 0u);
    EXPECT_EQ(target.pixel(3, 10), 0u);
}

TEST(Canvas, UnscaledPictureBetweenPixelsIsCopiedExactlyToTheNearestPixel) {
    Image picture(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(
                x, y,
                argb(255, static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 80), 7));
    // A centred odd-sized sprite lands half a pixel off the grid.
    for (Point at : {Point(4.5f, 4.5f), Point(4.4f, 4.6f)}) {
        Image target(10, 10);
        Canvas canvas(target);
        canvas.drawImage(picture, AffineTransform::translation(at.x, at.y));
        int left = static_cast<int>(std::floor(at.x + 0.5f));
        int top = 10 - static_cast<int>(std::floor(at.y + 0.5f)) - 3;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(target.pixel(left + x, top + y), picture.pixel(x, y))
                    << at.x << "," << at.y;
        EXPECT_EQ(target.pixel(left - 1, top), 0u);
        EXPECT_EQ(target.pixel(left + 3, top + 2), 0u);
    }
}

TEST(Canvas, ScaledPictureCoversItsScaledRectangle) {
    Image target(40, 40);
    Canvas canvas(target);
    Image picture = solidImage(10, 10, argb(255, 0, 255, 0));
    canvas.drawImage(picture,
                     AffineTransform::translation(5, 5).after(AffineTransform::scale(2, 3)));
    EXPECT_EQ(pixelAt(target, {15, 20}), argb(255, 0, 255, 0));
    EXPECT_EQ(pixelAt(target, {6, 6}), argb(255, 0, 255, 0));
    EXPECT_EQ(pixelAt(target, {24, 34}), argb(255, 0, 255, 0));
    EXPECT_EQ(pixelAt(target, {26, 20}), 0u);
    EXPECT_EQ(pixelAt(target, {15, 36}), 0u);
}

TEST(Canvas, ClipRestrictsDrawing) {
    Image target(10, 10);
    Canvas canvas(target);
    canvas.setClip(Rect(0, 5, 10, 5)); // Upper half in engine coordinates.
    Image picture = solidImage(10, 10, argb(255, 255, 255, 255));
    canvas.drawImage(picture, AffineTransform::identity());
    EXPECT_EQ(target.pixel(5, 2), argb(255, 255, 255, 255));
    EXPECT_EQ(target.pixel(5, 7), 0u);
    canvas.resetClip();
    canvas.drawImage(picture, AffineTransform::identity());
    EXPECT_EQ(target.pixel(5, 7), argb(255, 255, 255, 255));
}

TEST(Canvas, UnsupportedBlendIsLoggedOnceAndDrawnAsNormal) {
    LogCapture capture;
    Image target(4, 4);
    Canvas canvas(target);
    Image picture = solidImage(4, 4, argb(255, 9, 9, 9));
    BlendFunc odd{GL_ONE, GL_ONE};
    canvas.drawImage(picture, AffineTransform::identity(), 255, odd);
    canvas.drawImage(picture, AffineTransform::identity(), 255, odd);
    EXPECT_EQ(target.pixel(1, 1), argb(255, 9, 9, 9));
    int lines = 0;
    for (const std::string& line : capture.lines())
        if (line.find("blend (0x1, 0x1)") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST(Canvas, FillRectFillsAxisAlignedAndTurnedRectangles) {
    Image target(60, 60);
    Canvas canvas(target);
    canvas.fillRect(Rect(0, 0, 10, 10), AffineTransform::translation(5, 5), argb(255, 0, 0, 255));
    EXPECT_EQ(pixelAt(target, {5.5f, 5.5f}), argb(255, 0, 0, 255));
    EXPECT_EQ(pixelAt(target, {14.5f, 14.5f}), argb(255, 0, 0, 255));
    EXPECT_EQ(pixelAt(target, {15.5f, 10}), 0u);

    AffineTransform turned = AffineTransform::translation(40, 40)
                                 .after(AffineTransform::rotation(45))
                                 .after(AffineTransform::translation(-5, -5));
    canvas.fillRect(Rect(0, 0, 10, 10), turned, argb(255, 255, 0, 0), 255);
    EXPECT_EQ(pixelAt(target, {40, 40}), argb(255, 255, 0, 0));
    EXPECT_EQ(pixelAt(target, {40, 44}), argb(255, 255, 0, 0)); // Inside the diamond's top tip.
    EXPECT_EQ(pixelAt(target, {45.5f, 45.5f}), 0u);             // The square's corner, cut away.
}

TEST(Canvas, AlphaOnlyColourMaskKeepsColoursOfNormalDraws) {
    Image target = solidImage(4, 4, argb(100, 100, 0, 0));
    Canvas canvas(target);
    canvas.setColorMask(kColorMaskAlphaOnly);
    canvas.fillRect(Rect(0, 0, 4, 4), AffineTransform::identity(), argb(255, 0, 255, 0));
    EXPECT_EQ(target.pixel(2, 2), argb(255, 100, 0, 0));
}

// Scaled drawings are kept within two and a half times the target's pixels, the least recently
// drawn let go first; a picture drawn one to one keeps nothing, and a kept drawing has the pixels
// of a direct one.
TEST(Canvas, KeptDrawingsStayWithinTheirBudgetAndTheLeastRecentlyDrawnGoesFirst) {
    Image target(1000, 1000); // Budget 10 MB: 10 bytes per target pixel.
    Canvas canvas(target);
    std::size_t before = Canvas::keptDrawingBytes();
    auto keptNow = [&] { return Canvas::keptDrawingBytes() - before; };
    // Each doubled: 4, 3, 2 and 2.5 MB of kept pixels.
    struct Picture {
        Image image;
        std::size_t keptBytes;
    };
    std::vector<Picture> pictures;
    for (auto [w, h] : {std::pair{500, 500}, {500, 375}, {500, 250}, {625, 250}}) {
        Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(
                    x, y, argb(255, static_cast<std::uint8_t>(x), 0, static_cast<std::uint8_t>(y)));
        pictures.push_back({std::move(image), std::size_t{4} * 4 * w * h});
    }
    const AffineTransform doubled = AffineTransform::scale(2, 2);
    auto drawTwice = [&](int i) {
        canvas.drawImage(pictures[i].image, doubled);
        canvas.drawImage(pictures[i].image, doubled);
        landKeptDrawings();
    };
    // One to one: an exact copy, nothing kept.
    for (int round = 0; round < 3; ++round)
        canvas.drawImage(pictures[0].image, AffineTransform::translation(3, 4));
    EXPECT_EQ(keptNow(), 0u);
    // Drawn once, not kept; twice, kept.
    canvas.drawImage(pictures[0].image, doubled);
    EXPECT_EQ(keptNow(), 0u);
    canvas.drawImage(pictures[0].image, doubled);
    EXPECT_EQ(keptNow(), pictures[0].keptBytes);
    landKeptDrawings();
    drawTwice(1);
    drawTwice(2);
    EXPECT_EQ(keptNow(), pictures[0].keptBytes + pictures[1].keptBytes + pictures[2].keptBytes);
    // The first drawn again, then a fourth that does not fit: the second, drawn least recently,
    // goes, and only it.
    canvas.drawImage(pictures[0].image, doubled);
    drawTwice(3);
    EXPECT_EQ(keptNow(), pictures[0].keptBytes + pictures[2].keptBytes + pictures[3].keptBytes);
    EXPECT_LE(keptNow(), std::size_t{10} * 1000 * 1000);
    // A kept drawing gives the pixels a canvas that keeps nothing draws.
    Image direct(1000, 1000);
    Canvas plain(direct);
    plain.setKeepsDrawings(false);
    plain.drawImage(pictures[0].image, doubled);
    canvas.drawImage(pictures[0].image, doubled);
    EXPECT_EQ(std::memcmp(std::as_const(direct).data(), std::as_const(target).data(),
                          std::size_t{4} * 1000 * 1000),
              0);
    // Given up at a switch, the drawing the next draw wants again is taken over; the others go
    // when the canvas is told to let go.
    Canvas::dropKeptDrawings();
    canvas.drawImage(pictures[0].image, doubled);
    EXPECT_EQ(keptNow(), pictures[0].keptBytes + pictures[2].keptBytes + pictures[3].keptBytes);
    canvas.letGoOfDroppedDrawings();
    EXPECT_EQ(keptNow(), pictures[0].keptBytes);
    Canvas::dropKeptDrawings();
    canvas.letGoOfDroppedDrawings();
    EXPECT_EQ(keptNow(), 0u);
}

// At a scene switch a canvas gives its drawings up. The next screen's first frame takes over
// those it draws again exactly as they were kept (every station shows the robot at one place);
// the others go when the canvas is told to let go (the director, after the frame; a transition,
// before it copies the frame of the screen left), never at a later switch's frame.
TEST(Canvas, DroppedDrawingsGoWhenTheCanvasLetsGoUnlessADrawTookThemOver) {
    Image picture(50, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            picture.setPixel(
                x, y,
                argb(static_cast<std::uint8_t>(128 + y), static_cast<std::uint8_t>(x * 2), 0, 0));
    const AffineTransform doubled = AffineTransform::scale(2, 2);
    const std::size_t pictureBytes = 4u * 100 * 100;
    struct Case {
        const char* name;
        std::optional<AffineTransform> drawnAfter; // Drawn between the switch and the let-go.
        bool changedFirst;                         // The picture changes before it is drawn again.
        bool taken;
    };
    const Case cases[] = {
        {"nothing drawn", std::nullopt, false, false},
        {"another place", AffineTransform::translation(1, 1), false, false},
        {"the same scale, moved", AffineTransform{2, 0, 0, 2, 3, 0}, false, false},
        {"the same place", doubled, false, true},
        {"the same place, the picture changed", doubled, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image shown = picture;
        Image target(200, 200);
        Canvas canvas(target);
        std::size_t before = Canvas::keptDrawingBytes();
        canvas.drawImage(shown, doubled);
        canvas.drawImage(shown, doubled);
        ASSERT_EQ(Canvas::keptDrawingBytes(), before + pictureBytes);
        Canvas::dropKeptDrawings();
        EXPECT_EQ(Canvas::keptDrawingBytes(), before + pictureBytes);
        if (c.changedFirst) shown.setPixel(0, 0, argb(255, 0, 0, 255));
        if (c.drawnAfter) {
            canvas.clear(0, 0, 0, 1);
            canvas.drawImage(shown, *c.drawnAfter);
            // Taken over or drawn afresh, the pixels are those of a canvas that keeps nothing.
            Image direct(200, 200);
            Canvas plain(direct);
            plain.setKeepsDrawings(false);
            plain.clear(0, 0, 0, 1);
            plain.drawImage(shown, *c.drawnAfter);
            EXPECT_EQ(std::memcmp(std::as_const(direct).data(), std::as_const(target).data(),
                                  std::size_t{4} * 200 * 200),
                      0);
        }
        canvas.letGoOfDroppedDrawings();
        EXPECT_EQ(Canvas::keptDrawingBytes(), before + (c.taken ? pictureBytes : 0));
        // Taken over, it is the next screen's own: the next switch gives it up again.
        Canvas::dropKeptDrawings();
        canvas.drawImage(shown, AffineTransform::translation(1, 1));
        canvas.letGoOfDroppedDrawings();
        EXPECT_EQ(Canvas::keptDrawingBytes(), before);
    }
}

TEST(Canvas, AKeptDrawingNoDrawHasWantedForLongGoesWhenAnotherIsKept) {
    Image target(400, 400);
    Canvas canvas(target);
    std::size_t before = Canvas::keptDrawingBytes();
    auto keptNow = [&] { return Canvas::keptDrawingBytes() - before; };
    auto picture = [](int w, int h, std::uint8_t blue) {
        Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, argb(255, static_cast<std::uint8_t>(x * 7), 0, blue));
        return image;
    };
    Image popup = picture(50, 40, 10), still = picture(30, 30, 20), next = picture(20, 20, 30);
    Image small = solidImage(4, 4, argb(255, 0, 255, 0));
    const AffineTransform doubled = AffineTransform::scale(2, 2);
    for (const Image* image : {&popup, &still}) {
        canvas.drawImage(*image, doubled);
        canvas.drawImage(*image, doubled);
    }
    landKeptDrawings();
    const std::size_t popupBytes = 4u * 100 * 80, stillBytes = 4u * 60 * 60;
    ASSERT_EQ(keptNow(), popupBytes + stillBytes);
    // Frames go by that draw the still picture but no longer the popup: two thousand draws.
    for (int frame = 0; frame < 200; ++frame) {
        canvas.drawImage(still, doubled);
        for (int i = 0; i < 9; ++i)
            canvas.drawImage(small, AffineTransform::translation(i, 0));
    }
    // Nothing is let go until something is kept; then the popup goes and the still one stays.
    EXPECT_EQ(keptNow(), popupBytes + stillBytes);
    canvas.drawImage(next, doubled);
    canvas.drawImage(next, doubled);
    landKeptDrawings();
    EXPECT_EQ(keptNow(), stillBytes + 4u * 40 * 40);
}

TEST(Canvas, APictureOfOneColourScaledWithoutTurningIsFilledAndKeepsNothing) {
    // The same colour twice: all over one picture, and in the drawn part of another whose last
    // column differs, which is resampled as before (kept, or direct when too large to keep).
    const std::uint32_t colour = argb(200, 150, 100, 50);
    Image flat = solidImage(32, 32, colour);
    Image edged = solidImage(33, 32, colour);
    for (int y = 0; y < 32; ++y)
        edged.setPixel(32, y, argb(255, 255, 0, 0));
    const Rect part{0, 0, 32, 32};
    auto pattern = [](Image& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y,
                               argb(255, static_cast<std::uint8_t>(x * 3),
                                    static_cast<std::uint8_t>(y * 5), 90));
    };
    struct Case {
        AffineTransform toTarget;
        std::uint8_t opacity;
        ColorMask mask;
        bool clipped;
    };
    const Case cases[] = {
        {AffineTransform::translation(10.3f, 7.6f).after(AffineTransform::scale(4.7f, 3.3f)), 255,
         kColorMaskAll, false},
        {AffineTransform::translation(-20, -30).after(AffineTransform::scale(48, 48)), 128,
         kColorMaskAll, false},
        {AffineTransform::translation(150.5f, 20.25f).after(AffineTransform::scale(-3.5f, 2.25f)),
         255, kColorMaskAll, true},
        {AffineTransform::translation(5, 5).after(AffineTransform::scale(2.5f, 2.5f)), 77,
         kColorMaskAlphaOnly, false},
        // A flash fading out over the window, to the last step.
        {AffineTransform::scale(6.25f, 4.7f), 243, kColorMaskAll, false},
        {AffineTransform::scale(6.25f, 4.7f), 1, kColorMaskAll, true},
    };
    for (const Case& c : cases) {
        Image filled(200, 150), resampled(200, 150);
        Canvas fill(filled), reference(resampled);
        std::size_t before = Canvas::keptDrawingBytes();
        for (Canvas* canvas : {&fill, &reference}) {
            canvas->setColorMask(c.mask);
            if (c.clipped) canvas->setClip({30, 10, 100, 90});
        }
        // Drawn over and over, as a still picture is frame after frame; the last on a fresh target.
        for (int round = 0; round < 3; ++round) {
            pattern(filled);
            fill.drawImage(flat, c.toTarget, c.opacity);
        }
        EXPECT_EQ(Canvas::keptDrawingBytes(), before) << "a fill keeps nothing";
        for (int round = 0; round < 3; ++round) {
            pattern(resampled);
            reference.drawImage(edged, c.toTarget, c.opacity, kBlendNormal, &part);
        }
        EXPECT_EQ(std::memcmp(std::as_const(filled).data(), std::as_const(resampled).data(),
                              std::size_t{4} * 200 * 150),
                  0)
            << "scale " << c.toTarget.a << " x " << c.toTarget.d;
    }
}

// A picture with a different colour in every pixel, translucent in part, so any resampling shows.
Image patternedImage(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto a = static_cast<std::uint8_t>(x < w / 2 ? 255 : 128);
            auto c = [a](int v) { return static_cast<std::uint8_t>(v % (a + 1)); };
            image.setPixel(x, y, argb(a, c(x * 37), c(y * 23), c((x + y) * 11)));
        }
    return image;
}

TEST(Canvas, DrawsMovedByWholePixelsAreTheUnmovedDrawsShifted) {
    const Image picture = patternedImage(23, 17);
    struct Case {
        const char* what;
        AffineTransform toTarget;
    };
    const std::vector<Case> cases = {
        {"a copy", AffineTransform::translation(20.3f, 30.6f)},
        {"scaled", AffineTransform::translation(15.37f, 20.81f)
                       .after(AffineTransform::scale(1.0275f, 1.0275f))},
        {"turned", AffineTransform::translation(40.2f, 40.7f)
                       .after(AffineTransform::rotation(33))
                       .after(AffineTransform::translation(-11.5f, -8.5f))},
    };
    for (const Case& c : cases) {
        for (auto [dx, dy] : std::vector<std::pair<int, int>>{{7, 0}, {-5, 3}, {31, -2}}) {
            Image unmoved(100, 90), moved(100, 90);
            unmoved.fill(argb(255, 10, 20, 30));
            moved.fill(argb(255, 10, 20, 30));
            Canvas plain(unmoved), shifted(moved);
            plain.drawImage(picture, c.toTarget);
            plain.fillRect(Rect(3, 4, 9, 5), c.toTarget, argb(200, 100, 0, 50), 180);
            shifted.setPixelShift(dx, dy);
            shifted.drawImage(picture, c.toTarget);
            shifted.fillRect(Rect(3, 4, 9, 5), c.toTarget, argb(200, 100, 0, 50), 180);
            int differing = 0;
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 100; ++x) {
                    int ux = x - dx, uy = y - dy;
                    bool inside = ux >= 0 && ux < 100 && uy >= 0 && uy < 90;
                    std::uint32_t expected = inside ? unmoved.pixel(ux, uy) : argb(255, 10, 20, 30);
                    differing += moved.pixel(x, y) != expected ? 1 : 0;
                }
            EXPECT_EQ(differing, 0) << c.what << " moved by " << dx << ", " << dy;
        }
    }
}

TEST(Canvas, AShiftMovesDrawsButNeitherTheClipNorClear) {
    Image target(40, 30);
    Canvas canvas(target);
    canvas.clear(0, 0, 0, 1);
    // Engine y is up: this clip is columns 10..30, rows 5..25 from the top.
    canvas.setClip(Rect(10, 5, 20, 20));
    canvas.setPixelShift(15, 0);
    canvas.clear(1, 1, 1, 1);
    EXPECT_EQ(target.pixel(10, 10), 0xFFFFFFFFu) << "cleared where the clip is";
    EXPECT_EQ(target.pixel(35, 10), 0xFF000000u);
    Image red = solidImage(10, 10, argb(255, 255, 0, 0));
    canvas.drawImage(red, AffineTransform::translation(0, 10));
    // Drawn at columns 15..25, and only within the clip.
    EXPECT_EQ(target.pixel(14, 15), 0xFFFFFFFFu);
    EXPECT_EQ(target.pixel(15, 15), argb(255, 255, 0, 0));
    EXPECT_EQ(target.pixel(24, 15), argb(255, 255, 0, 0));
    EXPECT_EQ(target.pixel(25, 15), 0xFFFFFFFFu);
    // Whether a drawing may touch the open pixels is asked where it lands.
    EXPECT_TRUE(canvas.mayTouch(Rect(0, 0, 4, 4), AffineTransform::translation(0, 10)));
    EXPECT_FALSE(canvas.mayTouch(Rect(0, 0, 4, 4), AffineTransform::translation(17, 10)));
}

TEST(Canvas, ACoverIsSeenOnlyForAnOpaqueWholePictureOverTheWatchedBox) {
    Image opaque = solidImage(30, 20, argb(255, 0, 200, 0));
    Image translucent = solidImage(30, 20, argb(128, 0, 100, 0));
    // One pixel short of opaque, at the end of a row or the very last pixel.
    Image rowEnd = opaque, lastPixel = opaque;
    rowEnd.setPixel(29, 7, argb(254, 0, 199, 0));
    lastPixel.setPixel(29, 19, 0);
    struct Case {
        const char* what;
        const Image* picture;
        AffineTransform toTarget;
        std::uint8_t opacity;
        PixelBox watched;
        bool covers;
    };
    const std::vector<Case> cases = {
        {"opaque over the box", &opaque, AffineTransform::identity(), 255, {5, 0, 30, 20}, true},
        {"opaque, moved off part of the box",
         &opaque,
         AffineTransform::translation(8, 0),
         255,
         {5, 0, 30, 20},
         false},
        {"translucent", &translucent, AffineTransform::identity(), 255, {5, 0, 30, 20}, false},
        {"translucent at a row's end",
         &rowEnd,
         AffineTransform::identity(),
         255,
         {5, 0, 30, 20},
         false},
        {"transparent in its last pixel",
         &lastPixel,
         AffineTransform::identity(),
         255,
         {5, 0, 30, 20},
         false},
        {"opaque at half opacity",
         &opaque,
         AffineTransform::identity(),
         128,
         {5, 0, 30, 20},
         false},
        {"nothing to cover", &translucent, AffineTransform::identity(), 255, {}, true},
    };
    for (const Case& c : cases) {
        Image target(40, 20);
        Canvas canvas(target);
        // A picture is known to be opaque once it comes round a second time.
        canvas.drawImage(*c.picture, c.toTarget, c.opacity);
        canvas.setPixelShift(0, 0);
        canvas.watchForCover(c.watched);
        canvas.drawImage(*c.picture, c.toTarget, c.opacity);
        EXPECT_EQ(canvas.endCoverWatch(), c.covers) << c.what;
        canvas.watchForCover({35, 0, 36, 1});
        EXPECT_FALSE(canvas.endCoverWatch()) << c.what << ": nothing drawn since";
    }
}

// A survey draws nothing and lists the draws that replace every pixel they land on (an opaque
// picture, known to be so, at full opacity without turning); a skip leaves out what comes before
// such a draw, so what it hides is never drawn.
TEST(Canvas, ASurveyListsTheDrawsThatCoverAndASkipDrawsFromOne) {
    Image opaque = solidImage(30, 20, argb(255, 0, 200, 0));
    Image translucent = solidImage(30, 20, argb(128, 0, 100, 0));
    Image unseen = solidImage(30, 20, argb(255, 200, 0, 0));
    Image large = solidImage(40, 40, argb(255, 200, 0, 0));
    AffineTransform doubled =
        AffineTransform::translation(2, 1).after(AffineTransform::scale(2, 2));
    AffineTransform turned =
        AffineTransform::translation(20, 10).after(AffineTransform::rotation(10));
    struct Case {
        const char* what;
        const Image* picture;
        AffineTransform toTarget;
        std::uint8_t opacity;
        ColorMask mask;
        bool twice; // Drawn twice in the survey.
        bool covers;
    };
    const std::vector<Case> cases = {
        {"opaque, copied", &opaque, AffineTransform::identity(), 255, kColorMaskAll, false, true},
        {"opaque, scaled and kept", &opaque, doubled, 255, kColorMaskAll, false, true},
        {"not looked at yet", &unseen, AffineTransform::identity(), 255, kColorMaskAll, false,
         false},
        {"not looked at yet, over a quarter of the clip", &large, AffineTransform::identity(), 255,
         kColorMaskAll, false, true},
        {"translucent", &translucent, AffineTransform::identity(), 255, kColorMaskAll, false,
         false},
        {"at half opacity", &opaque, AffineTransform::identity(), 128, kColorMaskAll, false, false},
        {"turned", &opaque, turned, 255, kColorMaskAll, false, false},
        {"alpha only", &opaque, AffineTransform::identity(), 255, kColorMaskAlphaOnly, false,
         false},
        {"drawn twice", &opaque, AffineTransform::identity(), 255, kColorMaskAll, true, false},
    };
    for (const Case& c : cases) {
        Image target(80, 60);
        Canvas canvas(target);
        // Known to be opaque (or kept) once drawn twice as usual.
        if (c.picture != &unseen && c.picture != &large) {
            canvas.drawImage(*c.picture, c.toTarget, c.opacity);
            canvas.drawImage(*c.picture, c.toTarget, c.opacity);
        }
        target.fill(argb(255, 0, 0, 255));
        canvas.setColorMask(c.mask);
        canvas.setClip({0, 0, 50, 60});
        canvas.beginSurvey();
        canvas.clear(1, 1, 1, 1);
        canvas.drawImage(translucent, AffineTransform::identity());
        for (int i = 0; i < (c.twice ? 2 : 1); ++i)
            canvas.drawImage(*c.picture, c.toTarget, c.opacity);
        std::vector<Canvas::Cover> covers = canvas.endSurvey();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(target.pixel(x, y), argb(255, 0, 0, 255)) << c.what << ": drew";
        ASSERT_EQ(covers.size(), c.covers ? 1u : 0u) << c.what;
        if (!c.covers) continue;
        EXPECT_EQ(covers[0].picture, c.picture) << c.what;
        // Its pixels, within the clip (rows from the top).
        PixelBox expected = c.picture == &large     ? PixelBox{0, 20, 40, 60}
                            : c.toTarget == doubled ? PixelBox{2, 19, 50, 59}
                                                    : PixelBox{0, 40, 30, 60};
        EXPECT_EQ(covers[0].area, expected) << c.what;
    }

    // Drawn from the cover: the clear and the draw before it are left out, the rest drawn.
    Image reference(80, 60), skipped(80, 60);
    Canvas plain(reference), skipping(skipped);
    for (Canvas* canvas : {&plain, &skipping}) {
        canvas->drawImage(opaque, doubled);
        canvas->drawImage(opaque, doubled);
    }
    reference.fill(argb(255, 0, 0, 255));
    skipped.fill(argb(255, 0, 0, 255));
    plain.drawImage(opaque, doubled);
    plain.drawImage(translucent, AffineTransform::identity());
    skipping.beginSurvey();
    skipping.drawImage(opaque, doubled);
    std::vector<Canvas::Cover> covers = skipping.endSurvey();
    ASSERT_EQ(covers.size(), 1u);
    skipping.drawFrom(covers[0]);
    skipping.clear(1, 0, 0, 1);
    skipping.drawImage(unseen, AffineTransform::translation(40, 30));
    skipping.fillRect(Rect(0, 0, 80, 60), AffineTransform::identity(), argb(255, 255, 0, 0));
    skipping.drawImage(opaque, doubled);
    skipping.drawImage(translucent, AffineTransform::identity());
    EXPECT_TRUE(skipping.endSkip());
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(skipped.pixel(x, y), reference.pixel(x, y)) << x << "," << y;

    // A cover that never comes: nothing is drawn, and the skip says so.
    skipping.drawFrom(covers[0]);
    skipping.drawImage(unseen, AffineTransform::identity());
    EXPECT_FALSE(skipping.endSkip());
    EXPECT_EQ(skipped.pixel(5, 55), reference.pixel(5, 55));
    skipping.drawImage(unseen, AffineTransform::identity());
    EXPECT_EQ(skipped.pixel(5, 55), argb(255, 200, 0, 0)) << "drawing as usual after the skip";
}

// A turned picture drawn directly (in bands of rows, over the columns it reaches in each) has the
// pixels of the same picture resampled over its whole box, as it is when kept.
TEST(Canvas, ATurnedPictureDrawnDirectlyMatchesItsWholeResampling) {
    const Image picture = patternedImage(37, 23);
    for (float degrees : {3.0f, 33.0f, 45.0f, 90.0f, 135.0f, 200.0f, 301.0f})
        for (float scale : {0.6f, 1.0f, 1.0275f, 2.3f})
            for (std::uint8_t opacity : {std::uint8_t{255}, std::uint8_t{170}}) {
                AffineTransform toTarget = AffineTransform::translation(60.3f, 50.6f)
                                               .after(AffineTransform::rotation(degrees))
                                               .after(AffineTransform::scale(scale, scale))
                                               .after(AffineTransform::translation(-18.5f, -11.5f));
                Image direct(120, 100), kept(120, 100);
                Canvas directCanvas(direct), keptCanvas(kept);
                auto ground = [](Canvas& canvas) {
                    canvas.clear(0.2f, 0.5f, 0.7f, 1);
                    canvas.fillRect(Rect(0, 0, 60, 100), AffineTransform::identity(),
                                    argb(255, 200, 30, 10));
                };
                ground(directCanvas);
                directCanvas.drawImage(picture, toTarget, opacity);
                // The second draw with the same transform comes from the kept drawing.
                keptCanvas.drawImage(picture, toTarget, opacity);
                ground(keptCanvas);
                keptCanvas.drawImage(picture, toTarget, opacity);
                ASSERT_GT(Canvas::keptDrawingBytes(), 0u);
                EXPECT_EQ(test_support::differingPixels(direct, kept), 0)
                    << degrees << " degrees, scale " << scale << ", opacity " << int{opacity};
            }
}

TEST(Canvas, TurnedAndMirroredPicturesHavePixmansOwnPixels) {
    // The canvas resamples turned and mirrored pictures itself (pixman's general path is slow):
    // every pixel must be pixman's (a kept drawing is resampled by pixman), at any angle, scale,
    // opacity, part, clip and shift, over a ground of every kind, the picture reaching past the
    // target's edges.
    Image picture = patternedImage(41, 29);
    for (int y = 20; y < 29; ++y)
        for (int x = 0; x < 41; ++x)
            picture.setPixel(x, y, (x + y) % 3 == 0 ? 0u : argb(255, 250, 10 * (x % 20), 90));
    // A transparent margin with lone dots: a texel on its own among transparent ones still shows.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 41; ++x)
            picture.setPixel(x, y, x % 5 == 2 && y % 3 == 1 ? argb(200, 150, 20, 80) : 0u);
    std::uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    struct Case {
        float degrees, scaleX, scaleY;
    };
    std::vector<Case> cases = {
        {0, -1.0275f, 1.0275f}, {180, 1.0275f, 1.0275f},  {90, 1.0f, 1.0f},
        {270, 2.0f, 2.0f},      {0, -1.0f, 1.0f},         {0, -0.5f, -1.5f},
        {33, 1.0275f, 1.0275f}, {-33, -1.0275f, 1.0275f}, {45, 0.3f, 0.3f},
        {135, 3.7f, 3.7f},      {200, 1.0f, 0.6f},        {301, 1.0275f, -1.0275f}};
    for (int i = 0; i < 40; ++i)
        cases.push_back({static_cast<float>(next(3600)) / 10.0f,
                         (next(2) ? 1.0f : -1.0f) * (0.25f + static_cast<float>(next(300)) / 100),
                         0.25f + static_cast<float>(next(300)) / 100});
    std::size_t keptCases = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        AffineTransform toTarget =
            AffineTransform::translation(static_cast<float>(next(1200)) / 10.0f - 10.0f,
                                         static_cast<float>(next(1000)) / 10.0f - 10.0f)
                .after(AffineTransform::rotation(c.degrees))
                .after(AffineTransform::scale(c.scaleX, c.scaleY))
                .after(AffineTransform::translation(-20.5f, -14.25f));
        std::uint8_t opacity = next(3) == 0 ? 255 : static_cast<std::uint8_t>(1 + next(254));
        Rect part = next(2) ? Rect(0, 0, 41, 29) : Rect(3, 5, 30, 21);
        PixelBox clip = next(2) ? PixelBox{0, 0, 110, 95} : PixelBox{13, 7, 80, 61};
        int dx = next(2) ? 0 : next(41) - 20, dy = next(3) ? 0 : next(21) - 10;
        Image expected(110, 95);
        for (int y = 0; y < 95; ++y)
            for (int x = 0; x < 110; ++x) {
                auto a = static_cast<std::uint8_t>(x < 40 ? 255 : (x < 80 ? 100 + y : 0));
                auto v = [a](int n) { return static_cast<std::uint8_t>(n % (a + 1)); };
                expected.setPixel(x, y, argb(a, v(x * 7 + y), v(y * 13), v(x * y)));
            }
        Image drawn = expected;
        Canvas keptCanvas(expected), canvas(drawn);
        for (Canvas* each : {&keptCanvas, &canvas}) {
            each->setClip(Rect(static_cast<float>(clip.x0), static_cast<float>(95 - clip.y1),
                               static_cast<float>(clip.width()),
                               static_cast<float>(clip.height())));
            each->setPixelShift(dx, dy);
        }
        const Rect* source = part == Rect(0, 0, 41, 29) ? nullptr : &part;
        // pixman's drawing: the second draw of the same transform resamples the picture through
        // pixman once, then blends that over the ground.
        Image ground = expected;
        keptCanvas.drawImage(picture, toTarget, opacity, kBlendNormal, source);
        expected = ground;
        keptCanvas.drawImage(picture, toTarget, opacity, kBlendNormal, source);
        keptCases += Canvas::keptDrawingBytes() > 0 ? 1 : 0;
        canvas.setKeepsDrawings(false);
        canvas.drawImage(picture, toTarget, opacity, kBlendNormal, source);
        int differing = 0, first = -1;
        for (int y = 0; y < 95; ++y)
            for (int x = 0; x < 110; ++x)
                if (drawn.pixel(x, y) != expected.pixel(x, y)) {
                    if (first < 0) first = y * 110 + x;
                    ++differing;
                }
        EXPECT_EQ(differing, 0) << "case " << i << ": " << c.degrees << " degrees, scale "
                                << c.scaleX << " x " << c.scaleY << ", opacity " << int{opacity}
                                << ", shift " << dx << ", " << dy << "; first at column "
                                << first % 110 << ", row " << first / 110;
    }
    // Only a drawing that reaches the clip is kept; most of them do.
    EXPECT_GT(keptCases, cases.size() * 3 / 4);
}

} // namespace
} // namespace engine
