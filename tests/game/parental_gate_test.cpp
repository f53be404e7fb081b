#include "game/core/parental_gate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "engine/services/files.h"
#include "engine/services/random.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/host_messages.h"
#include "game/maker/final_screen.h"
#include "game/menus/hello_world.h"
#include "game/promo/show_cross_promo.h"
#include "tests/game/promo_world.h"
#include "tests/support/game_fixture.h"

namespace {

namespace keys = game::keys;
namespace msg = game::messages;
constexpr const char* kLink = "https://example.com/apps/gear-garden";

GameFixture::Options gated(bool on, engine::Size window = {768, 1024}) {
    // The promotion world's constant source cannot draw the gate's numbers; a seeded one can.
    engine::RandomSource::shared().seed(17);
    GameFixture::Options options = GameFixture::seeded(true, [](engine::SettingsStore& store) {
        store.setString(keys::kAppToShowName, "Gear Garden");
        store.setString(keys::kAppToShowUrl, kLink);
        store.setString(keys::kAppToShowImageBuffer,
                        engine::FileUtils::shared().fullPathForFilename("Logo.png"));
    });
    options.windowSize = window;
    options.parentalGate = on;
    return options;
}

game::ParentalGate* gateOnScreen() {
    engine::Scene* scene = engine::Director::shared().getActiveScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* gate = dynamic_cast<game::ParentalGate*>(child)) return gate;
    }
    return nullptr;
}

// A grown-up: a thumb on the orange button for a little over three seconds, then a tap with the
// other hand on the number asked for.
void passAsAGrownUp(GameFixture& game) {
    game::ParentalGate* gate = gateOnScreen();
    ASSERT_NE(gate, nullptr);
    engine::Point hold = game.worldCenter(gate->holdButton());
    game.touchBegan(hold, 7);
    game.advance(game::ParentalGate::kHoldSeconds + 0.2);
    for (int i = 0; i < game::ParentalGate::kChoices; ++i) {
        if (gate->choices()[i] == gate->answer()) {
            game.tap(game.worldCenter(gate->choiceButton(i)), 8);
            break;
        }
    }
    game.touchEnded(hold, 7);
}

// The three ways out of the app, each opened by its button on its screen.
struct LinkOut {
    const char* what;
    void (*open)(GameFixture&);
    const char* message;
};

void openMainMenuMoreGames(GameFixture& game) {
    game.advance(3.0);
    game.takeMessages();
    game.tapNode(game.findOne("More-Games-1.png"));
}

void openFinalScreenShare(GameFixture& game) {
    game.runScene(game::FinalScreen::scene());
    game.advance(2.0);
    game.takeMessages();
    for (engine::Node* node : game.find("facebook.png")) {
        if (dynamic_cast<engine::MenuItem*>(node)) game.tapNode(node);
    }
    // A shared picture is announced on the tick after its file is written.
    game.tick();
}

void openPromotionOk(GameFixture& game) {
    game.advance(1.0);
    game.pause();
    game.resume();
    game.advance(7.0);
    game.takeMessages();
    game.tapNode(game.findOne("cp_ok_button.png"));
}

const LinkOut kLinkOuts[] = {
    {"MoreGames", openMainMenuMoreGames, msg::kCalMoreGame},
    {"Share", openFinalScreenShare, msg::kCallFaceBookFromGameScreen},
    {"PromotionOk", openPromotionOk, msg::kOpenCrossPromoteApp},
};

// What the Part's flow sends for the link-out, with the gate switched off.
std::vector<host::HostMessage> ungatedMessages(const LinkOut& out) {
    PromoWorld world;
    GameFixture game(gated(false));
    out.open(game);
    EXPECT_EQ(gateOnScreen(), nullptr) << out.what;
    return game.messagesNamed(out.message);
}

TEST(ParentalGate, StandsInFrontOfEveryLinkOutAndAGrownUpPassesToTheUnchangedMessage) {
    for (const LinkOut& out : kLinkOuts) {
        SCOPED_TRACE(out.what);
        std::vector<host::HostMessage> expected = ungatedMessages(out);
        ASSERT_EQ(expected.size(), 1u);

        PromoWorld world;
        GameFixture game(gated(true));
        out.open(game);
        ASSERT_NE(gateOnScreen(), nullptr);
        EXPECT_TRUE(game.takeMessages().empty()) << "nothing leaves before the gate is passed";
        passAsAGrownUp(game);
        game.tick();
        EXPECT_EQ(gateOnScreen(), nullptr);
        auto sent = game.messagesNamed(out.message);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].params, expected[0].params);
    }
}

TEST(ParentalGate, CloseAndTheBackKeyDismissWithNothingSentAndTheScreenStays) {
    for (bool byBackKey : {false, true}) {
        PromoWorld world;
        GameFixture game(gated(true));
        openMainMenuMoreGames(game);
        game::ParentalGate* gate = gateOnScreen();
        ASSERT_NE(gate, nullptr);
        if (byBackKey) {
            game.backKey();
        } else {
            game.tapNode(gate->closeButton());
        }
        EXPECT_EQ(gateOnScreen(), nullptr);
        game.advance(2.0);
        EXPECT_TRUE(game.messagesNamed(msg::kCalMoreGame).empty());
        EXPECT_TRUE(game.messagesNamed(msg::kFinishFlurry).empty()) << "the back key stayed";
        EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
        // The menu beneath works again.
        game.tapNode(game.findOne("More-Games-1.png"));
        EXPECT_NE(gateOnScreen(), nullptr);
    }
}

TEST(ParentalGate, HoldingTooShortlyOrTappingAnotherNumberDoesNotPass) {
    PromoWorld world;
    GameFixture game(gated(true));
    openMainMenuMoreGames(game);
    game::ParentalGate* gate = gateOnScreen();
    ASSERT_NE(gate, nullptr);
    engine::Point hold = game.worldCenter(gate->holdButton());
    auto tapChoice = [&](bool right) {
        for (int i = 0; i < game::ParentalGate::kChoices; ++i) {
            if ((gate->choices()[i] == gate->answer()) == right) {
                game.tap(game.worldCenter(gate->choiceButton(i)), 2);
                return;
            }
        }
    };
    // The right number without holding, after too short a hold, and a wrong one after a hold.
    tapChoice(true);
    game.touchBegan(hold, 1);
    game.advance(game::ParentalGate::kHoldSeconds - 0.5);
    tapChoice(true);
    game.touchEnded(hold, 1);
    game.touchBegan(hold, 1);
    game.advance(game::ParentalGate::kHoldSeconds + 0.5);
    tapChoice(false);
    game.touchEnded(hold, 1);
    EXPECT_EQ(gateOnScreen(), gate);
    EXPECT_TRUE(game.messagesNamed(msg::kCalMoreGame).empty());
    // Nothing beneath took those touches either.
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
}

// A child tapping everywhere on the gate, short and long presses, one finger at a time, from a
// fixed seed; each time the gate goes (Close), More Games brings it back.
TEST(ParentalGate, ThousandsOfRandomTapsNeverPassIt) {
    PromoWorld world;
    GameFixture game(gated(true));
    openMainMenuMoreGames(game);
    std::mt19937 random(20261225);
    const engine::Size win = engine::Director::shared().getWinSize();
    std::uniform_real_distribution<float> x(0, win.width), y(0, win.height);
    std::uniform_int_distribution<int> holdTicks(0, 90);
    int closed = 0;
    for (int tap = 0; tap < 4000; ++tap) {
        if (!gateOnScreen()) {
            ++closed;
            game.tick();
            game.tapNode(game.findOne("More-Games-1.png"));
            ASSERT_NE(gateOnScreen(), nullptr);
        }
        engine::Point p{x(random), y(random)};
        game.touchBegan(p);
        for (int t = holdTicks(random); t > 0; --t)
            game.tick();
        game.touchEnded(p);
    }
    EXPECT_TRUE(game.messagesNamed(msg::kCalMoreGame).empty());
    EXPECT_GT(closed, 0) << "the taps reached the Close button too";
}

TEST(ParentalGate, IsOnByDefaultAndSeededAtFirstLaunch) {
    GameFixture::Options options;
    options.beforeLaunch = [](engine::SettingsStore& store) {
        // As a phone with no gate setting of its own (the fixture's off switch taken back).
        store.close();
        std::filesystem::remove(store.path());
        store.open(store.path());
    };
    GameFixture game(options);
    EXPECT_TRUE(game.store().getBool(keys::kParentalGate));
    // A host that gates on its own keeps its choice over launches.
    game.store().setBool(keys::kParentalGate, false);
    game.relaunch();
    EXPECT_FALSE(game.store().getBool(keys::kParentalGate));
}

class GateWindow : public ::testing::TestWithParam<engine::Size> {};

// From 4:3 to 21:9 the whole panel and every button of it lie inside the window.
TEST_P(GateWindow, FitsTheWindow) {
    PromoWorld world;
    GameFixture game(gated(true, GetParam()));
    openMainMenuMoreGames(game);
    game::ParentalGate* gate = gateOnScreen();
    ASSERT_NE(gate, nullptr);
    game.advance(0.5);
    const engine::Rect window(0, 0, GetParam().width, GetParam().height);
    std::vector<engine::Node*> parts = {gate->holdButton(), gate->closeButton()};
    for (int i = 0; i < game::ParentalGate::kChoices; ++i)
        parts.push_back(gate->choiceButton(i));
    parts.push_back(gate->holdButton()->getParent());
    for (engine::Node* part : parts) {
        engine::Rect box = game::helping::drawnOnWindow(part);
        EXPECT_GE(box.minX(), window.minX());
        EXPECT_LE(box.maxX(), window.maxX());
        EXPECT_GE(box.minY(), window.minY());
        EXPECT_LE(box.maxY(), window.maxY());
    }
    passAsAGrownUp(game);
    EXPECT_EQ(game.messagesNamed(msg::kCalMoreGame).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GateWindow,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1536, 2048},
                                           engine::Size{720, 1280}, engine::Size{1080, 2520},
                                           engine::Size{480, 1120}, engine::Size{1200, 1600}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

} // namespace
