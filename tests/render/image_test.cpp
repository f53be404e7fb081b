/*
 * Checks how engine pictures hold premultiplied ARGB pixels, go to PNG and come back, and how
 * untrusted bytes are turned into pictures. Input is built by hand, through libpng or through
 * SDL_image, then given to Image::decode, which answers bad or oversized data with an empty
 * picture and a log line that LogCapture collects. Later tests follow what a picture knows without
 * scanning its pixels: a change stamp, whether it is opaque, and which boxes are still
 * transparent. Handing out writable pixels counts as a change to that knowledge, so the tests read
 * through const access where it must survive.
 */
#include "engine/render/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

namespace engine {
namespace {

// The process id in the name keeps test runs going on at the same time from overwriting each
// other's files.
std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("boltwick_render_" + std::to_string(getpid()) + "_" + name))
        .string();
}

TEST(Image, PngWrittenAndReadBackKeepsSizeAndColours) {
    Image image(5, 3);
    image.fill(argb(255, 10, 200, 30));
    image.setPixel(0, 0, argb(255, 255, 0, 0));
    // This pixel and the clear one below are the hard cases: PNG stores straight colours, so
    // saving divides by alpha and loading multiplies again.
    image.setPixel(4, 2, argb(128, 64, 0, 128)); // Premultiplied: straight (127, 0, 255).
    image.setPixel(2, 1, 0);
    std::string path = tempPath("roundtrip.png");
    ASSERT_TRUE(image.savePng(path));
    Image back = Image::loadFile(path);
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 3);
    EXPECT_EQ(back.pixel(0, 0), argb(255, 255, 0, 0));
    EXPECT_EQ(back.pixel(1, 1), argb(255, 10, 200, 30));
    EXPECT_EQ(back.pixel(2, 1), 0u);
    std::uint32_t half = back.pixel(4, 2);
    EXPECT_EQ(alphaOf(half), 128);
    // Straight red would be 64 * 255 / 128 = 127.5, which a byte cannot hold. Stored as 127 or 128
    // it comes back as 63.7 or 64.3, hence the tolerance of 1; alpha and a zero channel lose
    // nothing.
    EXPECT_NEAR(redOf(half), 64, 1);
    EXPECT_EQ(greenOf(half), 0);
    EXPECT_NEAR(blueOf(half), 128, 1);
    std::filesystem::remove(path);
}

TEST(Image, PngWithoutAlphaIsOpaque) {
    Image image(2, 2);
    // Without alpha the premultiplied channels go to the file as they are: 64 stays 64 and is not
    // divided by 128/255, as if the picture lay on black.
    image.fill(argb(128, 64, 64, 64));
    std::string path = tempPath("opaque.png");
    ASSERT_TRUE(image.savePng(path, false));
    Image back = Image::loadFile(path);
    ASSERT_EQ(back.width(), 2);
    EXPECT_EQ(back.pixel(1, 1), argb(255, 64, 64, 64));
    std::filesystem::remove(path);
}

TEST(Image, SavingIntoAMissingDirectoryFailsAndLogs) {
    LogCapture capture;
    Image image(2, 2);
    EXPECT_FALSE(image.savePng("/nonexistent-dir-for-boltwick/x.png"));
    EXPECT_FALSE(capture.lines().empty());
}

// A PNG signature and header chunk claiming the given size, with no pixel data behind it.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
    // This part holds no zero byte, so the plain constructor takes all 8 bytes. The pieces below
    // do hold zeros and need their lengths given, or they would end at the first one.
    std::string s = "\x89PNG\r\n\x1a\n";
    // The chunk's length comes first, 13 big-endian, and then its name. The 13 bytes are the two
    // sizes of 4 bytes and the 5 bytes added last.
    s += std::string("\0\0\0\x0dIHDR", 8);
    // PNG numbers are big-endian, so the top byte goes first: 640 becomes 00 00 02 80.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            s.push_back(static_cast<char>((v >> shift) & 0xFF));
    // Bit depth 8 and colour type 6 (RGBA), then the standard compression and filter methods and
    // no interlacing.
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}

TEST(Image, OversizedPictureIsRefusedFromItsHeader) {
    LogCapture capture;
    // The product is 10,000,000,000 pixels, which does not fit in 32 bits: there it would wrap to
    // 1,410,065,408, so the size check has to count in 64 bits.
    std::string bytes = pngHeader(100000, 100000);
    Image image = Image::decode(bytes.data(), bytes.size(), "huge.png");
    EXPECT_TRUE(image.empty());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("too large"), std::string::npos);
}

// Found by the promotion image fuzz target: a GIF whose header names a 1x1 screen but whose
// frame is 65535x65535 made the decoder ask for 4 GiB.
TEST(Image, AGifFrameLargerThanItsScreenIsRefusedBeforeDecoding) {
    // A complete 43-byte GIF: 13 bytes of header and screen, two colours, a control block, and the
    // frame's block, whose comma is at offset 27. The length is given because of the zero bytes,
    // and the literal is broken before the D, which would otherwise be read as a further hex digit
    // of the escape before it.
    const std::string tiny("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                           "!\xf9\x04\x01\x00\x00\x00\x00"
                           ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                           "D\x01\x00;",
                           43);
    // The unchanged file must decode, which shows that the refusals below come from the enlarged
    // frame and not from a mistake in the bytes.
    Image ok = Image::decode(tiny.data(), tiny.size(), "tiny.gif");
    EXPECT_EQ(ok.width(), 1);
    EXPECT_EQ(ok.height(), 1);

    std::string huge = tiny;
    // After the comma at 27 come the frame's x and y, two bytes each, so the width is at 32 and 33
    // and the height at 34 and 35. All bits set gives 65535 for both, while the screen still says
    // 1x1.
    huge[32] = huge[33] = huge[34] = huge[35] = '\xff'; // The frame's width and height.
    // The decoder skips stray bytes between blocks, so a frame behind them counts too.
    std::string behindStrayBytes = huge;
    // Offset 27 is just before the frame's comma, so the frame moves on by three bytes and a check
    // that looked only at the fixed offset would miss it.
    behindStrayBytes.insert(27, std::string("\0\x07\0", 3));
    for (const std::string& gif : {huge, behindStrayBytes}) {
        LogCapture capture;
        EXPECT_TRUE(Image::decode(gif.data(), gif.size(), "huge.gif").empty());
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find("too large"), std::string::npos);
    }
}

// Found by the promotion image fuzz target: text that starts like a GIF but holds "<svg" went to
// the SVG reader, which sizes the picture from the text and allocates before any cap.
TEST(Image, OnlyTheDecoderOfTheCheckedHeaderRuns) {
    // Read as a GIF header, the four bytes after the first six give a modest screen of 259x258,
    // little-endian, so the size alone is no reason to refuse the picture. None of them is zero,
    // so the string does not end early.
    const std::string svg = std::string("GIF8xx\x03\x01\x02\x01") +
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3\" height=\"2\">"
                            "<rect width=\"3\" height=\"2\" fill=\"red\"/></svg>";
    LogCapture capture;
    EXPECT_TRUE(Image::decode(svg.data(), svg.size(), "fake.gif").empty());
    ASSERT_EQ(capture.lines().size(), 1u);
    // The wording tells the two refusals apart: the size was accepted and the GIF decoder failed,
    // with no other decoder tried after it.
    EXPECT_NE(capture.lines()[0].find("cannot decode"), std::string::npos) << capture.lines()[0];
}

TEST(Image, CapAppliesToTheGivenLimit) {
    Image small(8, 8);
    small.fill(argb(255, 1, 2, 3));
    std::string bytes = small.encodePng();
    ASSERT_FALSE(bytes.empty());
    // The limit counts pixels and is inclusive: 8 x 8 is 64, so 63 refuses the picture and 64 lets
    // it through.
    EXPECT_TRUE(Image::decode(bytes.data(), bytes.size(), "small", 63).empty());
    Image ok = Image::decode(bytes.data(), bytes.size(), "small", 64);
    ASSERT_EQ(ok.width(), 8);
    EXPECT_EQ(ok.pixel(7, 7), argb(255, 1, 2, 3));
}

// A PNG of 5 x 3 pixels in `format` (libpng's simplified formats), every pixel different, with
// transparent and half-transparent ones.
std::string pngOfKind(png_uint_32 format) {
    // The zeroed structure matters, since libpng expects its private pointer to be null and takes
    // flags and palette size from here as well.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 5;
    image.height = 3;
    image.format = format;
    bool linear = (format & PNG_FORMAT_FLAG_LINEAR) != 0;
    std::size_t channels = PNG_IMAGE_SAMPLE_CHANNELS(format);
    // Both sample widths are filled side by side and the format picks one at the end; the linear
    // formats take 16-bit samples and the others bytes.
    std::vector<png_uint_16> wide(5 * 3 * channels);
    std::vector<png_byte> narrow(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // Alpha is the last sample of a pixel in the formats used here.
        bool alpha = (format & PNG_FORMAT_FLAG_ALPHA) && i % channels == channels - 1;
        // Alpha goes 0, 128, 255 from pixel to pixel, and other samples step by 37 modulo 256. In
        // RGBA, sample 7 is the alpha of pixel 1 and gets 128, while sample 8 is the red of pixel
        // 2 and gets 296 - 256 = 40.
        unsigned v = alpha ? (i / channels % 3 == 0 ? 0u : (i / channels % 3 == 1 ? 128u : 255u))
                           : static_cast<unsigned>(i * 37 % 256);
        narrow[i] = static_cast<png_byte>(v);
        // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and the full
        // range is kept.
        wide[i] = static_cast<png_uint_16>(v * 257);
    }
    // Only palette formats read this table; the formats tested here are not among them.
    png_color colours[256] = {};
    png_alloc_size_t size = 0;
    const void* pixels = linear ? static_cast<const void*>(wide.data()) : narrow.data();
    // The first call only measures. A row stride of 0 means rows without padding, and the 0 before
    // the pixels keeps 16-bit samples from being reduced to 8. Failure gives an empty string,
    // which the caller asserts against.
    if (!png_image_write_get_memory_size(image, size, 0, pixels, 0, colours)) return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, colours)) return {};
    // The write sets `size` to the bytes it really used, so the string is cut to that.
    bytes.resize(size);
    return bytes;
}

// SDL_image serves as the reference: its straight colours are premultiplied here with rounding and
// must equal our decode exactly, with no tolerance. A change of rounding in the decoder shows up
// here.
TEST(Image, EveryKindOfPngDecodesAsSdlImageDecodesIt) {
    const struct {
        const char* what;
        png_uint_32 format;
    } kinds[] = {
        {"grey", PNG_FORMAT_GRAY},
        {"grey and alpha", PNG_FORMAT_GA},
        {"RGB", PNG_FORMAT_RGB},
        {"RGBA", PNG_FORMAT_RGBA},
        {"16-bit RGBA", PNG_FORMAT_LINEAR_RGB_ALPHA},
        {"16-bit grey", PNG_FORMAT_LINEAR_Y},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        std::string bytes = pngOfKind(kind.format);
        ASSERT_FALSE(bytes.empty());
        Image mine = Image::decode(bytes.data(), bytes.size(), kind.what);
        ASSERT_EQ(mine.width(), 5);
        ASSERT_EQ(mine.height(), 3);
        // The stream reads straight from `bytes` without copying, so the string has to outlive it.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
        // IMG_LoadPNG_RW leaves the stream open, so it is closed here, before the assertion that
        // may leave the test.
        SDL_RWclose(rw);
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* argbSurface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(argbSurface, nullptr);
        int transparent = 0, partly = 0;
        for (int y = 0; y < 3; ++y) {
            // The pitch is in bytes and may include padding, so the row's start is found on a byte
            // pointer and cast afterwards.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const unsigned char*>(argbSurface->pixels) + y * argbSurface->pitch);
            for (int x = 0; x < 5; ++x) {
                std::uint32_t p = row[x];
                unsigned a = alphaOf(p);
                auto mul = [a](unsigned c) {
                    // Adding 127 rounds to the nearest value: 37 at alpha 128 is 4736 / 255 =
                    // 18.6, and (4736 + 127) / 255 gives 19 where plain division would give 18.
                    return static_cast<std::uint8_t>((c * a + 127) / 255);
                };
                std::uint32_t expected = a == 0 ? 0u
                                                : argb(static_cast<std::uint8_t>(a), mul(redOf(p)),
                                                       mul(greenOf(p)), mul(blueOf(p)));
                EXPECT_EQ(mine.pixel(x, y), expected) << x << "," << y;
                transparent += a == 0;
                partly += a > 0 && a < 255;
            }
        }
        SDL_FreeSurface(argbSurface);
        if (std::string(kind.what).find("alpha") != std::string::npos) {
            EXPECT_GT(transparent, 0);
            EXPECT_GT(partly, 0);
        }
    }
}

TEST(Image, GarbageAndTruncatedDataDecodeToEmpty) {
    LogCapture capture;
    // No data, plain text, a PNG that stops after its header, and a JPEG that stops inside its
    // first segment. The last needs its length given because of the zero byte.
    const std::string cases[] = {"", "hello, not a picture", pngHeader(4, 4),
                                 std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10)};
    for (const std::string& bytes : cases)
        EXPECT_TRUE(Image::decode(bytes.data(), bytes.size(), "bad").empty()) << bytes.size();
    // A lower bound, one line for each of the four cases in total; a case may log more.
    EXPECT_GE(capture.lines().size(), 4u);
}

TEST(Image, ReadSizeKnowsTheCommonFormats) {
    std::int64_t w = 0, h = 0;
    std::string png = pngHeader(640, 480);
    ASSERT_TRUE(Image::readSize(png.data(), png.size(), w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // GIF stores its screen size little-endian: 20 03 is 0x0320 = 800 and 58 02 is 0x0258 = 600.
    std::string gif = std::string("GIF89a\x20\x03\x58\x02", 10);
    ASSERT_TRUE(Image::readSize(gif.data(), gif.size(), w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // The reader has to step over the first segment by its length, 4 including the length field
    // itself, to reach the frame header. There the height comes before the width, big-endian: 01
    // e0 is 480 and 02 80 is 640.
    std::string jpeg =
        std::string("\xff\xd8\xff\xe0\0\x04\0\0\xff\xc0\0\x11\x08\x01\xe0\x02\x80\x03", 18);
    ASSERT_TRUE(Image::readSize(jpeg.data(), jpeg.size(), w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_FALSE(Image::readSize("abc", 3, w, h));
}

TEST(Image, JpegFilesDecodeWithTheirSizeReadFromTheHeader) {
    // Neither 37 nor 23 is a multiple of the 8-pixel JPEG block, so the size must come from the
    // header and not from the padded blocks.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 200, 60, 20));
    std::string path = tempPath("photo.jpg");
    ASSERT_EQ(IMG_SaveJPG(surface, path.c_str(), 90), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::int64_t w = 0, h = 0;
    ASSERT_TRUE(Image::readSize(bytes.data(), bytes.size(), w, h));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    Image image = Image::decode(bytes.data(), bytes.size(), "photo.jpg");
    ASSERT_EQ(image.width(), 37);
    ASSERT_EQ(image.height(), 23);
    std::uint32_t p = image.pixel(18, 11);
    EXPECT_EQ(alphaOf(p), 255);
    // JPEG is lossy even for one flat colour, so the channels may be off by a few steps; alpha is
    // not stored and must be exactly 255.
    EXPECT_NEAR(redOf(p), 200, 8);
    EXPECT_NEAR(greenOf(p), 60, 8);
    EXPECT_NEAR(blueOf(p), 20, 8);
    // One pixel below the picture's 851 is enough to refuse it.
    EXPECT_TRUE(Image::decode(bytes.data(), bytes.size(), "photo.jpg", 37 * 23 - 1).empty());
    std::filesystem::remove(path);
}

TEST(Image, WebpHeadersOfEachKindGiveTheirSize) {
    // Builds 20 bytes before the payload: RIFF, a size, WEBP, the chunk's name and its size, with
    // both sizes left at zero. The result is padded to at least 32 bytes, and the name lands at
    // offset 12, where the failure messages below read it.
    auto riff = [](const char* chunk, const std::string& payload) {
        std::string s =
            "RIFF" + std::string(4, '\0') + "WEBP" + chunk + std::string(4, '\0') + payload;
        s.resize(std::max<size_t>(s.size(), 32), '\0');
        return s;
    };
    // Lossy: frame tag, start code, then 14-bit width and height.
    std::string lossy = riff("VP8 ", std::string("\0\0\0\x9d\x01\x2a\x40\x01\xf0\x00", 10));
    // Lossless: signature byte, then width - 1 and height - 1 in 14 bits each.
    std::uint32_t bits = (320 - 1) | ((240 - 1) << 14);
    std::string lossless =
        riff("VP8L", std::string(1, '\x2f') + std::string(reinterpret_cast<char*>(&bits), 4));
    // Extended: flags, then 24-bit width - 1 and height - 1.
    std::string extended = riff("VP8X", std::string("\0\0\0\0\x3f\x01\0\xef\0\0", 10));
    for (const std::string& bytes : {lossy, lossless, extended}) {
        std::int64_t w = 0, h = 0;
        ASSERT_TRUE(Image::readSize(bytes.data(), bytes.size(), w, h)) << bytes.substr(12, 4);
        EXPECT_EQ(w, 320) << bytes.substr(12, 4);
        EXPECT_EQ(h, 240) << bytes.substr(12, 4);
    }
}

TEST(Image, EveryWriteGivesANewChangeStampAndCopiesShareIt) {
    Image image(3, 3);
    std::uint64_t before = image.changeStamp();
    // Through a const reference the reading overloads of row are chosen. On the image itself row
    // would hand out writable pixels and give a new stamp.
    const Image& reader = image;
    (void)reader.row(1);
    (void)reader.pixel(1, 1);
    EXPECT_EQ(image.changeStamp(), before);
    std::uint64_t last = before;
    // Compares with the stamp after the previous write and then remembers the new one, so each
    // kind of write is judged by itself.
    auto expectNewStamp = [&](const char* what) {
        EXPECT_NE(image.changeStamp(), last) << what;
        last = image.changeStamp();
    };
    image.setPixel(1, 1, 5);
    expectNewStamp("setPixel");
    image.fill(7);
    expectNewStamp("fill");
    // The stamp moves when the writable pointer is handed out, since the picture cannot see the
    // write made through it.
    image.row(2)[0] = 9;
    expectNewStamp("row");
    image.data()[0] = 9;
    expectNewStamp("data");
    Image copy = image;
    EXPECT_EQ(copy.changeStamp(), image.changeStamp());
    // Equal pixels are not enough to share a stamp: two pictures made separately must differ, or a
    // cache keyed by the stamp would mix them up.
    EXPECT_NE(Image(3, 3).changeStamp(), Image(3, 3).changeStamp());
}

// Known at the decode, so a background's first drawing already replaces what is under it.
TEST(Image, ADecodedPictureKnowsWhetherItIsOpaqueUntilItsPixelsChange) {
    Image opaque(5, 4);
    opaque.fill(argb(255, 10, 20, 30));
    Image translucent = opaque;
    // The last pixel at alpha 254 and, below, the first one at 0 catch a scan that stops early,
    // starts late or accepts nearly opaque.
    translucent.setPixel(4, 3, argb(254, 10, 20, 30));
    Image clear = opaque;
    clear.setPixel(0, 0, 0);
    EXPECT_FALSE(opaque.knownOpaque()) << "a picture made in memory is not looked at";
    auto decoded = [](const Image& image) {
        std::string bytes = image.encodePng();
        return Image::decode(bytes.data(), bytes.size(), "picture.png");
    };
    EXPECT_FALSE(decoded(translucent).knownOpaque()) << "one pixel short of opaque, last";
    EXPECT_FALSE(decoded(clear).knownOpaque()) << "one clear pixel, first";
    Image picture = decoded(opaque);
    EXPECT_TRUE(picture.knownOpaque());
    Image copied = picture;
    Image assigned(1, 1);
    assigned = picture;
    Image moved(1, 1);
    moved = decoded(opaque);
    for (const Image* kept : {&copied, &assigned, &moved})
        EXPECT_TRUE(kept->knownOpaque()) << "the same pixels elsewhere";
    // The pixel written is opaque, yet the knowledge goes: a write drops it without looking at the
    // colour.
    picture.setPixel(2, 2, argb(255, 1, 2, 3));
    EXPECT_FALSE(picture.knownOpaque()) << "written, even opaquely: not looked at again";
    // Asking for writable pixels is enough; nothing is written here.
    moved.pixelsToChange({0, 0, 1, 1});
    EXPECT_FALSE(moved.knownOpaque());
}

TEST(Image, APictureStartsTransparentAlsoInMemoryAnotherPictureHeld) {
    // Small pictures come from the heap; large ones (a quarter of a megabyte and more) are
    // mappings of their own, whose zeros are the system's.
    const struct { int w, h; } sizes[] = {{3, 3}, {100, 100}, {700, 500}, {1065, 1325}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        // Later rounds can get memory that the colour fill below has dirtied, so a constructor
        // that relied on fresh memory being zero would fail there.
        for (int round = 0; round < 3; ++round) {
            Image image(w, h);
            // The const view picks the reading data(). The writable one would count as a change
            // before knownTransparent is asked.
            const std::uint32_t* p = std::as_const(image).data();
            auto n = static_cast<std::ptrdiff_t>(w) * h;
            EXPECT_EQ(std::count(p, p + n, 0u), n);
            EXPECT_TRUE(image.knownTransparent({0, 0, w, h}));
            // The next round's picture may be made where this one was.
            image.fill(argb(255, 12, 34, 56));
            Image copy = image;
            EXPECT_EQ(copy.pixel(w - 1, h - 1), argb(255, 12, 34, 56));
        }
    }
}

TEST(Image, OnlyPixelsUnchangedSinceThePictureWasTransparentAreKnownTransparent) {
    constexpr int kW = 40, kH = 30;
    // A box includes x0 and y0 and excludes x1 and y1, so `elsewhere` covers columns 20 to 39 and
    // rows 15 to 29 and shares no pixel with the corner.
    const PixelBox whole{0, 0, kW, kH}, corner{0, 0, 10, 10}, elsewhere{20, 15, kW, kH};
    const std::uint32_t colour = argb(255, 1, 2, 3);
    struct Case {
        const char* name;
        void (*change)(Image&, std::uint32_t colour);
        bool whole, corner, elsewhere;
    };
    // The three flags give the expected answer for `whole`, `corner` and `elsewhere`. Writes count
    // by place and not by value, so setting 0 also ends the knowledge, while fill(0) brings it
    // back for the whole picture. A writable row gives it up everywhere, even outside that row.
    const Case cases[] = {
        {"fresh", [](Image&, std::uint32_t) {}, true, true, true},
        {"a pixel set in the corner", [](Image& i, std::uint32_t c) { i.setPixel(5, 5, c); }, false,
         false, true},
        {"a pixel set to 0 in the corner", [](Image& i, std::uint32_t) { i.setPixel(5, 5, 0); },
         false, false, true},
        {"twenty pixels set away from the corner",
         [](Image& i, std::uint32_t c) {
             // The pixels run over columns 20 to 39 and rows 15 to 24, so many scattered writes
             // must still leave the corner known.
             for (int k = 0; k < 20; ++k)
                 i.setPixel(20 + k, 15 + k % 10, c);
         },
         false, true, false},
        {"the corner handed out for writing",
         [](Image& i, std::uint32_t c) {
             i.pixelsToChange({0, 0, 10, 10})[3] = c;
         },
         false, false, true},
        {"a row written", [](Image& i, std::uint32_t c) { i.row(20)[25] = c; }, false, false,
         false},
        {"filled with a colour", [](Image& i, std::uint32_t c) { i.fill(c); }, false, false, false},
        {"filled with a colour, then with 0",
         [](Image& i, std::uint32_t c) {
             i.fill(c);
             i.fill(0);
         },
         true, true, true},
        {"assigned a copy of a fresh picture",
         [](Image& i, std::uint32_t c) {
             i.fill(c);
             Image fresh(kW, kH);
             i = fresh;
         },
         true, true, true},
        {"assigned a copy of a changed picture",
         [](Image& i, std::uint32_t c) {
             // The change is at (30, 20), far from the corner, yet the corner is expected to be
             // unknown too: assigning a changed picture keeps less than constructing a copy, which
             // the loop below holds to the original's answers.
             Image changed(kW, kH);
             changed.setPixel(30, 20, c);
             i = changed;
         },
         false, false, false},
        {"assigned a fresh picture",
         [](Image& i, std::uint32_t c) {
             i.fill(c);
             i = Image(kW, kH);
         },
         true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(kW, kH);
        c.change(image, colour);
        Image copy(image);
        for (const Image* picture : {&image, &copy}) {
            EXPECT_EQ(picture->knownTransparent(whole), c.whole);
            EXPECT_EQ(picture->knownTransparent(corner), c.corner);
            EXPECT_EQ(picture->knownTransparent(elsewhere), c.elsewhere);
            for (const PixelBox& box : {whole, corner, elsewhere}) {
                // Not knowing is a permitted answer, but a claim of transparency must be true for
                // every pixel in the box, since drawing may be skipped on the strength of it.
                if (!picture->knownTransparent(box)) continue;
                for (int y = box.y0; y < box.y1; ++y)
                    for (int x = box.x0; x < box.x1; ++x)
                        ASSERT_EQ(picture->pixel(x, y), 0u) << x << ", " << y;
            }
        }
    }
}

TEST(Image, AMovedFromPictureIsEmpty) {
    Image image(4, 2);
    image.fill(argb(255, 1, 2, 3));
    Image moved = std::move(image);
    EXPECT_EQ(moved.width(), 4);
    EXPECT_EQ(moved.pixel(3, 1), argb(255, 1, 2, 3));
    EXPECT_TRUE(image.empty()); // NOLINT(bugprone-use-after-move): the state is specified.
    // A moved-from picture has no pixels, so this read falls outside it and must give 0 rather
    // than touch the memory now owned by `moved`.
    EXPECT_EQ(image.pixel(0, 0), 0u);
    Image other(1, 1);
    other = std::move(moved);
    EXPECT_EQ(other.width(), 4);
    EXPECT_TRUE(moved.empty()); // NOLINT(bugprone-use-after-move)
}

TEST(Image, CutOrDamagedFilesNeverDecodeToGarbage) {
    Image picture(6, 5);
    picture.fill(argb(255, 90, 20, 200));
    std::string png = picture.encodePng();
    ASSERT_FALSE(png.empty());
    LogCapture capture; // Every refusal logs; the lines are not the point here.
    for (size_t length = 0; length < png.size(); ++length) {
        Image cut = Image::decode(png.data(), length, "cut");
        // A cut near the end may lose nothing that the decoder needs, so a picture is accepted,
        // but only at its full size.
        EXPECT_TRUE(cut.empty() || (cut.width() == 6 && cut.height() == 5)) << length;
    }
    for (size_t at = 0; at < png.size(); ++at) {
        std::string damaged = png;
        // The mask flips four bits, so the byte is certain to change whatever it held.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        Image image = Image::decode(damaged.data(), damaged.size(), "damaged");
        // A damaged header can only make the picture smaller than the cap, never larger.
        EXPECT_LE(static_cast<std::int64_t>(image.width()) * image.height(), 4096LL * 4096LL) << at;
    }
    // Each starts like a known format and ends before its size fields, so a reader that trusted
    // the signature would run past the end.
    const std::string tiny[] = {std::string("\xff\xd8\xff", 3),
                                std::string("RIFF\0\0\0\0WEBPVP8X", 16), std::string("BM"),
                                std::string("GIF8")};
    for (const std::string& bytes : tiny) {
        std::int64_t w = -1, h = -1;
        // The answer does not matter here; the call only has to stay within the few bytes it is
        // given.
        Image::readSize(bytes.data(), bytes.size(), w, h);
        EXPECT_TRUE(Image::decode(bytes.data(), bytes.size(), "tiny").empty());
    }
}

TEST(Image, OutOfRangeAccessIsHarmless) {
    Image image(2, 2);
    image.setPixel(5, 5, 0xFFFFFFFFu);
    image.setPixel(-1, 0, 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(5, 5), 0u);
    EXPECT_EQ(image.pixel(-1, 0), 0u);
    // A pixel inside the picture shows that the two writes outside were dropped and not moved to
    // the nearest edge.
    EXPECT_EQ(image.pixel(1, 1), 0u);
    EXPECT_TRUE(Image(0, 5).empty());
    EXPECT_TRUE(Image(-3, 5).empty());
}

} // namespace
} // namespace engine
