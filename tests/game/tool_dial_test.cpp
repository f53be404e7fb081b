// The tool dial on a bare layer, in both of the game's styles: the folded start and the swing
// back in, taps refused while the disc swings and the sounds of each, the open start, the growth
// to a finger's size, and timers that die with the screen's own unscheduling.
#include "game/core/tool_dial.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "game/app/settings_keys.h"
#include "game/core/utils.h"
#include "tests/support/game_fixture.h"

namespace {

using engine::Point;
using game::DialSwingIn;
using game::ToolDial;
using game::ToolDialStyle;

constexpr double kTick = engine::Director::kTickSeconds;

// A layer that carries nothing but a dial; `taken` counts the taps the dial accepted.
class DialLayer : public engine::Layer {
  public:
    explicit DialLayer(const ToolDialStyle& style) : dial(this, style) {}
    ToolDial dial;
    int taken = 0;
    bool lastPress = false;
    void tapped() {
        lastPress = dial.press([this] { ++taken; });
    }
};

struct StyleCase {
    const char* name;
    ToolDialStyle style;
    std::vector<std::string> acceptedSounds;
    std::vector<std::string> refusedSounds;
    // The button's turn out of view on the tick before the swing back in: the maker's swing in
    // comes on the very tick its turn out would finish.
    float turnedOut;
};

void PrintTo(const StyleCase& style, std::ostream* out) {
    *out << style.name;
}

// Played on a taken and on a refused tap: the stations click only when the disc swings; the maker
// clicks at every tap and adds the button sound to a taken one.
const StyleCase kStyles[] = {
    {"Station",
     {nullptr, ToolDial::kSound, 2.0f, DialSwingIn::Glides},
     {"ToolmenueUI.mp3"},
     {},
     180.0f},
    {"Maker",
     {ToolDial::kSound, "playButton.mp3", 0.5f, DialSwingIn::Jumps},
     {"ToolmenueUI.mp3", "playButton.mp3"},
     {"ToolmenueUI.mp3"},
     180.0f * 29 / 30},
};

class ToolDialTest : public testing::TestWithParam<StyleCase> {
  protected:
    // A running scene with the dial layer; `folded` picks the start.
    DialLayer* open(bool folded) {
        game.store().setBool(game::keys::kSound, true);
        auto* layer = engine::autoreleased(new DialLayer(GetParam().style),
                                           [](DialLayer& l) { return l.init(); });
        layer->dial.addMenu([layer] { layer->tapped(); });
        if (folded) {
            layer->dial.startFolded();
        } else {
            layer->dial.startOpen();
        }
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        game.runScene(scene);
        game.takeSounds();
        return layer;
    }
    static Point design(Point p) { return game::Utils::makeMultiresolutionPoints(p); }
    std::vector<std::string> sounds() { return effectFilesOf(game.takeSounds()); }

    GameFixture game;
};

TEST_P(ToolDialTest, AFoldedDialTurnsOutAndItsButtonComesBackUprightOnTheHinge) {
    DialLayer* layer = open(true);
    engine::MenuItemImage* button = layer->dial.button();
    engine::Sprite* disc = layer->dial.disc();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(button->getAnchorPoint(), Point(0, 0.5f));
    // The disc keeps its centre anchor until the first tap hinges it.
    EXPECT_EQ(disc->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(disc->getPosition(), design(ToolDial::kParked));
    const float delay = GetParam().style.swingInDelay;
    game.advance(delay - kTick);
    EXPECT_NEAR(button->getRotation(), GetParam().turnedOut, 1e-3);
    EXPECT_NEAR(disc->getRotation(), GetParam().turnedOut, 1e-3);
    EXPECT_EQ(button->getPosition(), design(ToolDial::kParked));
    EXPECT_FALSE(layer->dial.isOpen());

    // On the tick that reaches the delay the button starts back: gliding from the parked point,
    // or put on the hinge at once.
    game.tick();
    EXPECT_NEAR(button->getRotation(), 180.0f + 180.0f / 30, 1e-3);
    if (GetParam().style.swingIn == DialSwingIn::Jumps) {
        EXPECT_EQ(button->getPosition(), design(ToolDial::kHinge));
    } else {
        EXPECT_GT(button->getPositionX(), design(ToolDial::kParked).x);
        EXPECT_LT(button->getPositionX(), design(ToolDial::kHinge).x);
    }
    game.advance(ToolDial::kSwingSeconds - kTick);
    EXPECT_FLOAT_EQ(button->getRotation(), 360.0f);
    EXPECT_EQ(button->getPosition(), design(ToolDial::kHinge));
}

TEST_P(ToolDialTest, ATapWhileTheDiscSwingsIsRefusedAndTheNextSwingsItBack) {
    DialLayer* layer = open(true);
    engine::Sprite* disc = layer->dial.disc();
    game.advance(GetParam().style.swingInDelay + ToolDial::kSwingSeconds);

    game.tapNode(layer->dial.button());
    EXPECT_TRUE(layer->lastPress);
    EXPECT_EQ(sounds(), GetParam().acceptedSounds);
    EXPECT_TRUE(layer->dial.isBusy());
    EXPECT_EQ(disc->getAnchorPoint(), Point(0, 0.5f));
    EXPECT_EQ(disc->getPosition(), design(ToolDial::kHinge));

    game.advance(ToolDial::kSwingSeconds - 2 * kTick);
    game.tapNode(layer->dial.button());
    EXPECT_FALSE(layer->lastPress);
    EXPECT_EQ(sounds(), GetParam().refusedSounds);
    EXPECT_EQ(layer->taken, 1);

    // Open and still, and free again, once the half second is over.
    game.tick();
    EXPECT_TRUE(layer->dial.isBusy());
    game.tick();
    EXPECT_FLOAT_EQ(disc->getRotation(), 0.0f);
    EXPECT_FALSE(layer->dial.isBusy());
    EXPECT_TRUE(layer->dial.isOpen());

    game.tapNode(layer->dial.button());
    EXPECT_TRUE(layer->lastPress);
    EXPECT_EQ(layer->taken, 2);
    game.advance(ToolDial::kSwingSeconds);
    EXPECT_FLOAT_EQ(disc->getRotation(), -180.0f);
    EXPECT_FALSE(layer->dial.isOpen());
}

TEST_P(ToolDialTest, AnOpenDialRestsOnTheHingeAndSwingsWithoutSoundOrBusyFlag) {
    DialLayer* layer = open(false);
    engine::Sprite* disc = layer->dial.disc();
    EXPECT_EQ(layer->dial.button()->getPosition(), design(ToolDial::kHinge));
    EXPECT_EQ(disc->getAnchorPoint(), Point(0, 0.5f));
    EXPECT_EQ(disc->getPosition(), design(ToolDial::kHinge));
    EXPECT_TRUE(layer->dial.isOpen());
    EXPECT_EQ(disc->getParent(), layer);
    EXPECT_EQ(disc->getLocalZOrder(), ToolDial::kDiscZ);
    EXPECT_EQ(layer->dial.button()->getParent()->getLocalZOrder(), ToolDial::kMenuZ);

    layer->dial.swing();
    EXPECT_FALSE(layer->dial.isBusy());
    game.advance(ToolDial::kSwingSeconds);
    EXPECT_FLOAT_EQ(disc->getRotation(), -180.0f);
    EXPECT_TRUE(sounds().empty());
}

TEST_P(ToolDialTest, TheDialsTimersRunOnTheScreenAndStopWithItsUnscheduling) {
    DialLayer* layer = open(true);
    EXPECT_TRUE(layer->isScheduled("circleRotation"));
    layer->unscheduleAllCallbacks();
    game.advance(GetParam().style.swingInDelay + ToolDial::kSwingSeconds);
    EXPECT_EQ(layer->dial.button()->getPosition(), design(ToolDial::kParked));

    layer->dial.press({});
    EXPECT_TRUE(layer->isScheduled("menuMakeFalse"));
}

INSTANTIATE_TEST_SUITE_P(BothStyles, ToolDialTest, testing::ValuesIn(kStyles),
                         [](const testing::TestParamInfo<StyleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ToolDial, GrowsButtonAndDiscAlikeUntilARoomOnItsRimIsAFingersSize) {
    GameFixture game({720, 1280});
    auto* layer =
        engine::autoreleased(new DialLayer({nullptr, ToolDial::kSound, 2.0f, DialSwingIn::Glides}),
                             [](DialLayer& l) { return l.init(); });
    layer->dial.addMenu([] {});
    layer->dial.startFolded();
    engine::MenuItemImage* button = layer->dial.button();
    engine::Sprite* disc = layer->dial.disc();
    const float buttonScale = button->getScaleX();
    const float discScale = disc->getScaleX();
    // A room far below a finger's size makes the dial grow; both by the same factor.
    layer->dial.growToFit({1, 1});
    const float grown = disc->getScaleX() / discScale;
    EXPECT_GT(grown, 1.0f);
    EXPECT_FLOAT_EQ(button->getScaleX(), buttonScale * grown);
    EXPECT_NEAR(disc->getScaleX(), game::Utils::minimumTouchSize(), 1e-3);
    // A room already large enough changes nothing.
    layer->dial.growToFit({10000, 10000});
    EXPECT_FLOAT_EQ(disc->getScaleX(), discScale * grown);
}

} // namespace
