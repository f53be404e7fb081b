// A node that shows a texture (or a rectangle of it) with its opacity and blend function.
// Its content size is the texture rectangle's size; its anchor defaults to the centre.
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/render/blend.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace engine {

// The map from a picture's pixels (rows from the top) to its local space (y up), for a picture
// with `factor` pixels per unit of local space.
AffineTransform pixelsToPicture(const Image& image, int factor = 1);
// The same for a picture `height` pixels high.
AffineTransform pixelsToPicture(int height, int factor);

class Sprite : public Node {
  public:
    // The picture of an asset file through TextureCache; null (and one log line from the cache)
    // when the file is missing or undecodable.
    static Sprite* create(const std::string& file);
    // Null when `texture` is null.
    static Sprite* createWithTexture(Texture* texture);
    // A sprite with no texture yet (draws nothing, zero size).
    static Sprite* create();

    bool initWithTexture(Texture* texture);

    // Swaps the picture. The first texture sets the texture rectangle and content size to the
    // whole picture; later ones keep both (the game swaps pictures of the same size).
    void setTexture(Texture* texture);
    // Same through the cache; a missing file leaves the sprite unchanged (the cache logs it).
    void setTexture(const std::string& file);
    Texture* getTexture() const { return texture_.get(); }
    // The texture's file name ("Hammer.png"), empty without a texture.
    std::string getTextureName() const;

    // The part of the texture shown, in the texture's units (Texture::size(), texels of the 1x
    // picture) with the origin at the picture's lower left. Also sets the content size to the
    // rectangle's size.
    void setTextureRect(const Rect& rect);
    Rect getTextureRect() const { return textureRect_; }

    // Default kBlendNormal (premultiplied alpha blending).
    void setBlendFunc(BlendFunc blend);
    BlendFunc getBlendFunc() const { return blend_; }

    // Mirrors the picture top to bottom inside the content rectangle. Default off.
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return flippedY_; }

    void draw(Canvas& canvas, const AffineTransform& nodeToTarget) override;
    bool describeDrawing(Drawing& drawing) override;

  private:
    RefPtr<Texture> texture_;
    Rect textureRect_;
    BlendFunc blend_ = kBlendNormal;
    bool flippedY_ = false;
};

} // namespace engine
