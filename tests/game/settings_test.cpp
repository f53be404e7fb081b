/*
 * Drives the settings overlay through a whole running game and checks what a player would see and
 * hear. A test picks the stored sound setting, and most then walk from the main menu to mode
 * selection, where the overlay's button is found by its picture's file name. Taps and measured
 * time steps follow, and the outcome is read back from the node tree, the stored settings and the
 * fixture's records of effects, sound calls and host messages. The sound button's picture depends
 * on the setting, so lookups must use Sound-button-3.png when muted and Sound-button-1.png when
 * sound is on.
 */
#include "game/core/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/sprite.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/core/utils.h"
#include "game/menus/game_selection.h"
#include "game/menus/hello_world.h"
#include "tests/support/game_fixture.h"

namespace {

namespace keys = game::keys;
namespace messages = game::messages;

constexpr double kTick = engine::Director::kTickSeconds;

GameFixture::Options withSound(bool sound, engine::Size window = {768, 1024}) {
    return GameFixture::seeded(sound, {}, window);
}

// Play on the main menu, then wait until mode selection with its overlay has settled.
void toModeSelection(GameFixture& game) {
    game.advance(3.3);
    game.tapNode(game.findOne("Play-Butt-1.png"));
    game.advance(1.2);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(game.screen<game::GameSelection>(), nullptr);
}

// Counts from the start of the effects record, so callers compare totals, not what the last tap
// added.
int effectCount(const GameFixture& game, const std::string& file) {
    int n = 0;
    for (const auto& e : game.effectsPlayed())
        n += e == file ? 1 : 0;
    return n;
}

// Gives an empty string for a null node, another node type or a missing picture, so a wrong button
// shows up as a failed comparison instead of a crash.
std::string normalImage(engine::Node* item) {
    auto* button = dynamic_cast<engine::MenuItemImage*>(item);
    return button && button->getNormalImage() ? button->getNormalImage()->getTextureName() : "";
}

std::string selectedImage(engine::Node* item) {
    auto* button = dynamic_cast<engine::MenuItemImage*>(item);
    return button && button->getSelectedImage() ? button->getSelectedImage()->getTextureName() : "";
}

TEST(Settings, ButtonSitsAtTheSettingsPointOfTheWindow) {
    struct Case {
        engine::Size window;
        engine::Point at;
    };
    // The height share is the same in all three, about 0.9067 (1160.533 / 1280, 928.427 / 1024).
    // The width share is 0.832 on the narrower 720 window and 0.888 on the two 3:4 windows, the
    // last being exactly twice the second.
    const Case cases[] = {{{720, 1280}, {599.04f, 1160.533f}},
                          {{768, 1024}, {681.976f, 928.427f}},
                          {{1536, 2048}, {1363.952f, 1856.853f}}};
    for (const Case& c : cases) {
        GameFixture game(withSound(true, c.window));
        toModeSelection(game);
        engine::Node* button = game.findOne("Setting-button-1.png");
        ASSERT_NE(button, nullptr);
        EXPECT_NEAR(button->getPositionX(), c.at.x, 0.01);
        EXPECT_NEAR(button->getPositionY(), c.at.y, 0.01);
        EXPECT_EQ(button->getTag(), game::Settings::kSettingsButtonTag);
        EXPECT_EQ(button->getLocalZOrder(), 100);
        // Pins the nesting as well: the button sits in the tagged menu, and the menu in a node
        // drawn at order 27.
        EXPECT_EQ(button->getParent()->getTag(), game::Settings::kMenuTag);
        EXPECT_EQ(button->getParent()->getParent()->getLocalZOrder(), 27);
    }
}

// A parent who muted the game hears nothing, the settings button included.
TEST(Settings, OpensAndClosesWithTheSettingsSoundOnlyWhenSoundIsOn) {
    for (bool sound : {true, false}) {
        GameFixture game(withSound(sound));
        toModeSelection(game);
        engine::Node* settings = game.findOne("Setting-button-1.png");
        game.tapNode(settings);
        // Longer than the 0.2 s slide, so the second tap closes a fully opened overlay: one sound
        // for each tap, two in all.
        game.advance(0.3);
        game.tapNode(settings);
        game.advance(0.3);
        EXPECT_EQ(effectCount(game, "settings.mp3"), sound ? 2 : 0) << "sound " << sound;
    }
}

TEST(Settings, OpensAndClosesWithTheButtonsSlidingOutAndBack) {
    GameFixture game(withSound(false));
    toModeSelection(game);
    engine::Node* settings = game.findOne("Setting-button-1.png");
    engine::Point home = settings->getPosition();

    game.tapNode(settings);
    engine::Node* sound = game.findOne("Sound-button-3.png");
    engine::Node* homeButton = game.findOne("Home-button-1.png");
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(homeButton, nullptr);
    EXPECT_EQ(sound->getTag(), game::Settings::kSoundButtonTag);
    EXPECT_EQ(homeButton->getTag(), game::Settings::kHomeButtonTag);
    EXPECT_EQ(sound->getLocalZOrder(), 2);
    EXPECT_EQ(homeButton->getLocalZOrder(), 1);
    EXPECT_EQ(sound->getScale(), settings->getScale());

    game.advance(0.2);
    // The spacing is the scaled height of the sound button, not its width. With a step of 80 and
    // the settings button at x 600, sound rests at 520 and home at 440.
    float step = sound->getContentSize().height * sound->getScale();
    EXPECT_NEAR(sound->getPositionX(), home.x - step, 0.01);
    EXPECT_NEAR(homeButton->getPositionX(), home.x - 2 * step, 0.01);
    EXPECT_NEAR(sound->getPositionY(), home.y, 0.01);
    EXPECT_NEAR(homeButton->getPositionY(), home.y, 0.01);

    game.tapNode(settings);
    // The buttons must outlive the slide back: still present one tick before 0.2 s, removed on the
    // tick that completes it.
    game.advance(0.2 - kTick);
    EXPECT_NE(game.findOne("Home-button-1.png"), nullptr);
    game.advance(kTick);
    EXPECT_EQ(game.findOne("Sound-button-3.png"), nullptr);
    EXPECT_EQ(game.findOne("Home-button-1.png"), nullptr);
}

TEST(Settings, ATapDuringTheClosingSlideOpensAgainAndNothingIsLeftBehind) {
    GameFixture game(withSound(true));
    toModeSelection(game);
    engine::Node* settings = game.findOne("Setting-button-1.png");
    game.tapNode(settings);
    game.advance(0.2);
    game.tapNode(settings);
    game.advance(0.1);
    // Lands halfway through the closing slide. The removal that slide was heading for must not
    // take the reopened buttons, nor may a second pair be added, hence exactly one of each.
    game.tapNode(settings);
    game.advance(0.5);
    EXPECT_EQ(game.find("Sound-button-1.png").size(), 1u);
    EXPECT_EQ(game.find("Home-button-1.png").size(), 1u);
    // Close, reopen at 0.1 s, then close again one tick later: the last tap decides, so both
    // buttons must be gone.
    game.tapNode(settings);
    game.advance(0.1);
    game.tapNode(settings);
    game.tick();
    game.tapNode(settings);
    game.advance(0.5);
    EXPECT_TRUE(game.find("Sound-button-1.png").empty());
    EXPECT_TRUE(game.find("Home-button-1.png").empty());
}

TEST(Settings, SoundButtonSwitchesTheMusicTheStoredSettingAndItsPicture) {
    GameFixture game(withSound(false));
    toModeSelection(game);
    game.tapNode(game.findOne("Setting-button-1.png"));
    game.advance(0.3);
    engine::Node* sound = game.findOne("Sound-button-3.png");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(normalImage(sound), "Sound-button-3.png");
    EXPECT_EQ(selectedImage(sound), "Sound-button-3.png");

    // Empties the record so the exact call counts below cover one tap each.
    game.takeSounds();
    game.tapNode(sound);
    EXPECT_TRUE(game.store().getBool(keys::kSound));
    EXPECT_EQ(normalImage(sound), "Sound-button-1.png");
    // The tap changes only the normal picture; the pressed one becomes Sound-button-2.png when the
    // overlay is next built with sound on.
    EXPECT_EQ(selectedImage(sound), "Sound-button-3.png");
    auto calls = game.takeSounds();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, "resumeMusic");

    game.tapNode(sound);
    EXPECT_FALSE(game.store().getBool(keys::kSound));
    EXPECT_EQ(normalImage(sound), "Sound-button-3.png");
    // Muting stops the effects too, so a tool's loop that still runs goes quiet at once.
    calls = game.takeSounds();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "pauseMusic");
    EXPECT_EQ(calls[1].op, "stopAllEffects");

    // Opened again with sound on, the button shows its on pictures.
    game.tapNode(sound);
    game.tapNode(game.findOne("Setting-button-1.png"));
    game.advance(0.3);
    game.tapNode(game.findOne("Setting-button-1.png"));
    game.advance(0.3);
    // Looked up afresh, because closing removed the earlier button from the tree.
    engine::Node* reopened = game.findOne("Sound-button-1.png");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(selectedImage(reopened), "Sound-button-2.png");
}

TEST(Settings, AScreenBuiltWithSoundOffPausesTheMusicAgain) {
    GameFixture game(withSound(false));
    game.advance(3.3);
    // Drops the start-up calls, so a pause found below comes from the tap on Play.
    game.takeSounds();
    game.tapNode(game.findOne("Play-Butt-1.png"));
    bool paused = false;
    for (const auto& call : game.takeSounds())
        paused = paused || call.op == "pauseMusic";
    EXPECT_TRUE(paused);
}

TEST(Settings, HomeClosesEverySessionInOrderHidesAdsAndFadesThroughWhiteToTheMainMenu) {
    // Sound is on so that the unchanged effect count below proves a silent button, not a muted
    // game.
    GameFixture game(withSound(true));
    toModeSelection(game);
    game.tapNode(game.findOne("Setting-button-1.png"));
    game.advance(0.3);
    game.takeMessages();
    std::size_t effectsBefore = game.effectsPlayed().size();

    game.tapNode(game.findOne("Home-button-1.png"));

    auto sent = game.takeMessages();
    // Twelve session ends plus the ad message; the size check guards the indexing, and later
    // messages are allowed.
    ASSERT_GE(sent.size(), 13u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(sent[i].name, messages::kFinishFlurry);
        EXPECT_EQ(sent[i].params,
                  (game::HostParams{{messages::kScreenName, game::screens::kAll[i]}}));
    }
    EXPECT_EQ(sent[12].name, messages::kHideAdmob);
    EXPECT_FALSE(sent[12].params.has_value());
    EXPECT_FALSE(game.store().getBool(keys::kFirstTimeAnim));
    EXPECT_EQ(game.effectsPlayed().size(), effectsBefore); // No click sound.

    game.tick();
    EXPECT_TRUE(engine::Director::shared().isInTransition());
    // Halfway the window is white.
    game.advance(0.25);
    engine::Image frame = game.frame();
    std::uint32_t mid = frame.pixel(frame.width() / 2, frame.height() / 2);
    // Shifts 0, 8 and 16 pick the three colour channels and skip alpha; 0xf0 leaves a little room
    // below pure white.
    for (int shift : {0, 8, 16})
        EXPECT_GE((mid >> shift) & 0xffu, 0xf0u) << std::hex << mid;
    // Together with the 0.25 s above this stops one tick short of 0.5 s, so the fade's length is
    // pinned to the tick.
    game.advance(0.25 - kTick);
    EXPECT_TRUE(engine::Director::shared().isInTransition());
    game.advance(kTick);
    EXPECT_FALSE(engine::Director::shared().isInTransition());
    ASSERT_NE(game.screen<game::HelloWorld>(), nullptr);
}

} // namespace
