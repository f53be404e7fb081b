#include "game/menus/robot_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/background_work.h"
#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/core/utils.h"
#include "game/menus/hello_world.h"
#include "game/workshop/cell_robot.h"
#include "tests/support/game_fixture.h"

namespace {

namespace keys = game::keys;
namespace messages = game::messages;
namespace screens = game::screens;

constexpr double kTick = engine::Director::kTickSeconds;

std::string robotImage(int n) {
    return "Char-select-" + std::to_string(n) + ".png";
}

// Main menu, play, cleaning door; returns once robot selection has started running.
void toRobotSelection(GameFixture& game) {
    game.advance(3.3);
    game.tapNode(game.findOne("Play-Butt-1.png"));
    game.advance(1.2);
    game.tapNode(game.findOne("Cleaning-Door-2.png"));
    game.tick();
    ASSERT_NE(game.screen<game::RobotSelection>(), nullptr);
}

// The one robot on show; 0 if none or more than one is visible.
int visibleRobot(const GameFixture& game) {
    int shown = 0;
    for (int n = 1; n <= 4; ++n) {
        engine::Node* robot = game.findOne(robotImage(n));
        if (robot && game.isVisibleInTree(robot)) {
            if (shown) return 0;
            shown = n;
        }
    }
    return shown;
}

TEST(RobotSelection, ShowsRobotOneOnTheRingWithAllFourInOnePlace) {
    GameFixture game({720, 1280});
    toRobotSelection(game);
    game.advance(1.0);
    EXPECT_EQ(visibleRobot(game), 1);
    engine::Node* ring = game.findOne("ring.png");
    ASSERT_NE(ring, nullptr);
    engine::Point ringAt = game::Utils::makeMultiresolutionPoints({384, 81.92f});
    EXPECT_NEAR(ring->getPositionX(), ringAt.x, 0.01);
    EXPECT_NEAR(ring->getPositionY(), ringAt.y, 0.01);
    engine::Node* first = game.findOne(robotImage(1));
    float y = ring->getPositionY() + ring->boundingBox().size.height +
              0.295f * first->boundingBox().size.height;
    for (int n = 1; n <= 4; ++n) {
        engine::Node* robot = game.findOne(robotImage(n));
        ASSERT_NE(robot, nullptr) << n;
        EXPECT_EQ(robot->getTag(), n);
        EXPECT_NEAR(robot->getPositionX(), ring->getPositionX(), 0.01) << n;
        EXPECT_NEAR(robot->getPositionY(), y, 0.01) << n;
    }
    engine::Node* banner = game.findOne("character-select-banner.png");
    ASSERT_NE(banner, nullptr);
    EXPECT_NEAR(banner->getPositionY(), 0.91f * 1280, 0.01);
    EXPECT_EQ(game.findOne("Setting-button-1.png"), nullptr); // No overlay here.
}

TEST(RobotSelection, ArrowsCycleThroughTheFourRobots) {
    GameFixture game;
    toRobotSelection(game);
    game.advance(1.0);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        game.tapNode(game.findOne("Next-button-1.png"));
        shown.push_back(visibleRobot(game));
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 1}));
    shown.clear();
    for (int i = 0; i < 4; ++i) {
        game.tapNode(game.findOne("Back-button-1.png"));
        shown.push_back(visibleRobot(game));
    }
    EXPECT_EQ(shown, (std::vector<int>{4, 3, 2, 1}));
    int changes = 0;
    for (const auto& e : game.effectsPlayed())
        changes += e == "changeRobot.mp3" ? 1 : 0;
    EXPECT_EQ(changes, 8);
}

TEST(RobotSelection, ChoosingRobotThreeStoresItWithAFlushAndAllSixParts) {
    GameFixture game;
    toRobotSelection(game);
    game.advance(1.0);
    game.tapNode(game.findOne("Next-button-1.png"));
    game.tapNode(game.findOne("Next-button-1.png"));
    ASSERT_EQ(visibleRobot(game), 3);
    std::size_t changesBefore = game.storeChanges().size();
    std::size_t effectsBefore = game.effectsPlayed().size();
    game.takeMessages();

    game.tapNode(game.findOne(robotImage(3)));

    std::vector<std::string> written;
    for (std::size_t i = changesBefore; i < game.storeChanges().size(); ++i) {
        const auto& c = game.storeChanges()[i];
        written.push_back(c.flush ? "<flush>" : c.key);
    }
    ASSERT_GE(written.size(), 8u);
    written.resize(8);
    EXPECT_EQ(written,
              (std::vector<std::string>{keys::kRobotSelect, "<flush>", keys::kHead, keys::kNose,
                                        keys::kEyes, keys::kChest, keys::kHands, keys::kLegs}));
    EXPECT_EQ(game.store().getInt(keys::kRobotSelect), 3);
    for (const char* part : keys::kBodyParts)
        EXPECT_EQ(game.store().getInt(part), 3) << part;
    auto sent = game.takeMessages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].name, messages::kFinishFlurry);
    EXPECT_EQ(sent[0].params,
              (game::HostParams{{messages::kScreenName, screens::kRobotSelection}}));
    // No click sound: the next sounds are the station's own.
    for (std::size_t i = effectsBefore; i < game.effectsPlayed().size(); ++i) {
        EXPECT_NE(game.effectsPlayed()[i], "playButton.mp3");
    }

    EXPECT_NEAR(game.transitionSeconds(), 0.8, 1e-9);
    EXPECT_NE(game.screen<game::CellRobot>(), nullptr);
}

TEST(RobotSelection, AsksForAnInterstitialAfterOnePointEightSecondsOnlyIfStillShowing) {
    {
        GameFixture game;
        toRobotSelection(game);
        game.advance(1.8 - kTick);
        EXPECT_TRUE(game.messagesNamed(messages::kCallAdmobInterstitial).empty());
        game.advance(kTick);
        EXPECT_EQ(game.messagesNamed(messages::kCallAdmobInterstitial).size(), 1u);
    }
    {
        GameFixture game;
        toRobotSelection(game);
        game.advance(1.5); // The slide is over; input is taken again.
        game.backKey();
        game.advance(3.0);
        EXPECT_TRUE(game.messagesNamed(messages::kCallAdmobInterstitial).empty());
    }
}

TEST(RobotSelection, BackKeyClosesTheSessionAndFadesToTheMainMenu) {
    GameFixture game;
    toRobotSelection(game);
    game.advance(1.2);
    game.takeMessages();
    game.backKey();
    std::vector<std::string> names = namesOf(game.takeMessages());
    ASSERT_GE(names.size(), 3u);
    names.resize(3);
    EXPECT_EQ(names, (std::vector<std::string>{messages::kFinishFlurry, messages::kHideAdmob,
                                               messages::kCallLeadBoltDialog}));
    EXPECT_NEAR(game.transitionSeconds(), 1.0, 1e-9);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
}

// The robots whose station picture waits decoded in the cache, once the worker is done.
std::vector<int> robotsDecodedAhead(GameFixture& game) {
    // The let-go of a press comes on the tick after it, and may ask for a picture again.
    game.tick();
    engine::BackgroundWork::shared().waitForAll();
    game.tick();
    std::vector<int> robots;
    std::vector<std::string> cached = engine::TextureCache::shared().fileNames();
    for (int n = 1; n <= 4; ++n)
        if (std::find(cached.begin(), cached.end(),
                      "Character-dirty-" + std::to_string(n) + ".png") != cached.end())
            robots.push_back(n);
    return robots;
}

// The robot pictures the cache holds decoded (read ones not yet decoded left out).
std::vector<int> robotsDecoded() {
    auto& cache = engine::TextureCache::shared();
    std::vector<std::string> cached = cache.fileNames();
    std::vector<int> robots;
    for (int n = 1; n <= 4; ++n)
        if (std::find(cached.begin(), cached.end(), robotImage(n)) != cached.end() &&
            cache.textureForFile(robotImage(n))->isDecoded())
            robots.push_back(n);
    return robots;
}

// The doors decode ahead only the robot shown first; the three that Next and Back bring are
// read while the screen is built and decoded on the worker once the doors are gone, never on
// the main thread.
TEST(RobotSelection, TheRobotsAfterTheFirstAreDecodedOnlyOnceTheDoorsAreGone) {
    GameFixture game;
    auto& cache = engine::TextureCache::shared();
    game.advance(3.3);
    game.tapNode(game.findOne("Play-Butt-1.png"));
    game.advance(1.2);
    cache.takeDecodedOnDemand();
    EXPECT_EQ(robotsDecoded(), std::vector<int>{1}) << "at the doors";
    game.tapNode(game.findOne("Cleaning-Door-2.png"));
    game.tick();
    ASSERT_NE(game.screen<game::RobotSelection>(), nullptr);
    EXPECT_EQ(robotsDecoded(), std::vector<int>{1}) << "during the slide from the doors";
    game.advance(1.1);
    EXPECT_EQ(robotsDecoded(), (std::vector<int>{1, 2, 3, 4})) << "once the doors are gone";
    game.tapNode(game.findOne("Next-button-1.png"));
    game.advance(0.5);
    EXPECT_EQ(visibleRobot(game), 2);
    EXPECT_EQ(cache.takeDecodedOnDemand(), std::vector<std::string>{});
}

// A finger held on a robot has its station's robot decoded on the worker before the tap ends;
// a press that leaves it, or is cancelled, lets the picture go again.
TEST(RobotSelection, APressDecodesItsRobotAheadAndLettingGoWithoutATapDropsIt) {
    struct Case {
        const char* name;
        int stored; // The robot an earlier run chose.
        std::function<void(GameFixture&, engine::Point robot, engine::Point next)> press;
        std::vector<int> held;  // Decoded ahead while the finger is down.
        std::vector<int> after; // Once the finger is gone without a tap.
    };
    const std::vector<Case> cases = {
        {"held then cancelled",
         0,
         [](GameFixture& g, engine::Point robot, engine::Point) { g.touchBegan(robot); },
         {1},
         {}},
        {"held, earlier robot let go",
         3,
         [](GameFixture& g, engine::Point robot, engine::Point) { g.touchBegan(robot); },
         {1},
         {3}},
        {"slid to the next robot",
         0,
         [](GameFixture& g, engine::Point robot, engine::Point next) {
             g.touchBegan(robot);
             // A second finger turns the ring; the first, moved, now holds robot 2.
             g.tap(next, 1);
             g.touchMoved(robot + engine::Point(1, 1));
         },
         {2},
         {}},
        {"slid off onto the arrow",
         0,
         [](GameFixture& g, engine::Point robot, engine::Point next) {
             g.touchBegan(robot);
             g.touchMoved(next);
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game;
        if (c.stored) game.store().setInt(keys::kRobotSelect, c.stored);
        toRobotSelection(game);
        game.advance(1.5);
        EXPECT_EQ(robotsDecodedAhead(game), c.after) << "before the press";
        engine::Point robot = game.findOne(robotImage(1))->getPosition();
        engine::Point next = game.findOne("Next-button-1.png")->getPosition();
        std::size_t messagesBefore = game.messages().size();
        c.press(game, robot, next);
        EXPECT_EQ(robotsDecodedAhead(game), c.held);
        game.touchCancelled(robot);
        game.touchEnded(next, 1);
        EXPECT_EQ(robotsDecodedAhead(game), c.after);
        EXPECT_EQ(game.messages().size(), messagesBefore) << "a press sends nothing";
        EXPECT_NE(game.screen<game::RobotSelection>(), nullptr);
    }
}

// The tap that ends a press finds its robot decoded: the station is built without decoding it
// on the main thread, and with the same messages as a tap with no time held.
TEST(RobotSelection, ATapAfterAPressBuildsTheStationFromThePictureDecodedAhead) {
    GameFixture game;
    toRobotSelection(game);
    game.advance(1.5);
    game.tapNode(game.findOne("Next-button-1.png"));
    engine::Point robot = game.findOne(robotImage(2))->getPosition();
    game.touchBegan(robot);
    game.advance(0.1);
    EXPECT_EQ(robotsDecodedAhead(game), std::vector<int>{2});
    auto& cache = engine::TextureCache::shared();
    cache.takeDecodedOnDemand();
    game.takeMessages();
    game.touchEnded(robot);
    std::vector<std::string> onDemand = cache.takeDecodedOnDemand();
    EXPECT_EQ(std::count(onDemand.begin(), onDemand.end(), "Character-dirty-2.png"), 0);
    EXPECT_EQ(game.store().getInt(keys::kRobotSelect), 2);
    std::vector<host::HostMessage> sent = game.takeMessages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].name, messages::kFinishFlurry);
    EXPECT_NEAR(game.transitionSeconds(), 0.8, 1e-9);
    ASSERT_NE(game.screen<game::CellRobot>(), nullptr);
    EXPECT_EQ(robotsDecodedAhead(game), std::vector<int>{2}) << "the station holds it";
}

} // namespace
