// A node that shows part of a sprite's picture as a bar filling with a percentage: from the
// midpoint outwards along the axes whose bar change rate is 1.
#pragma once

#include "engine/base/ref.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace engine {

class ProgressTimer : public Node {
  public:
    enum class Type { Bar };

    // Shows `sprite`'s picture (the sprite is retained, not added as a child). Null when
    // `sprite` is null. Content size = the sprite's; anchor (0.5, 0.5).
    static ProgressTimer* create(Sprite* sprite);

    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    Sprite* getSprite() const { return sprite_.get(); }

    // Where the bar starts, in fractions of the content size: (0, 0) fills from the lower left,
    // (0.5, 0.5) from the middle outwards. Default (0.5, 0.5).
    void setMidpoint(Point midpoint);
    Point getMidpoint() const { return midpoint_; }
    // Which axes the percentage changes: (1, 0) horizontal, (0, 1) vertical. Default (1, 1).
    void setBarChangeRate(Point rate);
    Point getBarChangeRate() const { return barChangeRate_; }

    // Kept within 0–100. Default 0 (nothing shows).
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }

    // The filled part in the timer's local space (what is drawn).
    Rect filledRect() const;

    void draw(Canvas& canvas, const AffineTransform& nodeToTarget) override;
    bool describeDrawing(Drawing& drawing) override;

  private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    Point midpoint_{0.5f, 0.5f};
    Point barChangeRate_{1, 1};
    float percentage_ = 0;
};

} // namespace engine
