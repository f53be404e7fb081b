#include "game/workshop/gx_mask_spa.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/blend.h"
#include "engine/render/prepared_image.h"
#include "engine/scene/render_texture.h"
#include "engine/scene/sprite.h"

namespace game {

namespace {

// The mask erases: the destination keeps (1 - mask alpha) of its alpha.
constexpr engine::BlendFunc kMaskBlend{engine::GL_ZERO, engine::GL_ONE_MINUS_SRC_ALPHA};
// The masked picture is laid over the screen with ordinary alpha blending.
constexpr engine::BlendFunc kShowBlend{engine::GL_SRC_ALPHA, engine::GL_ONE_MINUS_SRC_ALPHA};

// Pixels kept around the object's box, for the bilinear fringe of a scaled or turned drawing.
constexpr float kFringe = 2;
// The second texture lies beneath the first.
constexpr int kSecondZ = -1;

// The window-space hull of a node and everything under it, visible or not.
engine::Rect subtreeBox(const engine::Node& node) {
    engine::Size size = node.getContentSize();
    engine::Rect box = node.nodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
    for (const engine::Node* child : node.getChildren())
        box = box.unionWith(subtreeBox(*child));
    return box;
}

// The part of the window, in whole pixels (at least one), that a texture over `covered` and its
// fringe holds in a window of `width` x `height`.
engine::Rect textureBoxOver(const engine::Rect& covered, float width, float height) {
    engine::Rect fringed{covered.minX() - kFringe, covered.minY() - kFringe,
                         covered.size.width + 2 * kFringe, covered.size.height + 2 * kFringe};
    engine::Rect box = fringed.intersection({0, 0, width, height});
    float x0 = std::floor(box.minX()), y0 = std::floor(box.minY());
    float x1 = std::max(std::ceil(box.maxX()), x0 + 1);
    float y1 = std::max(std::ceil(box.maxY()), y0 + 1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The memory prepareTextureLike asked the worker for.
engine::PreparedImage& prepared() {
    static engine::PreparedImage texture;
    return texture;
}
int madeInPreparedMemory = 0;

// What the worker drew into that memory ahead (empty: nothing), and the picture it read, kept
// alive until the memory is taken or let go.
struct LayerAhead {
    std::vector<engine::Canvas::ImageDraw> draws;
    engine::Point origin;
    engine::RefPtr<engine::Texture> picture;
};
LayerAhead& layerAhead() {
    static LayerAhead layer;
    return layer;
}
int layersTakenAhead = 0;

// What drawing `node` into `texture` in a pass would ask its canvas for; nothing is drawn.
std::vector<engine::Canvas::ImageDraw> drawsOf(engine::RenderTexture& texture, engine::Node& node) {
    std::vector<engine::Canvas::ImageDraw> draws;
    texture.begin();
    texture.canvas().noteDrawsInstead(&draws);
    texture.visitNode(&node);
    texture.canvas().noteDrawsInstead(nullptr);
    texture.end();
    return draws;
}

// The prepared pixels when they have this size (waited for if the worker is still on them).
engine::Image takePrepared(int width, int height) {
    engine::Image pixels = prepared().take(width, height);
    if (!pixels.empty()) ++madeInPreparedMemory;
    return pixels;
}

// dst = src over dst for premultiplied pixels, rounded as pixman rounds its over: each channel
// plus the destination's times (255 - source alpha) / 255, saturated. Two channels at a time,
// 16 bits apart. Transparent and opaque pixels come out as they are.
std::uint32_t overItself(std::uint32_t p) {
    std::uint32_t keep = 255 - (p >> 24);
    auto twoChannels = [keep](std::uint32_t x) {
        std::uint32_t t = x * keep + 0x800080u;
        std::uint32_t sum = x + (((t + ((t >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu);
        sum |= 0x10000100u - ((sum >> 8) & 0xFF00FFu);
        return sum & 0xFF00FFu;
    };
    return twoChannels(p & 0xFF00FFu) | (twoChannels((p >> 8) & 0xFF00FFu) << 8);
}

// The same for four pixels at a time, in the vector registers of any target (SSE2, NEON)
// through the compiler's vector types: a channel to each 16-bit lane, two pixels a vector, the
// alpha of each the fourth of its bytes.
static_assert(std::endian::native == std::endian::little, "a pixel's bytes are B, G, R, A");
using SixteenBytes = std::uint8_t __attribute__((vector_size(16)));
using EightBytes = std::uint8_t __attribute__((vector_size(8)));
using EightHalves = std::uint16_t __attribute__((vector_size(16)));
using FourPixels = std::uint32_t __attribute__((vector_size(16)));

EightHalves overItself(EightHalves channels) {
    EightHalves alpha = __builtin_shufflevector(channels, channels, 3, 3, 3, 3, 7, 7, 7, 7);
    EightHalves t = channels * (255 - alpha) + 0x80;
    EightHalves sum = channels + ((t + (t >> 8)) >> 8);
    // At most 510: saturated to 255.
    return (sum | (0 - (sum >> 8))) & 0xFF;
}

SixteenBytes overItself(SixteenBytes p) {
    EightHalves low =
        __builtin_convertvector(__builtin_shufflevector(p, p, 0, 1, 2, 3, 4, 5, 6, 7), EightHalves);
    EightHalves high = __builtin_convertvector(
        __builtin_shufflevector(p, p, 8, 9, 10, 11, 12, 13, 14, 15), EightHalves);
    EightBytes lowBytes = __builtin_convertvector(overItself(low), EightBytes);
    EightBytes highBytes = __builtin_convertvector(overItself(high), EightBytes);
    return __builtin_shufflevector(lowBytes, highBytes, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                   13, 14, 15);
}

// The second drawing of maskTwice: every pixel blended over itself.
void blendOverItself(engine::Image& pixels) {
    std::uint32_t* p = pixels.data();
    std::size_t count = static_cast<std::size_t>(pixels.width()) * pixels.height(), i = 0;
    for (; i + 4 <= count; i += 4) {
        FourPixels four;
        std::memcpy(&four, p + i, sizeof four);
        // Most of a picture is transparent or opaque, which stays as it is.
        FourPixels kept = (four == 0) | ((four >> 24) == 255);
        std::uint64_t halves[2];
        std::memcpy(halves, &kept, sizeof halves);
        if ((halves[0] & halves[1]) == ~std::uint64_t{0}) continue;
        SixteenBytes blended = overItself(std::bit_cast<SixteenBytes>(four));
        std::memcpy(p + i, &blended, sizeof blended);
    }
    for (; i < count; ++i)
        p[i] = overItself(p[i]);
}

} // namespace

GxMaskSpa::~GxMaskSpa() = default;

GxMaskSpa* GxMaskSpa::createMaskForObject(engine::Node* object, engine::Sprite* mask) {
    // initWithObject runs the node's initialisation itself, so it runs once, and a failure
    // gives null rather than a node that was never set up.
    return engine::autoreleased(new GxMaskSpa, [&](GxMaskSpa& node) {
        return node.initWithObject(object, mask) != nullptr;
    });
}

void GxMaskSpa::prepareTextureLike(engine::Node& lookalike) {
    engine::Size size = lookalike.getContentSize();
    engine::Size win = engine::Director::shared().getWinSize();
    engine::Rect box = textureBoxOver(
        lookalike.nodeToWorldTransform().applyToRect({0, 0, size.width, size.height}), win.width,
        win.height);
    letGoOfPreparedTexture();
    int w = static_cast<int>(box.size.width), h = static_cast<int>(box.size.height);
    // A lone picture already decoded is also drawn there, as maskTwice would draw the same
    // picture at the same place (the polish station's dirt is the pliers station's robot).
    auto* sprite = dynamic_cast<engine::Sprite*>(&lookalike);
    engine::RenderTexture* probe = engine::RenderTexture::create(1, 1);
    if (!sprite || !lookalike.getChildren().empty() || !sprite->getTexture() ||
        !sprite->getTexture()->isDecoded() || !probe) {
        prepared().prepare(w, h);
        return;
    }
    probe->setOrigin(box.origin);
    LayerAhead& layer = layerAhead();
    layer.draws = drawsOf(*probe, lookalike);
    layer.origin = box.origin;
    layer.picture = sprite->getTexture();
    bool one = layer.draws.size() == 1 && layer.draws[0].image == &layer.picture->image() &&
               layer.draws[0].mask == engine::kColorMaskAll;
    if (!one) {
        layer = {};
        prepared().prepare(w, h);
        return;
    }
    // The render texture's canvas keeps no drawings; the worker's does as it does.
    prepared().prepare(
        w, h, false,
        [draw = layer.draws[0]](engine::Image& pixels) {
            engine::Canvas canvas(pixels);
            canvas.setKeepsDrawings(false);
            canvas.drawImage(draw);
            blendOverItself(pixels);
        },
        &layer.picture->image());
}

void GxMaskSpa::letGoOfPreparedTexture() {
    prepared().reset();
    layerAhead() = {};
}

int GxMaskSpa::layersDrawnAheadTaken() {
    return layersTakenAhead;
}

int GxMaskSpa::texturesMadeInPreparedMemory() {
    return madeInPreparedMemory;
}

GxMaskSpa* GxMaskSpa::create() {
    return engine::autoreleased(new GxMaskSpa, [](GxMaskSpa& node) { return node.Node::init(); });
}

GxMaskSpa* GxMaskSpa::initWithObject(engine::Node* object, engine::Sprite* mask) {
    if (!engine::Node::init()) return nullptr;
    replaceObject(object, false);
    engine::Size win = engine::Director::shared().getWinSize();
    winWidth_ = win.width;
    winHeight_ = win.height;
    replaceMask(mask, false);
    if (maskSprite_) maskSprite_->setBlendFunc(kMaskBlend);
    engine::Rect box = objectBox();
    engine::Image pixels =
        takePrepared(static_cast<int>(box.size.width), static_cast<int>(box.size.height));
    // What the worker drew there is the first passes' drawing if maskTwice asks for the same.
    if (!pixels.empty() && !layerAhead().draws.empty() && layerAhead().origin == box.origin)
        drawnAhead_ = std::move(layerAhead().draws);
    // Whatever was prepared was for this mask: it is not held any longer.
    letGoOfPreparedTexture();
    renderTexture_ = buildRenderTexture(box, std::move(pixels));
    if (!renderTexture_) drawnAhead_.clear();
    if (renderTexture_) addChild(renderTexture_);
    return this;
}

engine::RenderTexture* GxMaskSpa::buildRenderTexture(const engine::Rect& box,
                                                     engine::Image pixels) {
    engine::RenderTexture* texture =
        pixels.empty() ? engine::RenderTexture::create(static_cast<int>(box.size.width),
                                                       static_cast<int>(box.size.height))
                       : engine::RenderTexture::create(std::move(pixels));
    if (!texture) {
        engine::log("GxMaskSpa: no render texture of %.0f x %.0f points; nothing will be masked",
                    box.size.width, box.size.height);
        return nullptr;
    }
    texture->getSprite()->setBlendFunc(kShowBlend);
    texture->setOrigin(box.origin);
    texture->setPosition(box.midX(), box.midY());
    return texture;
}

engine::Rect GxMaskSpa::objectBox() const {
    return textureBoxOver(object_ ? subtreeBox(*object_) : engine::Rect{}, winWidth_, winHeight_);
}

void GxMaskSpa::cover(engine::RenderTexture*& texture, int z, const engine::Rect& box) {
    engine::Point origin = texture->origin();
    const engine::Image& old = texture->image();
    engine::Rect held(origin, {static_cast<float>(old.width()), static_cast<float>(old.height())});
    engine::Rect wanted = held.unionWith(box);
    if (wanted == held) return;
    engine::RenderTexture* grown = buildRenderTexture(wanted);
    if (!grown) return;
    // The old pixels go where they lie in the window; rows count from the top.
    engine::Image& pixels = grown->getTexture()->mutableImage();
    auto dx = static_cast<int>(origin.x - wanted.minX());
    auto top = static_cast<int>(wanted.maxY() - held.maxY());
    for (int y = 0; y < old.height(); ++y)
        std::memcpy(pixels.row(top + y) + dx, old.row(y), old.strideBytes());
    pixels.setColorKeptUnderAlpha(old.colorKeptUnderAlpha());
    grown->getTexture()->markChanged();
    removeChild(texture, true);
    texture = grown;
    addChild(texture, z);
}

void GxMaskSpa::drawPass(engine::RenderTexture*& texture, int z, Pass pass, float r, float g,
                         float b, float a) {
    if (!texture) return;
    // A drawing made ahead that this pass does not use is not the transparency it expects.
    if (texture == renderTexture_ && !std::exchange(drawnAhead_, {}).empty() &&
        pass != Pass::Clear) {
        texture->getTexture()->mutableImage().fill(0);
        texture->getTexture()->markChanged();
    }
    // Outside its box a texture is transparent; what would change that grows it first.
    if (pass == Pass::Clear && a > 0) {
        cover(texture, z, {0, 0, winWidth_, winHeight_});
    } else if (pass != Pass::MaskOnly && object_) {
        cover(texture, z, objectBox());
    }
    if (pass == Pass::Clear) {
        texture->beginWithClear(r, g, b, a);
    } else {
        texture->begin();
    }
    if (pass != Pass::MaskOnly && object_) texture->visitNode(object_);
    if (maskSprite_) {
        texture->setColorMask(engine::kColorMaskAlphaOnly);
        texture->visitNode(maskSprite_);
        texture->setColorMask(engine::kColorMaskAll);
    }
    texture->end();
}

void GxMaskSpa::mask() {
    maskWithClear(0, 0, 0, 0);
}

void GxMaskSpa::maskTwice() {
    // One picture drawn once is one blend, which repeats exactly; a node drawing several is not.
    bool onePicture = dynamic_cast<engine::Sprite*>(object_) && object_->getChildren().empty();
    if (!renderTexture_ || !onePicture || !maskMissesFirstTexture()) {
        mask();
        maskWithoutClear();
        return;
    }
    // Both drawings made ahead on the worker, of this very draw, into this texture's memory.
    if (!drawnAhead_.empty() &&
        objectBox() == engine::Rect(renderTexture_->origin(),
                                    {static_cast<float>(renderTexture_->image().width()),
                                     static_cast<float>(renderTexture_->image().height())})) {
        std::vector<engine::Canvas::ImageDraw> ahead = std::move(drawnAhead_);
        drawnAhead_.clear();
        if (drawsOf(*renderTexture_, *object_) == ahead) {
            ++layersTakenAhead;
            return;
        }
    }
    mask();
    // The texture now holds exactly the object's drawing over transparency; the second drawing
    // of the same object blends that drawing over itself.
    engine::Image& pixels = renderTexture_->getTexture()->mutableImage();
    if (pixels.colorKeptUnderAlpha()) {
        maskWithoutClear();
        return;
    }
    renderTexture_->begin();
    blendOverItself(pixels);
    renderTexture_->end();
}

bool GxMaskSpa::maskMissesFirstTexture() const {
    if (!maskSprite_ || !renderTexture_) return true;
    const engine::Image& held = renderTexture_->image();
    engine::Point origin = renderTexture_->origin();
    engine::Rect texture(origin,
                         {static_cast<float>(held.width()), static_cast<float>(held.height())});
    engine::Rect mask = subtreeBox(*maskSprite_);
    // A pixel away for the bilinear fringe of a scaled or turned mask.
    mask = {mask.minX() - 1, mask.minY() - 1, mask.size.width + 2, mask.size.height + 2};
    return mask.intersection(texture).size.width <= 0 ||
           mask.intersection(texture).size.height <= 0;
}

void GxMaskSpa::maskWithClear(float r, float g, float b, float a) {
    drawPass(renderTexture_, 0, Pass::Clear, r, g, b, a);
}

void GxMaskSpa::maskWithoutClear() {
    drawPass(renderTexture_, 0, Pass::KeepContent);
}

void GxMaskSpa::reDrawMask() {
    drawPass(renderTexture_, 0, Pass::MaskOnly);
}

engine::Sprite* GxMaskSpa::getMaskedObject() {
    return renderTexture_ ? renderTexture_->getSprite() : nullptr;
}

void GxMaskSpa::replaceObject(engine::Node* object, bool keepReference) {
    // A reference taken earlier for this same object is kept, so the object cannot go here.
    if (keepReference || objectReference_.get() != object)
        objectReference_ = keepReference ? object : nullptr;
    object_ = object;
}

void GxMaskSpa::replaceMask(engine::Sprite* mask, bool keepReference) {
    if (keepReference || maskReference_.get() != mask)
        maskReference_ = keepReference ? mask : nullptr;
    maskSprite_ = mask;
}

void GxMaskSpa::setObject(engine::Node* object) {
    replaceObject(object, true);
}

void GxMaskSpa::setMask(engine::Sprite* mask) {
    replaceMask(mask, true);
    if (maskSprite_) maskSprite_->setBlendFunc(kMaskBlend);
}

void GxMaskSpa::setMaksedSprite(engine::Node* /*node*/) {
    if (renderTexture_) removeChild(renderTexture_, true);
    renderTexture_ = nullptr;
    drawnAhead_.clear();
    engine::Size win = engine::Director::shared().getWinSize();
    winWidth_ = win.width;
    winHeight_ = win.height;
    renderTexture_ = buildRenderTexture(objectBox());
    if (renderTexture_) addChild(renderTexture_);
}

void GxMaskSpa::initWithObject2(engine::Node* object) {
    if (renderTexture2_) removeChild(renderTexture2_, true);
    renderTexture2_ = nullptr;
    // The object is stored as initWithObject stores it; a reference an earlier setObject took
    // is given back here, so it is never lost.
    replaceObject(object, false);
    engine::Size win = engine::Director::shared().getWinSize();
    winWidth_ = win.width;
    winHeight_ = win.height;
    renderTexture2_ = buildRenderTexture(objectBox());
    if (renderTexture2_) addChild(renderTexture2_, kSecondZ);
}

void GxMaskSpa::maskWithClear2(float r, float g, float b, float a) {
    drawPass(renderTexture2_, kSecondZ, Pass::Clear, r, g, b, a);
}

void GxMaskSpa::maskWithoutClear2() {
    drawPass(renderTexture2_, kSecondZ, Pass::KeepContent);
}

void GxMaskSpa::reDrawMask2() {
    drawPass(renderTexture2_, kSecondZ, Pass::MaskOnly);
}

void GxMaskSpa::removeAllObjectOfMaksing() {
    // The node's children hold the only references, so the pointers are dropped with them.
    if (renderTexture_ && renderTexture_->getParent()) {
        removeChild(renderTexture_, true);
        renderTexture_ = nullptr;
        drawnAhead_.clear();
    }
    if (renderTexture2_ && renderTexture2_->getParent()) {
        removeChild(renderTexture2_, true);
        renderTexture2_ = nullptr;
    }
}

} // namespace game
