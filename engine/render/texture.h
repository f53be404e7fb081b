// A decoded picture shared by the sprites that show it, and the cache that loads pictures by file
// name from the asset search path, once each, from the picture set that suits the window.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/image.h"

namespace engine {

class Texture : public Ref {
  public:
    // Wraps pixels that are already premultiplied ARGB32 (render targets, labels, tests).
    // `factor` is how many pixels the picture has per unit of its size (see size()).
    static RefPtr<Texture> fromImage(Image image, std::string name = {}, int factor = 1);

    const std::string& name() const { return name_; }
    // A texture from the cache is decoded when its pixels are first asked for (a sprite's first
    // drawing): a picture that is never shown, such as a held button's or a hidden robot's,
    // never costs its pixels. A file that does not decode then gives an empty picture.
    const Image& image() const {
        decode();
        return image_;
    }
    Image& mutableImage() {
        decode();
        return image_;
    }
    bool isDecoded() const { return !encoded_; }
    // The pixels as they are, without decoding: empty until decoded, the same picture after
    // (its change stamp then moves on). width() and height() are known either way.
    const Image& imageAsItIs() const { return image_; }
    // The size every node sees, in the units of the 1x picture: the pixels divided by factor(),
    // so a sprite, its bounding box and its hit tests are the same whichever set was loaded.
    Size size() const {
        return {static_cast<float>(width()) / static_cast<float>(factor_),
                static_cast<float>(height()) / static_cast<float>(factor_)};
    }
    // Pixels per unit of size(): 1 for the 1x pictures, 2 or 3 for the sharper sets.
    int factor() const { return factor_; }
    // A rectangle in units as the picture's pixels (origin at the lower left, y up).
    Rect pixelsOf(const Rect& units) const {
        auto f = static_cast<float>(factor_);
        return {units.origin.x * f, units.origin.y * f, units.size.width * f,
                units.size.height * f};
    }
    // The picture's pixels (factor() × size()), known from the file's header before decoding.
    int width() const { return encoded_ ? encoded_->width : image_.width(); }
    int height() const { return encoded_ ? encoded_->height : image_.height(); }
    // The box of the picture's pixels that show (visibleBox), for a picture decoded from a file
    // and unchanged since; else the whole picture. Known without looking at the pixels.
    PixelBox visiblePart() const;
    // Bumped whenever the pixels change, so caches built from them know to rebuild.
    std::uint64_t version() const { return version_; }
    void markChanged() { ++version_; }

  private:
    friend class TextureCache;
    Texture(Image image, std::string name, int factor)
        : name_(std::move(name)), image_(std::move(image)), factor_(factor) {}
    // The file's bytes while the pixels are not decoded yet.
    struct Encoded {
        std::string bytes;
        int width = 0, height = 0;
        // Where a decode on this thread after all is named (a picture read while its decode
        // ahead was queued, drawn before the worker decoded it); null when named at the read.
        std::vector<std::string>* decodedHere = nullptr;
    };
    void decode() const {
        if (encoded_) decodeNow();
    }
    void decodeNow() const;
    // Takes `box` as the visible part of the pixels as they are now.
    void noteVisiblePart(const PixelBox& box) const {
        visible_ = {true, image_.changeStamp(), box};
    }
    std::string name_;
    mutable Image image_;
    mutable std::unique_ptr<Encoded> encoded_;
    int factor_ = 1;
    std::uint64_t version_ = 1;
    struct Visible {
        bool known = false;
        std::uint64_t stamp = 0;
        PixelBox box;
    };
    mutable Visible visible_;
};

class TextureCache {
  public:
    // The window the 1x pictures are drawn for; the content build also renders every picture at
    // 2 and 3 times that size into "2x/" and "3x/" of the asset folder.
    static constexpr Size kPictureDesignWindow{768, 1024};
    static constexpr int kLargestPictureFactor = 3;

    static TextureCache& shared();

    // The smallest set whose factor is at least the window's scale over kPictureDesignWindow
    // (the larger of the two axes): 768x1024 → 1, 1080x1920 and 1536x2048 → 2, 1440x3200 → 3.
    static int factorForWindow(Size window);
    // The set pictures are loaded from (Director::setView sets it from the window). Changing it
    // decodes every cached texture again from the new set; sizes in units stay as they were.
    void setFactor(int factor);
    int factor() const;

    // Where the picture `fileName` is loaded from and at what factor: the current set's file when
    // it has one, else the 1x file (a picture that exists once, an absolute path). An empty
    // path when neither exists. For loaders that decode ahead of the cache. A picture missing
    // from the sharper set in use is logged, once per picture (until removeAll()).
    struct Source {
        std::string path;
        int factor = 1;
    };
    Source sourceFor(const std::string& fileName) const;

    // The texture of an asset file name (e.g. "Hammer.png") or an absolute path. Loaded on first
    // use, then shared. A missing or undecodable file logs one line and gives null.
    Texture* textureForFile(const std::string& fileName);
    // Decodes `fileNames` (in order) on the background worker, through the same loading as
    // textureForFile, so the screens that come next find them decoded; at most `budgetBytes` of
    // pixels are decoded ahead, the rest is left to its screen. They are kept by the cache (not
    // let go at a scene switch) until the next request; a texture asked for while its decode is
    // under way is given at once (its size is in the file's header) and its first drawing waits
    // for that decode. A new request replaces the last: pictures it no longer names and
    // nothing holds are let go at once, and decodes not started are dropped.
    void decodeAhead(const std::vector<std::string>& fileNames, std::size_t budgetBytes);
    // As decodeAhead, except that `afterSwitch` starts decoding only at the next
    // removeUnusedTextures(), which the director calls once a scene switch has let go of the
    // screen it leaves: during the switch both screens are in memory. Those pictures are wanted
    // from now on (so kept if cached), and decoded within a budget of their own, since the
    // memory of the screen left is free by then.
    void decodeAhead(const std::vector<std::string>& fileNames,
                     const std::vector<std::string>& afterSwitch, std::size_t budgetBytes);
    // Like decodeAhead, but added to the last request instead of replacing it (a popup that
    // may come over whatever screen runs).
    void decodeAlsoAhead(const std::vector<std::string>& fileNames, std::size_t budgetBytes);
    // Pictures decoded ahead or on their way, not yet asked for; for tests and benchmarks.
    std::size_t decodedAheadCount() const;
    // The pictures textureForFile found neither cached nor decoded ahead nor queued to be since
    // the last call, in order (each is then read and decoded on the main thread), and those it
    // read while queued that were drawn before the worker decoded them; for tests and
    // benchmarks.
    std::vector<std::string> takeDecodedOnDemand();
    // Re-decodes every cached texture from its file (the rendering surface was re-created).
    void reloadAll();
    void removeAll();
    // Drops the textures nothing but the cache holds (the screens that showed them are gone);
    // they are decoded again if a later screen asks for them.
    void removeUnusedTextures();
    std::size_t count() const;
    // The file names of the cached textures, sorted.
    std::vector<std::string> fileNames() const;
    // The decoded pixels of every cached texture, in bytes.
    std::size_t pixelBytes() const;

  private:
    friend class Texture;
    TextureCache();
    // A texture's first drawing: the decode of it on its way ahead is finished and taken.
    void finishDecodeOnItsWay(const Texture& texture);
    void startDecodes(const std::vector<std::string>& fileNames,
                      const std::shared_ptr<std::atomic<std::size_t>>& budgetLeft);
    ~TextureCache();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
