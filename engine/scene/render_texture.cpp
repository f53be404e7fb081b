/*
 * Draws node subtrees into a texture's own pixels and shows them through a child sprite. Both
 * create() forms end in initWithPixels, which makes the texture first because the canvas and the
 * sprite are both built on it. A pass runs begin, visitNode, end: drawing_ marks it open, and
 * end() reports the changed pixels. Reading and saving use the same image that the canvas draws
 * into.
 */
#include "engine/scene/render_texture.h"

#include <cmath>
#include <utility>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    return autoreleased(new RenderTexture,
                        [&](auto& rt) { return rt.initWithSize(width, height); });
}

RenderTexture* RenderTexture::create(Image pixels) {
    return autoreleased(new RenderTexture,
                        [&](auto& rt) { return rt.initWithPixels(std::move(pixels)); });
}

bool RenderTexture::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        logAt(LogLevel::Error, "render texture of %d x %d refused", width, height);
        return false;
    }
    return initWithPixels(Image(width, height));
}

bool RenderTexture::initWithPixels(Image pixels) {
    if (!Node::init()) return false;
    if (pixels.empty()) {
        logAt(LogLevel::Error, "render texture over no pixels refused");
        return false;
    }
    texture_ = Texture::fromImage(std::move(pixels), "render texture");
    // The canvas works on the texture's image, not on a picture of its own. texture_ is declared
    // before canvas_, so the canvas is destroyed first.
    canvas_ = std::make_unique<Canvas>(texture_->mutableImage());
    canvas_->setKeepsDrawings(false);
    sprite_ = Sprite::createWithTexture(texture_.get());
    if (!sprite_) return false;
    addChild(sprite_);
    return true;
}

// drawing_ is a flag, not a depth: a nested begin() warns, resets the clip and mask and carries on
// in the same pass, and the first end() closes it.
void RenderTexture::begin() {
    if (drawing_) logAt(LogLevel::Warning, "render texture: begin() inside a pass");
    drawing_ = true;
    canvas_->resetClip();
    canvas_->setColorMask(kColorMaskAll);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // Runs before the clear so that no clip or colour mask from earlier drawing is still set.
    begin();
    canvas_->clear(r, g, b, a);
}

void RenderTexture::end() {
    if (!drawing_) logAt(LogLevel::Warning, "render texture: end() without begin()");
    drawing_ = false;
    canvas_->setColorMask(kColorMaskAll);
    texture_->markChanged();
    markFrameDirty();
}

void RenderTexture::visitNode(Node* node) {
    if (!node) return;
    if (!drawing_) {
        logAt(LogLevel::Warning, "render texture: a node drawn outside begin()/end() is ignored");
        return;
    }
    Node* parent = node->getParent();
    // The parent's transform, not the node's, because visit() adds the node's own. With origin
    // (100, 50), a point at window (130, 70) lands at (30, 20) in the texture.
    AffineTransform parentToWorld =
        parent ? parent->nodeToWorldTransform() : AffineTransform::identity();
    node->visit(*canvas_,
                AffineTransform::translation(-origin_.x, -origin_.y).after(parentToWorld));
}

std::uint32_t RenderTexture::pixelAt(Point windowPoint) const {
    const Image& pixels = texture_->image();
    // floor, not a plain cast: an offset of -0.5 must become -1 and fall outside, where a cast
    // would give pixel 0.
    auto x = static_cast<int>(std::floor(windowPoint.x - origin_.x));
    auto y = static_cast<int>(std::floor(windowPoint.y - origin_.y));
    if (x < 0 || y < 0 || x >= pixels.width() || y >= pixels.height()) return 0;
    // Image rows run from the top while y runs up: in a picture 100 high, y = 0 reads row 99.
    return pixels.pixel(x, pixels.height() - 1 - y);
}

void RenderTexture::setColorMask(ColorMask mask) {
    canvas_->setColorMask(mask);
}

std::string RenderTexture::writablePathFor(const std::string& fileName) {
    // The name comes from the game, but it must never reach outside the writable directory.
    if (fileName.empty() || fileName.find('/') != std::string::npos ||
        fileName.find('\\') != std::string::npos || fileName == "." || fileName == "..") {
        logAt(LogLevel::Error, "render texture: file name \"%s\" refused", fileName.c_str());
        return {};
    }
    return FileUtils::shared().writablePath() + fileName;
}

bool RenderTexture::writePng(const Image& image, const std::string& path, bool withAlpha) {
    if (image.savePng(path, withAlpha)) return true;
    logAt(LogLevel::Error, "render texture: could not save %s", path.c_str());
    return false;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha) const {
    std::string path = writablePathFor(fileName);
    return !path.empty() && writePng(texture_->image(), path, withAlpha);
}

BackgroundWork::Handle RenderTexture::saveToFileInBackground(const std::string& fileName,
                                                             std::function<void(bool ok)> written,
                                                             bool withAlpha) const {
    std::string path = writablePathFor(fileName);
    // Taken here: the texture's own accessors are the main thread's.
    const Image* image = &texture_->image();
    // Shared by both callbacks: the worker stores the result and the second callback reads it. A
    // refused name still goes through the worker, so its false answer arrives by the same route as
    // the others.
    auto ok = std::make_shared<bool>(false);
    return BackgroundWork::shared().run(
        [image, path = std::move(path), withAlpha, ok] {
            *ok = !path.empty() && writePng(*image, path, withAlpha);
        },
        [written = std::move(written), ok] {
            if (written) written(*ok);
        });
}

} // namespace engine
