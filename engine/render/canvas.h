// Draws pictures into an Image with pixman: affine transform, bilinear filtering when scaled or
// rotated, an exact copy when axis-aligned at scale 1, opacity, blend factors and colour mask.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/render/blend.h"
#include "engine/render/image.h"

namespace engine {

class Canvas {
  public:
    // The canvas draws into `target`, which must outlive it. Coordinates are the engine's:
    // origin at the target's lower-left corner, y up, one unit per pixel.
    explicit Canvas(Image& target);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Image& target() { return target_; }
    int width() const { return target_.width(); }
    int height() const { return target_.height(); }

    // Restricts every following draw to `rect` (engine coordinates); an empty rect resets it.
    void setClip(const Rect& rect);
    void resetClip();
    bool isClipped() const;
    // Whether a drawing of the rectangle `local`, mapped by `toTarget`, may touch a pixel the
    // clip leaves open (a pixel of margin for filtering): false only when it surely cannot, so a
    // picture not decoded yet need not be decoded to be drawn off the target.
    bool mayTouch(const Rect& local, const AffineTransform& toTarget) const;
    // Channels that drawing and clearing may change; the others keep their values. Default all.
    void setColorMask(ColorMask mask) { colorMask_ = mask; }
    ColorMask colorMask() const { return colorMask_; }

    // Clears the clip area (or the whole target) to a straight-alpha colour, 0..1 per channel.
    void clear(float r, float g, float b, float a);
    // Fills a rectangle of `local` space, mapped by `toTarget`, with a premultiplied colour.
    void fillRect(const Rect& local, const AffineTransform& toTarget,
                  std::uint32_t premultipliedArgb, std::uint8_t opacity = 255,
                  BlendFunc blend = kBlendNormal);

    // Draws `image`. Its local space has the origin at the picture's lower-left corner, y up,
    // one unit per texel, so the picture spans (0, 0)–(width, height); `toTarget` maps that
    // space into the canvas. `source` (local space, default: the whole picture) limits what is
    // drawn, which is how a progress bar shows part of its picture. `opacity` scales the
    // picture's alpha. Blending: (GL_ONE or GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) is ordinary
    // alpha blending of premultiplied pixels; (GL_ZERO, GL_ONE_MINUS_SRC_ALPHA) multiplies the
    // target by (1 - source alpha), and with an alpha-only colour mask only the target's alpha,
    // its colours staying as they were. A picture erased that way (colorKeptUnderAlpha()) is
    // shown with its colour multiplied by its alpha, so what was erased is invisible. Other
    // blend combinations are logged once and drawn as ordinary blending.
    void drawImage(const Image& image, const AffineTransform& toTarget, std::uint8_t opacity = 255,
                   BlendFunc blend = kBlendNormal, const Rect* source = nullptr);

    // A draw as drawImage was asked for it, with the canvas's colour mask: made again with the
    // same picture in the same state on a canvas of the same size that keeps no drawings, over
    // the same pixels, it gives the same pixels (on another thread too).
    struct ImageDraw {
        const Image* image = nullptr; // Null: a clear or a fill, which is not noted further.
        std::uint64_t stamp = 0;      // The picture's change stamp then.
        AffineTransform toTarget;
        std::uint8_t opacity = 255;
        BlendFunc blend = kBlendNormal;
        bool part = false;
        Rect source;
        ColorMask mask;
        bool operator==(const ImageDraw&) const = default;
    };
    // While `into` is set, nothing is drawn: each draw asked for is noted there instead (a clip,
    // a pixel shift, a clear or a fill as a draw of no picture), so what a pass would draw is
    // known without drawing it.
    void noteDrawsInstead(std::vector<ImageDraw>* into) { noted_ = into; }
    void drawImage(const ImageDraw& draw);

    // Every canvas gives up the scaled and turned drawings it keeps (see drawImage), and lets go
    // of its buffers for erased pictures, at its next draw: the screen that showed them is gone.
    // A given-up drawing that a draw wants again before letGoOfDroppedDrawings() is kept (the
    // next screen shows that picture at the same place). Called by the director at a scene
    // switch.
    static void dropKeptDrawings();
    // Lets go now of the drawings dropKeptDrawings() gave up and no draw has wanted since (a
    // transition, before it keeps a picture of the scene it leaves).
    void letGoOfDroppedDrawings();
    // The same, their memory freed on the background worker: the director's, after each frame.
    void handOverDroppedDrawings();
    // The pixels of the drawings every canvas keeps, in bytes.
    static std::size_t keptDrawingBytes();
    // Whether this canvas keeps drawings at all (default on). A render texture's canvas does not:
    // what is drawn into it stays in its pixels, so a kept copy would only be memory.
    void setKeepsDrawings(bool keep) { keepsDrawings_ = keep; }
    bool keepsDrawings() const { return keepsDrawings_; }
    // From now on a canvas that keeps no drawings of its own (a render texture's) draws, on this
    // thread, from the drawings this one keeps wherever it draws a picture with the very transform
    // of one: a picture of the scene taken like the window is drawn copies the window's drawings
    // instead of resampling them (the final screen's saved picture). Until another canvas lends
    // its own, or this one goes. The director lends the canvas it draws each frame into.
    void lendKeptDrawings();
    // How many pictures this canvas has drawn resampled itself (scaled or turned, not from a kept
    // drawing), so far.
    std::uint64_t resampledCount() const;

    // Moves every following draw by whole pixels of the target (right, and down in rows from the
    // top), each one drawn exactly as it would be unmoved, then shifted: a scene drawn this way
    // at two places shows the very same pixels at both. The clip and clear() stay in place.
    void setPixelShift(int dx, int dy);
    // From now until endCoverWatch(), notes whether some draw replaces every pixel of `box` (rows
    // from the top) with an opaque picture's own pixels, so nothing drawn before shows there.
    void watchForCover(const PixelBox& box);
    // Whether such a draw came (an empty box counts as covered), and stops watching.
    bool endCoverWatch();

    // A draw that sets every pixel it lands on to its own value, whatever was there: an opaque
    // picture drawn normally at full opacity without turning, as a survey found it.
    struct Cover {
        PixelBox area; // Rows from the top, within the clip.
        const Image* picture = nullptr;
        AffineTransform toTarget;
        PixelBox part; // The picture's part drawn, rows from the top.
    };
    // Until endSurvey(), draws and clears are only looked at: nothing is drawn, kept or counted.
    // endSurvey() gives the draws that cover, in the order they came (a picture drawn twice with
    // the same transform and part is none, so a cover names one draw). Whether a picture is
    // opaque is what the canvas already knows of it; one not looked at yet is looked at if it
    // lies over a quarter of the clip or more, where what it would hide costs more than the look.
    void beginSurvey();
    std::vector<Cover> endSurvey();
    // Until endKeepingAhead(), draws draw nothing (as in a survey): each picture that would be
    // resampled and kept has its drawing made on the worker now, as its second sighting would, so
    // it is kept by the time it is drawn (a fade's incoming scene, while the scene left fades out).
    void beginKeepingAhead();
    void endKeepingAhead();
    bool isKeepingAhead() const;
    // Skips every draw and clear until the draw `cover` names, which, and everything after it, is
    // drawn as usual: what it hides needs no drawing. endSkip() says whether that draw came.
    void drawFrom(const Cover& cover);
    bool endSkip();

  private:
    struct Impl;
    Image& target_;
    ColorMask colorMask_;
    bool keepsDrawings_ = true;
    std::vector<ImageDraw>* noted_ = nullptr;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
