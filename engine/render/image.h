// A picture in memory: premultiplied ARGB32 pixels (one uint32_t each, 0xAARRGGBB), rows stored
// top row first. Every texture, frame and render target of the engine is one of these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A rectangle of a picture's pixels: columns x0..x1 and rows y0..y1 counted from the top,
// half-open.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    std::int64_t area() const { return empty() ? 0 : std::int64_t{width()} * height(); }
    PixelBox intersect(const PixelBox& o) const;
    // The smallest box holding both; an empty box adds nothing.
    PixelBox unite(const PixelBox& o) const;
    bool operator==(const PixelBox&) const = default;
};

// Work on another thread that reads a picture's pixels (a canvas resampling it on the worker).
// The picture stops it, and waits for it, before its pixels change or go (see
// Image::readOffThread).
class OffThreadReader {
  public:
    virtual ~OffThreadReader() = default;
    // Main thread: returns once the reader no longer touches the pixels and never will again.
    virtual void stopReading() = 0;
    // Whether it is done with the pixels already: the picture then forgets it.
    virtual bool isDone() const = 0;
};

class Image {
  public:
    Image() = default;
    Image(int width, int height); // Fully transparent.
    // A copy has the pixels, not the readers of the original.
    Image(const Image& other);
    ~Image();
    // An assigned picture starts a new change history (see changedSince()).
    Image& operator=(const Image& other);
    // A moved-from picture is empty.
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    int strideBytes() const { return width_ * 4; }

    // Write access counts as a change (see changeStamp()).
    std::uint32_t* data() {
        markChanged();
        return pixels_.data();
    }
    const std::uint32_t* data() const { return pixels_.data(); }
    std::uint32_t* row(int y) {
        markChanged();
        return pixels_.data() + static_cast<size_t>(y) * width_;
    }
    const std::uint32_t* row(int y) const {
        return pixels_.data() + static_cast<size_t>(y) * width_;
    }
    // Write access to the pixels of `box` (rows from the top): marks only that box as changed
    // and returns the picture's first pixel, rows width() apart, so the writer addresses the box
    // in the picture's own coordinates. An empty box marks nothing: for handing the pixels to a
    // drawing library whose writes are marked as each is made.
    std::uint32_t* pixelsToChange(const PixelBox& box) {
        markChanged(box);
        return pixels_.data();
    }
    // Pixel at column x, row y counted from the top; out-of-range reads give 0.
    std::uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, std::uint32_t argb);
    void fill(std::uint32_t argb);

    // Decodes PNG, JPEG, WebP... from memory, detecting the format from the data. Returns an
    // empty image on failure (with a log line naming `what`). Pictures over `maxPixels` are
    // refused before their pixels are allocated.
    static Image decode(const void* bytes, size_t size, const std::string& what,
                        std::int64_t maxPixels = 4096LL * 4096LL);
    // The checks decode() makes before it decodes: a known format, a size within `maxPixels`.
    // False (with decode()'s log line) when decode() would refuse the data; else the size.
    static bool checkHeader(const void* bytes, size_t size, const std::string& what,
                            std::int64_t maxPixels, std::int64_t& width, std::int64_t& height);
    // Width and height from the header of a PNG, JPEG, WebP, GIF or BMP file, without decoding.
    // False for other data.
    static bool readSize(const void* bytes, size_t size, std::int64_t& width, std::int64_t& height);
    static Image loadFile(const std::string& path, std::int64_t maxPixels = 4096LL * 4096LL);
    // Writes a PNG (un-premultiplied RGBA, or RGB when `withAlpha` is false). False on failure.
    bool savePng(const std::string& path, bool withAlpha = true) const;
    // The PNG file's bytes, as savePng writes them; empty on failure.
    std::string encodePng(bool withAlpha = true) const;

    // True once an alpha-only draw has lowered alpha under colours drawn before, so some pixels
    // may hold more colour than alpha. Such a picture is shown with its colour multiplied by its
    // alpha, which makes erased parts invisible; filling the whole picture resets it.
    bool colorKeptUnderAlpha() const { return colorKeptUnderAlpha_; }
    // Changes whenever the pixels may have changed (any write access, or a canvas drawing into
    // them) and is unique in the process, so pictures derived from these pixels can be cached.
    std::uint64_t changeStamp() const { return stamp_; }
    void markChanged();
    // Marks only `box` as changed (a canvas drawing into part of the picture).
    void markChanged(const PixelBox& box);
    // The pixels that may differ from what the picture held when its stamp was `stamp`: empty
    // when the stamp is still the same, the whole picture when the change is not known any more.
    // Only meaningful for a stamp this picture had, which callers make sure of by keeping the
    // picture's address with the stamp.
    PixelBox changedSince(std::uint64_t stamp) const;
    void setColorKeptUnderAlpha(bool kept) { colorKeptUnderAlpha_ = kept; }
    // Whether every pixel is known to be opaque: a decoded picture is looked at where it is
    // decoded (on the worker for the pictures decoded ahead), so its first drawing already
    // replaces what is under it instead of blending. Forgotten once the pixels change.
    bool knownOpaque() const { return opaqueStamp_ == stamp_; }
    // Whether every pixel of `box` (rows from the top) is known to be transparent black, 0: not
    // changed since the picture was made transparent or filled with 0.
    bool knownTransparent(const PixelBox& box) const;

    // Main thread: `reader` reads these pixels on another thread until it is done. Any change to
    // the pixels (every write access, an assignment, a move from them) and their end first stop
    // it (OffThreadReader::stopReading), so it never sees pixels change or freed under it.
    void readOffThread(std::shared_ptr<OffThreadReader> reader) const;

  private:
    // The pixels' memory: zeroed at first, its pages made at once.
    class Memory {
      public:
        Memory() = default;
        explicit Memory(std::size_t count);
        Memory(const Memory& other);
        Memory& operator=(const Memory& other);
        Memory(Memory&& other) noexcept;
        Memory& operator=(Memory&& other) noexcept;
        ~Memory();
        std::uint32_t* data() { return data_; }
        const std::uint32_t* data() const { return data_; }
        std::uint32_t* begin() { return data_; }
        std::uint32_t* end() { return data_ + size_; }
        std::uint32_t& operator[](std::size_t i) { return data_[i]; }
        std::uint32_t operator[](std::size_t i) const { return data_[i]; }
        void clear();

      private:
        std::uint32_t* data_ = nullptr;
        std::size_t size_ = 0;
    };

    int width_ = 0;
    int height_ = 0;
    static std::uint64_t nextStamp();

    PixelBox whole() const { return {0, 0, width_, height_}; }
    void restartHistory();
    // After restartHistory() for the pixels `other` held: what was known of them (opaque, all
    // transparent) still holds.
    void keepWhatWasKnownOf(const Image& other);
    // Notes whether every pixel is opaque now (see knownOpaque()).
    void lookAtOpacity();
    void stopReaders() {
        if (!readers_.empty()) stopReadersNow();
    }
    void stopReadersNow();

    bool colorKeptUnderAlpha_ = false;
    std::uint64_t stamp_ = nextStamp();
    // The recent partial changes, oldest first; changes before historyStart_ are not known.
    struct Change {
        std::uint64_t stamp;
        PixelBox box;
    };
    static constexpr int kHistory = 8;
    std::uint64_t historyStart_ = stamp_;
    // The stamp at which every pixel was found opaque; 0 when none was.
    std::uint64_t opaqueStamp_ = 0;
    int changeCount_ = 0;
    Change changes_[kHistory] = {};
    // The stamp when every pixel was known to be 0; 0 when that is not known.
    std::uint64_t transparentStamp_ = 0;
    Memory pixels_;
    // Main thread only; a picture made or changed on another thread never has readers.
    mutable std::vector<std::shared_ptr<OffThreadReader>> readers_;
};

// Whether every one of `count` pixels has an alpha of 255: the pixels ANDed together, a loop the
// compiler vectorizes (a window-sized picture in about 0.4 ms).
bool allOpaque(const std::uint32_t* pixels, std::size_t count);
// Whether every pixel of `image` is opaque (an empty picture is), looked at row by row: a picture
// with any transparency mostly shows it in its first rows, where the look stops.
bool allOpaque(const Image& image);

// The smallest box (rows from the top) holding every pixel of `image` that is not transparent
// black, 0; empty when there is none. Reads the rows that hold none and the margins of the others.
PixelBox visibleBox(const Image& image);

// Channel helpers for premultiplied ARGB32.
constexpr std::uint8_t alphaOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 24);
}
constexpr std::uint8_t redOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 16);
}
constexpr std::uint8_t greenOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 8);
}
constexpr std::uint8_t blueOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p);
}
constexpr std::uint32_t argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

} // namespace engine
