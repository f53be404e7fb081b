#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace engine {

namespace {

// As Image::loadFile: larger pictures are refused before their pixels are allocated.
constexpr std::int64_t kMaxPicturePixels = 4096LL * 4096LL;

} // namespace

void Texture::decodeNow() const {
    std::unique_ptr<Encoded> encoded = std::move(encoded_);
    // Logs its own line when the file does not decode; the texture then stays empty.
    image_ = Image::decode(encoded->bytes.data(), encoded->bytes.size(), name_, kMaxPicturePixels);
}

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

    // The file at `path` read and its header checked (the lines decoding would log, logged);
    // null when it is no usable picture.
    static std::unique_ptr<Texture::Encoded> read(const std::string& path) {
        auto encoded = std::make_unique<Texture::Encoded>();
        if (!FileUtils::readFile(path, encoded->bytes)) {
            log("Image: cannot open %s", path.c_str());
            return nullptr;
        }
        std::int64_t w = 0, h = 0;
        if (!Image::checkHeader(encoded->bytes.data(), encoded->bytes.size(), path,
                                kMaxPicturePixels, w, h))
            return nullptr;
        encoded->width = static_cast<int>(w);
        encoded->height = static_cast<int>(h);
        return encoded;
    }

    // Reads `entry`'s picture again from `source`: decoded at once when it was decoded, else
    // left for its first use. False (pixels kept) when the file is no usable picture.
    static bool reload(const std::string& name, Entry& entry, const Source& source) {
        std::unique_ptr<Texture::Encoded> encoded =
            source.path.empty() ? nullptr : read(source.path);
        Texture& texture = *entry.texture;
        Image image;
        if (encoded && texture.isDecoded())
            image = Image::decode(encoded->bytes.data(), encoded->bytes.size(), source.path);
        if (!encoded || (texture.isDecoded() && image.empty())) {
            log("TextureCache: %s could not be reloaded, keeping its old pixels", name.c_str());
            return false;
        }
        entry.path = source.path;
        if (texture.isDecoded()) {
            texture.image_ = std::move(image);
        } else {
            texture.encoded_ = std::move(encoded);
        }
        texture.factor_ = source.factor;
        texture.markChanged();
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
    std::unique_ptr<Texture::Encoded> encoded = Impl::read(source.path);
    if (!encoded) return nullptr;
    RefPtr<Texture> texture = Texture::fromImage(Image(), fileName, source.factor);
    texture->encoded_ = std::move(encoded);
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
        if (entry.texture->isDecoded())
            bytes += static_cast<std::size_t>(entry.texture->width()) *
                     static_cast<std::size_t>(entry.texture->height()) * 4;
    return bytes;
}

std::size_t TextureCache::count() const {
    return impl_->entries.size();
}

} // namespace engine
