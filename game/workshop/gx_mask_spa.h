// A node that shows a picture through an erasable mask: the object is drawn into a render texture,
// and every drawing of the mask sprite into it rubs the texture's alpha away. The texture holds
// only the part of the window the object has covered (it grows when the object moves out of it,
// and a clear to a visible colour makes it the whole window): outside, a window-sized texture
// would be transparent anyway, and at a tablet's size the window is 12 MB of pixels.
#pragma once

#include "engine/base/geometry.h"
#include "engine/scene/node.h"
#include "engine/scene/render_texture.h"
#include "engine/scene/sprite.h"

namespace game {

class GxMaskSpa : public engine::Node {
  public:
    ~GxMaskSpa() override;

    // The factory the polish station uses: create() then initWithObject(); null on failure.
    static GxMaskSpa* createMaskForObject(engine::Node* object, engine::Sprite* mask);
    static GxMaskSpa* create();

    // Memory for the first render texture of a mask soon made for an object of the size and
    // place of `lookalike` (the node itself, not its children), made now on the worker so that
    // building the mask does not pay for fresh pages (2.7 ms for the polish station's dirt layer
    // at 1536 x 2048). The next initWithObject takes it when its texture has that size, and lets
    // it go otherwise; so does letGoOfPreparedTexture().
    // A lookalike that is one decoded picture is also drawn there, twice, as maskTwice would
    // draw it: a mask whose object draws exactly that (the same picture at the same place, the
    // mask sprite off the texture) takes the drawing instead of making it.
    static void prepareTextureLike(engine::Node& lookalike);
    static void letGoOfPreparedTexture();
    // First render textures made in prepared memory so far, and maskTwice drawings taken from
    // it; for tests.
    static int texturesMadeInPreparedMemory();
    static int layersDrawnAheadTaken();

    // Stores the object and the mask sprite (both stay owned by the caller) and builds the first
    // render texture over the object's box in the current window.
    GxMaskSpa* initWithObject(engine::Node* object, engine::Sprite* mask);

    void mask();
    // mask() then maskWithoutClear(): the object laid down twice, erased after each. Where the
    // first erase changed nothing, the second drawing is the first one's pixels blended over
    // themselves in place, the same pixels as the object resampled again at a fraction of the cost.
    void maskTwice();
    // Clears the first texture to the colour, then draws the object and erases with the mask.
    void maskWithClear(float r, float g, float b, float a);
    // Draws the object over what the first texture holds, then erases with the mask.
    void maskWithoutClear();
    // Draws the mask sprite alone, so that only more of the picture is erased.
    void reDrawMask();
    engine::Sprite* getMaskedObject();

    // These two keep a reference of their own to what they are given.
    void setObject(engine::Node* object);
    void setMask(engine::Sprite* mask);
    engine::Sprite* maskSprite() { return maskSprite_; }
    // Rebuilds the first render texture for the current window; the argument is not used.
    void setMaksedSprite(engine::Node* node);

    // The second render texture lies beneath the first and is never used by the game.
    void initWithObject2(engine::Node* object);
    void maskWithClear2(float r, float g, float b, float a);
    void maskWithoutClear2();
    void reDrawMask2();

    void removeAllObjectOfMaksing();

    engine::RenderTexture* firstRenderTexture() { return renderTexture_; }
    engine::RenderTexture* secondRenderTexture() { return renderTexture2_; }

  private:
    GxMaskSpa() = default;

    // A transparent texture over `box` (whole pixels of the window), shown where that box is;
    // in `pixels` when given (transparent, of the box's size).
    engine::RenderTexture* buildRenderTexture(const engine::Rect& box, engine::Image pixels = {});
    // The part of the window that the object covers, in whole pixels (at least one pixel).
    engine::Rect objectBox() const;
    // Makes `texture` (a child at `z`) cover `box` as well, keeping what it holds.
    void cover(engine::RenderTexture*& texture, int z, const engine::Rect& box);
    enum class Pass { Clear, KeepContent, MaskOnly };
    void drawPass(engine::RenderTexture*& texture, int z, Pass pass, float r = 0, float g = 0,
                  float b = 0, float a = 0);
    // Whether drawing the mask sprite into the first texture would change none of its pixels.
    bool maskMissesFirstTexture() const;
    void replaceObject(engine::Node* object, bool keepReference);
    void replaceMask(engine::Sprite* mask, bool keepReference);

    float winWidth_ = 0;
    float winHeight_ = 0;
    // What the passes draw; the references below are the ones setObject and setMask take.
    engine::Sprite* maskSprite_ = nullptr;
    engine::Node* object_ = nullptr;
    engine::RefPtr<engine::Node> objectReference_;
    engine::RefPtr<engine::Sprite> maskReference_;
    engine::RenderTexture* renderTexture_ = nullptr;
    engine::RenderTexture* renderTexture2_ = nullptr;
    // The draw the first texture's memory holds already, made on the worker (see
    // prepareTextureLike); until a pass draws anything else.
    std::vector<engine::Canvas::ImageDraw> drawnAhead_;
};

} // namespace game
