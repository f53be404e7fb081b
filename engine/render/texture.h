// A decoded picture shared by the sprites that show it, and the cache that loads pictures by file
// name from the asset search path, once each.
#pragma once

#include <memory>
#include <string>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/image.h"

namespace engine {

class Texture : public Ref {
  public:
    // Wraps pixels that are already premultiplied ARGB32 (render targets, labels, tests).
    static RefPtr<Texture> fromImage(Image image, std::string name = {});

    const std::string& name() const { return name_; }
    const Image& image() const { return image_; }
    Image& mutableImage() { return image_; }
    Size size() const {
        return {static_cast<float>(image_.width()), static_cast<float>(image_.height())};
    }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // Bumped whenever the pixels change, so caches built from them know to rebuild.
    std::uint64_t version() const { return version_; }
    void markChanged() { ++version_; }

  private:
    friend class TextureCache;
    Texture(Image image, std::string name) : name_(std::move(name)), image_(std::move(image)) {}
    std::string name_;
    Image image_;
    std::uint64_t version_ = 1;
};

class TextureCache {
  public:
    static TextureCache& shared();

    // The texture of an asset file name (e.g. "Hammer.png") or an absolute path. Loaded on first
    // use, then shared. A missing or undecodable file logs one line and gives null.
    Texture* textureForFile(const std::string& fileName);
    // Re-decodes every cached texture from its file (the rendering surface was re-created).
    void reloadAll();
    void removeAll();
    // Drops the textures nothing but the cache holds (the screens that showed them are gone);
    // they are decoded again if a later screen asks for them.
    void removeUnusedTextures();
    std::size_t count() const;

  private:
    TextureCache();
    ~TextureCache();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
