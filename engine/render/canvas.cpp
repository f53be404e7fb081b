#include "engine/render/canvas.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/background_work.h"
#include "engine/base/log.h"
#include "engine/render/bilinear_over.h"

namespace engine {
namespace {

// A rectangle of target pixels, rows counted from the top, half-open.
using PixelRect = PixelBox;

// Maps a source pixel (u, v) to the target pixel (a*u + c*v + tx, b*u + d*v + ty), in doubles
// so that large targets keep sub-pixel precision before pixman's fixed point.
struct PixelMap {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    double det() const { return a * d - b * c; }
    // Axis-aligned at scale 1: drawn as an exact copy at the nearest whole pixel, so a centred
    // picture of odd size stays sharp instead of being blurred by half a texel.
    bool isUnscaledTranslation(int& ox, int& oy) const {
        constexpr double kEps = 1e-4;
        if (std::abs(a - 1) > kEps || std::abs(d - 1) > kEps || std::abs(b) > kEps ||
            std::abs(c) > kEps)
            return false;
        ox = static_cast<int>(std::clamp(std::floor(tx + 0.5), -1e9, 1e9));
        // Rows run downwards, so halves round up in the engine's y as they do in x.
        oy = static_cast<int>(std::clamp(std::ceil(ty - 0.5), -1e9, 1e9));
        return true;
    }
    bool isAxisAligned() const { return std::abs(b) < 1e-6 && std::abs(c) < 1e-6; }
    std::pair<double, double> apply(double u, double v) const {
        return {a * u + c * v + tx, b * u + d * v + ty};
    }
    // The pixel hull of the (0, 0)–(w, h) rectangle, rounded outwards.
    PixelRect hull(double w, double h) const {
        std::array<std::pair<double, double>, 4> p = {apply(0, 0), apply(w, 0), apply(0, h),
                                                      apply(w, h)};
        double minX = p[0].first, maxX = minX, minY = p[0].second, maxY = minY;
        for (auto [x, y] : p) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        constexpr double kEps = 1e-4;
        auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
        return {clampInt(std::floor(minX + kEps)), clampInt(std::floor(minY + kEps)),
                clampInt(std::ceil(maxX - kEps)), clampInt(std::ceil(maxY - kEps))};
    }
    // The pixels whose centres lie inside the (0, 0)–(w, h) rectangle; for axis-aligned maps.
    PixelRect pixelsCovered(double w, double h) const {
        auto [xa, ya] = apply(0, 0);
        auto [xb, yb] = apply(w, h);
        auto edge = [](double v) {
            return static_cast<int>(std::clamp(std::floor(v + 0.5), -1e9, 1e9));
        };
        return {edge(std::min(xa, xb)), edge(std::min(ya, yb)), edge(std::max(xa, xb)),
                edge(std::max(ya, yb))};
    }
    // For a turned map: the columns of rows y0..y1 whose pixels may sample the (0, 0)–(w, h)
    // rectangle (their centres within a texel of it, a pixel of margin); empty when none can.
    PixelRect columnsReached(double w, double h, int y0, int y1) const {
        std::array<std::pair<double, double>, 4> quad = {apply(-1, -1), apply(w + 1, -1),
                                                         apply(w + 1, h + 1), apply(-1, h + 1)};
        double low = y0 - 0.5, high = y1 + 0.5; // Centres of the rows, a pixel wider.
        double minX = 1e18, maxX = -1e18;
        auto take = [&](double x) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        };
        for (std::size_t i = 0; i < quad.size(); ++i) {
            auto [ax, ay] = quad[i];
            auto [bx, by] = quad[(i + 1) % quad.size()];
            if (ay >= low && ay <= high) take(ax);
            for (double edge : {low, high})
                if ((ay - edge) * (by - edge) < 0) take(ax + (bx - ax) * (edge - ay) / (by - ay));
        }
        if (maxX < minX) return {};
        auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
        return {clampInt(std::floor(minX - 0.5)) - 1, y0, clampInt(std::floor(maxX - 0.5)) + 2, y1};
    }
    pixman_transform_t inversePixman() const {
        pixman_f_transform_t forward;
        pixman_f_transform_init_identity(&forward);
        forward.m[0][0] = a;
        forward.m[0][1] = c;
        forward.m[0][2] = tx;
        forward.m[1][0] = b;
        forward.m[1][1] = d;
        forward.m[1][2] = ty;
        pixman_f_transform_t inverse;
        pixman_f_transform_invert(&inverse, &forward);
        pixman_transform_t t;
        pixman_transform_from_pixman_f_transform(&t, &inverse);
        return t;
    }
};

int roundToInt(float v) {
    return static_cast<int>(std::floor(static_cast<double>(v) + 0.5));
}

pixman_color_t pixmanColor(std::uint32_t premultiplied) {
    auto wide = [](std::uint8_t c) { return static_cast<std::uint16_t>(c * 257); };
    return {wide(redOf(premultiplied)), wide(greenOf(premultiplied)), wide(blueOf(premultiplied)),
            wide(alphaOf(premultiplied))};
}

std::uint32_t scaleColor(std::uint32_t p, unsigned opacity) {
    auto mul = [opacity](unsigned c) {
        return static_cast<std::uint8_t>((c * opacity + 127) / 255);
    };
    return argb(mul(alphaOf(p)), mul(redOf(p)), mul(greenOf(p)), mul(blueOf(p)));
}

std::uint32_t writeBits(ColorMask mask) {
    return (mask.alpha ? 0xFF000000u : 0u) | (mask.red ? 0x00FF0000u : 0u) |
           (mask.green ? 0x0000FF00u : 0u) | (mask.blue ? 0x000000FFu : 0u);
}

// How a blend pair is composited.
enum class Mode { Over, OutReverse, Source };

Mode modeFor(BlendFunc blend) {
    if (blend.dst == GL_ONE_MINUS_SRC_ALPHA) {
        if (blend.src == GL_ONE || blend.src == GL_SRC_ALPHA) return Mode::Over;
        if (blend.src == GL_ZERO) return Mode::OutReverse;
    }
    static std::mutex mutex;
    static std::set<std::pair<GLenum, GLenum>> reported;
    std::lock_guard<std::mutex> lock(mutex);
    if (reported.insert({blend.src, blend.dst}).second)
        log("Canvas: blend (0x%x, 0x%x) is not supported, drawing it as normal blending",
            static_cast<unsigned>(blend.src), static_cast<unsigned>(blend.dst));
    return Mode::Over;
}

struct PixmanImage {
    pixman_image_t* image = nullptr;
    PixmanImage() = default;
    explicit PixmanImage(pixman_image_t* i) : image(i) {}
    PixmanImage(PixmanImage&& other) noexcept : image(std::exchange(other.image, nullptr)) {}
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    PixmanImage& operator=(PixmanImage&& other) noexcept {
        std::swap(image, other.image);
        return *this;
    }
    ~PixmanImage() {
        if (image) pixman_image_unref(image);
    }
    pixman_image_t* get() const { return image; }
};

// pixman takes writable pixels for every picture but never writes to a source it draws from;
// pictures drawn from are wrapped here, the one place their constness is set aside.
pixman_image_t* wrapSource(const std::uint32_t* first, int width, int height, int strideBytes) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height,
                                    const_cast<std::uint32_t*>(first), strideBytes);
}

// The part of a picture a draw takes (its pixels, rows from the top), how it is mapped into the
// target, and the target pixels it lands on.
struct DrawRequest {
    const Image& image;
    int sx0, top, sw, sh;
    bool wholePicture;
    PixelMap map;
    PixelRect area;
    Mode mode;
    std::uint8_t opacity;
};

// One draw, ready to composite into the area `area` of the target: the source sampled at target
// pixel (x, y) lies at source coordinates (x - shiftX, y - shiftY) before the source's own
// transform, and `mask` (may be null) scales it.
struct Draw {
    Mode mode = Mode::Over;
    pixman_image_t* source = nullptr;
    pixman_image_t* mask = nullptr;
    int shiftX = 0, shiftY = 0;
    int maskShiftX = 0, maskShiftY = 0; // Like shiftX/Y, for the mask.
    PixelRect area;
    // For an untransformed source: its pixels (source pixel (0, 0) first), row length and the
    // opacity its mask stands for, so an erase can read them directly.
    const std::uint32_t* bits = nullptr;
    int bitsPerRow = 0;
    std::uint8_t opacity = 255;
};

// Runs `draw` into `dst`, whose pixel (0, 0) is target pixel (originX, originY).
void composite(const Draw& draw, pixman_image_t* dst, int originX, int originY) {
    int w = draw.area.width(), h = draw.area.height();
    int srcX = draw.area.x0 - draw.shiftX, srcY = draw.area.y0 - draw.shiftY;
    int maskX = draw.area.x0 - draw.maskShiftX, maskY = draw.area.y0 - draw.maskShiftY;
    int dstX = draw.area.x0 - originX, dstY = draw.area.y0 - originY;
    switch (draw.mode) {
    case Mode::Over:
        pixman_image_composite32(PIXMAN_OP_OVER, draw.source, draw.mask, dst, srcX, srcY, maskX,
                                 maskY, dstX, dstY, w, h);
        return;
    case Mode::OutReverse:
        pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, draw.source, draw.mask, dst, srcX, srcY,
                                 maskX, maskY, dstX, dstY, w, h);
        return;
    case Mode::Source:
        pixman_image_composite32(PIXMAN_OP_SRC, draw.source, draw.mask, dst, srcX, srcY, maskX,
                                 maskY, dstX, dstY, w, h);
        return;
    }
}

} // namespace

// The canvas whose kept drawings others of this thread may draw from (see lendKeptDrawings).
thread_local Canvas* lendingCanvas = nullptr;

std::atomic<std::size_t>& keptDrawingBytesOfAllCanvases() {
    static std::atomic<std::size_t> bytes{0};
    return bytes;
}

std::atomic<std::uint64_t>& keptDrawingsEpoch() {
    static std::atomic<std::uint64_t> epoch{0};
    return epoch;
}

struct Canvas::Impl {
    pixman_image_t* target = nullptr;
    const void* targetData = nullptr;
    int targetWidth = 0, targetHeight = 0;
    bool hasClip = false;
    PixelRect clip;
    int shiftX = 0, shiftY = 0; // See setPixelShift.
    bool watching = false, covered = false;
    PixelRect watched;
    std::vector<std::uint32_t> scratch;
    std::vector<std::uint8_t> coverage;
    std::uint64_t resampled = 0; // See resampledCount().
    // See beginSurvey() and drawFrom().
    bool surveying = false;
    struct Surveyed {
        Cover draw;
        bool covers = false;
    };
    std::vector<Surveyed> surveyed;
    bool keepingAhead = false; // See beginKeepingAhead(); surveying too.
    bool skipping = false, skipEnded = false;
    Cover skipTo;
    // The eraser as resampled for its current size (see drawImage).
    struct Eraser {
        const Image* source = nullptr;
        std::uint64_t stamp = 0;
        int sx0 = 0, top = 0, sw = 0, sh = 0;
        double a = 0, d = 0;
        PixelRect covered;
        std::vector<std::uint32_t> pixels;
    } eraser;
    // The last picture with colour kept under erased alpha, as shown: drawn again unchanged (a
    // still polish layer) it is not converted again, and after a few strokes of the eraser only
    // the part they touched is.
    struct Shown {
        const Image* source = nullptr;
        std::uint64_t stamp = 0;
        int x0 = 0, top = 0, width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    } shown;
    std::array<pixman_image_t*, 256> solidMasks{};

    // Scaled and turned pictures as they were last drawn, kept at the size they are drawn at:
    // a still sprite is then a plain copy, not a bilinear resampling, in every later frame. The
    // key is exact (picture, its change stamp, part and transform), so a cached drawing has the
    // very pixels a direct one would.
    struct TransformKey {
        const Image* source;
        std::uint64_t stamp;
        int sx0, top, sw, sh;
        double a, b, c, d, tx, ty;
        bool operator==(const TransformKey&) const = default;
        // `image`'s part (sx0, top, sw, sh) in its present state, drawn through `map`.
        static TransformKey of(const Image& image, int sx0, int top, int sw, int sh,
                               const PixelMap& map) {
            return {
                &image, image.changeStamp(), sx0, top, sw, sh, map.a, map.b, map.c, map.d, map.tx,
                map.ty};
        }
    };
    struct Transformed {
        TransformKey key;
        PixelRect covered;
        Image pixels;
        bool opaque = false;
        PixmanImage wrapped;
        std::uint64_t lastDrawn = 0; // `draws` when it was last drawn.
        // Kept for the screen that was left and not drawn since (see letGoOfTheLeftScreen).
        bool leftBehind = false;
    };
    // What is kept is bounded by two and a half times the target's own size (at least 4 MB), the
    // least recently drawn let go first: the busiest screen (a station under the promotion
    // popup) keeps about 2.2 windows of drawings, and every byte over that is peak memory.
    static constexpr std::size_t kMinTransformedBytes = 4u << 20;
    static constexpr std::size_t kTransformedBytesPerTargetPixel = 10;
    static constexpr int kTransformedPerPicture = 16;
    std::list<Transformed> transformed; // Most recently used first.
    // Pictures drawn by this canvas so far. A kept drawing that this many draws have passed by
    // (many frames of any screen) belongs to what the screen no longer shows, a popup closed or
    // a tool put down: it is let go when another drawing is kept.
    std::uint64_t draws = 0;
    static constexpr std::uint64_t kStaleAfterDraws = 1024;
    std::uint64_t keptEpoch = 0;
    static constexpr std::size_t kSeenTransforms = 64;
    // Pictures of up to this many pixels are looked at for one colour when first drawn.
    static constexpr std::size_t kLookedAtFirstTime = 64 * 64;
    std::vector<TransformKey> seen; // Drawn once and not kept yet, oldest first.
    std::size_t transformedBytes = 0;

    // A kept drawing being made on the worker: the picture is drawn directly until it lands. The
    // worker reads the picture's pixels, which stop it before they change or go
    // (Image::readOffThread), and writes only `pixels`; its `done` runs while the canvas lives,
    // which withdraws what it still waits for when it goes or lets go of the screen left.
    struct KeptOnTheWay : OffThreadReader {
        TransformKey key;
        PixelRect covered;
        std::size_t bytes = 0;
        std::weak_ptr<BackgroundWork::Job> job;
        bool wanted = true;      // False once the picture changed or the canvas let go of it.
        bool leftBehind = false; // As Transformed::leftBehind.
        // The worker's, until delivered.
        Image pixels;
        PixmanImage wrapped;
        bool opaque = false;
        bool made = false;
        std::atomic<bool> stopping{false}; // Set by the main thread: the worker stops early.

        void stopReading() override { stop(); }
        // No longer wanted: not started, it never runs; under way, it stops at its next band.
        void stop() {
            wanted = false;
            stopping = true;
            if (!isDone()) BackgroundWork::shared().withdraw(job.lock());
        }
        bool isDone() const override {
            auto handle = job.lock();
            return !handle || BackgroundWork::isDelivered(handle);
        }
    };
    std::vector<std::shared_ptr<KeptOnTheWay>> onTheirWay;
    // The bytes those will keep, counted in keptDrawingBytes() from the start and in the budget.
    std::size_t onTheirWayBytes = 0;
    // Keeps this canvas's total and every canvas's total (keptDrawingBytes()) together.
    void countKept(std::ptrdiff_t delta) {
        transformedBytes += static_cast<std::size_t>(delta);
        keptDrawingBytesOfAllCanvases().fetch_add(static_cast<std::size_t>(delta),
                                                  std::memory_order_relaxed);
    }
    void dropKept() {
        transformed.clear();
        countKept(-static_cast<std::ptrdiff_t>(transformedBytes));
    }

    // Whether every pixel of a picture is opaque, remembered per change stamp; an opaque picture
    // drawn at full opacity replaces what is under it, which is cheaper than blending. And
    // whether its pixels are all one colour (see drawUniform).
    struct Opacity {
        std::uint64_t stamp = 0;
        bool seenOnce = false;
        bool opaque = false;
        bool uniformKnown = false;
        bool uniform = false;
        std::uint32_t colour = 0;
    };
    std::unordered_map<const Image*, Opacity> opacity;

    ~Impl() {
        withdrawOnTheirWay();
        dropKept();
        if (target) pixman_image_unref(target);
        for (pixman_image_t* m : solidMasks)
            if (m) pixman_image_unref(m);
    }

    pixman_image_t* targetImage(Image& image) {
        if (!target || targetData != std::as_const(image).data() || targetWidth != image.width() ||
            targetHeight != image.height()) {
            if (target) pixman_image_unref(target);
            target = nullptr;
            // Nothing is changed yet: each draw marks the box it writes (see run()).
            std::uint32_t* pixels = image.pixelsToChange({});
            targetData = pixels;
            targetWidth = image.width();
            targetHeight = image.height();
            if (!image.empty())
                target = pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width(), image.height(),
                                                  pixels, image.strideBytes());
        }
        return target;
    }

    // The draw of `source` over the request's area, in its mode and at its opacity; the paths
    // add what is theirs (shifts, direct pixels) before running it.
    Draw drawOf(const DrawRequest& r, pixman_image_t* source) {
        Draw draw;
        draw.mode = r.mode;
        draw.source = source;
        draw.mask = opacityMask(r.opacity);
        draw.area = r.area;
        return draw;
    }

    // Null for full opacity, so pixman takes its unmasked fast paths.
    pixman_image_t* opacityMask(std::uint8_t opacity) {
        if (opacity == 255) return nullptr;
        pixman_image_t*& m = solidMasks[opacity];
        if (!m) {
            pixman_color_t c{0, 0, 0, static_cast<std::uint16_t>(opacity * 257)};
            m = pixman_image_create_solid_fill(&c);
        }
        return m;
    }

    // The part (sx0, top, sw, sh) of `image` with its colour multiplied by its alpha, so erased
    // parts vanish and half-erased ones show half, as ordinary premultiplied pixels.
    std::uint32_t* shownPixels(const Image& image, int sx0, int top, int sw, int sh) {
        PixelBox redo{0, 0, sw, sh};
        if (shown.source == &image && shown.x0 == sx0 && shown.top == top && shown.width == sw &&
            shown.height == sh) {
            PixelBox changed = image.changedSince(shown.stamp);
            redo = PixelBox{changed.x0 - sx0, changed.y0 - top, changed.x1 - sx0, changed.y1 - top}
                       .intersect(redo);
        } else {
            shown.pixels.resize(static_cast<size_t>(sw) * sh);
        }
        if (!redo.empty()) {
            // pixman multiplies all four channels by the alpha; the alpha itself is put back.
            int w = redo.width(), h = redo.height();
            const std::uint32_t* in = image.row(top + redo.y0) + sx0 + redo.x0;
            std::uint32_t* out = shown.pixels.data() + static_cast<size_t>(redo.y0) * sw + redo.x0;
            PixmanImage original(wrapSource(in, w, h, image.strideBytes()));
            PixmanImage converted(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, out, sw * 4));
            pixman_image_composite32(PIXMAN_OP_SRC, original.get(), original.get(), converted.get(),
                                     0, 0, 0, 0, 0, 0, w, h);
            for (int y = 0; y < h; ++y) {
                const std::uint32_t* from = in + static_cast<size_t>(y) * image.width();
                std::uint32_t* to = out + static_cast<size_t>(y) * sw;
                for (int x = 0; x < w; ++x)
                    to[x] = (to[x] & 0x00FFFFFFu) | (from[x] & 0xFF000000u);
            }
        }
        shown.source = &image;
        shown.stamp = image.changeStamp();
        shown.x0 = sx0;
        shown.top = top;
        shown.width = sw;
        shown.height = sh;
        return shown.pixels.data();
    }

    bool isOpaque(const Image& image) {
        if (image.knownOpaque()) return true;
        Opacity& o = opacity[&image];
        if (o.stamp != image.changeStamp()) {
            // Seen for the first time in this state: a picture that changes every frame (a
            // render texture being drawn into) is never scanned.
            o = {image.changeStamp(), false, false};
            return false;
        }
        if (!o.seenOnce) lookAtOpacity(o, image);
        return o.opaque;
    }

    static void lookAtOpacity(Opacity& o, const Image& image) {
        o.seenOnce = true;
        o.opaque = allOpaque(image);
    }

    // Whether the picture is opaque, looked at now if it was not in this state: for a survey, to
    // which a large picture is worth the look (what it would hide costs more to draw).
    bool opaqueNow(const Image& image) {
        if (image.knownOpaque()) return true;
        Opacity& o = opacity[&image];
        if (o.stamp != image.changeStamp()) o = {image.changeStamp()};
        if (!o.seenOnce) lookAtOpacity(o, image);
        return o.opaque;
    }

    // Whether every pixel of the picture's part drawn through `map` (axis-aligned) is known to be
    // opaque, from what was looked at already: nothing is looked at or counted here.
    bool knownOpaque(const Image& image, int sx0, int top, int sw, int sh, const PixelMap& map) {
        if (image.knownOpaque()) return true;
        if (auto it = opacity.find(&image);
            it != opacity.end() && it->second.stamp == image.changeStamp()) {
            const Opacity& o = it->second;
            if (o.seenOnce && o.opaque) return true;
            if (o.uniformKnown && o.uniform && alphaOf(o.colour) == 0xFF) return true;
        }
        TransformKey key = TransformKey::of(image, sx0, top, sw, sh, map);
        return std::ranges::any_of(transformed,
                                   [&](const Transformed& t) { return t.key == key && t.opaque; });
    }

    // Whether all of a picture's pixels are `colour`. As for isOpaque, a picture is looked at only
    // when it comes round a second time in the same state, unless it is small; the look stops at
    // the first pixel that differs.
    bool isUniform(const Image& image, std::uint32_t& colour) {
        Opacity& o = opacity[&image];
        if (o.stamp != image.changeStamp()) {
            o = {image.changeStamp()};
            // A small picture costs less to look at than one resampling of it over the window
            // (the final screen's first flash: 3.9 ms at 1536 x 2048).
            if (static_cast<std::size_t>(image.width()) * image.height() > kLookedAtFirstTime)
                return false;
        }
        if (!o.uniformKnown) {
            o.uniformKnown = true;
            o.colour = image.row(0)[0];
            o.uniform = true;
            for (int y = 0; y < image.height() && o.uniform; ++y) {
                const std::uint32_t* row = image.row(y);
                for (int x = 0; x < image.width(); ++x)
                    if (row[x] != o.colour) {
                        o.uniform = false;
                        break;
                    }
            }
        }
        colour = o.colour;
        return o.uniform;
    }

    // A picture of one colour, scaled without turning (a flash or a shade stretched over the
    // window), is a fill of the pixels it covers: its resampled pixels would all be that colour,
    // so nothing is resampled or kept (a window-sized drawing of a 32 x 32 picture is 12 MB).
    bool drawUniform(Image& target, ColorMask mask, const DrawRequest& r) {
        std::uint32_t colour = 0;
        if (!isUniform(r.image, colour)) return false;
        // The opacity goes into the colour (the same rounding as pixman's mask): a solid through
        // a solid mask has no fast path, and the final screen's flash fading over the window took
        // 2.8 ms a frame at 1536 x 2048 that way.
        pixman_color_t pc = pixmanColor(scaleColor(colour, r.opacity));
        PixmanImage solid(pixman_image_create_solid_fill(&pc));
        if (!solid.get()) return false;
        Draw draw = drawOf(r, solid.get());
        draw.mask = nullptr;
        run(target, mask, draw);
        return true;
    }

    // After a scene switch (dropKeptDrawings) the buffers sized for the left screen's pictures
    // are let go, and its kept drawings are left behind: the next screen often shows the same
    // picture at the same place (every station's robot), and a drawing it takes over is a copy
    // instead of a resampling in its first frame. What the first frame does not draw goes at
    // its end (letGoOfDroppedDrawings), or at once with `all`.
    void letGoOfTheLeftScreen(bool all = false) {
        std::uint64_t epoch = keptDrawingsEpoch().load(std::memory_order_relaxed);
        if (epoch != keptEpoch) {
            keptEpoch = epoch;
            for (Transformed& t : transformed)
                t.leftBehind = true;
            for (const auto& keep : onTheirWay)
                keep->leftBehind = true;
            seen.clear();
            shown = {};
            eraser = {};
        }
        if (all) letGoOfLeftBehind(false);
    }
    // With `onWorker` the drawings are freed there (see BackgroundWork::letGo).
    void letGoOfLeftBehind(bool onWorker) {
        auto gone = std::make_shared<std::list<Transformed>>();
        for (auto it = transformed.begin(); it != transformed.end();) {
            auto next = std::next(it);
            if (it->leftBehind) {
                countKept(-static_cast<std::ptrdiff_t>(sizeOfKept(*it)));
                gone->splice(gone->end(), transformed, it);
            }
            it = next;
        }
        if (onWorker && !gone->empty()) BackgroundWork::shared().letGo(std::move(gone));
        std::vector<std::shared_ptr<KeptOnTheWay>> withdrawn;
        for (const auto& keep : onTheirWay)
            if (keep->leftBehind) withdrawn.push_back(keep);
        for (const auto& keep : withdrawn)
            keep->stop();
    }
    static std::size_t sizeOfKept(const Transformed& t) {
        return static_cast<std::size_t>(t.pixels.width()) * t.pixels.height() * 4;
    }

    // The cached drawing of `image`'s part through `map`, made now if there is none.
    Transformed* transformedFor(const Image& image, int sx0, int top, int sw, int sh,
                                const PixelMap& map, const PixelRect& covered, bool pad) {
        TransformKey key = TransformKey::of(image, sx0, top, sw, sh, map);
        for (auto it = transformed.begin(); it != transformed.end(); ++it) {
            if (it->key == key) {
                it->lastDrawn = draws;
                it->leftBehind = false;
                transformed.splice(transformed.begin(), transformed, it);
                return &transformed.front();
            }
        }
        std::size_t bytes = static_cast<std::size_t>(covered.width()) * covered.height() * 4;
        std::size_t budget =
            std::max(kMinTransformedBytes, static_cast<std::size_t>(targetWidth) * targetHeight *
                                               kTransformedBytesPerTargetPixel);
        if (covered.empty() || bytes > budget / 2) return nullptr;
        landLost();
        for (const auto& keep : onTheirWay) {
            if (keep->key == key) {
                keep->leftBehind = false; // Wanted by this screen too.
                return nullptr;
            }
        }
        // A drawing is kept only when its transform comes round a second time: a picture that
        // moves every frame is drawn directly, without the extra copy through the cache.
        auto seenBefore = std::find(seen.begin(), seen.end(), key);
        if (seenBefore == seen.end()) {
            if (seen.size() >= kSeenTransforms) seen.erase(seen.begin());
            seen.push_back(key);
            return nullptr;
        }
        seen.erase(seenBefore);
        // Older drawings of the same picture and part are of no more use.
        // Drawings of an older state of the picture never match again, a moving picture keeps
        // only its latest few, and what no draw has wanted for long is let go.
        int kept = 0;
        for (auto it = transformed.begin(); it != transformed.end();) {
            const TransformKey& k = it->key;
            bool same = k.source == &image && k.sx0 == sx0 && k.top == top;
            if ((same && (k.stamp != key.stamp || ++kept >= kTransformedPerPicture)) ||
                draws - it->lastDrawn > kStaleAfterDraws) {
                countKept(-static_cast<std::ptrdiff_t>(sizeOfKept(*it)));
                it = transformed.erase(it);
            } else {
                ++it;
            }
        }
        while (transformedBytes + onTheirWayBytes + bytes > budget && !transformed.empty()) {
            countKept(-static_cast<std::ptrdiff_t>(sizeOfKept(transformed.back())));
            transformed.pop_back();
        }
        if (transformedBytes + onTheirWayBytes + bytes > budget) return nullptr;
        keepOnTheWorker(image, key, covered, map, pad);
        return nullptr;
    }

    // The resampling of a whole picture takes a tick's time at tablet size, often in a tick that
    // redraws only a small box over it: it is made on the worker, and drawn from once it lands.
    void keepOnTheWorker(const Image& image, const TransformKey& key, const PixelRect& covered,
                         const PixelMap& map, bool pad) {
        auto keep = std::make_shared<KeptOnTheWay>();
        keep->key = key;
        keep->covered = covered;
        keep->bytes = static_cast<std::size_t>(covered.width()) * covered.height() * 4;
        const std::uint32_t* first = image.row(key.top) + key.sx0;
        int stride = image.strideBytes();
        auto work = [keep, first, stride, map, pad] {
            const PixelRect& c = keep->covered;
            keep->pixels = Image(c.width(), c.height());
            std::uint32_t* bits = keep->pixels.pixelsToChange({0, 0, c.width(), c.height()});
            keep->wrapped = PixmanImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, c.width(),
                                                                 c.height(), bits, c.width() * 4));
            PixmanImage src(wrapSource(first, keep->key.sw, keep->key.sh, stride));
            if (!keep->wrapped.get() || !src.get()) return;
            sampleThrough(src.get(), map, pad);
            // In bands of rows (each pixel is sampled as in one pass), so that a picture about
            // to change or go waits for one band at most.
            constexpr int kBandRows = 32;
            bool opaque = true;
            for (int y0 = 0; y0 < c.height(); y0 += kBandRows) {
                BackgroundWork::pausePoint();
                if (keep->stopping.load(std::memory_order_relaxed)) return;
                int rows = std::min(kBandRows, c.height() - y0);
                pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, keep->wrapped.get(),
                                         c.x0, c.y0 + y0, 0, 0, 0, y0, c.width(), rows);
                opaque = opaque && allOpaque(bits + static_cast<std::size_t>(y0) * c.width(),
                                             static_cast<std::size_t>(rows) * c.width());
            }
            keep->opaque = opaque;
            keep->made = true;
        };
        onTheirWayBytes += keep->bytes;
        keptDrawingBytesOfAllCanvases().fetch_add(keep->bytes, std::memory_order_relaxed);
        onTheirWay.push_back(keep);
        // Handed over before the picture learns of it: the job's handle is the reader's.
        keep->job =
            BackgroundWork::shared().runWhenIdle(std::move(work), [this, keep] { land(*keep); });
        image.readOffThread(keep);
    }

    // A kept drawing's job delivered: kept if it was made and is still wanted, else let go of.
    void land(KeptOnTheWay& keep) {
        auto at = std::find_if(onTheirWay.begin(), onTheirWay.end(),
                               [&](const auto& k) { return k.get() == &keep; });
        if (at == onTheirWay.end()) return;
        std::shared_ptr<KeptOnTheWay> holder = std::move(*at);
        onTheirWay.erase(at);
        onTheirWayBytes -= keep.bytes;
        if (keep.wanted && keep.made) {
            Transformed entry;
            entry.key = keep.key;
            entry.lastDrawn = draws;
            entry.covered = keep.covered;
            entry.pixels = std::move(keep.pixels);
            entry.wrapped = std::move(keep.wrapped);
            entry.opaque = keep.opaque;
            entry.leftBehind = keep.leftBehind;
            transformedBytes += keep.bytes; // Counted in every canvas's total since it started.
            transformed.push_front(std::move(entry));
        } else {
            keptDrawingBytesOfAllCanvases().fetch_sub(keep.bytes, std::memory_order_relaxed);
        }
        keep.pixels = {};
        keep.wrapped = {};
    }

    // The kept drawings on their way are no longer wanted: those not started never are, those
    // under way are waited for; each lands (and is let go of) now.
    void withdrawOnTheirWay() {
        std::vector<std::shared_ptr<KeptOnTheWay>> withdrawn = onTheirWay;
        for (const auto& keep : withdrawn)
            keep->stop();
        landLost();
    }

    // A delivery dropped unrun (the director reset between runs) leaves its job gone, the worker
    // done with it and nothing to land it.
    void landLost() {
        std::vector<std::shared_ptr<KeptOnTheWay>> lost;
        for (const auto& keep : onTheirWay)
            if (keep->job.expired()) lost.push_back(keep);
        for (const auto& keep : lost) {
            keep->wanted = false;
            land(*keep);
        }
    }

    // Makes pixman sample `src` through `map`, bilinear. With `pad` its border texels repeat, so
    // a scaled picture has hard edges (the pixels whose centres it covers, and a stretched
    // background has no faded rim); without, a turned picture fades out over half a texel at its
    // edges, which antialiases them.
    static void sampleThrough(pixman_image_t* src, const PixelMap& map, bool pad) {
        pixman_transform_t inverse = map.inversePixman();
        pixman_image_set_transform(src, &inverse);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        if (pad) pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    }

    // `image`'s part (sx0, top, sw, sh) through `map`, bilinear, into `dest`, whose pixel (0, 0)
    // stands for the target pixel (covered.x0, covered.y0). The source is sampled at the target
    // pixels' own coordinates, exactly as a direct drawing samples it. False if pixman could not
    // wrap the picture.
    static bool resample(const Image& image, int sx0, int top, int sw, int sh, const PixelMap& map,
                         bool pad, const PixelRect& covered, pixman_image_t* dest) {
        PixmanImage src(wrapSource(image.row(top) + sx0, sw, sh, image.strideBytes()));
        if (!src.get()) return false;
        sampleThrough(src.get(), map, pad);
        pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, dest, covered.x0, covered.y0, 0,
                                 0, 0, 0, covered.width(), covered.height());
        return true;
    }

    PixelRect clipArea() const {
        PixelRect bounds{0, 0, targetWidth, targetHeight};
        return hasClip ? bounds.intersect(clip) : bounds;
    }
    // Where draws may land, in the pixels they are worked out in, before the shift moves them.
    PixelRect drawableArea() const {
        PixelRect area = clipArea();
        return {area.x0 - shiftX, area.y0 - shiftY, area.x1 - shiftX, area.y1 - shiftY};
    }

    // Erasing alpha alone (the polish station's eraser): only the source's coverage is needed,
    // so it is drawn into an alpha-only scratch and the target's alpha multiplied by its
    // complement, as pixman's OUT_REVERSE rounds it, leaving the colours alone.
    void eraseAlpha(const Draw& draw, std::uint32_t* base, int targetWidth) {
        const PixelRect& area = draw.area;
        int w = area.width(), h = area.height();
        auto mul = [](unsigned a, unsigned b) {
            unsigned t = a * b + 0x80u;
            return ((t >> 8) + t) >> 8;
        };
        if (draw.bits) {
            for (int y = 0; y < h; ++y) {
                std::uint32_t* row =
                    base + static_cast<size_t>(area.y0 + y) * targetWidth + area.x0;
                const std::uint32_t* src =
                    draw.bits + static_cast<size_t>(area.y0 + y - draw.shiftY) * draw.bitsPerRow +
                    (area.x0 - draw.shiftX);
                for (int x = 0; x < w; ++x) {
                    unsigned cover = src[x] >> 24;
                    if (draw.opacity != 255) cover = mul(cover, draw.opacity);
                    if (cover == 0) continue;
                    row[x] = (row[x] & 0x00FFFFFFu) | (mul(row[x] >> 24, 255u - cover) << 24);
                }
            }
            return;
        }
        int stride = (w + 3) & ~3;
        coverage.resize(static_cast<size_t>(stride) * h);
        PixmanImage alpha(pixman_image_create_bits(
            PIXMAN_a8, w, h, reinterpret_cast<std::uint32_t*>(coverage.data()), stride));
        if (!alpha.get()) return;
        pixman_image_composite32(PIXMAN_OP_SRC, draw.source, draw.mask, alpha.get(),
                                 area.x0 - draw.shiftX, area.y0 - draw.shiftY,
                                 area.x0 - draw.maskShiftX, area.y0 - draw.maskShiftY, 0, 0, w, h);
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = base + static_cast<size_t>(area.y0 + y) * targetWidth + area.x0;
            const std::uint8_t* cover = coverage.data() + static_cast<size_t>(y) * stride;
            for (int x = 0; x < w; ++x) {
                if (cover[x] == 0) continue;
                row[x] = (row[x] & 0x00FFFFFFu) | (mul(row[x] >> 24, 255u - cover[x]) << 24);
            }
        }
    }

    // An eraser is resampled once for its size and then laid down at whole pixels as it moves:
    // a sub-pixel shift of a soft brush cannot be seen, a resampling per touch move can be felt.
    void drawEraser(Image& target, ColorMask mask, const DrawRequest& r) {
        const Image& image = r.image;
        const PixelMap& map = r.map;
        if (eraser.source != &image || eraser.stamp != image.changeStamp() || eraser.sx0 != r.sx0 ||
            eraser.top != r.top || eraser.sw != r.sw || eraser.sh != r.sh || eraser.a != map.a ||
            eraser.d != map.d) {
            PixelMap atOrigin = map;
            atOrigin.tx = atOrigin.ty = 0;
            eraser.covered = atOrigin.pixelsCovered(r.sw, r.sh);
            if (eraser.covered.empty()) return;
            eraser.pixels.assign(
                static_cast<size_t>(eraser.covered.width()) * eraser.covered.height(), 0);
            PixmanImage scratch(pixman_image_create_bits(
                PIXMAN_a8r8g8b8, eraser.covered.width(), eraser.covered.height(),
                eraser.pixels.data(), eraser.covered.width() * 4));
            if (!scratch.get() || !resample(image, r.sx0, r.top, r.sw, r.sh, atOrigin, true,
                                            eraser.covered, scratch.get()))
                return;
            eraser.source = &image;
            eraser.stamp = image.changeStamp();
            eraser.sx0 = r.sx0;
            eraser.top = r.top;
            eraser.sw = r.sw;
            eraser.sh = r.sh;
            eraser.a = map.a;
            eraser.d = map.d;
        }
        int px =
            static_cast<int>(std::clamp(std::floor(map.tx + 0.5), -1e9, 1e9)) + eraser.covered.x0;
        int py =
            static_cast<int>(std::clamp(std::floor(map.ty + 0.5), -1e9, 1e9)) + eraser.covered.y0;
        Draw draw;
        draw.mode = r.mode;
        draw.area =
            PixelRect{px, py, px + eraser.covered.width(), py + eraser.covered.height()}.intersect(
                drawableArea());
        if (draw.area.empty()) return;
        draw.shiftX = px;
        draw.shiftY = py;
        draw.bits = eraser.pixels.data();
        draw.bitsPerRow = eraser.covered.width();
        draw.opacity = r.opacity;
        run(target, mask, draw);
    }

    // What the draw would keep (not a copy, an eraser or a fill of one colour) is sighted twice,
    // so its drawing is made on the worker (see transformedFor).
    void keepAhead(const Image& image, int sx0, int top, int sw, int sh, const PixelMap& map,
                   bool copy, bool keeps, Mode mode, ColorMask mask) {
        if (copy || !keeps || image.colorKeptUnderAlpha()) return;
        bool pad = map.isAxisAligned();
        if (mode == Mode::OutReverse && mask == kColorMaskAlphaOnly && pad) return;
        std::uint32_t colour = 0;
        if (pad && isUniform(image, colour)) return;
        PixelRect covered = pad ? map.pixelsCovered(sw, sh) : map.hull(sw, sh);
        for (int i = 0; i < 2; ++i)
            if (transformedFor(image, sx0, top, sw, sh, map, covered, pad)) return;
    }

    // Draws from the picture as it was resampled for this very transform. False when no drawing
    // is kept for it (yet), which leaves the draw to drawDirect.
    bool drawKept(Image& target, ColorMask mask, const DrawRequest& r) {
        bool pad = r.map.isAxisAligned();
        PixelRect covered = pad ? r.map.pixelsCovered(r.sw, r.sh) : r.map.hull(r.sw, r.sh);
        Transformed* kept = transformedFor(r.image, r.sx0, r.top, r.sw, r.sh, r.map, covered, pad);
        if (!kept) return false;
        drawFromKept(target, mask, r, *kept);
        return true;
    }

    // Draws from the drawing `lender` keeps for this very transform, leaving it as it is. False
    // when it keeps none.
    bool drawBorrowed(Image& target, ColorMask mask, const DrawRequest& r, const Impl& lender) {
        TransformKey key = TransformKey::of(r.image, r.sx0, r.top, r.sw, r.sh, r.map);
        auto kept = std::ranges::find_if(lender.transformed,
                                         [&](const Transformed& t) { return t.key == key; });
        if (kept == lender.transformed.end()) return false;
        drawFromKept(target, mask, r, *kept);
        return true;
    }

    void drawFromKept(Image& target, ColorMask mask, const DrawRequest& r,
                      const Transformed& kept) {
        Draw draw;
        draw.mode = r.mode;
        if (r.mode == Mode::Over && kept.opaque && r.opacity == 255 && mask == kColorMaskAll)
            draw.mode = Mode::Source;
        draw.source = kept.wrapped.get();
        draw.bits = kept.pixels.data();
        draw.bitsPerRow = kept.pixels.width();
        draw.opacity = r.opacity;
        draw.mask = opacityMask(r.opacity);
        draw.area = r.area;
        draw.shiftX = kept.covered.x0;
        draw.shiftY = kept.covered.y0;
        run(target, mask, draw);
    }

    // The picture's part as it is shown: its own pixels, or, for a picture with colour kept under
    // erased alpha drawn normally, that colour multiplied by the alpha. Null if pixman fails.
    PixmanImage shownSource(const DrawRequest& r, Mode mode, const std::uint32_t*& pixels,
                            int& strideBytes) {
        pixels = r.image.row(r.top) + r.sx0;
        strideBytes = r.image.strideBytes();
        if (mode == Mode::Over && r.image.colorKeptUnderAlpha()) {
            pixels = shownPixels(r.image, r.sx0, r.top, r.sw, r.sh);
            strideBytes = r.sw * 4;
        }
        return PixmanImage(wrapSource(pixels, r.sw, r.sh, strideBytes));
    }

    // A picture that kept its colour under erased alpha, blended normally at scale 1: its colours
    // read as opaque, through its own alpha as the mask, are exactly its shown pixels, so pixman
    // multiplies and blends in one pass with no converted copy (the polish station's first rub
    // converted its whole dirt layer, 1.4 M pixels at 1536 x 2048, into fresh memory first).
    void drawColourTimesAlpha(Image& target, ColorMask mask, const DrawRequest& r, int ox, int oy) {
        const std::uint32_t* first = r.image.row(r.top) + r.sx0;
        PixmanImage colours(pixman_image_create_bits(
            PIXMAN_x8r8g8b8, r.sw, r.sh, const_cast<std::uint32_t*>(first), r.image.strideBytes()));
        PixmanImage alpha(wrapSource(first, r.sw, r.sh, r.image.strideBytes()));
        if (!colours.get() || !alpha.get()) return;
        Draw draw = drawOf(r, colours.get());
        draw.mask = alpha.get();
        draw.shiftX = draw.maskShiftX = ox;
        draw.shiftY = draw.maskShiftY = oy;
        run(target, mask, draw);
    }

    // Axis-aligned at scale 1: an exact copy with the picture's pixel (0, 0) at target pixel
    // (ox, oy); an opaque whole picture drawn normally replaces what is under it.
    void drawCopy(Image& target, ColorMask mask, const DrawRequest& r, int ox, int oy) {
        Mode mode = r.mode;
        if (mode == Mode::Over && r.opacity == 255 && mask == kColorMaskAll && r.wholePicture &&
            !r.image.colorKeptUnderAlpha() && isOpaque(r.image)) {
            mode = Mode::Source;
            PixelRect landing{ox + shiftX, oy + shiftY, ox + shiftX + r.sw, oy + shiftY + r.sh};
            if (watching && landing.intersect(watched) == watched) covered = true;
        }
        if (mode == Mode::Over && r.opacity == 255 && mask == kColorMaskAll &&
            r.image.colorKeptUnderAlpha()) {
            drawColourTimesAlpha(target, mask, r, ox, oy);
            return;
        }
        const std::uint32_t* pixels = nullptr;
        int stride = 0;
        PixmanImage src = shownSource(r, mode, pixels, stride);
        if (!src.get()) return;
        Draw draw = drawOf(r, src.get());
        draw.mode = mode;
        draw.shiftX = ox;
        draw.shiftY = oy;
        draw.bits = pixels;
        draw.bitsPerRow = stride / 4;
        draw.opacity = r.opacity;
        run(target, mask, draw);
    }

    // Scaled or turned, resampled from the picture in this draw. pixman has fast paths only for
    // pictures scaled without turning or mirroring: a turned or mirrored one blended normally is
    // resampled by drawBilinearOver, with pixman's arithmetic, over only the pixels it reaches. In
    // other blends the box of a turned picture, whose corners the picture does not reach (pixman
    // would sample them all the same, to transparent), is drawn in bands of rows, each over the
    // columns it can reach.
    void drawDirect(Image& target, ColorMask mask, const DrawRequest& r) {
        ++resampled;
        const std::uint32_t* pixels = nullptr;
        int stride = 0;
        PixmanImage src = shownSource(r, r.mode, pixels, stride);
        if (!src.get()) return;
        if (r.mode == Mode::Over && mask == kColorMaskAll &&
            (!r.map.isAxisAligned() || r.map.a < 0)) {
            PixelRect area{r.area.x0 + shiftX, r.area.y0 + shiftY, r.area.x1 + shiftX,
                           r.area.y1 + shiftY};
            if (!targetImage(target) || area.empty()) return;
            BilinearSource source{pixels, r.sw, r.sh, stride / 4, r.map.isAxisAligned()};
            drawBilinearOver(source, r.map.inversePixman(), r.opacity, target.pixelsToChange(area),
                             target.width(), area, shiftX, shiftY);
            return;
        }
        sampleThrough(src.get(), r.map, r.map.isAxisAligned());
        Draw draw = drawOf(r, src.get());
        if (r.map.isAxisAligned()) {
            run(target, mask, draw);
            return;
        }
        constexpr int kBandRows = 16;
        for (int y0 = r.area.y0; y0 < r.area.y1; y0 += kBandRows) {
            int y1 = std::min(y0 + kBandRows, r.area.y1);
            draw.area = r.map.columnsReached(r.sw, r.sh, y0, y1).intersect(r.area);
            if (!draw.area.empty()) run(target, mask, draw);
        }
    }

    // Draws `draw` into the target, through a scratch copy of the touched area when some channels
    // must be kept as they are.
    void run(Image& target, ColorMask mask, const Draw& unshifted) {
        Draw draw = unshifted;
        if (shiftX != 0 || shiftY != 0) {
            // Sampled where it was worked out, landing shifted.
            draw.area = {draw.area.x0 + shiftX, draw.area.y0 + shiftY, draw.area.x1 + shiftX,
                         draw.area.y1 + shiftY};
            draw.shiftX += shiftX;
            draw.shiftY += shiftY;
            draw.maskShiftX += shiftX;
            draw.maskShiftY += shiftY;
        }
        pixman_image_t* dst = targetImage(target);
        if (!dst || draw.area.empty()) return;
        std::uint32_t bits = writeBits(mask);
        if (bits == 0) return;
        if (bits == 0xFFFFFFFFu && draw.mode == Mode::Over && !draw.mask &&
            target.knownTransparent(draw.area)) {
            // Over transparent pixels a premultiplied source is itself: written, not blended
            // (a fresh render texture's first drawing).
            Draw written = draw;
            written.mode = Mode::Source;
            target.pixelsToChange(draw.area);
            composite(written, dst, 0, 0);
            return;
        }
        // pixman writes behind the picture's back; only the drawn area counts as changed.
        std::uint32_t* base = target.pixelsToChange(draw.area);
        if (bits == 0xFFFFFFFFu) {
            composite(draw, dst, 0, 0);
            return;
        }
        const PixelRect& area = draw.area;
        const Image& pixels = target;
        int w = area.width(), h = area.height();
        if (draw.mode == Mode::OutReverse && bits == 0xFF000000u) {
            eraseAlpha(draw, base, pixels.width());
            target.setColorKeptUnderAlpha(true);
            return;
        }
        scratch.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(scratch.data() + static_cast<size_t>(y) * w,
                        pixels.row(area.y0 + y) + area.x0, static_cast<size_t>(w) * 4);
        PixmanImage copy(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, scratch.data(), w * 4));
        composite(draw, copy.get(), area.x0, area.y0);
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = base + static_cast<size_t>(area.y0 + y) * pixels.width() + area.x0;
            const std::uint32_t* drawn = scratch.data() + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x)
                row[x] = (row[x] & ~bits) | (drawn[x] & bits);
        }
        if (mask.alpha) target.setColorKeptUnderAlpha(true);
    }
};

std::size_t Canvas::keptDrawingBytes() {
    return keptDrawingBytesOfAllCanvases().load(std::memory_order_relaxed);
}

void Canvas::dropKeptDrawings() {
    keptDrawingsEpoch().fetch_add(1, std::memory_order_relaxed);
}

void Canvas::letGoOfDroppedDrawings() {
    impl_->letGoOfTheLeftScreen(true);
}

void Canvas::handOverDroppedDrawings() {
    impl_->letGoOfTheLeftScreen();
    impl_->letGoOfLeftBehind(true);
}

Canvas::Canvas(Image& target) : target_(target), impl_(std::make_unique<Impl>()) {}

Canvas::~Canvas() {
    if (lendingCanvas == this) lendingCanvas = nullptr;
}

void Canvas::lendKeptDrawings() {
    lendingCanvas = this;
}

std::uint64_t Canvas::resampledCount() const {
    return impl_->resampled;
}

void Canvas::setClip(const Rect& rect) {
    if (rect.isEmpty()) {
        resetClip();
        return;
    }
    int h = target_.height();
    impl_->clip = {roundToInt(rect.minX()), h - roundToInt(rect.maxY()), roundToInt(rect.maxX()),
                   h - roundToInt(rect.minY())};
    impl_->hasClip = true;
}

void Canvas::beginSurvey() {
    impl_->surveying = true;
    impl_->surveyed.clear();
}

std::vector<Canvas::Cover> Canvas::endSurvey() {
    impl_->surveying = false;
    std::vector<Cover> covers;
    const auto& all = impl_->surveyed;
    for (const Impl::Surveyed& s : all) {
        auto same = [&](const Impl::Surveyed& o) {
            return o.draw.picture == s.draw.picture && o.draw.toTarget == s.draw.toTarget &&
                   o.draw.part == s.draw.part;
        };
        if (s.covers && std::ranges::count_if(all, same) == 1) covers.push_back(s.draw);
    }
    impl_->surveyed.clear();
    return covers;
}

void Canvas::beginKeepingAhead() {
    impl_->surveying = true;
    impl_->keepingAhead = true;
}

void Canvas::endKeepingAhead() {
    impl_->surveying = false;
    impl_->keepingAhead = false;
    impl_->surveyed.clear();
}

bool Canvas::isKeepingAhead() const {
    return impl_->keepingAhead;
}

void Canvas::drawFrom(const Cover& cover) {
    impl_->skipping = true;
    impl_->skipEnded = false;
    impl_->skipTo = cover;
}

bool Canvas::endSkip() {
    impl_->skipping = false;
    return std::exchange(impl_->skipEnded, false);
}

void Canvas::setPixelShift(int dx, int dy) {
    impl_->shiftX = dx;
    impl_->shiftY = dy;
}

void Canvas::watchForCover(const PixelBox& box) {
    impl_->watching = true;
    impl_->watched = box;
    impl_->covered = box.empty();
}

bool Canvas::endCoverWatch() {
    impl_->watching = false;
    return impl_->covered;
}

bool Canvas::isClipped() const {
    return impl_->hasClip;
}

bool Canvas::mayTouch(const Rect& local, const AffineTransform& toTarget) const {
    Rect box = toTarget.applyToRect(local);
    int h = target_.height();
    PixelRect pixels{static_cast<int>(std::floor(box.minX())) - 1,
                     h - static_cast<int>(std::ceil(box.maxY())) - 1,
                     static_cast<int>(std::ceil(box.maxX())) + 1,
                     h - static_cast<int>(std::floor(box.minY())) + 1};
    PixelRect open{0, 0, target_.width(), h};
    if (impl_->hasClip) open = open.intersect(impl_->clip);
    // Drawn shifted, the drawing lands that much further on.
    pixels = {pixels.x0 + impl_->shiftX, pixels.y0 + impl_->shiftY, pixels.x1 + impl_->shiftX,
              pixels.y1 + impl_->shiftY};
    return !pixels.intersect(open).empty();
}

void Canvas::resetClip() {
    impl_->hasClip = false;
    impl_->clip = {};
}

void Canvas::clear(float r, float g, float b, float a) {
    if (noted_) {
        noted_->push_back({});
        return;
    }
    if (target_.empty() || impl_->surveying || impl_->skipping) return;
    if (!impl_->targetImage(target_)) return;
    auto channel = [](float v) {
        return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    unsigned alpha = channel(a);
    auto pre = [alpha](unsigned c) { return static_cast<std::uint8_t>((c * alpha + 127) / 255); };
    std::uint32_t color =
        argb(static_cast<std::uint8_t>(alpha), pre(channel(r)), pre(channel(g)), pre(channel(b)));
    PixelRect area = impl_->clipArea();
    if (area.empty()) return;
    std::uint32_t bits = writeBits(colorMask_);
    // Clearing pixels known transparent to transparent changes nothing (a fresh render texture).
    if ((color & bits) != 0 || !target_.knownTransparent(area)) {
        std::uint32_t* base = target_.pixelsToChange(area);
        if (bits == 0xFFFFFFFFu) {
            pixman_color_t pc = pixmanColor(color);
            pixman_box32_t box{area.x0, area.y0, area.x1, area.y1};
            pixman_image_fill_boxes(PIXMAN_OP_SRC, impl_->target, &pc, 1, &box);
        } else {
            for (int y = area.y0; y < area.y1; ++y) {
                std::uint32_t* row = base + static_cast<size_t>(y) * target_.width();
                for (int x = area.x0; x < area.x1; ++x)
                    row[x] = (row[x] & ~bits) | (color & bits);
            }
        }
    }
    bool whole =
        area.x0 == 0 && area.y0 == 0 && area.x1 == target_.width() && area.y1 == target_.height();
    if (bits == 0xFFFFFFFFu && whole) target_.setColorKeptUnderAlpha(false);
    if (bits != 0xFFFFFFFFu && colorMask_.alpha) target_.setColorKeptUnderAlpha(true);
}

void Canvas::fillRect(const Rect& local, const AffineTransform& toTarget,
                      std::uint32_t premultipliedArgb, std::uint8_t opacity, BlendFunc blend) {
    if (noted_) {
        noted_->push_back({});
        return;
    }
    if (target_.empty() || local.isEmpty() || opacity == 0) return;
    if (impl_->surveying || impl_->skipping) return;
    impl_->targetImage(target_);
    Mode mode = modeFor(blend);
    std::uint32_t color =
        opacity == 255 ? premultipliedArgb : scaleColor(premultipliedArgb, opacity);
    pixman_color_t pc = pixmanColor(color);
    PixmanImage solid(pixman_image_create_solid_fill(&pc));

    // Target pixels of the rectangle's corners, y flipped.
    double H = target_.height();
    auto corner = [&](float x, float y) {
        Point p = toTarget.apply({x, y});
        return std::pair<double, double>{p.x, H - p.y};
    };
    std::array<std::pair<double, double>, 4> q = {
        corner(local.minX(), local.minY()), corner(local.maxX(), local.minY()),
        corner(local.maxX(), local.maxY()), corner(local.minX(), local.maxY())};
    PixelMap map{toTarget.a, -toTarget.b, toTarget.c, -toTarget.d, 0, 0};
    Draw draw;
    draw.mode = mode;
    draw.source = solid.get();
    PixmanImage coverage;
    std::vector<std::uint8_t> coverageBits;
    if (map.isAxisAligned()) {
        double x0 = std::min({q[0].first, q[1].first, q[2].first}),
               x1 = std::max({q[0].first, q[1].first, q[2].first});
        double y0 = std::min({q[0].second, q[1].second, q[2].second}),
               y1 = std::max({q[0].second, q[1].second, q[2].second});
        PixelRect r{static_cast<int>(std::floor(x0 + 0.5)), static_cast<int>(std::floor(y0 + 0.5)),
                    static_cast<int>(std::floor(x1 + 0.5)), static_cast<int>(std::floor(y1 + 0.5))};
        draw.area = r.intersect(impl_->drawableArea());
        if (draw.area.empty()) return;
        impl_->run(target_, colorMask_, draw);
        return;
    }
    // A turned rectangle: its antialiased coverage, as two triangles, becomes the mask.
    double minX = q[0].first, maxX = minX, minY = q[0].second, maxY = minY;
    for (auto [x, y] : q) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    PixelRect hull{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
                   static_cast<int>(std::ceil(maxX)), static_cast<int>(std::ceil(maxY))};
    draw.area = hull.intersect(impl_->drawableArea());
    if (draw.area.empty()) return;
    int w = draw.area.width(), h = draw.area.height();
    int stride = (w + 3) & ~3;
    coverageBits.assign(static_cast<size_t>(stride) * h, 0);
    coverage = PixmanImage(pixman_image_create_bits(
        PIXMAN_a8, w, h, reinterpret_cast<std::uint32_t*>(coverageBits.data()), stride));
    auto fixedPoint = [&](std::pair<double, double> p) {
        return pixman_point_fixed_t{pixman_double_to_fixed(p.first - draw.area.x0),
                                    pixman_double_to_fixed(p.second - draw.area.y0)};
    };
    pixman_triangle_t triangles[2] = {{fixedPoint(q[0]), fixedPoint(q[1]), fixedPoint(q[2])},
                                      {fixedPoint(q[0]), fixedPoint(q[2]), fixedPoint(q[3])}};
    pixman_add_triangles(coverage.get(), 0, 0, 2, triangles);
    draw.mask = coverage.get();
    draw.maskShiftX = draw.area.x0;
    draw.maskShiftY = draw.area.y0;
    impl_->run(target_, colorMask_, draw);
}

void Canvas::drawImage(const ImageDraw& draw) {
    if (!draw.image) return;
    ColorMask was = colorMask_;
    colorMask_ = draw.mask;
    drawImage(*draw.image, draw.toTarget, draw.opacity, draw.blend,
              draw.part ? &draw.source : nullptr);
    colorMask_ = was;
}

void Canvas::drawImage(const Image& image, const AffineTransform& toTarget, std::uint8_t opacity,
                       BlendFunc blend, const Rect* source) {
    if (noted_) {
        // Drawn clipped or shifted, the same call would not give the same pixels elsewhere.
        bool plain = !impl_->hasClip && impl_->shiftX == 0 && impl_->shiftY == 0;
        noted_->push_back(plain
                              ? ImageDraw{&image, image.changeStamp(), toTarget, opacity, blend,
                                          source != nullptr, source ? *source : Rect{}, colorMask_}
                              : ImageDraw{});
        return;
    }
    if (image.empty() || target_.empty() || opacity == 0) return;
    if (!impl_->targetImage(target_)) return;

    // The part of the picture to draw, in its pixels (rows from the top).
    int iw = image.width(), ih = image.height();
    int sx0 = 0, sx1 = iw, top = 0, bottom = ih;
    if (source) {
        sx0 = std::clamp(roundToInt(source->minX()), 0, iw);
        sx1 = std::clamp(roundToInt(source->maxX()), 0, iw);
        top = std::clamp(ih - roundToInt(source->maxY()), 0, ih);
        bottom = std::clamp(ih - roundToInt(source->minY()), 0, ih);
        if (sx1 <= sx0 || bottom <= top) return;
    }
    int sw = sx1 - sx0, sh = bottom - top;
    PixelRect part{sx0, top, sx1, bottom};
    if (impl_->skipping) {
        const Cover& to = impl_->skipTo;
        if (to.picture != &image || to.toTarget != toTarget || to.part != part) return;
        impl_->skipping = false;
        impl_->skipEnded = true;
    }
    if (!impl_->surveying) {
        impl_->letGoOfTheLeftScreen();
        ++impl_->draws;
    }

    // Source pixel (u, v) is local point (u + sx0, ih - top - v); the target flips y again.
    const AffineTransform& t = toTarget;
    double H = target_.height();
    double lx0 = sx0, ly0 = ih - top;
    PixelMap map{t.a, -static_cast<double>(t.b),    -static_cast<double>(t.c),
                 t.d, t.a * lx0 + t.c * ly0 + t.tx, H - (t.b * lx0 + t.d * ly0 + t.ty)};
    if (std::abs(map.det()) < 1e-9) return;

    // Where the picture lands, worked out first: a draw outside the clip costs nothing more.
    PixelRect area;
    int ox = 0, oy = 0;
    bool copy = map.isUnscaledTranslation(ox, oy);
    if (copy) {
        area = PixelRect{ox, oy, ox + sw, oy + sh};
    } else if (map.isAxisAligned()) {
        area = map.pixelsCovered(sw, sh);
    } else {
        area = map.hull(sw, sh);
    }
    area = area.intersect(impl_->drawableArea());
    if (area.empty()) return;
    if (impl_->keepingAhead) {
        impl_->keepAhead(image, sx0, top, sw, sh, map, copy, keepsDrawings_, modeFor(blend),
                         colorMask_);
        return;
    }
    if (impl_->surveying) {
        // A picture not looked at yet (the final screen's taken picture, on its first frame) is
        // looked at when it lies over a quarter of the clip or more.
        bool covers = modeFor(blend) == Mode::Over && opacity == 255 &&
                      colorMask_ == kColorMaskAll && !image.colorKeptUnderAlpha() &&
                      impl_->shiftX == 0 && impl_->shiftY == 0 && (copy || map.isAxisAligned()) &&
                      (impl_->knownOpaque(image, sx0, top, sw, sh, map) ||
                       (area.area() * 4 >= impl_->clipArea().area() && impl_->opaqueNow(image)));
        impl_->surveyed.push_back({{area, &image, toTarget, part}, covers});
        return;
    }

    DrawRequest request{image,          sx0,    top, sw, sh, source == nullptr, map, area,
                        modeFor(blend), opacity};
    if (!copy && request.mode == Mode::OutReverse && colorMask_ == kColorMaskAlphaOnly &&
        map.isAxisAligned() && map.a > 0 && map.d > 0) {
        impl_->drawEraser(target_, colorMask_, request);
        return;
    }
    if (!copy && map.isAxisAligned() && !image.colorKeptUnderAlpha() &&
        impl_->drawUniform(target_, colorMask_, request))
        return;
    if (!copy && keepsDrawings_ && !image.colorKeptUnderAlpha() &&
        impl_->drawKept(target_, colorMask_, request))
        return;
    if (!copy && !keepsDrawings_ && lendingCanvas && lendingCanvas != this &&
        !image.colorKeptUnderAlpha() &&
        impl_->drawBorrowed(target_, colorMask_, request, *lendingCanvas->impl_))
        return;
    if (copy)
        impl_->drawCopy(target_, colorMask_, request, ox, oy);
    else
        impl_->drawDirect(target_, colorMask_, request);
}

} // namespace engine
