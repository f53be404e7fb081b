/*
 * Checks the shared helper functions for sound, collision, positions, random numbers and the
 * endless turn. The sound tests read the calls logged by the audio engine together with the
 * settings store, where the id of the current loop is kept. The geometry tests build small scenes
 * from plain nodes, with numbers that can be followed by hand. The random tests put a scripted
 * generator into the shared random source, which RandomSourceGuard puts back afterwards.
 */
#include "game/core/helping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/scene/layer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/services/audio_engine.h"
#include "engine/services/random.h"
#include "game/app/settings_keys.h"
#include "tests/support/game_driver.h"
#include "tests/support/game_fixture.h"

namespace {

// Keeps the order of the log, so index 0 is the call made first.
std::vector<engine::AudioCall> callsNamed(const std::vector<engine::AudioCall>& calls,
                                          const std::string& op) {
    std::vector<engine::AudioCall> result;
    for (const auto& c : calls) {
        if (c.op == op) result.push_back(c);
    }
    return result;
}

TEST(Helping, SoundOffPlaysNothingAndLeavesTheLoopIdAlone) {
    GameFixture game;
    game.store().setBool(game::keys::kSound, false);
    // An arbitrary id that serves as a marker: if one of the three calls below stored a loop id,
    // 77 would be gone.
    game.store().setInt(game::keys::kSoundId, 77);
    game.takeSounds();

    game::helping::playSounds("playButton.mp3");
    game::helping::playSoundInLoop("polishSound.mp3");
    game::helping::pauseSoundInLoop();

    EXPECT_TRUE(game.takeSounds().empty());
    EXPECT_EQ(game.store().getInt(game::keys::kSoundId), 77);
}

TEST(Helping, SoundOnPlaysEffectsOnceAndLoopsRememberTheirId) {
    GameFixture game;
    game.takeSounds();

    game::helping::playSounds("playButton.mp3");
    game::helping::playSoundInLoop("polishSound.mp3");

    auto effects = callsNamed(game.takeSounds(), "playEffect");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].file, "playButton.mp3");
    EXPECT_EQ(effects[0].loop, false);
    EXPECT_EQ(effects[1].file, "polishSound.mp3");
    EXPECT_EQ(effects[1].loop, true);
    // The plain effect started before the loop; the stored id has to be the loop's.
    EXPECT_EQ(game.store().getInt(game::keys::kSoundId), static_cast<int>(*effects[1].id));
}

// The store has room for one loop id, so starting a second loop overwrites the first. The pause
// then reaches the second loop, and the first keeps its state.
TEST(Helping, PauseSoundInLoopPausesOnlyTheLoopStartedLast) {
    GameFixture game;
    game.takeSounds();

    game::helping::playSoundInLoop("HandandLegMove.mp3");
    game::helping::playSoundInLoop("playButton.mp3");
    game::helping::pauseSoundInLoop();

    auto calls = game.takeSounds();
    auto started = callsNamed(calls, "playEffect");
    auto paused = callsNamed(calls, "pauseEffect");
    ASSERT_EQ(started.size(), 2u);
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_EQ(paused[0].id, started[1].id);
    EXPECT_EQ(engine::AudioEngine::shared().effectState(*started[1].id),
              engine::EffectState::Paused);
    EXPECT_NE(engine::AudioEngine::shared().effectState(*started[0].id),
              engine::EffectState::Paused);
}

// Unlike the effects, the music ignores the sound setting, which is switched off here on purpose.
TEST(Helping, BackgroundMusicLoopsWhateverTheSoundSetting) {
    GameFixture game;
    game.store().setBool(game::keys::kSound, false);
    game.takeSounds();

    game::helping::playBackGroundSounds();

    auto music = callsNamed(game.takeSounds(), "playMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].file, "backgroundSound.mp3");
    EXPECT_EQ(music[0].loop, true);
}

// The anchor in the middle makes the drawn box reach half a side around the position: side 20 at
// (100, 100) covers 90 to 110 both ways. The collision test depends on this difference between the
// position and the drawn corner.
engine::Node* square(engine::Node* parent, float side, engine::Point at) {
    engine::Node* node = engine::Node::create();
    node->setContentSize({side, side});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(at);
    parent->addChild(node);
    return node;
}

struct CollisionCase {
    const char* what;
    engine::Point smallAt; // in its layer, which sits 50 to the right of the window's origin
    bool collides;
};

// Each rectangle runs from the node's window position up and right by its size. The large one
// covers 300 to 500 both ways. The small one at x 160 in its layer covers 210 to 230 and misses
// it; at 230 it covers 280 to 300 and touches; at 229.5 it ends at 299.5 and misses.
TEST(Helping, CollisionRectanglesStartAtThePositionsNotAroundThePictures) {
    const CollisionCase cases[] = {
        // Drawn over the large sprite's left edge, yet the rectangles do not meet.
        {"centred 90 left of the large centre", {160, 300}, false},
        {"centred 10 right of the large centre", {260, 300}, true},
        // Touching rectangles count: the small one's corner ends exactly at x 300.
        {"touching the large rectangle's corner", {230, 280}, true},
        {"just short of it", {229.5f, 280}, false},
    };
    for (const CollisionCase& c : cases) {
        GameDriver driver({768, 1024});
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* layerA = engine::Layer::create();
        engine::Layer* layerB = engine::Layer::create();
        // The offset makes the layers' own coordinates differ, so the result is right only if both
        // positions are converted to the window first.
        layerB->setPosition(50, 0);
        scene->addChild(layerA);
        scene->addChild(layerB);
        driver.runScene(scene);
        engine::Node* large = square(layerA, 200, {300, 300});
        engine::Node* small = square(layerB, 20, c.smallAt);

        EXPECT_EQ(game::helping::childToChildCollision(layerA, large, layerB, small), c.collides)
            << c.what;
        // The same pair with the arguments exchanged: the answer must not depend on which one
        // comes first.
        EXPECT_EQ(game::helping::childToChildCollision(layerB, small, layerA, large), c.collides)
            << c.what;
    }
}

// The point is given in the parent's coordinates, and the box is the drawn one, 90 to 110 both
// ways, unlike the collision rectangles. The corner (90, 90) and the edge x 110 count as inside;
// 110.5 does not.
TEST(Helping, ContainPointUsesTheBoxInTheParentWithEdgesInside) {
    engine::Node* parent = engine::Node::create();
    engine::Node* sprite = square(parent, 20, {100, 100});
    EXPECT_TRUE(game::helping::ifContainPoint(sprite, {90, 90}));
    EXPECT_TRUE(game::helping::ifContainPoint(sprite, {110, 105}));
    EXPECT_FALSE(game::helping::ifContainPoint(sprite, {110.5f, 105}));
}

TEST(Helping, PositionInParentIsTheChildsPositionOnTheWindow) {
    GameDriver driver({768, 1024});
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    layer->setPosition(40, 60);
    scene->addChild(layer);
    driver.runScene(scene);
    engine::Node* child = square(layer, 10, {5, 7});
    // The layer's offset is added to the child's place: 40 + 5 = 45 and 60 + 7 = 67.
    engine::Point p = game::helping::getPositionInParent(layer, child);
    EXPECT_FLOAT_EQ(p.x, 45);
    EXPECT_FLOAT_EQ(p.y, 67);
}

// The scripted generators hold references to local variables of a test, and the random source is
// shared by the whole program. Resetting in the destructor takes the generator out however the
// test ends.
class RandomSourceGuard {
  public:
    ~RandomSourceGuard() { engine::RandomSource::shared().reset(); }
};

TEST(Helping, RandomIntegerBetweenTenAndFifteenYieldsEachOfThemAndNothingElse) {
    RandomSourceGuard guard;
    // Every remainder, the largest draw and the real source.
    std::vector<std::uint32_t> draws = {0, 1, 2, 3, 4, 5, 6, 7, 0xffffffffu, 0x80000000u};
    std::size_t next = 0;
    // Hands out one prepared draw per call, so the expected list also relies on each number using
    // exactly one draw.
    engine::RandomSource::shared().setGenerator([&] { return draws[next++]; });
    std::vector<int> got;
    for (std::size_t i = 0; i < draws.size(); ++i)
        got.push_back(game::helping::randomIntegerBetween(10, 15));
    // The result is 10 plus the draw modulo 6, the number of values with both ends included. Draw
    // 6 wraps to 10, 0xffffffff leaves 3 and gives 13, 0x80000000 leaves 2 and gives 12.
    EXPECT_EQ(got, (std::vector<int>{10, 11, 12, 13, 14, 15, 10, 11, 13, 12}));

    engine::RandomSource::shared().reset();
    std::set<int> seen;
    // With 2000 draws from the real source, the chance that one of the six values never turns up
    // is negligible.
    for (int i = 0; i < 2000; ++i)
        seen.insert(game::helping::randomInt(10, 15));
    EXPECT_EQ(seen, (std::set<int>{10, 11, 12, 13, 14, 15}));
}

TEST(Helping, RandomArraySwapsEachElementWithADrawnIndex) {
    RandomSourceGuard guard;
    std::vector<std::uint32_t> draws = {2, 0, 7};
    std::size_t next = 0;
    // The draws repeat from the start when used up, because the one-element call below may ask for
    // more.
    engine::RandomSource::shared().setGenerator([&] { return draws[next++ % draws.size()]; });
    // i 0 <-> 2, then i 1 <-> 0, then i 2 <-> 7 mod 3 = 1.
    std::vector<char> letters = {'a', 'b', 'c'};
    std::vector<char>& same = game::helping::randomArray(letters);
    EXPECT_EQ(&same, &letters);
    // Step by step: a b c becomes c b a, then b c a, then b a c.
    EXPECT_EQ(letters, (std::vector<char>{'b', 'a', 'c'}));

    std::vector<int> empty;
    EXPECT_TRUE(game::helping::randomArray(empty).empty());
    // With a single element, every draw leaves index 0, so it is swapped with itself.
    std::vector<int> one = {42};
    EXPECT_EQ(game::helping::randomArray(one), std::vector<int>{42});
}

TEST(Helping, IndicationRedAnimationTurnsClockwiseOnceEveryTenSecondsForever) {
    GameDriver driver({768, 1024});
    engine::Scene* scene = engine::Scene::create();
    driver.runScene(scene);
    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    game::helping::indicationRedAnimation(node);
    driver.advance(2.5);
    // A full turn in 10 s is 36 degrees per second, so 2.5 s give 90.
    EXPECT_NEAR(node->getRotation(), 90.0f, 1e-2);
    driver.advance(10.0);
    // Ten seconds later the node has made one more full turn. The remainder is compared so that
    // both 450 and 90 would pass.
    EXPECT_NEAR(std::fmod(node->getRotation(), 360.0f), 90.0f, 1e-2);
    // Past the first turn there is still exactly one action: the turning neither ends nor piles
    // up.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

} // namespace
