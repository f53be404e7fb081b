/*
 * Plays the polishing station through simulated touches and checks its scene, messages, sounds and
 * dirt overlay. PolishBench opens the station, takes the polisher out and keeps the nodes the
 * tests steer by; its zones, its markers and kDesignRegions share one index, so region i is the
 * same body part in each. A touch move to fingerFor(i) brings the disc onto zone i, and done(i)
 * then tells from the zone's position whether the station completed it. Tests call takeMessages
 * and takeSounds first to drop what the set-up produced, and again to collect what a step caused.
 * The leaving suites quit the station at chosen moments and check that nothing it had pending
 * follows.
 */
#include "game/workshop/polish_robot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/image.h"
#include "engine/scene/sprite.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/core/utils.h"
#include "game/menus/hello_world.h"
#include "game/workshop/clean_robot.h"
#include "tests/game/workshop_play.h"

namespace {

using engine::Node;
using engine::Point;
using engine::Sprite;
using game::PolishRobot;
using namespace workshop_play;

// The eleven regions in the order they are tested, as the design gives them (not read from the
// station's own table, so that a wrong entry there fails).
struct DesignRegion {
    const char* name;
    Point hitZone; // design point
    // The marker is looked up by this picture. Polishing swaps the texture on the same node to
    // donePicture, so the pointer found at the start stays usable for the later check.
    const char* toDoPicture;
    const char* donePicture;
};
// Entry i is compared with zones[i], so the rows must keep the order in which the zones are found.
// The legs change sides on the way: the upper ones run right then left, the lower ones left then
// right.
constexpr DesignRegion kDesignRegions[] = {
    {"face", {376.32f, 768}, "faceR.png", "face.png"},
    {"chest", {376.32f, 552.96f}, "chestR.png", "chest.png"},
    {"right upper arm", {245.76f, 552.96f}, "hand-rite-upR.png", "hand-rite-up.png"},
    {"left upper arm", {506.88f, 552.96f}, "hand-left-upR.png", "hand-left-up.png"},
    {"right lower arm", {222.72f, 440.32f}, "hand-rite-downR.png", "hand-rite-down.png"},
    {"left lower arm", {529.92f, 440.32f}, "hand-left-downR.png", "hand-left-down.png"},
    {"lower body", {376.32f, 450.56f}, "lower-bodyR.png", "lower-body.png"},
    {"right upper leg", {307.2f, 389.12f}, "leg-rite-upR.png", "leg-rite-up.png"},
    {"left upper leg", {445.44f, 389.12f}, "leg-left-upR.png", "leg-left-up.png"},
    {"left lower leg", {445.44f, 204.8f}, "leg-left-downR.png", "leg-left-down.png"},
    {"right lower leg", {307.2f, 204.8f}, "leg-rite-downR.png", "leg-rite-down.png"},
};
// Comes to 11. Some expectations below spell out 11, or 10 for one region short of the end, so a
// change to the table must reach them too.
constexpr int kRegionCount = static_cast<int>(std::size(kDesignRegions));

// The station with the polisher taken out.
struct PolishBench {
    // A reference, so the fixture must outlive the bench; the tests declare the game first.
    GameFixture& game;
    PolishRobot* station = nullptr;
    Node* polisher = nullptr;
    Node* disc = nullptr;
    std::vector<Node*> zones;   // in the order of kDesignRegions
    std::vector<Node*> markers; // the body figure, same order

    // The tap has to come before the polisher, the disc and the markers are looked up, because it
    // takes the tool out and shows the body figure.
    PolishBench(GameFixture& g, int robot) : game(g) {
        station = openStation<PolishRobot>(game, robot);
        zones = game.find("black_mask.png");
        game.tapNode(need(game, "Polish-1.png"));
        polisher = need(game, "Polish-tool-1.png");
        disc = need(game, "Polish-disc-2.png");
        for (const DesignRegion& region : kDesignRegions) {
            markers.push_back(need(game, region.toDoPicture));
        }
    }

    // The finger point that puts the drawn disc's middle on the zone's centre (the polisher,
    // taken at its centre, keeps that offset and sits under the finger).
    Point fingerFor(int region) const { return game.worldCenter(zones[region]) - discOffset(); }
    // The way from the polisher's position to the middle of the drawn disc. With the polisher at
    // (100, 200) and the disc's middle at (100, 260) it is (0, 60), so a zone centred at (300,
    // 500) needs the finger at (300, 440). One point is in window space and the other in the space
    // of the polisher's parent, so the result holds only while the two spaces coincide.
    Point discOffset() const {
        auto* end = dynamic_cast<Sprite*>(disc);
        return play_common::centre(play_common::workingEndBox(end)) - polisher->getPosition();
    }
    // A polished zone is recognised by its centre lying left of the window. The design points all
    // have a positive x, the smallest being 222.72, so a zone still in its place reads as not
    // done.
    bool done(int region) const { return game.worldCenter(zones[region]).x < 0; }
};

// The parameter is the robot's number, 1 to 4, which also picks its pictures: robot 2 uses
// Character-clean-2.png and Character-dirty-2.png.
class PolishStation : public ::testing::TestWithParam<int> {};

TEST_P(PolishStation, OpensCleanUnderTheWholeDirtPictureWithTheDialOpen) {
    GameFixture game;
    int robot = GetParam();
    auto* station = openStation<PolishRobot>(game, robot);
    ASSERT_NE(station, nullptr);
    std::string clean = "Character-clean-" + std::to_string(robot) + ".png";
    std::string dirty = "Character-dirty-" + std::to_string(robot) + ".png";
    Node* robotImage = need(game, clean);
    EXPECT_EQ(robotImage->getLocalZOrder(), 2);
    // The dirt picture is kept out of the scene; only the overlay's texture shows it.
    EXPECT_EQ(game.findOne(dirty), nullptr);
    ASSERT_NE(station->dirtOverlay(), nullptr);
    // Above the clean picture's order of 2, so that the dirt covers the robot until it is rubbed
    // away.
    EXPECT_EQ(station->dirtOverlay()->getLocalZOrder(), 4);
    EXPECT_EQ(game.find("black_mask.png").size(), 11u);
    for (Node* zone : game.find("black_mask.png"))
        EXPECT_EQ(zone->getOpacity(), 0);
    Node* dial = need(game, "Dial-1.png");
    EXPECT_EQ(dial->getParent(), station);
    EXPECT_EQ(dial->getLocalZOrder(), 10);
    EXPECT_TRUE(game.isVisibleInTree(need(game, "Polish-1.png")));
    // Touches stay off until the polisher is taken out; the bench tests expect them on after that
    // tap.
    EXPECT_FALSE(station->isTouchEnabled());

    // The overlay holds the dirty robot where the clean one stands, opaque all over its middle.
    const engine::RenderTexture* dirt = station->dirtOverlay()->firstRenderTexture();
    EXPECT_EQ(engine::alphaOf(dirt->pixelAt(game.worldCenter(robotImage))), 255);
    // The window's corner is transparent, so the overlay carries the robot's picture there and not
    // a fill over the whole window.
    EXPECT_EQ(engine::alphaOf(dirt->pixelAt({1, 1})), 0);
}

TEST_P(PolishStation, ShowCharBoastGoesOut1Point8SecondsAfterTheBuild) {
    GameFixture game;
    openStation<PolishRobot>(game, GetParam());
    game.takeMessages();
    std::size_t before = game.messages().size();
    // The wait ends at the first message of whatever name, so an extra message sent earlier shows
    // up as a wrong tick count. The 3.0 s limit leaves room beyond the expected 1.8 s.
    int ticks = ticksUntil(
        game, [&] { return game.messages().size() > before; }, 3.0);
    EXPECT_EQ(ticks, ticksFor(1.8));
    auto sent = game.takeMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, game::messages::kShowCharBoast);
    // The message carries no parameter map at all, which is not the same as an empty one.
    EXPECT_FALSE(sent[0].params.has_value());
}

TEST_P(PolishStation, TakingThePolisherShowsTheBodyFigureOnceAndASecondTapChangesNothing) {
    GameFixture game;
    PolishBench bench(game, GetParam());
    EXPECT_TRUE(bench.station->isTouchEnabled());
    for (std::size_t i = 0; i < bench.markers.size(); ++i) {
        // 204 of 255 is 80 percent, so the figure is see-through.
        EXPECT_EQ(bench.markers[i]->getOpacity(), 204);
        EXPECT_EQ(bench.markers[i]->getLocalZOrder(), 2);
    }
    // The figure hangs together from the face down: the chest under the face, arms to its sides.
    Point face = bench.markers[0]->getPosition();
    Point chest = bench.markers[1]->getPosition();
    // Only the face is held to an exact design point. The chest and the upper arms are checked by
    // where they lie relative to it and to each other.
    EXPECT_EQ(face, game::Utils::makeMultiresolutionPoints({637.44f, 634.88f}));
    EXPECT_FLOAT_EQ(chest.x, face.x);
    EXPECT_LT(chest.y, face.y);
    EXPECT_LT(bench.markers[2]->getPositionX(), chest.x); // right upper arm on screen left
    EXPECT_GT(bench.markers[3]->getPositionX(), chest.x);
    EXPECT_EQ(bench.polisher->getPosition(),
              game::Utils::makeMultiresolutionPoints({153.6f, 204.8f}));
    // As a child of the polisher the disc travels with it, while its own rotation can change
    // separately.
    EXPECT_EQ(bench.disc->getParent(), bench.polisher);

    // Taps the same button again. One polisher, one help picture and one face afterwards mean that
    // the second tap built nothing twice.
    game.tapNode(need(game, "Polish-1.png"));
    EXPECT_EQ(game.find("Polish-tool-1.png").size(), 1u);
    EXPECT_EQ(game.find("polish-help.png").size(), 1u);
    EXPECT_EQ(game.find("faceR.png").size(), 1u);
}

// Eleven moves, one onto each zone in table order, each completing exactly its region; the
// polisher then leaves, the dial folds at 0.52 s and the showcase follows at 1.52 s.
void polishElevenRegionsAndFinish(GameFixture& game, int robot);

TEST_P(PolishStation, ElevenRegionsCompleteOneByOneAndTheFinishRunsAt052And152Seconds) {
    GameFixture game;
    polishElevenRegionsAndFinish(game, GetParam());
}

// The parameter pairs a window size with a robot, giving 2 x 4 = 8 cases next to the fixture's
// default window used by PolishStation.
class PolishOtherWindows : public ::testing::TestWithParam<std::tuple<engine::Size, int>> {};

TEST_P(PolishOtherWindows, ElevenRegionsCompleteOneByOneAndTheFinishRunsAt052And152Seconds) {
    auto [window, robot] = GetParam();
    GameFixture game(window);
    polishElevenRegionsAndFinish(game, robot);
}

INSTANTIATE_TEST_SUITE_P(Windows, PolishOtherWindows,
                         ::testing::Combine(::testing::Values(engine::Size(720, 1280),
                                                              engine::Size(1536, 2048)),
                                            ::testing::Values(1, 2, 3, 4)),
                         [](const testing::TestParamInfo<std::tuple<engine::Size, int>>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs each to be unique, so both parts of the parameter
                             // go in.
                             return param_names::window(std::get<0>(info.param)) + "_robot" +
                                    std::to_string(std::get<1>(info.param));
                         });

void polishElevenRegionsAndFinish(GameFixture& game, int robot) {
    PolishBench bench(game, robot);
    // 2.0 s outlasts the 1.8 s of the ad message. Left pending, it could be counted among the
    // hand-over's messages, which must be exactly two.
    game.advance(2.0); // past the ad message
    game.takeMessages();
    game.takeSounds();

    game.touchBegan(game.worldCenter(bench.polisher));
    auto started = game.takeSounds();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].op, "playEffect");
    EXPECT_EQ(started[0].file.value_or(""), "Polish.mp3");
    // The fallback false makes a call recorded without a loop flag fail here as well.
    EXPECT_EQ(started[0].loop.value_or(false), true);
    // Read after the touch began and before a tick. The finger does not move in between, so the
    // change below comes from the passing of time alone.
    float discTurn = bench.disc->getRotation();
    game.tick();
    EXPECT_NE(bench.disc->getRotation(), discTurn);

    for (int region = 0; region < kRegionCount; ++region) {
        SCOPED_TRACE(kDesignRegions[region].name);
        // The region's hit zone waits at its design point until polished.
        EXPECT_EQ(bench.zones[region]->getPosition(),
                  game::Utils::makeMultiresolutionPoints(kDesignRegions[region].hitZone));
        // Fails if an earlier move already took this zone, so each move is held to completing its
        // own region and no later one.
        ASSERT_FALSE(bench.done(region));
        game.touchMoved(bench.fingerFor(region));
        EXPECT_TRUE(bench.done(region));
        EXPECT_EQ(bench.station->polishedCount(), region + 1);
        EXPECT_EQ(textureOf(bench.markers[region]), kDesignRegions[region].donePicture);
        // No tick follows the eleventh move, so the count below starts at the very moment the last
        // region completes. A tick here would make the wait for 0.52 s come out one short.
        if (region + 1 < kRegionCount) game.tick();
    }
    EXPECT_TRUE(game.log().contains("Activity Count if 11"));
    // The finger is still down at this point: the last region itself turns touches off, without
    // waiting for a release.
    EXPECT_FALSE(bench.station->isTouchEnabled());
    // Kept for the check after the wait, where the polisher is expected at the mirrored x: from
    // 300 it goes to -300, out on the left.
    Point at = bench.polisher->getPosition();
    Node* dialDisc = need(game, "Emty-Butt2.png");
    float dialTurn = dialDisc->getRotation();

    // The dial folds on the tick that crosses 0.52 s, without the dial sound.
    int ticks = ticksUntil(
        game, [&] { return dialDisc->getRotation() != dialTurn; }, 2.0);
    EXPECT_EQ(ticks, ticksFor(0.52));
    EXPECT_FLOAT_EQ(bench.polisher->getPositionX(), -at.x);
    // Half a turn back in 0.5 s folds the open dial away.
    runTicks(game, ticksFor(0.5) - 1);
    // The tick that first turned the dial is already counted and is the first of the half second,
    // so one fewer is added: if 0.5 s were 30 ticks, 29.
    ticks += ticksFor(0.5) - 1;
    EXPECT_NEAR(dialDisc->getRotation(), dialTurn - 180.0f, 0.01f);
    EXPECT_EQ(dialDisc->getAnchorPoint(), Point(0, 0.5f));
    ticks += ticksUntil(
        game, [&] { return !isRunning(game, bench.station); }, 3.0);
    // The two waits are turned into ticks separately and then added, as each may round on its own;
    // ticksFor(1.52) need not give the same number.
    EXPECT_EQ(ticks, ticksFor(0.52) + ticksFor(1.0));

    expectHandOver(game.takeMessages(), game::screens::kPolishRobot, game::screens::kCleanRobot);
    EXPECT_NE(game.screen<game::CleanRobot>(), nullptr);
    // Sounds were last taken right after the grab, so this zero covers the polishing, the fold and
    // the hand-over.
    EXPECT_EQ(effectsSinceTake(game, "ToolmenueUI.mp3"), 0);
}

TEST_P(PolishStation, TheEraserWipesTheDirtAlongThePathAndTheRestStays) {
    GameFixture game;
    PolishBench bench(game, GetParam());
    const engine::RenderTexture* dirt = bench.station->dirtOverlay()->firstRenderTexture();
    auto alphaAt = [&](Point p) { return engine::alphaOf(dirt->pixelAt(p)); };
    Node* robotImage = need(game, "Character-clean-" + std::to_string(GetParam()) + ".png");
    ASSERT_NE(robotImage, nullptr);
    engine::Rect robotBox = game.worldBox(robotImage);
    // A point of the robot's lower body, far from where the eraser will go.
    Point untouched(robotBox.midX(), robotBox.minY() + 0.2f * robotBox.size.height);
    // The point may be covered by dirt or lie outside the robot's outline, so it is compared with
    // its own earlier value and not with 255.
    std::uint8_t untouchedBefore = alphaAt(untouched);

    // For a robot box from y 100 with a height of 1000, the finger goes to 650 while the untouched
    // point lies at 300.
    Point finger(robotBox.midX(), robotBox.minY() + 0.55f * robotBox.size.height);
    game.touchBegan(game.worldCenter(bench.polisher));
    game.touchMoved(finger);
    Node* eraser = bench.station->dirtOverlay()->maskSprite();
    Point erased = eraser->getPosition();
    // Only x is compared with the finger, because the disc's middle may sit above or below the
    // polisher's centre. The eraser's y is checked against the disc below.
    EXPECT_NEAR(erased.x, finger.x, 0.01f);
    EXPECT_EQ(alphaAt(erased), 0) << "the eraser's opaque middle rubs the dirt away";
    EXPECT_EQ(alphaAt(untouched), untouchedBefore);
    // Taken at its centre, the polisher keeps that offset: it sits under the finger, and the
    // eraser on the drawn disc's middle.
    EXPECT_NEAR(bench.polisher->getPositionY(), finger.y, 0.01f);
    Point discMiddle =
        play_common::centre(play_common::workingEndBox(dynamic_cast<Sprite*>(bench.disc)));
    EXPECT_NEAR(erased.x, discMiddle.x, 0.01f);
    EXPECT_NEAR(erased.y, discMiddle.y, 0.01f);
    game.touchEnded(finger);

    // On screen, the rubbed spot shows the clean robot exactly, while the rest of the robot
    // still shows the dirt.
    engine::Image dirty = game.frame();
    // No tick is asked for between the two frames, so hiding the overlay is what makes them
    // differ, and the second frame serves as the clean reference.
    bench.station->dirtOverlay()->setVisible(false);
    engine::Image clean = game.frame();
    bench.station->dirtOverlay()->setVisible(true);
    auto at = [](const engine::Image& image, Point p) {
        // Window points count y from the bottom and image rows from the top: in a picture 1000
        // high, y 300 is row 1000 - 1 - 300 = 699.
        return image.pixel(static_cast<int>(p.x), image.height() - 1 - static_cast<int>(p.y));
    };
    EXPECT_EQ(at(dirty, erased), at(clean, erased));
    int differing = 0;
    for (float y = robotBox.minY(); y < robotBox.maxY(); y += 8) {
        for (float x = robotBox.minX(); x < robotBox.maxX(); x += 8) {
            // Each differing sample adds 1. With a step of 8, a box of 400 by 800 gives 50 x 100 =
            // 5000 samples, of which more than 50 must differ.
            differing += at(dirty, {x, y}) != at(clean, {x, y});
        }
    }
    EXPECT_GT(differing, 50) << "the dirt picture must show over most of the robot";
}

TEST_P(PolishStation, AStrokeWipesTheDirtUnderTheDiscAndNowhereElse) {
    GameFixture game;
    PolishBench bench(game, GetParam());
    const engine::RenderTexture* overlay = bench.station->dirtOverlay()->firstRenderTexture();
    const engine::Image& dirt = overlay->image();
    // The texture's pixels start at its origin in the window.
    Point origin = overlay->origin();
    auto alphaAt = [&](int x, int y) {
        return engine::alphaOf(dirt.pixel(x, dirt.height() - 1 - y));
    };
    // A copy, since dirt is a reference that is read again after the stroke and then shows the
    // wiped pixels.
    engine::Image before = dirt;
    auto alphaBefore = [&](int x, int y) {
        return engine::alphaOf(before.pixel(x, before.height() - 1 - y));
    };
    Node* robotImage = need(game, "Character-clean-" + std::to_string(GetParam()) + ".png");
    engine::Rect robot = game.worldBox(robotImage);

    // A stroke across the chest, the disc's middle moving a quarter of its radius per move.
    game.touchBegan(game.worldCenter(bench.polisher));
    auto* disc = dynamic_cast<Sprite*>(bench.disc);
    float radius = game::helping::workingEndOnWindow(disc)->radius;
    Point from(robot.minX() + 0.25f * robot.size.width, robot.minY() + 0.6f * robot.size.height);
    Point to(robot.minX() + 0.75f * robot.size.width, from.y);
    std::vector<Point> middles;
    // The added 1 makes up for the cast dropping the fraction and keeps the count above zero. A
    // stroke of 200 with a radius of 40 gives 200 / 10 + 1 = 21 moves of about 9.5, just under a
    // quarter of the radius.
    int moves = static_cast<int>((to.x - from.x) / (0.25f * radius)) + 1;
    for (int i = 0; i <= moves; ++i) {
        Point middle = from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves));
        game.touchMoved(middle - bench.discOffset());
        // Records where the disc really is after the move and not where it was sent, so the pixel
        // checks follow the drawn disc.
        middles.push_back(game::helping::workingEndOnWindow(disc)->centre);
    }
    game.touchEnded(to);

    // Distance of a pixel's centre from the path of the disc's middle.
    auto fromPath = [&](Point p) {
        // Starts larger than any distance in the window. The distance is taken to the recorded
        // middles and not to the line between them, which is why the moves must stay short.
        float best = 1e9f;
        for (Point m : middles)
            best = std::min(best, std::hypot(p.x - m.x, p.y - m.y));
        return best;
    };
    int wiped = 0, kept = 0;
    for (int y = 0; y < dirt.height(); y += 3) {
        for (int x = 0; x < dirt.width(); x += 3) {
            // The texture's origin takes the pixel into window space, and 0.5 goes to its centre:
            // with the origin at 0, pixel 10 is measured at 10.5.
            float d = fromPath({origin.x + x + 0.5f, origin.y + y + 0.5f});
            // With a radius of 40, pixels up to 30 from the path must be fully wiped and those
            // beyond 41.5 unchanged. The rim in between is left unchecked, as it may be wiped in
            // part.
            if (d <= 0.75f * radius) {
                // Under the disc's face the dirt is gone.
                EXPECT_EQ(alphaAt(x, y), 0) << "at " << x << "," << y;
                // Counts only pixels that held dirt before. Pixels that were transparent from the
                // start pass the check above without proving anything.
                wiped += alphaBefore(x, y) > 0;
            } else if (d > radius + 1.5f) {
                // Beyond the disc's outline nothing changed.
                EXPECT_EQ(alphaAt(x, y), alphaBefore(x, y)) << "at " << x << "," << y;
                kept += alphaBefore(x, y) > 0;
            }
        }
    }
    // Every third pixel both ways is one in nine, so 100 samples stand for roughly 900 pixels of
    // dirt.
    EXPECT_GT(wiped, 100) << "the stroke went over dirt";
    EXPECT_GT(kept, 1000) << "dirt remains beyond it";
}

TEST_P(PolishStation, SoundAndSpinRunOnlyWhileATouchThatBeganOnThePolisherLasts) {
    GameFixture game;
    PolishBench bench(game, GetParam());
    // A touch that begins off the polisher before any grab starts nothing and moves nothing.
    Point start = game.worldCenter(bench.polisher);
    // One full width to the right of the centre is half a width past the edge: a polisher 80 wide
    // ends at 40, and the touch lands at 80.
    Point off = start + Point(game.worldBox(bench.polisher).size.width, 0);
    game.takeSounds();
    game.drag({off, off + Point(0, 40)}, 0.2);
    EXPECT_TRUE(game.takeSounds().empty());
    EXPECT_EQ(game.worldCenter(bench.polisher), start);

    game.drag({start, start + Point(0, 30)}, 0.2);
    auto sounds = game.takeSounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front().op, "playEffect");
    EXPECT_EQ(sounds.back().op, "pauseEffect");
    // Read after the release; the same angle half a second later shows that the spin ended with
    // the touch.
    float rest = bench.disc->getRotation();
    game.advance(0.5);
    EXPECT_EQ(bench.disc->getRotation(), rest);

    // The polisher stays the dragged sprite: a drag from anywhere moves it, silently.
    Point here = game.worldCenter(bench.polisher);
    Point far = here + Point(0, game::Utils::getHeight(300));
    game.drag({far, far + Point(10, 0)}, 0.1);
    // The drag starts straight above the polisher, so far.x is also the polisher's old x and the
    // expected place is 10 to the right of it.
    EXPECT_FLOAT_EQ(bench.polisher->getPositionX(), far.x + 10);
    for (const auto& call : game.takeSounds())
        EXPECT_NE(call.op, "playEffect");
}

TEST_P(PolishStation, WithSoundOffPolishingIsSilentAndOtherwiseTheSame) {
    GameFixture game;
    // Both settings are stored before the bench opens the station, so it runs under them from the
    // start.
    game.store().setBool(game::keys::kSound, false);
    game.store().setInt(game::keys::kSoundId, 77);
    PolishBench bench(game, GetParam());
    game.takeSounds();
    game.touchBegan(game.worldCenter(bench.polisher));
    float rest = bench.disc->getRotation();
    game.tick();
    EXPECT_NE(bench.disc->getRotation(), rest);
    for (int region = 0; region < kRegionCount; ++region) {
        game.touchMoved(bench.fingerFor(region));
        game.tick();
    }
    EXPECT_EQ(bench.station->polishedCount(), 11);
    for (const auto& call : game.takeSounds()) {
        EXPECT_NE(call.op, "playEffect");
        // With no effect started there is none to pause on release either.
        EXPECT_NE(call.op, "pauseEffect");
    }
    // The 77 stored beforehand is still there, so polishing left no other effect id in its place.
    EXPECT_EQ(game.store().getInt(game::keys::kSoundId), 77);
}

INSTANTIATE_TEST_SUITE_P(Robots, PolishStation, ::testing::Values(1, 2, 3, 4), robotName);

// Leaving from the middle of the finish: nothing of the station follows.

class PolishLeaving : public ::testing::TestWithParam<std::tuple<Leave, double>> {};

TEST_P(PolishLeaving, LeavingDuringTheFinishShowsTheMainMenuAndNoHandOverFollows) {
    auto [how, after] = GetParam();
    GameFixture game;
    PolishBench bench(game, 3);
    game.touchBegan(game.worldCenter(bench.polisher));
    for (int region = 0; region < kRegionCount; ++region) {
        game.touchMoved(bench.fingerFor(region));
        game.tick();
    }
    ASSERT_EQ(bench.station->polishedCount(), 11);
    game.touchEnded(game.worldCenter(bench.polisher));
    // The moments fall between the steps of the finish: 0.0 and 0.3 before the dial folds at 0.52
    // s, 0.6 during its half-second turn, and 1.1 after it but before the hand-over at 1.52 s.
    game.advance(after);
    game.takeMessages();
    if (how == Leave::BackKey) {
        game.backKey();
    } else {
        game.tapNode(need(game, "Setting-button-1.png"));
        // Home is reached through the settings button, which costs another 0.3 s. From the latest
        // moment that makes about 1.4 s, still ahead of the hand-over.
        game.advance(0.3);
        game.tapNode(need(game, "Home-button-1.png"));
    }
    // Long enough for every step the station had pending, short of the main menu's own
    // "showCharBoast" 1.8 s after it opens.
    game.advance(1.75);
    auto sent = game.takeMessages();
    ASSERT_FALSE(sent.empty());
    int polishSessionsClosed = 0;
    for (const auto& m : sent) {
        if (m.name == game::messages::kStartFlurry) {
            // Opening the next station's session would mean that the pending hand-over had still
            // run.
            EXPECT_NE(screenNameOf(m), game::screens::kCleanRobot);
        }
        if (m.name == game::messages::kFinishFlurry &&
            screenNameOf(m) == game::screens::kPolishRobot) {
            ++polishSessionsClosed;
        }
        EXPECT_NE(m.name, game::messages::kShowCharBoast);
    }
    // Only the leaving closes the station's session; no hand-over closes it again.
    EXPECT_EQ(polishSessionsClosed, 1);
    if (how == Leave::BackKey) {
        // The back key closes only the current session before the two messages that follow. More
        // may come after them, hence at least three and not exactly three.
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(sent[0].name, game::messages::kFinishFlurry);
        EXPECT_EQ(screenNameOf(sent[0]), game::screens::kPolishRobot);
        EXPECT_EQ(sent[1].name, game::messages::kHideAdmob);
        EXPECT_EQ(sent[2].name, game::messages::kCallLeadBoltDialog);
    } else {
        // Home closes the sessions of all twelve screens in the order of kAll, whichever is open,
        // and then sends one more message: 12 + 1 = 13. The polishing session is among the twelve,
        // so it still counts once above.
        ASSERT_GE(sent.size(), 13u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(sent[i].name, game::messages::kFinishFlurry);
            EXPECT_EQ(screenNameOf(sent[i]), game::screens::kAll[i]);
        }
        EXPECT_EQ(sent[12].name, game::messages::kHideAdmob);
    }
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
    EXPECT_EQ(game.screen<game::CleanRobot>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Moments, PolishLeaving,
                         ::testing::Combine(::testing::Values(Leave::BackKey, Leave::Home),
                                            ::testing::Values(0.0, 0.3, 0.6, 1.1)),
                         [](const testing::TestParamInfo<std::tuple<Leave, double>>& info) {
                             return std::string(leaveName(std::get<0>(info.param))) + "_after" +
                                    param_names::number(std::get<1>(info.param)) + "s";
                         });

// The values index the names in momentName, so both lists must keep the same order and length.
enum class PolishMoment { BeforeTheAdMessage, PolisherOut, Rubbing };

const char* momentName(PolishMoment moment) {
    static const char* const names[] = {"BeforeTheAdMessage", "PolisherOut", "Rubbing"};
    return names[static_cast<int>(moment)];
}

// GoogleTest finds this by argument type and prints the moment's name in failure messages.
void PrintTo(PolishMoment moment, std::ostream* out) {
    *out << momentName(moment);
}

class PolishLeavingEarly : public ::testing::TestWithParam<std::tuple<Leave, PolishMoment>> {};

TEST_P(PolishLeavingEarly, LeavingBeforeTheFinishCancelsTheAdMessageAndEverythingElse) {
    auto [how, moment] = GetParam();
    GameFixture game;
    // Stays empty for the first moment, because building a bench would already take the polisher
    // out. The uses below are limited to the Rubbing moment, where it is set.
    std::unique_ptr<PolishBench> bench;
    if (moment == PolishMoment::BeforeTheAdMessage) {
        openStation<PolishRobot>(game, 1);
        // 1.0 s is short of the 1.8 s at which the station's ad message goes out, so leaving
        // happens with it pending.
        game.advance(1.0);
    } else {
        bench = std::make_unique<PolishBench>(game, 1);
    }
    if (moment == PolishMoment::Rubbing) {
        game.touchBegan(game.worldCenter(bench->polisher));
        // Stops one region short, since the eleventh would start the finish.
        for (int region = 0; region < 10; ++region) {
            game.touchMoved(bench->fingerFor(region));
            game.tick();
        }
        game.touchEnded(bench->fingerFor(9));
        ASSERT_EQ(bench->station->polishedCount(), 10);
    }
    game.takeMessages();
    leaveStation(game, how);
    // Long enough for the station's pending ad message, short of the main menu's own.
    game.advance(1.5);
    // In the first moment 1.0 + 1.5 = 2.5 s have passed since the station opened, beyond its 1.8
    // s, while the main menu is only 1.5 s old. An ad message collected here would therefore be
    // the station's.
    expectLeftForMainMenu(game.takeMessages(), how, game::screens::kPolishRobot,
                          game::screens::kCleanRobot, game::messages::kShowCharBoast);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Moments, PolishLeavingEarly,
                         ::testing::Combine(::testing::Values(Leave::BackKey, Leave::Home),
                                            ::testing::Values(PolishMoment::BeforeTheAdMessage,
                                                              PolishMoment::PolisherOut,
                                                              PolishMoment::Rubbing)),
                         [](const testing::TestParamInfo<std::tuple<Leave, PolishMoment>>& info) {
                             return std::string(leaveName(std::get<0>(info.param))) + "_" +
                                    momentName(std::get<1>(info.param));
                         });

} // namespace
