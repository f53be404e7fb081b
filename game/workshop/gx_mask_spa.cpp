#include "game/workshop/gx_mask_spa.h"

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/blend.h"

namespace game {

namespace {

// The mask erases: the destination keeps (1 - mask alpha) of its alpha.
constexpr engine::BlendFunc kMaskBlend{engine::GL_ZERO, engine::GL_ONE_MINUS_SRC_ALPHA};
// The masked picture is laid over the screen with ordinary alpha blending.
constexpr engine::BlendFunc kShowBlend{engine::GL_SRC_ALPHA, engine::GL_ONE_MINUS_SRC_ALPHA};

} // namespace

GxMaskSpa::~GxMaskSpa() = default;

GxMaskSpa* GxMaskSpa::createMaskForObject(engine::Node* object, engine::Sprite* mask) {
    // initWithObject runs the node's initialisation itself, so it runs once, and a failure
    // gives null rather than a node that was never set up.
    return engine::autoreleased(new GxMaskSpa, [&](GxMaskSpa& node) {
        return node.initWithObject(object, mask) != nullptr;
    });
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
    renderTexture_ = buildRenderTexture();
    if (renderTexture_) addChild(renderTexture_);
    return this;
}

engine::RenderTexture* GxMaskSpa::buildRenderTexture() {
    engine::RenderTexture* texture =
        engine::RenderTexture::create(static_cast<int>(winWidth_), static_cast<int>(winHeight_));
    if (!texture) {
        engine::log("GxMaskSpa: no render texture of %.0f x %.0f points; nothing will be masked",
                    winWidth_, winHeight_);
        return nullptr;
    }
    texture->getSprite()->setBlendFunc(kShowBlend);
    texture->setPosition(winWidth_ / 2, winHeight_ / 2);
    return texture;
}

void GxMaskSpa::drawPass(engine::RenderTexture* texture, Pass pass, float r, float g, float b,
                         float a) {
    if (!texture) return;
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

void GxMaskSpa::maskWithClear(float r, float g, float b, float a) {
    drawPass(renderTexture_, Pass::Clear, r, g, b, a);
}

void GxMaskSpa::maskWithoutClear() {
    drawPass(renderTexture_, Pass::KeepContent);
}

void GxMaskSpa::reDrawMask() {
    drawPass(renderTexture_, Pass::MaskOnly);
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
    engine::Size win = engine::Director::shared().getWinSize();
    winWidth_ = win.width;
    winHeight_ = win.height;
    renderTexture_ = buildRenderTexture();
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
    renderTexture2_ = buildRenderTexture();
    if (renderTexture2_) addChild(renderTexture2_, -1);
}

void GxMaskSpa::maskWithClear2(float r, float g, float b, float a) {
    drawPass(renderTexture2_, Pass::Clear, r, g, b, a);
}

void GxMaskSpa::maskWithoutClear2() {
    drawPass(renderTexture2_, Pass::KeepContent);
}

void GxMaskSpa::reDrawMask2() {
    drawPass(renderTexture2_, Pass::MaskOnly);
}

void GxMaskSpa::removeAllObjectOfMaksing() {
    // The node's children hold the only references, so the pointers are dropped with them.
    if (renderTexture_ && renderTexture_->getParent()) {
        removeChild(renderTexture_, true);
        renderTexture_ = nullptr;
    }
    if (renderTexture2_ && renderTexture2_->getParent()) {
        removeChild(renderTexture2_, true);
        renderTexture2_ = nullptr;
    }
}

} // namespace game
