#include "engine/render/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "engine/base/background_work.h"
#include "engine/base/log.h"
#include "engine/services/files.h"

namespace engine {

namespace {

// As Image::loadFile: larger pictures are refused before their pixels are allocated.
constexpr std::int64_t kMaxPicturePixels = 4096LL * 4096LL;

} // namespace

void Texture::decodeNow() const {
    // A decode of this picture on its way ahead is waited for, never done a second time here.
    TextureCache::shared().finishDecodeOnItsWay(*this);
    if (!encoded_) return;
    std::unique_ptr<Encoded> encoded = std::move(encoded_);
    if (encoded->decodedHere) encoded->decodedHere->push_back(name_);
    // Logs its own line when the file does not decode; the texture then stays empty.
    image_ = Image::decode(encoded->bytes.data(), encoded->bytes.size(), name_, kMaxPicturePixels);
    noteVisiblePart(visibleBox(image_));
}

PixelBox Texture::visiblePart() const {
    if (encoded_ || !visible_.known || visible_.stamp != image_.changeStamp())
        return {0, 0, width(), height()};
    return visible_.box;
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

    // A picture being decoded ahead: the worker fills `image` and the main thread takes it.
    struct Ahead {
        Source source;
        Image image;
        PixelBox visible; // visibleBox(image), found on the worker too.
        std::shared_ptr<std::atomic<bool>> dropped;
        std::shared_ptr<std::atomic<std::size_t>> budgetLeft;
        BackgroundWork::Handle job;
    };
    std::map<std::string, std::shared_ptr<Ahead>> ahead;
    // What the last request named: kept through scene switches until the next one.
    std::set<std::string> wantedAhead;
    // Pictures to decode once the scene being left has gone, with what is left of their budget.
    std::vector<std::string> afterSwitch;
    std::shared_ptr<std::atomic<std::size_t>> afterSwitchBudget;
    std::vector<std::string> decodedOnDemand;
    // Pictures found missing from a sharper set (factor and name), each logged once.
    std::mutex missingMutex;
    std::set<std::pair<int, std::string>> reportedMissing;

    // A set that lacks a picture is a fault of the content build; the game carries on with the
    // 1x picture, magnified, and says so once.
    void reportMissing(int setFactor, const std::string& fileName) {
        std::lock_guard<std::mutex> lock(missingMutex);
        if (!reportedMissing.emplace(setFactor, fileName).second) return;
        log("TextureCache: %s is missing from the %dx picture set (%dx/), drawing its 1x picture "
            "instead",
            fileName.c_str(), setFactor, setFactor);
    }

    // Main thread: a finished decode becomes a cached texture, unless it is stale.
    void takeAhead(const std::string& name, const std::shared_ptr<Ahead>& decoded) {
        auto found = ahead.find(name);
        if (found == ahead.end() || found->second != decoded) return;
        ahead.erase(found);
        if (decoded->image.empty() || decoded->source.factor != factor) return;
        if (auto cached = entries.find(name); cached != entries.end()) {
            // Read but not drawn yet: the pixels decoded ahead are the ones its first drawing
            // would decode.
            Texture& texture = *cached->second.texture;
            if (!texture.isDecoded() && cached->second.path == decoded->source.path) {
                texture.image_ = std::move(decoded->image);
                texture.encoded_.reset();
                texture.noteVisiblePart(decoded->visible);
            }
            return;
        }
        RefPtr<Texture> texture =
            Texture::fromImage(std::move(decoded->image), name, decoded->source.factor);
        texture->noteVisiblePart(decoded->visible);
        entries[name] = Entry{decoded->source.path, std::move(texture)};
    }

    // Worker: reads the header first, so a picture over what is left of the budget is never
    // decoded.
    static void decode(Ahead& a) {
        if (a.dropped->load()) return;
        std::ifstream in(a.source.path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::int64_t w = 0, h = 0;
        if (bytes.empty() || !Image::readSize(bytes.data(), bytes.size(), w, h)) return;
        if (w * h > kMaxPicturePixels) return;
        auto needed = static_cast<std::size_t>(w * h * 4);
        std::size_t left = a.budgetLeft->load();
        do {
            if (needed > left) return;
        } while (!a.budgetLeft->compare_exchange_weak(left, left - needed));
        a.image = Image::decode(bytes.data(), bytes.size(), a.source.path, kMaxPicturePixels);
        a.visible = visibleBox(a.image);
    }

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
            texture.noteVisiblePart(visibleBox(texture.image_));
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
        Source single{files.fullPathForFilename(fileName), 1};
        if (!single.path.empty()) impl_->reportMissing(impl_->factor, fileName);
        return single;
    }
    return {files.fullPathForFilename(fileName), 1};
}

Texture* TextureCache::textureForFile(const std::string& fileName) {
    // A texture read but not drawn yet takes its decode on the way, if any, at its first drawing.
    auto found = impl_->entries.find(fileName);
    if (found != impl_->entries.end()) return found->second.texture.get();
    if (fileName.empty()) {
        log("TextureCache: no file name given");
        return nullptr;
    }
    // A picture decoded ahead is only read here: a screen builds with pictures it shows later
    // (a held button's), and waiting for their decodes would stall the switch for nothing.
    auto coming = impl_->ahead.find(fileName);
    bool onItsWay = coming != impl_->ahead.end();
    Source source = onItsWay ? coming->second->source : sourceFor(fileName);
    if (source.path.empty()) {
        log("TextureCache: %s not found", fileName.c_str());
        return nullptr;
    }
    // Queued to be decoded ahead once the switch under way ends, or on its way already: the
    // screen being built reads it now, the worker decodes it before it is drawn or its first
    // drawing waits for that decode.
    bool queued = onItsWay || std::find(impl_->afterSwitch.begin(), impl_->afterSwitch.end(),
                                        fileName) != impl_->afterSwitch.end();
    if (!queued) impl_->decodedOnDemand.push_back(fileName);
    std::unique_ptr<Texture::Encoded> encoded = Impl::read(source.path);
    if (!encoded) return nullptr;
    if (queued) encoded->decodedHere = &impl_->decodedOnDemand;
    RefPtr<Texture> texture = Texture::fromImage(Image(), fileName, source.factor);
    texture->encoded_ = std::move(encoded);
    Texture* raw = texture.get();
    impl_->entries[fileName] = Impl::Entry{source.path, std::move(texture)};
    return raw;
}

void TextureCache::finishDecodeOnItsWay(const Texture& texture) {
    const std::string& name = texture.name();
    auto cached = impl_->entries.find(name);
    if (cached == impl_->entries.end() || cached->second.texture.get() != &texture) return;
    if (auto coming = impl_->ahead.find(name); coming != impl_->ahead.end()) {
        // Waiting for it is never longer than decoding again.
        std::shared_ptr<Impl::Ahead> decoded = coming->second;
        BackgroundWork::shared().finishNow(decoded->job);
        impl_->takeAhead(name, decoded);
    }
}

void TextureCache::reloadAll() {
    for (auto& [name, entry] : impl_->entries)
        Impl::reload(name, entry, {entry.path, entry.texture->factor()});
}

void TextureCache::decodeAhead(const std::vector<std::string>& fileNames, std::size_t budgetBytes) {
    decodeAhead(fileNames, {}, budgetBytes);
}

void TextureCache::decodeAhead(const std::vector<std::string>& fileNames,
                               const std::vector<std::string>& afterSwitch,
                               std::size_t budgetBytes) {
    std::set<std::string> wanted(fileNames.begin(), fileNames.end());
    wanted.insert(afterSwitch.begin(), afterSwitch.end());
    std::set<std::string> lastWanted = std::exchange(impl_->wantedAhead, std::move(wanted));
    // Pictures decoded ahead for a way the game did not take go now, not at the next scene
    // switch: the screens on either side of that switch are both in memory until it ends.
    std::erase_if(impl_->entries, [&](const auto& entry) {
        return entry.second.texture->referenceCount() == 1 && lastWanted.count(entry.first) &&
               !impl_->wantedAhead.count(entry.first);
    });
    // Decodes of the last request that are still wanted carry on; the others stop.
    for (auto& [name, decoded] : impl_->ahead)
        if (!impl_->wantedAhead.count(name)) decoded->dropped->store(true);
    std::erase_if(impl_->ahead, [](const auto& a) { return a.second->dropped->load(); });
    startDecodes(fileNames, std::make_shared<std::atomic<std::size_t>>(budgetBytes));
    impl_->afterSwitch = afterSwitch;
    impl_->afterSwitchBudget =
        afterSwitch.empty() ? nullptr : std::make_shared<std::atomic<std::size_t>>(budgetBytes);
}

void TextureCache::decodeAlsoAhead(const std::vector<std::string>& fileNames,
                                   std::size_t budgetBytes) {
    impl_->wantedAhead.insert(fileNames.begin(), fileNames.end());
    startDecodes(fileNames, std::make_shared<std::atomic<std::size_t>>(budgetBytes));
}

void TextureCache::startDecodes(const std::vector<std::string>& fileNames,
                                const std::shared_ptr<std::atomic<std::size_t>>& budgetLeft) {
    for (const std::string& name : fileNames) {
        if (name.empty() || impl_->ahead.count(name)) continue;
        // A picture already cached but not decoded yet (read, not drawn) is decoded ahead too.
        if (auto cached = impl_->entries.find(name);
            cached != impl_->entries.end() && cached->second.texture->isDecoded())
            continue;
        Source source = sourceFor(name);
        if (source.path.empty()) continue; // Its screen logs the missing file.
        auto decoded = std::make_shared<Impl::Ahead>();
        decoded->source = source;
        decoded->dropped = std::make_shared<std::atomic<bool>>(false);
        decoded->budgetLeft = budgetLeft;
        impl_->ahead[name] = decoded;
        Impl* impl = impl_.get();
        // The job is held by the picture it decodes, so it holds the picture only weakly: a job
        // whose hand-over never runs (the game ends first) must not keep both alive for ever.
        std::weak_ptr<Impl::Ahead> weak = decoded;
        decoded->job = BackgroundWork::shared().run(
            [weak] {
                if (std::shared_ptr<Impl::Ahead> d = weak.lock()) Impl::decode(*d);
            },
            [impl, name, weak] {
                if (std::shared_ptr<Impl::Ahead> d = weak.lock()) impl->takeAhead(name, d);
            });
    }
}

std::vector<std::string> TextureCache::takeDecodedOnDemand() {
    return std::exchange(impl_->decodedOnDemand, {});
}

std::size_t TextureCache::decodedAheadCount() const {
    std::size_t unused = impl_->ahead.size();
    for (const std::string& name : impl_->wantedAhead) {
        auto found = impl_->entries.find(name);
        if (found != impl_->entries.end() && found->second.texture->referenceCount() == 1 &&
            !impl_->ahead.count(name))
            ++unused;
    }
    return unused;
}

void TextureCache::removeAll() {
    for (auto& [name, decoded] : impl_->ahead)
        decoded->dropped->store(true);
    // Nothing decoded for the textures dropped here may arrive afterwards.
    BackgroundWork::shared().waitForAll();
    impl_->ahead.clear();
    impl_->wantedAhead.clear();
    impl_->afterSwitch.clear();
    impl_->afterSwitchBudget.reset();
    impl_->entries.clear();
    std::lock_guard<std::mutex> lock(impl_->missingMutex);
    impl_->reportedMissing.clear();
}

void TextureCache::removeUnusedTextures() {
    // Their pixels are freed on the worker: a screen's pictures are 3-7 ms of munmap.
    auto pixels = std::make_shared<std::vector<Image>>();
    std::erase_if(impl_->entries, [&](auto& entry) {
        Texture& texture = *entry.second.texture;
        bool unused = texture.referenceCount() == 1 && !impl_->wantedAhead.count(entry.first);
        if (unused && !texture.image_.empty()) pixels->push_back(std::move(texture.image_));
        return unused;
    });
    if (!pixels->empty()) BackgroundWork::shared().letGo(std::move(pixels));
    // The screen that was left is gone: what was held back for after the switch starts now.
    if (std::shared_ptr<std::atomic<std::size_t>> budget = std::move(impl_->afterSwitchBudget))
        startDecodes(std::exchange(impl_->afterSwitch, {}), budget);
}

std::vector<std::string> TextureCache::fileNames() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : impl_->entries)
        names.push_back(name);
    return names;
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
