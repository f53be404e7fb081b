#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "engine/base/background_work.h"
#include "engine/base/log.h"
#include "engine/services/files.h"

namespace engine {

namespace {

// Pictures of this size or more are mappings of their own (see below).
constexpr std::size_t kMappedBytes = 256 * 1024;

#if defined(__GLIBC__)
// Pictures are megabytes each and come and go with the screens. glibc raises its mmap threshold to
// the largest block freed, so after the first screen it serves pictures from its heap, where the
// memory stays once they are gone (the run's peak grew by 40 MB so). A fixed threshold gives every
// picture its own mapping, returned when the picture goes, as the phone's allocator does anyway.
[[maybe_unused]] const bool kPicturesMapped = mallopt(M_MMAP_THRESHOLD, kMappedBytes) == 1;
#endif

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}
std::uint32_t le16(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8);
}
std::uint32_t le24(const unsigned char* p) {
    return le16(p) | (std::uint32_t{p[2]} << 16);
}
std::uint32_t le32(const unsigned char* p) {
    return le24(p) | (std::uint32_t{p[3]} << 24);
}

bool jpegSize(const unsigned char* b, size_t n, std::int64_t& w, std::int64_t& h) {
    size_t i = 2;
    while (i + 4 <= n) {
        if (b[i] != 0xFF) return false;
        unsigned marker = b[i + 1];
        if (marker == 0xFF) { // Fill byte before a marker.
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        size_t length = (size_t{b[i + 2]} << 8) | b[i + 3];
        if (length < 2) return false;
        bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (i + 9 > n) return false;
            h = (std::int64_t{b[i + 5]} << 8) | b[i + 6];
            w = (std::int64_t{b[i + 7]} << 8) | b[i + 8];
            return true;
        }
        i += 2 + length;
    }
    return false;
}

bool webpSize(const unsigned char* b, size_t n, std::int64_t& w, std::int64_t& h) {
    if (n < 30) return false;
    if (std::memcmp(b + 12, "VP8 ", 4) == 0) {
        w = le16(b + 26) & 0x3FFF;
        h = le16(b + 28) & 0x3FFF;
        return true;
    }
    if (std::memcmp(b + 12, "VP8L", 4) == 0) {
        std::uint32_t bits = le32(b + 21);
        w = (bits & 0x3FFF) + 1;
        h = ((bits >> 14) & 0x3FFF) + 1;
        return true;
    }
    if (std::memcmp(b + 12, "VP8X", 4) == 0) {
        w = std::int64_t{le24(b + 24)} + 1;
        h = std::int64_t{le24(b + 27)} + 1;
        return true;
    }
    return false;
}

// The largest frame of a GIF. Each frame names its own size, and the decoder allocates the
// frame's size rather than the screen size in the header, so both must fit under the cap.
void gifLargestFrame(const unsigned char* b, size_t n, std::int64_t& w, std::int64_t& h) {
    if (n < 13) return;
    size_t at = 13;
    if (b[10] & 0x80) at += 3u * (2u << (b[10] & 7));
    auto skipSubBlocks = [&] {
        while (at < n && b[at] != 0)
            at += 1u + b[at];
        ++at;
    };
    while (at < n) {
        if (b[at] == 0x21) {
            at += 2;
            skipSubBlocks();
        } else if (b[at] == 0x3B || (b[at] == 0x2C && at + 10 > n)) {
            return;
        } else if (b[at] == 0x2C) {
            w = std::max<std::int64_t>(w, le16(b + at + 5));
            h = std::max<std::int64_t>(h, le16(b + at + 7));
            unsigned flags = b[at + 9];
            at += 10;
            if (flags & 0x80) at += 3u * (2u << (flags & 7));
            ++at; // The LZW code size.
            skipSubBlocks();
        } else {
            ++at; // The decoder passes over stray bytes between blocks, and so must the check.
        }
    }
}

// Decodes a PNG straight into `image` (already of the header's size) as premultiplied ARGB32,
// with the same expansions as SDL_image (palette, grey, 16 bits and tRNS to 8-bit RGBA, no gamma).
// The pixels are written once, where SDL_image's surface and its conversion held two more copies
// of a picture that can be 12 MB at a tablet's resolution. False (and `error` set) on a
// broken file.
bool decodePng(const void* bytes, size_t size, Image& image, std::string& error) {
    struct Reader {
        const unsigned char* at;
        size_t left;
    } reader{static_cast<const unsigned char*>(bytes), size};
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, &error,
        [](png_structp p, png_const_charp message) {
            *static_cast<std::string*>(png_get_error_ptr(p)) = message;
            png_longjmp(p, 1);
        },
        [](png_structp, png_const_charp) {});
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, png_size_t length) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        if (length > r->left) png_error(p, "the file ends early");
        std::memcpy(data, r->at, length);
        r->at += length;
        r->left -= length;
    });
    png_read_info(png, info);
    if (static_cast<int>(png_get_image_width(png, info)) != image.width() ||
        static_cast<int>(png_get_image_height(png, info)) != image.height())
        png_error(png, "its size changed under the reader");
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // ARGB32 words: B, G, R, A in memory on a little-endian machine, A, R, G, B on a big one.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
    } else {
        png_set_swap_alpha(png);
    }
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    std::uint32_t* pixels = image.data();
    for (int y = 0; y < image.height(); ++y)
        rows[static_cast<size_t>(y)] =
            reinterpret_cast<png_bytep>(pixels + static_cast<size_t>(y) * image.width());
    // Row by row, so that on the worker a decode holds between rows while a frame is drawn.
    constexpr int kRowsBetweenPauses = 32;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < image.height(); ++y) {
            if (y % kRowsBetweenPauses == 0) BackgroundWork::pausePoint();
            png_read_row(png, rows[static_cast<size_t>(y)], nullptr);
        }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    for (size_t i = 0, n = static_cast<size_t>(image.width()) * image.height(); i < n; ++i) {
        std::uint32_t p = pixels[i];
        unsigned a = p >> 24;
        if (a == 255) continue;
        if (a == 0) {
            pixels[i] = 0;
            continue;
        }
        auto mul = [a](unsigned c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
        pixels[i] =
            argb(static_cast<std::uint8_t>(a), mul(redOf(p)), mul(greenOf(p)), mul(blueOf(p)));
    }
    return true;
}

} // namespace

Image::Memory::Memory(std::size_t count) : size_(count) {
    if (count == 0) return;
    std::size_t bytes = count * sizeof(std::uint32_t);
    // calloc knows that a fresh mapping is zero already and does not write it. Its pages are
    // then made at once, still without writing them here: a fault per page where the picture
    // is first written costs about half as much again (5.6 MB: 2.9 ms against 2.0).
    data_ = static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t)));
    if (!data_) throw std::bad_alloc();
    if (bytes < kMappedBytes) return;
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto first = reinterpret_cast<std::uintptr_t>(data_) & ~(page - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(data_) + bytes) & ~(page - 1);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the pages of this mapping, by address.
    if (madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0) return;
#endif
    // Touched here, as a picture made ahead on the worker must be.
    std::memset(data_, 0, bytes);
}

Image::Memory::Memory(const Memory& other) : size_(other.size_) {
    if (size_ == 0) return;
    data_ = static_cast<std::uint32_t*>(std::malloc(size_ * sizeof(std::uint32_t)));
    if (!data_) throw std::bad_alloc();
    std::memcpy(data_, other.data_, size_ * sizeof(std::uint32_t));
}

Image::Memory& Image::Memory::operator=(const Memory& other) {
    if (this == &other) return *this;
    if (size_ != other.size_) {
        *this = Memory(other);
        return *this;
    }
    if (size_ != 0) std::memcpy(data_, other.data_, size_ * sizeof(std::uint32_t));
    return *this;
}

Image::Memory::Memory(Memory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

Image::Memory& Image::Memory::operator=(Memory&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    other.clear();
    return *this;
}

Image::Memory::~Memory() {
    clear();
}

void Image::Memory::clear() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

Image::Image(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    transparentStamp_ = stamp_;
}

PixelBox PixelBox::intersect(const PixelBox& o) const {
    PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.empty()) return {};
    return r;
}

PixelBox PixelBox::unite(const PixelBox& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

Image::Image(const Image& other)
    : width_(other.width_), height_(other.height_),
      colorKeptUnderAlpha_(other.colorKeptUnderAlpha_), stamp_(other.stamp_),
      historyStart_(other.historyStart_), opaqueStamp_(other.opaqueStamp_),
      changeCount_(other.changeCount_), transparentStamp_(other.transparentStamp_),
      pixels_(other.pixels_) {
    std::copy(other.changes_, other.changes_ + kHistory, changes_);
}

Image::~Image() {
    stopReaders();
}

void Image::readOffThread(std::shared_ptr<OffThreadReader> reader) const {
    std::erase_if(readers_, [](const auto& r) { return r->isDone(); });
    readers_.push_back(std::move(reader));
}

void Image::stopReadersNow() {
    // Taken out first: a reader stopping may drop the last reference to something that asks
    // this picture again.
    std::vector<std::shared_ptr<OffThreadReader>> readers = std::move(readers_);
    readers_.clear();
    for (const auto& reader : readers)
        reader->stopReading();
}

Image::Image(Image&& other) noexcept
    : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      colorKeptUnderAlpha_(std::exchange(other.colorKeptUnderAlpha_, false)), stamp_(other.stamp_),
      historyStart_(other.historyStart_), opaqueStamp_(other.opaqueStamp_),
      changeCount_(other.changeCount_), transparentStamp_(other.transparentStamp_) {
    other.stopReaders();
    pixels_ = std::move(other.pixels_);
    std::copy(other.changes_, other.changes_ + kHistory, changes_);
    other.pixels_.clear();
    other.markChanged();
}

Image& Image::operator=(const Image& other) {
    if (this == &other) return *this;
    stopReaders();
    width_ = other.width_;
    height_ = other.height_;
    colorKeptUnderAlpha_ = other.colorKeptUnderAlpha_;
    pixels_ = other.pixels_;
    restartHistory();
    keepWhatWasKnownOf(other);
    return *this;
}

void Image::restartHistory() {
    // A picture that took over other pixels has no history a reader could rely on.
    stamp_ = nextStamp();
    historyStart_ = stamp_;
    changeCount_ = 0;
}

void Image::keepWhatWasKnownOf(const Image& other) {
    opaqueStamp_ = other.knownOpaque() ? stamp_ : 0;
    transparentStamp_ = other.stamp_ == other.transparentStamp_ ? stamp_ : 0;
}

void Image::markChanged() {
    stopReaders();
    restartHistory();
}

void Image::markChanged(const PixelBox& box) {
    stopReaders();
    PixelBox b = box.intersect(whole());
    if (b.empty()) return;
    stamp_ = nextStamp();
    if (changeCount_ == kHistory) {
        // Full: the two oldest changes become one, which only ever widens what a reader redoes.
        changes_[1].box = changes_[1].box.unite(changes_[0].box);
        std::copy(changes_ + 1, changes_ + kHistory, changes_);
        --changeCount_;
    }
    changes_[changeCount_++] = {stamp_, b};
}

bool allOpaque(const std::uint32_t* pixels, std::size_t count) {
    std::uint32_t all = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i)
        all &= pixels[i];
    return (all >> 24) == 0xFF;
}

bool allOpaque(const Image& image) {
    for (int y = 0; y < image.height(); ++y)
        if (!allOpaque(image.row(y), static_cast<std::size_t>(image.width()))) return false;
    return true;
}

void Image::lookAtOpacity() {
    if (!empty() && allOpaque(std::as_const(*this))) opaqueStamp_ = stamp_;
}

PixelBox visibleBox(const Image& image) {
    int w = image.width(), h = image.height();
    auto rowIsClear = [&image, w](int y) {
        const std::uint32_t* row = image.row(y);
        std::uint32_t any = 0;
        for (int x = 0; x < w; ++x)
            any |= row[x];
        return any == 0;
    };
    int top = 0;
    while (top < h && rowIsClear(top))
        ++top;
    if (top == h) return {};
    int bottom = h;
    while (rowIsClear(bottom - 1))
        --bottom;
    int left = w, right = 0;
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* row = image.row(y);
        for (int x = 0; x < left; ++x)
            if (row[x] != 0) {
                left = x;
                break;
            }
        for (int x = w - 1; x >= right; --x)
            if (row[x] != 0) {
                right = x + 1;
                break;
            }
    }
    return {left, top, right, bottom};
}

PixelBox Image::changedSince(std::uint64_t stamp) const {
    if (stamp == stamp_) return {};
    if (stamp < historyStart_ || stamp > stamp_) return whole();
    PixelBox changed;
    for (int i = 0; i < changeCount_; ++i)
        if (changes_[i].stamp > stamp) changed = changed.unite(changes_[i].box);
    return changed.empty() ? whole() : changed;
}

Image& Image::operator=(Image&& other) noexcept {
    if (this == &other) return *this;
    stopReaders();
    other.stopReaders();
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    colorKeptUnderAlpha_ = std::exchange(other.colorKeptUnderAlpha_, false);
    pixels_ = std::move(other.pixels_);
    restartHistory();
    keepWhatWasKnownOf(other);
    other.pixels_.clear();
    other.markChanged();
    return *this;
}

std::uint64_t Image::nextStamp() {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

std::uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Image::setPixel(int x, int y, std::uint32_t value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    stopReaders();
    pixels_[static_cast<size_t>(y) * width_ + x] = value;
    markChanged(PixelBox{x, y, x + 1, y + 1});
}

void Image::fill(std::uint32_t value) {
    stopReaders();
    std::fill(pixels_.begin(), pixels_.end(), value);
    colorKeptUnderAlpha_ = false;
    markChanged();
    if (value == 0) transparentStamp_ = stamp_;
}

bool Image::knownTransparent(const PixelBox& box) const {
    PixelBox asked = box.intersect(whole());
    if (asked.empty() || stamp_ == transparentStamp_) return true;
    // A stamp this picture never had reads as a change of the whole picture.
    return transparentStamp_ != 0 && changedSince(transparentStamp_).intersect(asked).empty();
}

bool Image::readSize(const void* bytes, size_t size, std::int64_t& width, std::int64_t& height) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    width = height = 0;
    if (!b) return false;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 24 && std::memcmp(b, kPng, 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0) {
        width = be32(b + 16);
        height = be32(b + 20);
        return true;
    }
    if (size >= 4 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return jpegSize(b, size, width, height);
    if (size >= 16 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0)
        return webpSize(b, size, width, height);
    if (size >= 10 && std::memcmp(b, "GIF8", 4) == 0) {
        width = le16(b + 6);
        height = le16(b + 8);
        return true;
    }
    if (size >= 26 && b[0] == 'B' && b[1] == 'M') {
        width = static_cast<std::int32_t>(le32(b + 18));
        height = static_cast<std::int32_t>(le32(b + 22));
        if (width < 0) width = -width;
        if (height < 0) height = -height;
        return true;
    }
    return false;
}

bool Image::checkHeader(const void* bytes, size_t size, const std::string& what,
                        std::int64_t maxPixels, std::int64_t& w, std::int64_t& h) {
    if (!readSize(bytes, size, w, h)) {
        log("Image: %s is not a picture in a known format", what.c_str());
        return false;
    }
    if (w <= 0 || h <= 0) {
        log("Image: %s has no pixels", what.c_str());
        return false;
    }
    if (std::memcmp(bytes, "GIF8", 4) == 0)
        gifLargestFrame(static_cast<const unsigned char*>(bytes), size, w, h);
    if (w > 65535 || h > 65535 || w * h > maxPixels) {
        log("Image: %s is too large (%lldx%lld)", what.c_str(), static_cast<long long>(w),
            static_cast<long long>(h));
        return false;
    }
    return true;
}

Image Image::decode(const void* bytes, size_t size, const std::string& what,
                    std::int64_t maxPixels) {
    std::int64_t w = 0, h = 0;
    if (!checkHeader(bytes, size, what, maxPixels, w, h)) return {};
    if (static_cast<const unsigned char*>(bytes)[0] == 0x89) {
        Image image(static_cast<int>(w), static_cast<int>(h));
        std::string error;
        if (decodePng(bytes, size, image, error)) {
            image.lookAtOpacity();
            return image;
        }
        log("Image: cannot decode %s: %s", what.c_str(), error.c_str());
        return {};
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
    // The decoder of the format whose header was checked, never one the library's own sniffing
    // picks: "GIF8" followed by "<svg" would otherwise go to the SVG reader, which takes its size
    // from the text and allocates before any cap.
    SDL_Surface* (*load)(SDL_RWops*) = IMG_LoadBMP_RW;
    const auto* b = static_cast<const unsigned char*>(bytes);
    if (b[0] == 0xFF) load = IMG_LoadJPG_RW;
    if (b[0] == 'R') load = IMG_LoadWEBP_RW;
    if (b[0] == 'G') load = IMG_LoadGIF_RW;
    SDL_Surface* loaded = rw ? load(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!loaded) {
        log("Image: cannot decode %s: %s", what.c_str(), SDL_GetError());
        return {};
    }
    // A decoder may report a different size than the header claimed; the cap holds either way.
    if (std::int64_t{loaded->w} * loaded->h > maxPixels) {
        log("Image: %s is too large (%dx%d)", what.c_str(), loaded->w, loaded->h);
        SDL_FreeSurface(loaded);
        return {};
    }
    SDL_Surface* argbSurface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argbSurface) {
        log("Image: cannot convert %s: %s", what.c_str(), SDL_GetError());
        return {};
    }
    Image image(argbSurface->w, argbSurface->h);
    SDL_LockSurface(argbSurface);
    for (int y = 0; y < image.height_; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(argbSurface->pixels) +
            static_cast<size_t>(y) * argbSurface->pitch);
        std::uint32_t* dst = image.row(y);
        for (int x = 0; x < image.width_; ++x) {
            std::uint32_t p = src[x];
            unsigned a = p >> 24;
            if (a == 255) {
                dst[x] = p;
            } else if (a == 0) {
                dst[x] = 0;
            } else {
                auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
                dst[x] =
                    argb(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(mul(redOf(p))),
                         static_cast<std::uint8_t>(mul(greenOf(p))),
                         static_cast<std::uint8_t>(mul(blueOf(p))));
            }
        }
    }
    SDL_UnlockSurface(argbSurface);
    SDL_FreeSurface(argbSurface);
    image.lookAtOpacity();
    return image;
}

Image Image::loadFile(const std::string& path, std::int64_t maxPixels) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("Image: cannot open %s", path.c_str());
        return {};
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes.data(), bytes.size(), path, maxPixels);
}

std::string Image::encodePng(bool withAlpha) const {
    if (empty()) return {};
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    int channels = withAlpha ? 4 : 3;
    std::vector<unsigned char> line(static_cast<size_t>(width_) * channels);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<std::string*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<char*>(data), size);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // One cheap filter and fast deflate: a saved picture is written in a few milliseconds on a
    // phone, and the art's flat colours still compress well.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y) {
        // On the worker (a saved picture), the encode holds between rows while a frame is drawn.
        if (y % 32 == 0) BackgroundWork::pausePoint();
        unsigned char* out = line.data();
        const std::uint32_t* in = row(y);
        for (int x = 0; x < width_; ++x) {
            std::uint32_t p = in[x];
            unsigned a = alphaOf(p);
            unsigned r = redOf(p), g = greenOf(p), b = blueOf(p);
            // A picture that kept its colour under erased alpha already holds straight colour.
            if (withAlpha && a != 255 && a != 0 && !colorKeptUnderAlpha_) {
                auto unmul = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
                r = unmul(r);
                g = unmul(g);
                b = unmul(b);
            }
            if (withAlpha && a == 0) r = g = b = 0;
            *out++ = static_cast<unsigned char>(r);
            *out++ = static_cast<unsigned char>(g);
            *out++ = static_cast<unsigned char>(b);
            if (withAlpha) *out++ = static_cast<unsigned char>(a);
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

bool Image::savePng(const std::string& path, bool withAlpha) const {
    std::string bytes = encodePng(withAlpha);
    if (bytes.empty()) {
        log("Image: cannot encode %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    if (!FileUtils::writeFileAtomically(path, bytes)) {
        log("Image: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

} // namespace engine
