// One frame of a station-like scene three ways: through Canvas, as the same composites issued
// straight to pixman, and as a plain copy of a frame (the memory floor).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/game_session.h"
#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/render_texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace {

using engine::AffineTransform;
using engine::argb;
using engine::Image;

// Sprite positions and sizes are given in this space; a window 1536 wide draws them at scale 2.
constexpr int kDesignWidth = 768;
constexpr int kDesignHeight = 1024;

// A picture with soft round corners and a gradient, like the game's art.
Image makePicture(int w, int h, std::uint32_t seed) {
    // Coverage falls with the distance from the rounded outline. For 50 x 50 the radius is 10:
    // pixel (0, 25) has dx = 10 and ends up transparent, (1, 25) is fully opaque, and (3, 3) has d
    // = 9.9 and an alpha of 25. The same size and seed always give the same picture.
    Image image(w, h);
    float radius = std::min(w, h) * 0.2f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Zero between the corner centres, so along straight edges only the other axis counts.
            float dx = std::max({radius - x, x - (w - 1 - radius), 0.0f});
            float dy = std::max({radius - y, y - (h - 1 - radius), 0.0f});
            float d = std::sqrt(dx * dx + dy * dy);
            float coverage = std::clamp(radius - d, 0.0f, 1.0f);
            auto a = static_cast<std::uint8_t>(coverage * 255);
            // Colours are premultiplied by alpha, as pixman's OVER expects: 200 at alpha 128 is
            // stored as 100. The mask makes the gradient start again every 256 steps.
            auto c = [&](unsigned v) { return static_cast<std::uint8_t>((v & 0xFF) * a / 255); };
            image.setPixel(x, y, argb(a, c(seed + x), c(seed * 7 + y), c(seed * 13 + x + y)));
        }
    }
    return image;
}

// A picture with its place in one window. The transform already holds the window's scale, so it
// fits only the scene it was built for.
struct Sprite {
    Image picture;
    AffineTransform toTarget;
};

// The scene at one window size: the art is drawn for 768 x 1024 and scaled with the window.
struct StationScene {
    int width, height;
    Image background;
    std::vector<Sprite> sprites;
    // Where each sprite sits in the 768 x 1024 art, for the node tree.
    struct Placement {
        // Refers to StationScene::sprites, so that the picture is not stored twice.
        std::size_t index;
        float x, y, rotation;
    };
    std::vector<Placement> placements;
    Image overlay; // The window-sized render texture, drawn last.

    // Everything is derived from the loop index by remainders, without random numbers, so every
    // benchmark and every run draws the same scene.
    StationScene(int w, int h) : width(w), height(h) {
        float scale = static_cast<float>(w) / kDesignWidth;
        background = makePicture(kDesignWidth, kDesignHeight, 3);
        background.fill(argb(255, 40, 90, 160));
        for (int i = 0; i < 30; ++i) {
            // Widths lie between 50 and 300 and heights between 60 and 99 percent of them. For i =
            // 7 the width is 50 + 259 % 251 = 58 and the height 58 * 71 / 100 = 41.
            int size = 50 + (i * 37) % 251;
            int sw = size, sh = size * (60 + (i * 13) % 40) / 100;
            Image picture = makePicture(sw, sh, static_cast<std::uint32_t>(i * 11));
            float x = static_cast<float>((i * 97) % kDesignWidth);
            float y = static_cast<float>((i * 211) % kDesignHeight);
            float rotation = i % 6 == 0 ? 15.0f + i : 0.0f; // Five of them turned.
            // Read from the last step to the first: the picture's centre is moved to the origin,
            // turned, put in its place and then scaled to the window. Turning before centring
            // would swing the picture around its corner.
            AffineTransform t = AffineTransform::scale(scale, scale)
                                    .after(AffineTransform::translation(x, y))
                                    .after(AffineTransform::rotation(rotation))
                                    .after(AffineTransform::translation(-sw / 2.0f, -sh / 2.0f));
            sprites.push_back({std::move(picture), t});
            // Keeps the unscaled position, because in the node tree the parent node applies the
            // window's scale.
            placements.push_back({sprites.size() - 1, x, y, rotation});
        }
        overlay = Image(w, h);
        // Paints one in three of the 64-pixel tiles, along diagonals, half transparent or more so
        // what lies below still counts in the blend. The tiles keep their size in the larger
        // window.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x / 64 + y / 64) % 3 == 0) overlay.setPixel(x, y, argb(200, 100, 80, 40));
    }

    AffineTransform backgroundTransform() const {
        return AffineTransform::scale(static_cast<float>(width) / kDesignWidth,
                                      static_cast<float>(height) / kDesignHeight);
    }
};

// Back to front. The node tree and the pixman version keep this same order, on which their
// comparison with this frame depends.
void drawThroughCanvas(const StationScene& scene, engine::Canvas& canvas) {
    canvas.clear(0, 0, 0, 1);
    canvas.drawImage(scene.background, scene.backgroundTransform());
    for (const Sprite& s : scene.sprites)
        canvas.drawImage(s.picture, s.toTarget);
    canvas.drawImage(scene.overlay, AffineTransform::identity());
}

void RenderFrame(benchmark::State& state, int w, int h) {
    StationScene scene(w, h);
    Image frame(w, h);
    engine::Canvas canvas(frame);
    // The steady state: the drawings kept by the second frame landed, as at the next tick.
    for (int warm = 0; warm < 2; ++warm) {
        drawThroughCanvas(scene, canvas);
        bench::landWorkHandedOver();
    }
    for (auto _ : state) {
        drawThroughCanvas(scene, canvas);
        // Together these two make the pixels count as used and memory as changed, so the compiler
        // cannot drop the drawing.
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

// The same frame with every picture a little further along each time, as while sprites move:
// no drawing of an earlier frame can be reused.
void RenderFrameMoving(benchmark::State& state, int w, int h) {
    StationScene scene(w, h);
    Image frame(w, h);
    engine::Canvas canvas(frame);
    int step = 0;
    for (auto _ : state) {
        // The shift grows by 0.013 pixels a frame and returns to zero after 1000 frames, so it
        // stays below 13 pixels and the pictures do not wander out of the window.
        float shift = static_cast<float>(++step % 1000) * 0.013f;
        AffineTransform along = AffineTransform::translation(shift, shift * 0.5f);
        canvas.clear(0, 0, 0, 1);
        // The shift is applied after the window's scale, so it is in target pixels and equally
        // long at both sizes.
        canvas.drawImage(scene.background, along.after(scene.backgroundTransform()));
        for (const Sprite& s : scene.sprites)
            canvas.drawImage(s.picture, along.after(s.toTarget));
        canvas.drawImage(scene.overlay, AffineTransform::identity());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

// The same scene as a node tree drawn by the director: the art in a node scaled with the window,
// the render texture centred on top.
void EngineFrame(benchmark::State& state, int w, int h) {
    StationScene station(w, h);
    auto& director = engine::Director::shared();
    // The director is shared by the whole process, so whatever ran before is dropped first.
    director.reset();
    director.setView(engine::Size(static_cast<float>(w), static_cast<float>(h)));
    // Every iteration is a full redraw; with damage tracking an unchanged frame draws nothing.
    bool tracking = director.isDamageTracking();
    director.setDamageTracking(false);
    engine::Scene* scene = engine::Scene::create();
    engine::Node* art = engine::Node::create();
    // One scale serves both axes, while backgroundTransform() has one for each. The two agree only
    // for windows of the design's 3:4 shape.
    art->setScale(static_cast<float>(w) / kDesignWidth);
    scene->addChild(art);
    auto addSprite = [&](const Image& picture, float x, float y, float rotation) {
        engine::RefPtr<engine::Texture> texture = engine::Texture::fromImage(picture);
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
        sprite->setPosition(x, y);
        sprite->setRotation(rotation);
        art->addChild(sprite);
    };
    // Nodes are placed by their centre, hence half the design size here and half the window size
    // for the layer below.
    addSprite(station.background, kDesignWidth / 2.0f, kDesignHeight / 2.0f, 0);
    for (const StationScene::Placement& p : station.placements)
        addSprite(station.sprites[p.index].picture, p.x, p.y, p.rotation);
    engine::RenderTexture* layer = engine::RenderTexture::create(w, h);
    // A copy, since drawThroughCanvas() still needs the scene's own overlay.
    layer->getTexture()->mutableImage() = station.overlay;
    layer->setPosition(w / 2.0f, h / 2.0f);
    scene->addChild(layer);
    director.runWithScene(scene);

    Image frame(w, h);
    engine::Canvas canvas(frame);
    // The first frame is checked pixel by pixel against the canvas version, so that the timings
    // compare equal work.
    director.drawFrame(canvas);
    Image throughCanvas(w, h);
    engine::Canvas reference(throughCanvas);
    drawThroughCanvas(station, reference);
    std::size_t different = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
        different += frame.data()[i] != throughCanvas.data()[i];
    // SkipWithError does not leave the function: the timed loop is passed over and the clean-up at
    // the end still runs.
    if (different != 0)
        state.SkipWithError(("the node tree's frame differs from the canvas frame in " +
                             std::to_string(different) + " pixels")
                                .c_str());
    // The second frame and the landing of its work bring the director to the same steady state
    // that RenderFrame warms up to.
    director.drawFrame(canvas);
    bench::landWorkHandedOver();
    for (auto _ : state) {
        director.drawFrame(canvas);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    // The director outlives this benchmark, so the scene and the changed tracking setting must not
    // stay behind in it.
    director.reset();
    director.setDamageTracking(tracking);
}

// The same composites with pixman's own objects, built once, and rectangles worked out here.
struct DirectComposite {
    // Holds one reference to source, released at the end of PixmanDirect. srcX and srcY count
    // picture pixels for a plain copy, but target pixels when the source carries a transform.
    pixman_image_t* source;
    int srcX, srcY, dstX, dstY, w, h;
};

// Wraps a picture for pixman and works out the target rectangle it covers, with x1 and y1
// exclusive and not yet clipped. ox and oy are the picture's origin in the target for a plain copy
// and 0 otherwise. The caller owns the returned image.
pixman_image_t* directSource(const Image& picture, const AffineTransform& t, int targetHeight,
                             int& x0, int& y0, int& x1, int& y1, int& ox, int& oy) {
    // pixman uses these pixels in place, so the picture must outlive the image. The cast only
    // meets the signature; the image serves solely as a source.
    auto* bits = const_cast<std::uint32_t*>(picture.data());
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, picture.width(),
                                                     picture.height(), bits, picture.strideBytes());
    // Picture pixel (u, v) -> target pixel: y flipped on both sides.
    double ph = picture.height(), th = targetHeight;
    // Putting ph - v for the picture's y and subtracting the result from th changes the sign of b
    // and c and moves the offsets. An unscaled picture 50 high at y = 100 in a target of 1024 gets
    // ty = 1024 - 150 = 874, so its lower edge is at 924.
    double a = t.a, b = -t.b, c = -t.c, d = t.d;
    double tx = t.c * ph + t.tx, ty = th - (t.d * ph + t.ty);
    bool translation = std::abs(a - 1) < 1e-4 && std::abs(d - 1) < 1e-4 && std::abs(b) < 1e-4 &&
                       std::abs(c) < 1e-4;
    double xs[4], ys[4];
    double us[4] = {0, static_cast<double>(picture.width()), 0,
                    static_cast<double>(picture.width())};
    double vs[4] = {0, 0, ph, ph};
    for (int i = 0; i < 4; ++i) {
        xs[i] = a * us[i] + c * vs[i] + tx;
        ys[i] = b * us[i] + d * vs[i] + ty;
    }
    // The box around the four corners. The small margin absorbs rounding noise: a right edge at
    // 100.00001 gives 100 and not a further column.
    x0 = static_cast<int>(std::floor(*std::min_element(xs, xs + 4) + 1e-4));
    x1 = static_cast<int>(std::ceil(*std::max_element(xs, xs + 4) - 1e-4));
    y0 = static_cast<int>(std::floor(*std::min_element(ys, ys + 4) + 1e-4));
    y1 = static_cast<int>(std::ceil(*std::max_element(ys, ys + 4) - 1e-4));
    if (std::abs(b) < 1e-6 &&
        std::abs(c) < 1e-6) { // Axis-aligned: the pixels whose centres it covers.
        // Pixel 10 has its centre at 10.5, so an edge at 10.3 still includes it and gives 10,
        // while one at 10.6 gives 11.
        auto edge = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
        x0 = edge(*std::min_element(xs, xs + 4));
        x1 = edge(*std::max_element(xs, xs + 4));
        y0 = edge(*std::min_element(ys, ys + 4));
        y1 = edge(*std::max_element(ys, ys + 4));
    }
    // Halves round up in x but down in y, because y is flipped: 10.5 becomes 11 across and 10
    // down, which is rounding up in the unflipped direction.
    ox = translation ? static_cast<int>(std::floor(tx + 0.5)) : 0;
    oy = translation ? static_cast<int>(std::ceil(ty - 0.5)) : 0;
    if (translation) {
        x0 = ox;
        y0 = oy;
        x1 = ox + picture.width();
        y1 = oy + picture.height();
        return image;
    }
    // pixman asks for the way back, from target pixel to picture pixel. The forward matrix is
    // therefore inverted in doubles and only then turned into fixed point, so precision is lost
    // just once.
    pixman_f_transform_t m;
    pixman_f_transform_init_identity(&m);
    m.m[0][0] = a;
    m.m[0][1] = c;
    m.m[0][2] = tx;
    m.m[1][0] = b;
    m.m[1][1] = d;
    m.m[1][2] = ty;
    pixman_f_transform_t inverseDouble;
    pixman_f_transform_invert(&inverseDouble, &m);
    pixman_transform_t inverse;
    pixman_transform_from_pixman_f_transform(&inverse, &inverseDouble);
    pixman_image_set_transform(image, &inverse);
    pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Bilinear sampling reaches past the border. Padding repeats the edge pixels there, which
    // keeps straight edges from fading; turned pictures blend into transparency instead.
    if (std::abs(b) < 1e-6 && std::abs(c) < 1e-6) pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
    return image;
}

// Transforms, clipping and pixman objects are all prepared before the loop, so the timing holds
// little more than the fill and the composites.
void PixmanDirect(benchmark::State& state, int w, int h) {
    StationScene scene(w, h);
    Image frame(w, h);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, frame.data(), frame.strideBytes());
    std::vector<DirectComposite> composites;
    auto add = [&](const Image& picture, const AffineTransform& t) {
        int x0, y0, x1, y1, ox, oy;
        pixman_image_t* source = directSource(picture, t, h, x0, y0, x1, y1, ox, oy);
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, w);
        y1 = std::min(y1, h);
        // Nothing of the picture lies in the window. It never enters the list, so the clean-up
        // loop would miss it and it is released here.
        if (x1 <= x0 || y1 <= y0) {
            pixman_image_unref(source);
            return;
        }
        // A plain copy clipped on the left starts further into its picture: with ox = -20 and x0 =
        // 0, srcX is 20. With a transform ox is 0 and srcX is the target's own x, which the
        // transform then maps.
        composites.push_back({source, x0 - ox, y0 - oy, x0, y0, x1 - x0, y1 - y0});
    };
    add(scene.background, scene.backgroundTransform());
    for (const Sprite& s : scene.sprites)
        add(s.picture, s.toTarget);
    add(scene.overlay, AffineTransform::identity());
    // Opaque black with 16 bits a channel, the same start as the canvas version's clear.
    pixman_color_t black{0, 0, 0, 0xFFFF};
    pixman_box32_t all{0, 0, w, h};
    auto drawFrame = [&] {
        pixman_image_fill_boxes(PIXMAN_OP_SRC, target, &black, 1, &all);
        for (const DirectComposite& c : composites)
            pixman_image_composite32(PIXMAN_OP_OVER, c.source, nullptr, target, c.srcX, c.srcY, 0,
                                     0, c.dstX, c.dstY, c.w, c.h);
    };
    // Both ways must draw the same frame, or the comparison means nothing.
    drawFrame();
    Image throughCanvas(w, h);
    engine::Canvas canvas(throughCanvas);
    drawThroughCanvas(scene, canvas);
    if (std::memcmp(frame.data(), throughCanvas.data(), static_cast<size_t>(w) * h * 4) != 0)
        state.SkipWithError("the direct frame differs from the canvas frame");
    for (auto _ : state) {
        drawFrame();
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    // The images only borrow the pixels of scene and frame, so they are released while both still
    // exist.
    for (const DirectComposite& c : composites)
        pixman_image_unref(c.source);
    pixman_image_unref(target);
}

// The polish station's layer: a window-sized picture whose alpha was erased along a path while
// its colour stayed, drawn over the frame.
void ErasedLayer(benchmark::State& state, int w, int h) {
    StationScene scene(w, h);
    // The erasing works on a copy and leaves the scene's overlay as it was.
    Image layer = scene.overlay;
    {
        engine::Canvas layerCanvas(layer);
        layerCanvas.setColorMask(engine::kColorMaskAlphaOnly);
        Image brush = makePicture(80, 80, 5);
        // Twenty strokes along the window's diagonal; at 768 x 1024 they are 38.4 and 51.2 pixels
        // apart, so the 80-pixel brush overlaps itself.
        for (int i = 0; i < 20; ++i)
            layerCanvas.drawImage(brush, AffineTransform::translation(i * w / 20.0f, i * h / 20.0f),
                                  255, engine::kBlendErase);
    }
    Image frame(w, h);
    engine::Canvas canvas(frame);
    for (auto _ : state) {
        // The colours no longer match the erased alpha, so the blend multiplies them by it. Taken
        // as premultiplied, fully erased pixels would still add their colour to the frame.
        canvas.drawImage(layer, AffineTransform::identity(), 255,
                         engine::BlendFunc{engine::GL_SRC_ALPHA, engine::GL_ONE_MINUS_SRC_ALPHA});
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

// Copies 4 bytes a pixel, 3 MiB for 768 x 1024 and 12 MiB for 1536 x 2048. Both buffers are
// written when they are built, so first-touch page faults fall outside the timing.
void MemcpyFrame(benchmark::State& state, int w, int h) {
    std::vector<std::uint32_t> from(static_cast<size_t>(w) * h, 0x12345678u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// Registered by hand so the names read RenderFrame/StationLike/768x1024 and so on.
const bool registered = [] {
    // Runs while the program's statics are initialised, so the benchmarks are known before main
    // starts them. Both sizes have the design's 3:4 shape, which EngineFrame needs to match the
    // canvas frame.
    for (auto [w, h] : {std::pair{768, 1024}, std::pair{1536, 2048}}) {
        std::string size = "/StationLike/" + std::to_string(w) + "x" + std::to_string(h);
        benchmark::RegisterBenchmark(("RenderFrame" + size).c_str(), RenderFrame, w, h)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PixmanDirect" + size).c_str(), PixmanDirect, w, h)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("EngineFrame" + size).c_str(), EngineFrame, w, h)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RenderFrameMoving" + size).c_str(), RenderFrameMoving, w, h)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("MemcpyFrame" + size).c_str(), MemcpyFrame, w, h)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("ErasedLayer/" + std::to_string(w) + "x" + std::to_string(h)).c_str(), ErasedLayer, w,
            h)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
