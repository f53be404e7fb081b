// An off-screen picture that any node can be drawn into (begin, draw, end), shown through its
// own sprite and saved as a PNG. Its space is window space, shifted by its origin.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/background_work.h"
#include "engine/base/ref.h"
#include "engine/render/blend.h"
#include "engine/render/canvas.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace engine {

// The canvas of a pass maps window coordinates one to one onto the texture's pixels (shifted by
// the origin), so a window-sized texture shows a node where it would show on screen. The texture's
// sprite is a child at the render texture's origin, anchored at its centre: a window-sized render
// texture placed at the window centre (in a parent at the origin) covers the window.
class RenderTexture : public Node {
  public:
    // A transparent texture of w × h pixels; null when either is not positive.
    static RenderTexture* create(int width, int height);
    // A texture over `pixels`, as they are (an empty image is refused). Memory made ahead, on
    // another thread, spares the caller the cost of fresh pages: 6 ms for a 1536 × 2048 picture.
    static RenderTexture* create(Image pixels);

    // Starts a pass that keeps the current content.
    void begin();
    // Starts a pass after clearing to a straight-alpha colour, 0..1 per channel.
    void beginWithClear(float r, float g, float b, float a);
    // Ends the pass: the colour mask goes back to all channels and the texture is marked changed.
    void end();
    bool isDrawing() const { return drawing_; }

    // The canvas of the current pass. Drawing into it outside a pass is refused with a log line
    // by visitNode; direct use is the caller's business.
    Canvas& canvas() { return *canvas_; }
    // Draws `node` and its subtree with its full transform from its own parent chain (a node in
    // no scene: its own transform only). Only between begin() and end().
    void visitNode(Node* node);
    // Where the texture's lower-left pixel lies in window space (default (0, 0)): a pass draws
    // every node shifted by -origin, so a texture smaller than the window can hold just the part
    // of the window that a node covers.
    void setOrigin(Point origin) { origin_ = origin; }
    Point origin() const { return origin_; }
    // The pixel under a window point (whole pixels from the origin); transparent outside.
    std::uint32_t pixelAt(Point windowPoint) const;
    // Channels written during the pass (alpha only while an erasing mask is drawn).
    void setColorMask(ColorMask mask);
    ColorMask getColorMask() const { return canvas_->colorMask(); }

    Sprite* getSprite() const { return sprite_; }
    Texture* getTexture() const { return texture_.get(); }
    const Image& image() const { return texture_->image(); }

    // Writes a PNG named `fileName` into FileUtils::shared().writablePath(). A name with a
    // directory part ("/" or "..") is refused. False (and a log line) on failure.
    bool saveToFile(const std::string& fileName, bool withAlpha = true) const;
    // saveToFile with the encode and the synced write on the BackgroundWork worker: `written(ok)`
    // runs on the main thread at the start of the first tick after the file is complete or has
    // failed (a refused name answers false on that tick too). The worker reads these pixels
    // until then, so the caller keeps this render texture alive and draws nothing into it
    // before the answer (BackgroundWork::finishNow waits for it).
    BackgroundWork::Handle saveToFileInBackground(const std::string& fileName,
                                                  std::function<void(bool ok)> written,
                                                  bool withAlpha = true) const;

  private:
    bool initWithSize(int width, int height);
    bool initWithPixels(Image pixels);
    // The file's path in the writable directory; empty (and a log line) for a refused name.
    static std::string writablePathFor(const std::string& fileName);
    // The encode and write shared by both saves; called on whichever thread saves.
    static bool writePng(const Image& image, const std::string& path, bool withAlpha);

    RefPtr<Texture> texture_;
    std::unique_ptr<Canvas> canvas_;
    Sprite* sprite_ = nullptr; // Child.
    Point origin_;
    bool drawing_ = false;
};

} // namespace engine
