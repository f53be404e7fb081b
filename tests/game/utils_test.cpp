#include "game/core/utils.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/scene/node.h"
#include "tests/support/game_driver.h"
#include "tests/support/param_names.h"

namespace {

struct WindowCase {
    engine::Size window;
    float width364;               // getWidth(364)
    float height512;              // getHeight(512)
    float height1024;             // getHeight(1024)
    float scale;                  // makeMultiResolution's uniform scale on a node first scaled by 3
    engine::Point settingsButton; // (getDWidth(0.78 x 768), getDHeight(0.85 x 1024))
};

// The settings button is placed from the same design point on every window.
constexpr float kButtonX = 768 * 0.78f;
constexpr float kButtonY = 1024 * 0.85f;

void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << param_names::window(c.window);
}

const WindowCase kWindows[] = {
    {{768, 1024}, 384.0f, 512.0f, 1024.0f, 1.02747f, {681.976f, 928.427f}},
    // Taller than 4:3, sprites keep to 0.975 of the width's stretch instead of the mean (1.11951
    // here), so the playfield's outer sprites stay inside the window's sides.
    {{720, 1280}, 360.0f, 640.0f, 1280.0f, 0.96429f, {599.04f, 1160.533f}},
    {{1080, 2400}, 540.0f, 1200.0f, 2400.0f, 1.44643f, {898.56f, 2176.0f}},
    // 1136 high counts as 960 high; the design's top edge lands 176 pixels below the window's.
    {{640, 1136}, 320.0f, 480.0f, 960.0f, 0.85714f, {532.48f, 870.4f}},
    // Wider than 4:3, they keep to 1.03 of the height's stretch.
    {{1024, 768}, 512.0f, 384.0f, 768.0f, 0.7725f, {681.976f, 696.32f}},
    // Exactly 728 wide: sprites keep whatever scale they had.
    {{728, 1024}, 364.0f, 512.0f, 1024.0f, 3.0f, {681.976f, 928.427f}},
    {{1536, 2048}, 768.0f, 1024.0f, 2048.0f, 2.05495f, {1363.952f, 1856.853f}},
};

class UtilsOnWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(UtilsOnWindow, ConvertsDesignPointsAndScalesForTheWindow) {
    const WindowCase& c = GetParam();
    GameDriver driver(c.window);

    EXPECT_NEAR(game::Utils::getWidth(364), c.width364, 1e-3);
    EXPECT_NEAR(game::Utils::getHeight(512), c.height512, 1e-3);
    EXPECT_NEAR(game::Utils::getHeight(1024), c.height1024, 1e-3);
    engine::Point p = game::Utils::makeMultiresolutionPoints({364, 512});
    EXPECT_NEAR(p.x, c.width364, 1e-3);
    EXPECT_NEAR(p.y, c.height512, 1e-3);

    // The rule replaces an earlier scale and does not depend on the node's size; a node with no
    // size yet (a stand-in for a missing picture) gets the same scale.
    for (engine::Size content :
         {engine::Size(100, 50), engine::Size(13, 260), engine::Size(0, 0)}) {
        engine::Node* node = engine::Node::create();
        node->setContentSize(content);
        node->setScale(3.0f);
        game::Utils::makeMultiResolution(node);
        EXPECT_NEAR(node->getScaleX(), c.scale, 1e-4);
        EXPECT_NEAR(node->getScaleY(), c.scale, 1e-4);
    }

    // Backgrounds cover the real window, even where the height conversion uses 960.
    engine::Node* background = engine::Node::create();
    background->setContentSize({100, 50});
    game::Utils::makeFullSize(background);
    EXPECT_NEAR(background->boundingBox().size.width, c.window.width, 1e-2);
    EXPECT_NEAR(background->boundingBox().size.height, c.window.height, 1e-2);

    EXPECT_NEAR(game::Utils::getDWidth(kButtonX), c.settingsButton.x, 1e-2);
    EXPECT_NEAR(game::Utils::getDHeight(kButtonY), c.settingsButton.y, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Windows, UtilsOnWindow, testing::ValuesIn(kWindows),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                             return param_names::window(info.param.window);
                         });

// The ring's design point: a plain x / 728 x W in single precision lands one or two float steps
// away from the values the layout was tuned on, so these are compared exactly.
struct PrecisionCase {
    engine::Size window;
    float x, width;
    float y, height;
};

TEST(Utils, ConversionsKeepTheirSingleAndDoublePrecisionSteps) {
    const PrecisionCase cases[] = {
        {{720, 1280}, 367.104f, 363.0698547363281f, 367.104f, 458.8799743652344f},
        {{768, 1024}, 367.104f, 387.2745361328125f, 367.104f, 367.1039733886719f},
        {{640, 1136}, 81.92f, 72.01758575439453f, 367.104f, 344.15997314453125f},
    };
    for (const PrecisionCase& c : cases) {
        GameDriver driver(c.window);
        EXPECT_EQ(game::Utils::getWidth(c.x), c.width) << c.window.width;
        EXPECT_EQ(game::Utils::getHeight(c.y), c.height) << c.window.height;
    }
}

TEST(Utils, StretchingToTheWindowLeavesANodeWithoutSizeAlone) {
    GameDriver driver({768, 1024});
    engine::Node* empty = engine::Node::create();
    empty->setScale(1.5f);
    game::Utils::makeFullSize(empty);
    EXPECT_EQ(empty->getScaleX(), 1.5f);
    EXPECT_EQ(empty->getScaleY(), 1.5f);
}

} // namespace
