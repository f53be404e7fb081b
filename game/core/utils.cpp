#include "game/core/utils.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/director.h"

namespace game {

namespace {

engine::Size windowSize() {
    return engine::Director::shared().getWinSize();
}

// Scaling by a zero-sized box would divide by zero and leave the node with an infinite scale.
bool hasArea(const engine::Rect& box) {
    return box.size.width > 0 && box.size.height > 0;
}

// The playfield keeps the design's proportions on every window shape. The mean of the two
// stretches is what 4:3 tablets are laid out with; on a taller window it would make sprites wider
// than their share of the window and push the outer ones off its sides, on a wider one taller
// than theirs. So the scale never exceeds these shares of either stretch: 768 x 1024 and
// 1536 x 2048 (0.974 of the width's, 1.027 of the height's) keep the mean.
constexpr float kMaxShareOfWidthStretch = 0.975f;
constexpr float kMaxShareOfHeightStretch = 1.03f;

constexpr float kTouchTargetDp = 48;
constexpr float kPhoneShape = 1.7f;
constexpr float kPhoneDpAcross = 411;
constexpr float kTabletDpAcross = 600;

} // namespace

float Utils::effectiveHeight() {
    float h = windowSize().height;
    return h == 1136.0f ? 960.0f : h;
}

float Utils::getWidth(float x) {
    float hundredths = x * 100.0f;
    auto fraction = static_cast<float>(static_cast<double>(hundredths) / 728.0 / 100.0);
    return fraction * windowSize().width;
}

float Utils::getHeight(float y) {
    float hundredths = y * 100.0f;
    auto fraction = static_cast<float>(static_cast<double>(hundredths) * 0.0009765625 / 100.0);
    return fraction * effectiveHeight();
}

engine::Point Utils::makeMultiresolutionPoints(engine::Point point) {
    return {getWidth(point.x), getHeight(point.y)};
}

void Utils::makeFullSize(engine::Node* node) {
    if (!node) return;
    engine::Rect box = node->boundingBox();
    if (!hasArea(box)) {
        engine::log("Utils: makeFullSize skipped a node without size");
        return;
    }
    engine::Size win = windowSize();
    node->setScaleX(win.width / box.size.width);
    node->setScaleY(win.height / box.size.height);
}

void Utils::makeMultiResolution(engine::Node* node) {
    makeMultiResolutionForAndroid(node);
}

void Utils::makeMultiResolutionForAndroid(engine::Node* node) {
    if (!node) return;
    if (windowSize().width == 728.0f) return;
    // A node without a size yet (a stand-in for a missing picture) is scaled as a unit box would
    // be, so that it has the right scale once it shows a picture.
    engine::Rect box = node->boundingBox();
    float w = hasArea(box) ? box.size.width : 1;
    float h = hasArea(box) ? box.size.height : 1;
    float mean = (getWidth(w) / w + getHeight(h) / h) / 2.0f;
    node->setScale(std::min(mean, playfieldScaleCap()));
}

float Utils::playfieldScaleCap() {
    engine::Size win = windowSize();
    return std::min(kMaxShareOfWidthStretch * win.width / 728.0f,
                    kMaxShareOfHeightStretch * effectiveHeight() / 1024.0f);
}

float Utils::minimumTouchSize() {
    engine::Size win = windowSize();
    float shortSide = std::min(win.width, win.height);
    float longSide = std::max(win.width, win.height);
    float dpAcross = longSide >= kPhoneShape * shortSide ? kPhoneDpAcross : kTabletDpAcross;
    return kTouchTargetDp * shortSide / dpAcross;
}

float Utils::fitTouchTargets(engine::Node* node, engine::Size buttonSize) {
    float across = std::min(buttonSize.width, buttonSize.height) * (node ? node->getScaleX() : 0);
    if (across <= 0) return 1;
    float factor = std::max(1.0f, minimumTouchSize() / across);
    if (factor > 1) node->setScale(node->getScaleX() * factor);
    return factor;
}

float Utils::getDWidth(float x) {
    engine::Size win = windowSize();
    bool tablet = win.width == 1024.0f || win.height == 1024.0f || win.width == 1536.0f ||
                  win.height == 1536.0f;
    if (tablet) {
        double k = (win.width == 1536.0f || win.height == 1536.0f) ? 2.0 : 1.0;
        return static_cast<float>(static_cast<double>(x) / 960.0 * (k * 1024.0) + k * 43.0);
    }
    return static_cast<float>(static_cast<double>(x) / 720.0 * win.width);
}

float Utils::getDHeight(float y) {
    return static_cast<float>(static_cast<double>(y) / 960.0 * effectiveHeight());
}

} // namespace game
