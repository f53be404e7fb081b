// A canvas keeps a scaled or turned picture's resampled drawing once its transform comes round a
// second time; the resampling is made on the worker while the picture is drawn directly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/background_work.h"
#include "engine/base/work_queue.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// What a tick does first: the work handed over is waited for and its results land.
void landKeptDrawings() {
    BackgroundWork::shared().waitForAll();
    MainThreadQueue::shared().runPending();
}

// Keeps the worker busy until released, so what is handed over meanwhile stays queued.
class HeldWorker {
  public:
    HeldWorker() {
        BackgroundWork::shared().run(
            [this] {
                started_ = true;
                while (!released_.load())
                    std::this_thread::yield();
            },
            nullptr);
        while (!started_.load())
            std::this_thread::yield();
    }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;
    ~HeldWorker() {
        release();
        BackgroundWork::shared().waitForAll();
    }
    void release() { released_ = true; }

  private:
    std::atomic<bool> started_{false}, released_{false};
};

Image patterned(int w, int h, int seed = 0) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto a = static_cast<std::uint8_t>(x < w / 2 ? 255 : 160);
            auto c = [a](int v) { return static_cast<std::uint8_t>(v % (a + 1)); };
            image.setPixel(x, y, argb(a, c(x * 37 + seed), c(y * 23), c((x + y) * 11)));
        }
    return image;
}

struct Look {
    const char* what;
    AffineTransform toTarget;
    std::uint8_t opacity;
};

// A robot at tablet size (2x pictures drawn 1.0275 device pixels a texel), and a turned one.
const std::vector<Look>& looks() {
    static const std::vector<Look> all = {
        {"scaled",
         AffineTransform::translation(11.3f, 7.6f).after(AffineTransform::scale(1.0275f, 1.0275f)),
         255},
        {"turned",
         AffineTransform::translation(150.4f, 120.2f)
             .after(AffineTransform::rotation(33))
             .after(AffineTransform::translation(-100, -70)),
         170},
    };
    return all;
}

// One frame, or the part of it in `box`, redrawn: ground, then the picture.
void drawFrame(Canvas& canvas, const Image& picture, const Look& look, const Rect& box = {}) {
    canvas.setClip(box);
    canvas.clear(0.2f, 0.5f, 0.7f, 1);
    canvas.fillRect(Rect(0, 0, 90, 260), AffineTransform::identity(), argb(255, 200, 30, 10));
    canvas.drawImage(picture, look.toTarget, look.opacity);
    canvas.resetClip();
}

// The whole frame drawn afresh by a canvas that keeps nothing.
Image freshFrame(const Image& picture, const Look& look, int w, int h) {
    Image frame(w, h);
    Canvas canvas(frame);
    canvas.setKeepsDrawings(false);
    drawFrame(canvas, picture, look);
    return frame;
}

bool samePixels(const Image& a, const Image& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), std::size_t{4} * a.width() * a.height()) == 0;
}

constexpr int kWidth = 300, kHeight = 260;

// The small redraw that sees a transform a second time hands the resampling of the whole picture
// to the worker and draws its own box directly, as every later one does until the kept drawing
// has landed; every frame has the pixels of a fresh whole drawing.
TEST(KeptDrawing, IsMadeOnTheWorkerWhileSmallRedrawsDrawDirectlyAndFramesStayTheSame) {
    const Image picture = patterned(200, 140);
    for (const Look& look : looks()) {
        SCOPED_TRACE(look.what);
        const Image fresh = freshFrame(picture, look, kWidth, kHeight);
        Image target(kWidth, kHeight);
        Canvas canvas(target);
        const std::size_t before = Canvas::keptDrawingBytes();
        drawFrame(canvas, picture, look);
        EXPECT_EQ(Canvas::keptDrawingBytes(), before) << "seen once, nothing kept";
        std::size_t kept = 0;
        {
            HeldWorker held;
            drawFrame(canvas, picture, look, Rect(100, 100, 20, 16));
            EXPECT_EQ(BackgroundWork::shared().pendingCount(), 2u)
                << "the resampling is handed to the worker, not made in the draw";
            kept = Canvas::keptDrawingBytes() - before;
            EXPECT_GT(kept, std::size_t{4} * 200 * 140) << "counted from the start";
            EXPECT_TRUE(samePixels(target, fresh));
            drawFrame(canvas, picture, look, Rect(140, 90, 30, 12));
            EXPECT_EQ(BackgroundWork::shared().pendingCount(), 2u) << "asked for once";
            EXPECT_TRUE(samePixels(target, fresh));
        }
        landKeptDrawings();
        EXPECT_EQ(Canvas::keptDrawingBytes() - before, kept);
        drawFrame(canvas, picture, look, Rect(60, 120, 25, 25));
        EXPECT_EQ(BackgroundWork::shared().pendingCount(), 0u) << "drawn from what landed";
        EXPECT_TRUE(samePixels(target, fresh));
        drawFrame(canvas, picture, look);
        EXPECT_TRUE(samePixels(target, fresh));
        Canvas::dropKeptDrawings();
        canvas.letGoOfDroppedDrawings();
        EXPECT_EQ(Canvas::keptDrawingBytes(), before);
    }
}

// While the worker resamples a picture, the picture may change or go, the screen may be left or
// the canvas destroyed: the worker never reads pixels that changed or went (run under the
// address sanitizer), what it made is let go of, and its memory is counted until then only. A
// next screen that draws the picture at the same place in its first frame takes it over.
TEST(KeptDrawing, WhatGoesAwayWhileTheWorkerResamplesIsWaitedForOrWithdrawn) {
    struct Held {
        RefPtr<Texture> texture;
        std::unique_ptr<Canvas> canvas;
    };
    struct Case {
        const char* what;
        std::function<void(Held&)> happen;
        bool stays = false;
    };
    const Look& look = looks()[0];
    auto nextScreensFirstFrame = [](Held& h, const Image* same) {
        Canvas::dropKeptDrawings();
        Image small = patterned(4, 4);
        h.canvas->drawImage(small, AffineTransform::translation(1, 1));
        if (same) h.canvas->drawImage(*same, looks()[0].toTarget, looks()[0].opacity);
        h.canvas->letGoOfDroppedDrawings(); // As the director does after each frame.
    };
    const std::vector<Case> cases = {
        {"the picture changes", [](Held& h) { h.texture->mutableImage().setPixel(5, 5, 0); }},
        {"the picture is replaced",
         [](Held& h) { h.texture->mutableImage() = patterned(600, 420, 7); }},
        {"the texture is let go of", [](Held& h) { h.texture.reset(); }},
        {"the screen is left, its picture kept by a transition",
         [](Held& h) {
             Canvas::dropKeptDrawings();
             h.canvas->letGoOfDroppedDrawings();
         }},
        {"the next screen draws other pictures",
         [&](Held& h) { nextScreensFirstFrame(h, nullptr); }},
        {"the next screen draws it at the same place",
         [&](Held& h) { nextScreensFirstFrame(h, &h.texture->image()); }, true},
        {"the canvas is destroyed", [](Held& h) { h.canvas.reset(); }},
    };
    for (bool underWay : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (underWay ? ", under way" : ", not started"));
            Image target(kWidth, kHeight);
            Held held{Texture::fromImage(patterned(600, 420)), std::make_unique<Canvas>(target)};
            const std::size_t before = Canvas::keptDrawingBytes();
            drawFrame(*held.canvas, held.texture->image(), look);
            std::size_t keeping = 0;
            {
                auto worker = std::make_unique<HeldWorker>();
                drawFrame(*held.canvas, held.texture->image(), look, Rect(10, 10, 8, 8));
                keeping = Canvas::keptDrawingBytes() - before;
                ASSERT_GT(keeping, 0u);
                if (underWay) {
                    // Let go of, the worker takes up the resampling (most often it is under way
                    // when the picture goes; either way nothing may read what went).
                    worker->release();
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
                c.happen(held);
                EXPECT_EQ(Canvas::keptDrawingBytes() - before, c.stays ? keeping : 0u)
                    << "let go of at once, or kept";
            }
            landKeptDrawings();
            EXPECT_EQ(Canvas::keptDrawingBytes() - before, c.stays ? keeping : 0u);
            if (!held.canvas || !held.texture) continue;
            // What is drawn from now on is the picture as it is.
            const Image& now = held.texture->image();
            for (int frame = 0; frame < 3; ++frame) {
                drawFrame(*held.canvas, now, look);
                landKeptDrawings();
            }
            EXPECT_TRUE(samePixels(target, freshFrame(now, look, kWidth, kHeight)));
            EXPECT_EQ(Canvas::keptDrawingBytes() - before, keeping) << "kept once it came round";
            Canvas::dropKeptDrawings();
            held.canvas->letGoOfDroppedDrawings();
        }
}

} // namespace
} // namespace engine
