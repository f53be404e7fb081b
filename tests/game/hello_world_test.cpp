/*
 * Drives the main menu through GameFixture on a simulated clock and checks what appears, moves,
 * sounds and is sent to the host, often to the exact tick. MenuLayout works out the expected head
 * and hand places from the measured sprites, and expectAt compares them with the running nodes.
 * The tests cover two openings: the long one of a fresh game, and the short one reached through
 * homeToShortOpening. Their times are absolute, so each test calls advanceTo with growing values,
 * counted from zero or from the returned start time of the second menu.
 */
#include "game/menus/hello_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/director.h"
#include "engine/scene/menu_item_image.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/core/utils.h"
#include "game/menus/game_selection.h"
#include "tests/support/game_fixture.h"
#include "tests/support/param_names.h"

namespace {

namespace messages = game::messages;
namespace screens = game::screens;

// One step of the simulated clock. Checking a state at t - kTick and again at t pins the change to
// a single tick.
constexpr double kTick = engine::Director::kTickSeconds;

// Takes an absolute time on the director's clock and advances by what is left until then, so
// rounding in earlier steps does not add up. The target must not lie in the past, or the
// difference turns negative.
void advanceTo(GameFixture& game, double seconds) {
    game.advance(seconds - engine::Director::shared().totalTime());
}

// The ASSERT leaves only this helper when the node is null; the calling test goes on with its next
// check. That is why every call passes a name for the failure text.
void expectAt(const engine::Node* node, engine::Point p, const char* what) {
    ASSERT_NE(node, nullptr) << what;
    EXPECT_NEAR(node->getPositionX(), p.x, 0.01) << what;
    EXPECT_NEAR(node->getPositionY(), p.y, 0.01) << what;
}

// Where the design lays the head and hand out from the robot and its ring.
struct MenuLayout {
    // Position of the robot node, from which the places below are offset.
    engine::Point robot;
    // Sizes of Character.png, Head.png and Hand.png in that order, taken from their bounding boxes
    // so that node scaling is included.
    engine::Size rs, hs, ns;

    // Measures the nodes of the menu now on screen, so it has to be called again after the menu is
    // rebuilt. It returns a value, which rules out ASSERT macros; a picture not found is reported
    // with ADD_FAILURE and a layout with unmeasured sizes comes back instead of a null pointer
    // being followed.
    static MenuLayout of(const GameFixture& game) {
        MenuLayout m;
        for (const char* part : {"Character.png", "Head.png", "Hand.png"}) {
            if (!game.findOne(part)) {
                ADD_FAILURE() << "no " << part << " on the main menu";
                return m;
            }
        }
        engine::Node* robot = game.findOne("Character.png");
        m.robot = robot->getPosition();
        m.rs = robot->boundingBox().size;
        m.hs = game.findOne("Head.png")->boundingBox().size;
        m.ns = game.findOne("Hand.png")->boundingBox().size;
        return m;
    }
    // With the robot at x 400 and 200 wide and a head 100 wide, the head starts at 400 - 103 - 57
    // = 240. The height is the same in all three head places, so the head moves only sideways.
    engine::Point headStart() const {
        return {robot.x - 0.515f * rs.width - 0.57f * hs.width, robot.y + 0.35f * rs.height};
    }
    // The swing goes slightly past the rest place, by 0.025 robot widths: with the same numbers
    // 400 + 108 - 57 = 451, against 446 at rest.
    engine::Point headSwing() const {
        return {robot.x + 0.54f * rs.width - 0.57f * hs.width, robot.y + 0.35f * rs.height};
    }
    engine::Point headRest() const {
        return {robot.x + 0.515f * rs.width - 0.57f * hs.width, robot.y + 0.35f * rs.height};
    }
    // For a robot at x 400 and 200 wide and a hand 40 wide, the hand starts at 610 and moves left.
    engine::Point handStart() const {
        return {robot.x + rs.width + 0.25f * ns.width, robot.y + 0.02f * rs.height};
    }
    // Unlike the head, the hand stops short of its rest place: 591.2 with the same numbers, then
    // on to 590.
    engine::Point handSwing() const {
        return {robot.x + rs.width - 0.22f * ns.width, robot.y + 0.02f * rs.height};
    }
    engine::Point handRest() const {
        return {robot.x + rs.width - 0.25f * ns.width, robot.y + 0.02f * rs.height};
    }
};

std::size_t count(const GameFixture& game, const char* name) {
    return game.messagesNamed(name).size();
}

// Home from the settings overlay of mode selection; returns the time the main menu started.
double homeToShortOpening(GameFixture& game) {
    // The play button reaches its place at 3.2 s, so at 3.3 s it stands still for the tap.
    advanceTo(game, 3.3);
    game.tapNode(game.findOne("Play-Butt-1.png"));
    // Outlasts the one-second slide to mode selection.
    game.advance(1.2);
    game.tapNode(game.findOne("Setting-button-1.png"));
    game.advance(0.3);
    game.tapNode(game.findOne("Home-button-1.png"));
    game.tick();
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
    return engine::Director::shared().totalTime();
}

class HelloWorldAt : public testing::TestWithParam<engine::Size> {};

TEST_P(HelloWorldAt, LongOpeningPlacesAndMovesEverythingOnTime) {
    GameFixture game(GetParam());
    // Every expected place below is a fraction of the window or of a measured sprite, so the same
    // checks hold for both windows.
    const float W = GetParam().width, H = GetParam().height;
    MenuLayout m = MenuLayout::of(game);

    engine::Node* ring = game.findOne("ring.png");
    expectAt(ring, game::Utils::makeMultiresolutionPoints({367.104f, 81.92f}), "ring");
    expectAt(game.findOne("Character.png"),
             {ring->getPositionX() - 0.13f * m.rs.width,
              ring->getPositionY() + ring->boundingBox().size.height + 0.28f * m.rs.height},
             "robot");
    expectAt(game.findOne("Splash-bg-2.png"), {0.5f * W, 0.5f * H}, "background");
    expectAt(game.findOne("Head.png"), m.headStart(), "head at start");
    expectAt(game.findOne("Hand.png"), m.handStart(), "hand at start");
    engine::Node* spark = game.findOne("Spark.png");
    expectAt(spark, {m.headStart().x + 0.85f * m.hs.width, m.headStart().y + 0.25f * m.hs.height},
             "spark");
    engine::Node* banner = game.findOne("Logo.png");
    expectAt(banner, game::Utils::makeMultiresolutionPoints({368.64f, 1024}), "banner at start");
    engine::Node* play = game.findOne("Play-Butt-1.png");
    engine::Node* more = game.findOne("More-Games-1.png");
    // These four nodes exist from the start but stay hidden until their turn, which is why they
    // can be looked up once here and followed later.
    for (engine::Node* hidden : {banner, spark, play, more})
        EXPECT_FALSE(game.isVisibleInTree(hidden));
    ASSERT_FALSE(game.effectsPlayed().empty());
    EXPECT_EQ(game.effectsPlayed()[0], "HandandLegMove.mp3");

    advanceTo(game, 1.2);
    expectAt(game.findOne("Head.png"), m.headSwing(), "head swung in");
    expectAt(game.findOne("Hand.png"), m.handSwing(), "hand swung in");
    advanceTo(game, 1.4);
    expectAt(game.findOne("Head.png"), m.headRest(), "head at rest");
    expectAt(game.findOne("Hand.png"), m.handRest(), "hand at rest");

    advanceTo(game, 1.5 - kTick);
    EXPECT_FALSE(game.isVisibleInTree(banner));
    advanceTo(game, 1.5);
    EXPECT_TRUE(game.isVisibleInTree(banner));
    advanceTo(game, 1.7 - kTick);
    EXPECT_FALSE(game.isVisibleInTree(play));
    // Empties the sound log so that the first entry read below belongs to the tick in which the
    // buttons appear.
    game.takeSounds();
    advanceTo(game, 1.7);
    EXPECT_TRUE(game.isVisibleInTree(play));
    EXPECT_TRUE(game.isVisibleInTree(more));
    // Shown below the window and one tick into their moves.
    EXPECT_NEAR(play->getPositionY(), -0.5f * H + 0.9f * H / 90, 0.01);
    // The play button climbs 0.9 H in 90 ticks (1.7 s to 3.2 s), the other one 0.2 H in 42 ticks
    // (1.7 s to 2.4 s). At H = 1024 one tick puts them at -512 + 10.24 = -501.76 and at about
    // -97.52.
    EXPECT_NEAR(more->getPositionY(), -0.1f * H + 0.2f * H / 42, 0.01);
    EXPECT_NEAR(play->getPositionX(), 0.5f * W, 0.01);
    EXPECT_NEAR(more->getPositionX(), 0.2f * W, 0.01);
    auto sounds = game.takeSounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0].op, "pauseAllEffects");

    advanceTo(game, 1.8 - kTick);
    EXPECT_EQ(count(game, messages::kShowCharBoast), 0u);
    advanceTo(game, 1.8);
    EXPECT_EQ(count(game, messages::kShowCharBoast), 1u);
    advanceTo(game, 2.0);
    expectAt(banner, {0.5f * W, 0.91f * H}, "banner down");
    advanceTo(game, 2.4);
    expectAt(more, {0.2f * W, 0.1f * H}, "more games up");
    advanceTo(game, 3.2);
    expectAt(play, {0.5f * W, 0.4f * H}, "play up");
    // Counted again at the end of the opening: the message goes out once and does not repeat.
    EXPECT_EQ(count(game, messages::kShowCharBoast), 1u);
}

INSTANTIATE_TEST_SUITE_P(Windows, HelloWorldAt,
                         testing::Values(engine::Size(768, 1024), engine::Size(720, 1280)),
                         param_names::ByWindow());

TEST(HelloWorld, OpensItsAnalyticsSessionWhenBuilt) {
    GameFixture game;
    auto started = game.messagesNamed(messages::kStartFlurry);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].params, (game::HostParams{{messages::kScreenName, screens::kMain}}));
    // Time zero means the session is opened while the menu is being built, before the clock has
    // moved.
    EXPECT_EQ(started[0].time, 0.0);
}

TEST(HelloWorld, SparkBlinksEveryThirdOfASecondWithAnExtraToggleAfterEveryThirdFlash) {
    GameFixture game;
    engine::Node* spark = game.findOne("Spark.png");
    ASSERT_NE(spark, nullptr);
    std::vector<std::pair<long, int>> changes; // (tick, opacity)
    bool wasVisible = false;
    int opacity = spark->getOpacity();
    // 390 ticks are 6.5 s, long enough to take in two of the extra toggles, at 264 and 354.
    while (engine::Director::shared().tickCount() < 390) {
        game.tick();
        long tick = static_cast<long>(engine::Director::shared().tickCount());
        bool visible = game.isVisibleInTree(spark);
        // The tick in which the spark first shows is recorded even if its opacity did not change;
        // after that only opacity changes are. The blinking works through opacity, so the node
        // itself counts as visible from tick 96 on, also while its opacity is 0.
        if (visible && (!wasVisible || spark->getOpacity() != opacity)) {
            changes.emplace_back(tick, spark->getOpacity());
        }
        EXPECT_TRUE(visible || tick < 96) << tick;
        wasVisible = visible;
        opacity = spark->getOpacity();
    }
    // From 1.3 s every 18 ticks; the extra toggles fall 78 ticks after every third flash.
    const std::vector<std::pair<long, int>> expected = {
        {96, 0},    {114, 255}, {132, 0},   {150, 255}, {168, 0},   {186, 255}, {204, 0},
        {222, 255}, {240, 0},   {258, 255}, {264, 0},   {276, 255}, {294, 0},   {312, 255},
        {330, 0},   {348, 255}, {354, 0},   {366, 255}, {384, 0}};
    // An extra toggle reverses the rhythm that follows. Tick 258 gives 255, so the regular toggle
    // at 276 would give 0; the extra one at 264 already did, and 276 gives 255 again.
    EXPECT_EQ(changes, expected);
}

TEST(HelloWorld, PlaySetsTheMusicVolumeAndSlidesToModeSelectionInOneSecond) {
    GameFixture game;
    advanceTo(game, 3.3);
    // Drops what the opening logged, so that index 0 below is the first result of the tap.
    game.takeMessages();
    game.takeSounds();
    game.tapNode(game.findOne("Play-Butt-1.png"));

    auto sounds = game.takeSounds();
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].op, "playEffect");
    EXPECT_EQ(sounds[0].file, "playButton.mp3");
    EXPECT_EQ(sounds[1].op, "musicVolume");
    EXPECT_EQ(sounds[1].volume, 1.0f); // 2.0 asked for, clamped by the audio engine.
    auto sent = game.takeMessages();
    ASSERT_GE(sent.size(), 2u);
    // The order matters: the menu's session is closed before the next screen opens its own, so the
    // two do not overlap.
    EXPECT_EQ(sent[0].name, messages::kFinishFlurry);
    EXPECT_EQ(sent[0].params, (game::HostParams{{messages::kScreenName, screens::kMain}}));
    EXPECT_EQ(sent[1].name, messages::kStartFlurry);
    EXPECT_EQ(sent[1].params, (game::HostParams{{messages::kScreenName, screens::kGameSelection}}));

    EXPECT_NEAR(game.transitionSeconds(), 1.0, 1e-9);
    EXPECT_NE(game.screen<game::GameSelection>(), nullptr);
}

TEST(HelloWorld, WithSoundOffTheMenuIsSilentButStillSetsTheMusicVolume) {
    // Starts with the sound setting off. The logs are not emptied in this test, so the silence is
    // checked for the whole opening as well as for the tap.
    GameFixture game(GameFixture::seeded(false));
    advanceTo(game, 3.3);
    game.tapNode(game.findOne("Play-Butt-1.png"));
    EXPECT_TRUE(game.effectsPlayed().empty());
    bool volumeSet = false;
    for (const auto& call : game.sounds())
        volumeSet = volumeSet || call.op == "musicVolume";
    EXPECT_TRUE(volumeSet);
}

TEST(HelloWorld, MoreGamesAsksTheHost) {
    GameFixture game;
    advanceTo(game, 3.3);
    game.takeMessages();
    game.tapNode(game.findOne("More-Games-1.png"));
    auto sent = game.takeMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, messages::kCalMoreGame);
    // The message carries no parameters at all, which differs from carrying an empty set.
    EXPECT_FALSE(sent[0].params.has_value());
}

TEST(HelloWorld, BackKeyClosesTheSessionAndEndsTheDirectorWithoutHidingAds) {
    GameFixture game;
    advanceTo(game, 1.0);
    game.takeMessages();
    game.backKey();
    auto sent = game.takeMessages();
    // Exactly one message may follow the key, so an advertising message beside the end of the
    // session would already fail here.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, messages::kFinishFlurry);
    EXPECT_EQ(sent[0].params, (game::HostParams{{messages::kScreenName, screens::kMain}}));
    EXPECT_TRUE(engine::Director::shared().hasEnded());
    EXPECT_EQ(count(game, messages::kHideAdmob), 0u);
}

TEST(HelloWorld, AfterHomeTheMenuPlaysTheShortOpening) {
    GameFixture game;
    double t0 = homeToShortOpening(game);
    // Throws away the effect of the first, long opening, which would otherwise make the loop over
    // the sounds below fail.
    game.takeSounds();
    EXPECT_FALSE(game.store().getBool(game::keys::kFirstTimeAnim));
    // Measured on the new menu; head and hand must already be at rest, with no swing before it.
    MenuLayout m = MenuLayout::of(game);
    expectAt(game.findOne("Head.png"), m.headRest(), "head at rest at once");
    expectAt(game.findOne("Hand.png"), m.handRest(), "hand at rest at once");
    engine::Node* banner = game.findOne("Logo.png");
    engine::Node* play = game.findOne("Play-Butt-1.png");
    engine::Node* spark = game.findOne("Spark.png");

    // The short opening has its own timetable, counted from t0: spark at 0.3 s, banner at 0.5 s,
    // buttons at 0.8 s.
    advanceTo(game, t0 + 0.3 - kTick);
    EXPECT_FALSE(game.isVisibleInTree(spark));
    advanceTo(game, t0 + 0.3);
    EXPECT_TRUE(game.isVisibleInTree(spark));
    advanceTo(game, t0 + 0.5 - kTick);
    EXPECT_FALSE(game.isVisibleInTree(banner));
    advanceTo(game, t0 + 0.5);
    EXPECT_TRUE(game.isVisibleInTree(banner));
    advanceTo(game, t0 + 0.8 - kTick);
    EXPECT_FALSE(game.isVisibleInTree(play));
    advanceTo(game, t0 + 0.8);
    EXPECT_TRUE(game.isVisibleInTree(play));
    for (const auto& call : game.takeSounds())
        EXPECT_NE(call.file, "HandandLegMove.mp3");

    // Every later visit in this run opens short too, also by the back key of another screen.
    advanceTo(game, t0 + 2.5);
    game.tapNode(play);
    game.advance(1.2);
    ASSERT_NE(game.screen<game::GameSelection>(), nullptr);
    game.backKey();
    game.advance(1.2);
    ASSERT_NE(game.screen<game::HelloWorld>(), nullptr);
    // The menu has been built anew, so its sprites are measured again.
    MenuLayout again = MenuLayout::of(game);
    expectAt(game.findOne("Head.png"), again.headRest(), "head at rest on the next visit");
    for (const auto& call : game.takeSounds())
        EXPECT_NE(call.file, "HandandLegMove.mp3");
}

TEST(HelloWorld, LeavingBeforeOnePointEightSecondsSendsNoShowCharBoast) {
    GameFixture game;
    double t0 = homeToShortOpening(game);
    // The first visit lasted past 1.8 s and has sent its message, so the test compares with this
    // count and not with zero.
    std::size_t before = count(game, messages::kShowCharBoast);
    advanceTo(game, t0 + 1.75);
    engine::Node* play = game.findOne("Play-Butt-1.png");
    engine::Point centre = game.worldCenter(play);
    ASSERT_GT(centre.y, 0.0f); // Still rising, but on the window.
    game.tap(centre);
    // Runs well past t0 + 1.8 s, when the message would have been due had the menu stayed.
    game.advance(3.0);
    EXPECT_NE(game.screen<game::GameSelection>(), nullptr);
    EXPECT_EQ(count(game, messages::kShowCharBoast), before);
}

} // namespace
