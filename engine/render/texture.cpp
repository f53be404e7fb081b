#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace engine {

RefPtr<Texture> Texture::fromImage(Image image, std::string name, int factor) {
    return owned(new Texture(std::move(image), std::move(name), std::max(1, factor)));
}

struct TextureCache::Impl {
    struct Entry {
        std::string path;
        RefPtr<Texture> texture;
    };
    std::map<std::string, Entry> entries;
    int factor = 1;

    // Decodes `entry`'s picture again from `source`; false (pixels kept) when it cannot.
    static bool reload(const std::string& name, Entry& entry, const Source& source) {
        Image image = source.path.empty() ? Image() : Image::loadFile(source.path);
        if (image.empty()) {
            log("TextureCache: %s could not be reloaded, keeping its old pixels", name.c_str());
            return false;
        }
        entry.path = source.path;
        entry.texture->mutableImage() = std::move(image);
        entry.texture->factor_ = source.factor;
        entry.texture->markChanged();
        return true;
    }
};

TextureCache::TextureCache() : impl_(std::make_unique<Impl>()) {}

TextureCache::~TextureCache() = default;

TextureCache& TextureCache::shared() {
    static TextureCache* cache = new TextureCache; // Never destroyed: textures outlive exit order.
    return *cache;
}

int TextureCache::factorForWindow(Size window) {
    double scale = std::max(window.width / kPictureDesignWindow.width,
                            window.height / kPictureDesignWindow.height);
    // A window a hair over a whole factor (rounding in a surface size) still takes that set.
    int factor = static_cast<int>(std::ceil(scale - 1e-3));
    return std::clamp(factor, 1, kLargestPictureFactor);
}

void TextureCache::setFactor(int factor) {
    factor = std::clamp(factor, 1, kLargestPictureFactor);
    if (factor == impl_->factor) return;
    impl_->factor = factor;
    for (auto& [name, entry] : impl_->entries) {
        Source source = sourceFor(name);
        if (source.path != entry.path) Impl::reload(name, entry, source);
    }
}

int TextureCache::factor() const {
    return impl_->factor;
}

TextureCache::Source TextureCache::sourceFor(const std::string& fileName) const {
    const FileUtils& files = FileUtils::shared();
    if (impl_->factor > 1 && !fileName.empty() && fileName.front() != '/') {
        std::string path =
            files.fullPathForFilename(std::to_string(impl_->factor) + "x/" + fileName);
        if (!path.empty()) return {path, impl_->factor};
    }
    return {files.fullPathForFilename(fileName), 1};
}

Texture* TextureCache::textureForFile(const std::string& fileName) {
    auto found = impl_->entries.find(fileName);
    if (found != impl_->entries.end()) return found->second.texture.get();
    if (fileName.empty()) {
        log("TextureCache: no file name given");
        return nullptr;
    }
    Source source = sourceFor(fileName);
    if (source.path.empty()) {
        log("TextureCache: %s not found", fileName.c_str());
        return nullptr;
    }
    Image image = Image::loadFile(source.path); // Logs its own line when the file is unusable.
    if (image.empty()) return nullptr;
    RefPtr<Texture> texture = Texture::fromImage(std::move(image), fileName, source.factor);
    Texture* raw = texture.get();
    impl_->entries[fileName] = Impl::Entry{source.path, std::move(texture)};
    return raw;
}

void TextureCache::reloadAll() {
    for (auto& [name, entry] : impl_->entries)
        Impl::reload(name, entry, {entry.path, entry.texture->factor()});
}

void TextureCache::removeAll() {
    impl_->entries.clear();
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(impl_->entries,
                  [](const auto& entry) { return entry.second.texture->referenceCount() == 1; });
}

std::size_t TextureCache::pixelBytes() const {
    std::size_t bytes = 0;
    for (const auto& [name, entry] : impl_->entries)
        bytes += static_cast<std::size_t>(entry.texture->image().strideBytes()) *
                 static_cast<std::size_t>(entry.texture->height());
    return bytes;
}

std::size_t TextureCache::count() const {
    return impl_->entries.size();
}

} // namespace engine
