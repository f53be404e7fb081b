#include "engine/render/texture.h"

#include <map>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace engine {

RefPtr<Texture> Texture::fromImage(Image image, std::string name) {
    return owned(new Texture(std::move(image), std::move(name)));
}

struct TextureCache::Impl {
    struct Entry {
        std::string path;
        RefPtr<Texture> texture;
    };
    std::map<std::string, Entry> entries;
};

TextureCache::TextureCache() : impl_(std::make_unique<Impl>()) {}

TextureCache::~TextureCache() = default;

TextureCache& TextureCache::shared() {
    static TextureCache* cache = new TextureCache; // Never destroyed: textures outlive exit order.
    return *cache;
}

Texture* TextureCache::textureForFile(const std::string& fileName) {
    auto found = impl_->entries.find(fileName);
    if (found != impl_->entries.end()) return found->second.texture.get();
    if (fileName.empty()) {
        log("TextureCache: no file name given");
        return nullptr;
    }
    std::string path = FileUtils::shared().fullPathForFilename(fileName);
    if (path.empty()) {
        log("TextureCache: %s not found", fileName.c_str());
        return nullptr;
    }
    Image image = Image::loadFile(path); // Logs its own line when the file is unusable.
    if (image.empty()) return nullptr;
    RefPtr<Texture> texture = Texture::fromImage(std::move(image), fileName);
    Texture* raw = texture.get();
    impl_->entries[fileName] = Impl::Entry{path, std::move(texture)};
    return raw;
}

void TextureCache::reloadAll() {
    for (auto& [name, entry] : impl_->entries) {
        Image image = Image::loadFile(entry.path);
        if (image.empty()) {
            log("TextureCache: %s could not be reloaded, keeping its old pixels", name.c_str());
            continue;
        }
        entry.texture->mutableImage() = std::move(image);
        entry.texture->markChanged();
    }
}

void TextureCache::removeAll() {
    impl_->entries.clear();
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(impl_->entries,
                  [](const auto& entry) { return entry.second.texture->referenceCount() == 1; });
}

std::size_t TextureCache::count() const {
    return impl_->entries.size();
}

} // namespace engine
