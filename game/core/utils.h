// Converts design points (728 x 1024 with the origin at the lower left) into window pixels and
// scales sprites so that one set of pictures and layout numbers serves every window size.
#pragma once

#include "engine/base/geometry.h"
#include "engine/scene/node.h"

namespace game {

// Never instantiated: every operation reads the window size afresh from the director.
class Utils : public engine::Node {
  public:
    Utils() = delete;

    // x / 728 x W, with the single and double precision steps the layout numbers were tuned on.
    static float getWidth(float x);
    // y / 1024 x Heff, where a window exactly 1136 pixels high counts as 960 high.
    static float getHeight(float y);
    // The design-point conversion every screen uses.
    static engine::Point makeMultiresolutionPoints(engine::Point point);

    // Stretches a background over the whole window, not keeping its proportions.
    static void makeFullSize(engine::Node* node);
    // The proportional scale rule for everything but backgrounds: the mean of the width's and the
    // height's stretch, held to the window's shape so that the playfield never outgrows it.
    static void makeMultiResolution(engine::Node* node);
    static void makeMultiResolutionForAndroid(engine::Node* node);

    // The conversions used for the settings button only.
    static float getDWidth(float x);
    static float getDHeight(float y);

    // The most the proportional rule may scale a sprite on this window's shape.
    static float playfieldScaleCap();

    // 48 dp in window pixels, the least a finger should have to aim at: a window whose long side
    // is at least 1.7 times its short one is taken for a phone 411 dp across (the common 1080
    // pixel phones), any other for a tablet 600 dp across.
    static float minimumTouchSize();
    // Raises the node's uniform scale, if need be, so that buttons it holds side by side, each
    // `buttonSize` across in its own space, are at least minimumTouchSize() across; returns the
    // factor (1 when they already are).
    static float fitTouchTargets(engine::Node* node, engine::Size buttonSize);

    // The window height the height conversions use.
    static float effectiveHeight();
};

} // namespace game
