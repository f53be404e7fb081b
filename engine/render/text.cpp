/*
 * Turns a string into a premultiplied picture. A font is looked up by face and pixel size in a
 * cache that lives as long as the process, and SDL_ttf lays out and wraps the text into a surface
 * of its own. That surface is converted to the engine's pixel layout, then copied row by row into
 * a transparent image, shifted sideways for the alignment and clipped to the box. The font engine
 * starts at the first request for a font.
 */
#include "engine/render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <utility>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace engine {
namespace {

constexpr const char* kDefaultFontFile = "fonts/DejaVuSans.ttf";
constexpr const char* kBoldFontFile = "fonts/DejaVuSans-Bold.ttf";
// Where fonts-dejavu-core puts the same faces, for runs without built assets.
constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu/";

// Empty when neither place has the file. The fallback drops the folder: "fonts/DejaVuSans.ttf" is
// looked for as "DejaVuSans.ttf" in the system directory.
std::string fontPath(const std::string& fileName) {
    std::string path = FileUtils::shared().fullPathForFilename(fileName);
    if (!path.empty()) return path;
    std::string system = kSystemFontDir + fileName.substr(fileName.find('/') + 1);
    return FileUtils::fileExists(system) ? system : std::string();
}

// Opened fonts by (file, pixel size); a font that failed to open is kept as null so that it is
// reported once. The fonts are closed when the process ends.
class FontCache {
  public:
    ~FontCache() {
        // Fonts must be closed while SDL_ttf is still running, so this loop comes before TTF_Quit.
        for (auto& entry : fonts_)
            if (entry.second) TTF_CloseFont(entry.second);
        if (started_) TTF_Quit();
    }

    TTF_Font* open(const std::string& fontName, int pixels) {
        // A failed start is remembered, so later calls return null without trying or logging
        // again.
        if (!started_ && !failed_) {
            if (TTF_Init() != 0) {
                log("Text: cannot start the font engine: %s", TTF_GetError());
                failed_ = true;
            } else {
                started_ = true;
            }
        }
        if (!started_) return nullptr;
        const std::string fileName = fontName == "bold" ? kBoldFontFile : kDefaultFontFile;
        // Keyed by file rather than by requested name, so all names that fall back to the default
        // face share one font per size.
        auto key = std::make_pair(fileName, pixels);
        auto found = fonts_.find(key);
        if (found != fonts_.end()) return found->second;
        std::string path = fontPath(fileName);
        TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixels);
        if (!font)
            log("Text: cannot open font %s at %d px: %s", fileName.c_str(), pixels,
                path.empty() ? "file not found" : TTF_GetError());
        fonts_[key] = font;
        return font;
    }

  private:
    bool started_ = false;
    bool failed_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

// The cache keeps ownership of the returned font; callers must not close it.
TTF_Font* openFont(const std::string& fontName, int pixels) {
    static FontCache cache;
    return cache.open(fontName, pixels);
}

int wrappedAlign(TextAlignment alignment) {
    switch (alignment) {
    case TextAlignment::Left:
        return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlignment::Center:
        return TTF_WRAPPED_ALIGN_CENTER;
    case TextAlignment::Right:
        return TTF_WRAPPED_ALIGN_RIGHT;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

} // namespace

Image renderText(const std::string& text, const TextStyle& style) {
    int pixels = std::max(1, static_cast<int>(std::lround(style.fontSize)));
    TTF_Font* font = openFont(style.fontName, pixels);
    if (!font) return {};
    // A negative size counts as 0, which means no limit in that direction.
    int boxWidth = std::max(0, static_cast<int>(std::floor(style.box.width)));
    int boxHeight = std::max(0, static_cast<int>(std::floor(style.box.height)));

    SDL_Surface* rendered = nullptr;
    if (!text.empty()) {
        // The alignment is stored in the shared cached font, so it is set before each rendering.
        TTF_SetFontWrappedAlign(font, wrappedAlign(style.alignment));
        SDL_Color color{style.red, style.green, style.blue, 255};
        rendered = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), color,
                                                  static_cast<Uint32>(boxWidth));
        if (!rendered) log("Text: cannot render \"%s\": %s", text.c_str(), TTF_GetError());
    }
    int textWidth = rendered ? rendered->w : 0, textHeight = rendered ? rendered->h : 0;
    // Each side is chosen separately: a 200 x 0 box around text 180 x 40 gives a 200 x 40 picture.
    int width = boxWidth > 0 ? boxWidth : textWidth;
    int height = boxHeight > 0 ? boxHeight : textHeight;
    if (width <= 0 || height <= 0) {
        if (rendered) SDL_FreeSurface(rendered);
        return {};
    }
    Image image(width, height);
    // Empty text with a sized box, or a failed rendering, gives a fully transparent picture of
    // that size.
    if (!rendered) return image;

    SDL_Surface* argbSurface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argbSurface) return image;
    // The lines are aligned among themselves; the block is aligned inside the box.
    int offsetX = 0;
    // Negative when the text is wider than the picture: 260 in 200 gives -30, cutting 30 columns
    // from each side.
    if (style.alignment == TextAlignment::Center) offsetX = (width - textWidth) / 2;
    if (style.alignment == TextAlignment::Right) offsetX = width - textWidth;
    SDL_LockSurface(argbSurface);
    for (int y = 0; y < std::min(height, textHeight); ++y) {
        // The pitch counts bytes and may include padding, so the row is found through a byte
        // pointer.
        const auto* src = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(argbSurface->pixels) +
            static_cast<size_t>(y) * argbSurface->pitch);
        std::uint32_t* dst = image.row(y);
        for (int x = 0; x < textWidth; ++x) {
            int tx = x + offsetX;
            if (tx < 0 || tx >= width) continue;
            std::uint32_t p = src[x];
            unsigned a = alphaOf(p);
            if (a == 0) continue;
            // Premultiplies with rounding: colour 200 at alpha 130 gives 26127 / 255 = 102. The
            // result never exceeds the alpha.
            auto mul = [a](unsigned c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
            dst[tx] =
                argb(static_cast<std::uint8_t>(a), mul(redOf(p)), mul(greenOf(p)), mul(blueOf(p)));
        }
    }
    SDL_UnlockSurface(argbSurface);
    SDL_FreeSurface(argbSurface);
    return image;
}

} // namespace engine
