#include "game/workshop/plas_robot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/scene/sprite.h"
#include "game/core/host_messages.h"
#include "game/core/utils.h"
#include "game/menus/hello_world.h"
#include "game/workshop/gx_mask_spa.h"
#include "game/workshop/polish_robot.h"
#include "tests/game/workshop_play.h"

namespace {

using engine::Node;
using engine::Point;
using namespace workshop_play;

std::string screwPicture(int number) {
    return "screw" + std::to_string(number) + ".png";
}

// The station with the pliers taken out, and the nodes a finger aims at.
struct PliersBench {
    GameFixture& game;
    game::PlasRobot* station = nullptr;
    Node* pliers = nullptr;
    Node* tip = nullptr;
    std::vector<Node*> screws; // screws[0] is "screw2.png"
    std::vector<Node*> indicators;

    PliersBench(GameFixture& g, int robot) : game(g) {
        station = openStation<game::PlasRobot>(game, robot);
        // The screws on the robot, before any dropped screw shares their pictures.
        for (int n = 2; n <= 9; ++n)
            screws.push_back(need(game, screwPicture(n)));
        game.tapNode(need(game, "Pelass-1.png"));
        pliers = need(game, "Pelass.png");
        tip = pliers; // the drawn jaws are the pliers' working end
        indicators = game.find("indicator.png");
    }

    bool pulled(Node* screw) const { return game.worldCenter(screw).x < 0; }
    int pulledCount() const {
        return static_cast<int>(
            std::count_if(screws.begin(), screws.end(), [this](Node* s) { return pulled(s); }));
    }
    Point fingerOnto(Node* screw) const {
        return fingerFor(game, pliers, tip, game.worldCenter(screw));
    }
};

class PliersStation : public ::testing::TestWithParam<int> {};

TEST_P(PliersStation, OpensWithTheToolDialOpenTheTrayOnScreenAndTheScrewsTaggedTwoToNine) {
    GameFixture game;
    auto* station = openStation<game::PlasRobot>(game, GetParam());
    ASSERT_NE(station, nullptr);
    auto sent = game.takeMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, game::messages::kStartFlurry);
    EXPECT_EQ(screenNameOf(sent[0]), game::screens::kPlasRobot);
    for (int n = 2; n <= 9; ++n)
        EXPECT_EQ(need(game, screwPicture(n))->getTag(), n);
    Node* tray = need(game, "tray.png");
    EXPECT_EQ(tray->getPosition(), game::Utils::makeMultiresolutionPoints({122.88f, 153.6f}));
    // The pliers item is live on the open disc; the other tools are dimmed.
    EXPECT_TRUE(game.isVisibleInTree(need(game, "Pelass-1.png")));
    EXPECT_EQ(need(game, "Polish-1.png")->getOpacity(), 155);
    EXPECT_EQ(game.findOne("Pelass.png"), nullptr);
    EXPECT_FALSE(station->isTouchEnabled());
    // This station sends nothing of its own.
    game.advance(5.0);
    EXPECT_TRUE(game.takeMessages().empty());
}

TEST_P(PliersStation, TakingThePliersSpinsEightIndicatorsAndASecondTapChangesNothing) {
    GameFixture game;
    PliersBench bench(game, GetParam());
    ASSERT_EQ(bench.indicators.size(), 8u);
    EXPECT_TRUE(bench.station->isTouchEnabled());
    EXPECT_NE(need(game, "plass-help.png"), nullptr);
    float before = bench.indicators[0]->getRotation();
    game.advance(2.5);
    EXPECT_NEAR(bench.indicators[0]->getRotation() - before, 90.0f, 1.0f);

    game.tapNode(need(game, "Pelass-1.png"));
    EXPECT_EQ(game.find("Pelass.png").size(), 1u);
    EXPECT_EQ(game.find("indicator.png").size(), 8u);
    EXPECT_EQ(game.find("plass-help.png").size(), 1u);
}

// A ring belongs to its screw on the robot: it keeps the same share of the robot's width on
// every window, as the screws do (it was scaled for the window on top of the robot's own scale,
// twice its size on a 1536 x 2048 tablet).
TEST(PliersRings, KeepTheirSizeOnTheRobotOnEveryWindow) {
    auto shares = [](engine::Size window) {
        GameFixture game(window);
        PliersBench bench(game, 1);
        Node* robot = need(game, "Character-dirty-1.png");
        std::vector<float> share;
        for (Node* ring : bench.indicators)
            share.push_back(game.worldBox(ring).size.width / game.worldBox(robot).size.width);
        return share;
    };
    const std::vector<float> design = shares({768, 1024});
    ASSERT_EQ(design.size(), 8u);
    for (engine::Size window : {engine::Size{1536, 2048}, engine::Size{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(window.width)) + " wide");
        std::vector<float> share = shares(window);
        ASSERT_EQ(share.size(), design.size());
        for (size_t i = 0; i < share.size(); ++i)
            EXPECT_NEAR(share[i], design[i], 0.01f * design[i]) << "ring " << i + 2;
    }
}

TEST_P(PliersStation, DraggingBeforeThePliersWereGrabbedMovesNothing) {
    GameFixture game;
    PliersBench bench(game, GetParam());
    Point start = game.worldCenter(bench.pliers);
    // A drag that begins off the pliers never makes them the dragged sprite.
    Point away = start + Point(0, game.worldBox(bench.pliers).size.height);
    game.drag({away, away + Point(60, 60)}, 0.2);
    EXPECT_EQ(game.worldCenter(bench.pliers), start);
    // Once grabbed, the pliers follow any later drag, wherever it begins.
    game.drag({start, start + Point(5, 5)}, 0.1);
    game.drag({away, away + Point(10, 0)}, 0.1);
    EXPECT_EQ(game.worldCenter(bench.pliers), away + Point(10, 0));
}

// Each pull takes the screw away at once, drops it on the tray 0.5 s later and gives the finger
// back another 0.5 s after that; the eighth drop sends the pliers off and hands over 0.52 s on.
void pullAllInOrder(GameFixture& game, PliersBench& bench, const std::vector<int>& order) {
    int pulls = 0;
    for (int number : order) {
        Node* screw = bench.screws[number - 2];
        if (bench.pulled(screw)) continue;
        int countBefore = bench.station->takenCount();
        int pulledBefore = bench.pulledCount();
        game.log().clear();
        game.takeSounds();
        stroke(game, bench.pliers, bench.fingerOnto(screw));
        ASSERT_TRUE(bench.pulled(screw)) << "screw " << number;
        int pulledNow = bench.pulledCount() - pulledBefore;
        ++pulls;
        EXPECT_FALSE(game.isVisibleInTree(bench.indicators[number - 2]));
        EXPECT_FALSE(bench.station->isTouchEnabled());
        EXPECT_EQ(textureOf(bench.pliers).rfind("tool", 0), 0u);

        // The stroke's move came just before one tick; the drop comes 0.5 s after the move.
        int ticks = ticksUntil(
            game, [&] { return bench.station->takenCount() > countBefore; }, 2.0);
        EXPECT_EQ(ticks + 1, ticksFor(0.5)) << "screw " << number;
        EXPECT_EQ(bench.station->takenCount(), countBefore + pulledNow);
        EXPECT_TRUE(game.log().contains("activity " + std::to_string(countBefore + 1)));
        EXPECT_EQ(textureOf(bench.pliers), "Pelass.png");
        EXPECT_EQ(effectsSinceTake(game, "screwDropSel.mp3"), pulledNow);
        if (bench.station->takenCount() == 8) return;

        EXPECT_FALSE(bench.station->isTouchEnabled());
        runTicks(game, ticksFor(0.5) - 1);
        EXPECT_FALSE(bench.station->isTouchEnabled());
        game.tick();
        EXPECT_TRUE(bench.station->isTouchEnabled());
        // Let the pliers arrive where they carry the screws to.
        game.advance(0.5);
    }
}

class PliersOrders
    : public ::testing::TestWithParam<std::tuple<engine::Size, int, std::vector<int>>> {};

TEST_P(PliersOrders, EightPullsInAnyOrderDropTheScrewsOnTheTrayAndHandOverToThePolishStation) {
    auto [window, robot, order] = GetParam();
    GameFixture game(window);
    PliersBench bench(game, robot);
    game.takeMessages();
    game.frame(); // As a host draws the station: its pictures are decoded.
    int preparedBefore = game::GxMaskSpa::texturesMadeInPreparedMemory();
    int layersBefore = game::GxMaskSpa::layersDrawnAheadTaken();
    pullAllInOrder(game, bench, order);
    ASSERT_EQ(bench.station->takenCount(), 8);
    EXPECT_EQ(bench.pulledCount(), 8);
    EXPECT_FALSE(bench.station->isTouchEnabled());

    // All eight dropped screws lie on one point of the tray.
    Node* tray = need(game, "tray.png");
    int onTray = 0;
    for (int n = 2; n <= 9; ++n) {
        for (Node* s : game.find(screwPicture(n))) {
            if (s->getParent() != bench.station) continue;
            ++onTray;
            EXPECT_FLOAT_EQ(s->getPositionX(), tray->getPositionX());
            EXPECT_GT(s->getPositionY(), tray->getPositionY());
        }
    }
    EXPECT_EQ(onTray, 8);

    // The pliers leave to the left over 0.5 s; the hand-over follows 0.52 s after the drop.
    Point at = bench.pliers->getPosition();
    runTicks(game, ticksFor(0.5));
    EXPECT_FLOAT_EQ(bench.pliers->getPositionX(), -at.x);
    EXPECT_FLOAT_EQ(bench.pliers->getPositionY(), at.y);
    ASSERT_TRUE(isRunning(game, bench.station));
    int ticks = ticksUntil(
        game, [&] { return !isRunning(game, bench.station); }, 2.0);
    EXPECT_EQ(ticksFor(0.5) + ticks, ticksFor(0.52));
    expectHandOver(game.takeMessages(), game::screens::kPlasRobot, game::screens::kPolishRobot);
    EXPECT_NE(game.screen<game::PolishRobot>(), nullptr);
    // The polish station's dirt layer lies over this robot's place: its memory was made while
    // the pliers left.
    EXPECT_EQ(game::GxMaskSpa::texturesMadeInPreparedMemory(), preparedBefore + 1);
    // And the dirt is this robot's picture at its place: its two drawings were made there too.
    EXPECT_EQ(game::GxMaskSpa::layersDrawnAheadTaken(), layersBefore + 1);
}

// "720x1280_robot2_screws23456789": the window, the robot and the order the screws are pulled in.
std::string
ordersName(const testing::TestParamInfo<std::tuple<engine::Size, int, std::vector<int>>>& info) {
    std::string name = param_names::window(std::get<0>(info.param)) + "_robot" +
                       std::to_string(std::get<1>(info.param)) + "_screws";
    for (int screw : std::get<2>(info.param))
        name += std::to_string(screw);
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    OtherWindows, PliersOrders,
    ::testing::Combine(::testing::Values(engine::Size(720, 1280), engine::Size(1536, 2048)),
                       ::testing::Values(1, 2, 3, 4),
                       ::testing::Values(std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9})),
    ordersName);

INSTANTIATE_TEST_SUITE_P(
    RobotsAndOrders, PliersOrders,
    ::testing::Combine(::testing::Values(engine::Size(768, 1024)), ::testing::Values(1, 2, 3, 4),
                       ::testing::Values(std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9},
                                         std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2},
                                         std::vector<int>{6, 2, 9, 4, 7, 3, 8, 5})),
    ordersName);

// The window's frames as a host draws them, into one canvas that keeps its drawings.
struct WindowFrames {
    engine::Image pixels;
    engine::Canvas canvas;
    explicit WindowFrames(engine::Size window)
        : pixels(static_cast<int>(window.width), static_cast<int>(window.height)), canvas(pixels) {}
    void draw() { engine::Director::shared().drawFrame(canvas); }
    // The frame as a canvas made for it alone draws it: one that keeps nothing, or one that
    // keeps its own drawings, with how many pictures it resampled.
    engine::Image afresh(bool keeps, std::uint64_t* resampled = nullptr) const {
        engine::Image frame(pixels.width(), pixels.height());
        engine::Canvas fresh(frame);
        fresh.setKeepsDrawings(keeps);
        engine::Director::shared().drawFrame(fresh);
        if (resampled) *resampled = fresh.resampledCount();
        return frame;
    }
    bool sameAs(const engine::Image& other) const {
        return std::memcmp(std::as_const(pixels).data(), std::as_const(other).data(),
                           std::size_t{4} * pixels.width() * pixels.height()) == 0;
    }
};

// The last screw out, the pliers station's next frame into the window keeps the polish
// station's robot ahead (nothing of it drawn there); drawn once by then, the pliers station keeps
// nothing of its own, so its robot is the only picture the polish station's first frame draws
// from a drawing, with the pixels of that frame drawn afresh.
class PliersHandOver : public ::testing::TestWithParam<std::tuple<engine::Size, int>> {};

TEST_P(PliersHandOver, ThePolishStationsFirstFrameDrawsItsRobotFromTheDrawingKeptAheadMeanwhile) {
    auto [window, robot] = GetParam();
    GameFixture game(window);
    PliersBench bench(game, robot);
    game.frame(); // As a host draws the station: its pictures are decoded.
    WindowFrames frames(window);
    std::size_t keptBefore = engine::Canvas::keptDrawingBytes();
    pullAllInOrder(game, bench, {2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_EQ(bench.station->takenCount(), 8);
    engine::Image withoutIt = frames.afresh(false);
    EXPECT_EQ(engine::Canvas::keptDrawingBytes(), keptBefore) << "kept only for the window";
    frames.draw();
    EXPECT_TRUE(frames.sameAs(withoutIt)) << "the pliers station's frame shows nothing of it";
    std::size_t robotBytes = engine::Canvas::keptDrawingBytes() - keptBefore;
    EXPECT_GT(robotBytes, 0u);

    ASSERT_GT(ticksUntil(
                  game, [&] { return game.screen<game::PolishRobot>() != nullptr; }, 2.0),
              0);
    std::uint64_t resampled = frames.canvas.resampledCount();
    frames.draw();
    std::uint64_t resampledHere = frames.canvas.resampledCount() - resampled;
    EXPECT_EQ(engine::Canvas::keptDrawingBytes(), keptBefore + robotBytes);
    std::uint64_t resampledAfresh = 0;
    frames.afresh(true, &resampledAfresh);
    EXPECT_EQ(resampledHere + 1, resampledAfresh);
    EXPECT_TRUE(frames.sameAs(frames.afresh(false)));
}

// Left another way while the pliers leave (the back key or the home button), the station lets
// go of the robot kept ahead with its own drawings, at the fade's first frame.
TEST_P(PliersHandOver, LeavingAnotherWayWhileThePliersLeaveLetsGoOfTheRobotKeptAhead) {
    auto [window, robot] = GetParam();
    for (Leave how : {Leave::BackKey, Leave::Home}) {
        SCOPED_TRACE(leaveName(how));
        GameFixture game(window);
        PliersBench bench(game, robot);
        game.frame();
        WindowFrames frames(window);
        std::size_t keptBefore = engine::Canvas::keptDrawingBytes();
        pullAllInOrder(game, bench, {2, 3, 4, 5, 6, 7, 8, 9});
        frames.draw();
        game.tick();
        ASSERT_GT(engine::Canvas::keptDrawingBytes(), keptBefore);
        leaveStation(game, how);
        game.tick();
        ASSERT_TRUE(engine::Director::shared().isInTransition());
        frames.draw();
        EXPECT_EQ(engine::Canvas::keptDrawingBytes(), keptBefore);
        EXPECT_EQ(game.screen<game::PolishRobot>(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowsAndRobots, PliersHandOver,
                         ::testing::Values(std::tuple{engine::Size(768, 1024), 1},
                                           std::tuple{engine::Size(768, 1024), 4},
                                           std::tuple{engine::Size(720, 1280), 2},
                                           std::tuple{engine::Size(1536, 2048), 3}),
                         [](const testing::TestParamInfo<std::tuple<engine::Size, int>>& info) {
                             return param_names::window(std::get<0>(info.param)) + "_robot" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_P(PliersStation, MovesWhileAScrewIsCarriedPullNothing) {
    GameFixture game;
    PliersBench bench(game, GetParam());
    stroke(game, bench.pliers, bench.fingerOnto(bench.screws[0]));
    ASSERT_TRUE(bench.pulled(bench.screws[0]));
    // The next screw is right under the finger, but touches are off until 1.0 s after the hit.
    game.advance(0.3);
    stroke(game, bench.pliers, bench.fingerOnto(bench.screws[7]));
    game.advance(0.4);
    stroke(game, bench.pliers, bench.fingerOnto(bench.screws[7]));
    EXPECT_FALSE(bench.pulled(bench.screws[7]));
    game.advance(0.5);
    EXPECT_EQ(bench.station->takenCount(), 1);
    stroke(game, bench.pliers, bench.fingerOnto(bench.screws[7]));
    EXPECT_TRUE(bench.pulled(bench.screws[7]));
}

TEST_P(PliersStation, WithSoundOffTheDropIsSilentAndEverythingElseTheSame) {
    GameFixture game;
    game.store().setBool(game::keys::kSound, false);
    PliersBench bench(game, GetParam());
    game.takeSounds();
    stroke(game, bench.pliers, bench.fingerOnto(bench.screws[3]));
    ASSERT_TRUE(bench.pulled(bench.screws[3]));
    runTicks(game, ticksFor(0.5) - 1);
    EXPECT_EQ(bench.station->takenCount(), 1);
    for (const auto& call : game.takeSounds())
        EXPECT_NE(call.op, "playEffect");
    runTicks(game, ticksFor(0.5));
    EXPECT_TRUE(bench.station->isTouchEnabled());
}

INSTANTIATE_TEST_SUITE_P(Robots, PliersStation, ::testing::Values(1, 2, 3, 4), robotName);

// With the pliers snapped onto screw `a`, whether the drawn jaws meet screw `b`'s picture: the
// rule the station tests, computed from the nodes' boxes.
float snappedGap(GameFixture& game, PliersBench& bench, Node* a, Node* b);

bool snappedTipMeets(GameFixture& game, PliersBench& bench, Node* a, Node* b) {
    return snappedGap(game, bench, a, b) <= 0;
}

// How far apart (the larger of the x and y gaps, in pixels) the snapped tip's rectangle and
// screw `b`'s are; 0 or less when they meet.
float snappedGap(GameFixture& game, PliersBench& bench, Node* a, Node* b) {
    Node* robot = a->getParent();
    Point onWindow = robot->convertToWorldSpace(a->getPosition());
    engine::Rect box = bench.pliers->boundingBox();
    Point snapped(onWindow.x - 0.5f * box.size.width + game::Utils::getWidth(5),
                  onWindow.y - 0.5f * box.size.height + game::Utils::getHeight(20));
    Point tipOffset =
        play_common::centre(play_common::workingEndBox(dynamic_cast<engine::Sprite*>(bench.tip))) -
        game.worldCenter(bench.pliers);
    engine::Rect jaws = play_common::workingEndBox(dynamic_cast<engine::Sprite*>(bench.tip));
    engine::Rect tipRect(snapped + tipOffset - Point(jaws.size.width, jaws.size.height) * 0.5f,
                         jaws.size);
    engine::Rect screwRect = game::helping::drawnOnWindow(b);
    float gapX = std::max(screwRect.minX() - tipRect.maxX(), tipRect.minX() - screwRect.maxX());
    float gapY = std::max(screwRect.minY() - tipRect.maxY(), tipRect.minY() - screwRect.maxY());
    return std::max(gapX, gapY);
}

// The art keeps every two screws apart, so `second` is laid where the pliers' tip comes to rest
// once they have snapped onto `first`.
void layUnderTheSnappedTip(GameFixture& game, PliersBench& bench, Node* first, Node* second) {
    Node* robot = first->getParent();
    Point onWindow = robot->convertToWorldSpace(first->getPosition());
    engine::Rect box = bench.pliers->boundingBox();
    Point snapped(onWindow.x - 0.5f * box.size.width + game::Utils::getWidth(5),
                  onWindow.y - 0.5f * box.size.height + game::Utils::getHeight(20));
    Point tipAt =
        snapped +
        (play_common::centre(play_common::workingEndBox(dynamic_cast<engine::Sprite*>(bench.tip))) -
         game.worldCenter(bench.pliers));
    second->setPosition(robot->convertToNodeSpace(tipAt));
    ASSERT_TRUE(snappedTipMeets(game, bench, first, second));
}

TEST(PliersStationPairs, TheLastTwoScrewsInOneMoveEndTheStationWithTouchesOff) {
    GameFixture game;
    PliersBench bench(game, 3);
    pullAllInOrder(game, bench, {2, 3, 4, 5, 7, 9});
    ASSERT_EQ(bench.station->takenCount(), 6);
    Node* first = bench.screws[6 - 2];
    Node* second = bench.screws[8 - 2];
    layUnderTheSnappedTip(game, bench, first, second);
    game.takeMessages();
    stroke(game, bench.pliers, bench.fingerOnto(first));
    ASSERT_EQ(bench.pulledCount(), 8);
    runTicks(game, ticksFor(0.5) - 1);
    EXPECT_EQ(bench.station->takenCount(), 8);
    // The first of the two drops would give the finger back 0.5 s later, while the pliers leave.
    int ticks = 0;
    while (isRunning(game, bench.station) && ticks < 120) {
        EXPECT_FALSE(bench.station->isTouchEnabled()) << "tick " << ticks;
        game.tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, ticksFor(0.52));
    auto sent = game.takeMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(screenNameOf(sent[0]), game::screens::kPlasRobot);
    EXPECT_EQ(screenNameOf(sent[1]), game::screens::kPolishRobot);
}

TEST(PliersStationPairs, TwoScrewsUnderTheTipInOneMoveAreBothPulledAndBothDropsShowTheSecond) {
    GameFixture game;
    PliersBench bench(game, 1);
    Node* first = bench.screws[6 - 2];
    Node* second = bench.screws[8 - 2];
    layUnderTheSnappedTip(game, bench, first, second);

    game.takeSounds();
    stroke(game, bench.pliers, bench.fingerOnto(first));
    EXPECT_TRUE(bench.pulled(first));
    EXPECT_TRUE(bench.pulled(second));
    EXPECT_EQ(bench.pulledCount(), 2);
    EXPECT_FALSE(game.isVisibleInTree(bench.indicators[6 - 2]));
    EXPECT_FALSE(game.isVisibleInTree(bench.indicators[8 - 2]));
    runTicks(game, ticksFor(0.5) - 1);
    EXPECT_EQ(bench.station->takenCount(), 2);
    EXPECT_EQ(effectsSinceTake(game, "screwDropSel.mp3"), 2);
    // Both drops show the screw pulled last.
    int droppedEights = 0;
    int droppedSixes = 0;
    for (Node* s : game.find(screwPicture(8)))
        droppedEights += s->getParent() == bench.station;
    for (Node* s : game.find(screwPicture(6)))
        droppedSixes += s->getParent() == bench.station;
    EXPECT_EQ(droppedEights, 2);
    EXPECT_EQ(droppedSixes, 0);

    // The other six still make the station end after eight pulls in all.
    game.advance(1.0);
    pullAllInOrder(game, bench, {2, 3, 4, 5, 7, 9});
    EXPECT_EQ(bench.station->takenCount(), 8);
}

// The moments of the station at which the player leaves.
enum class PliersMoment { BeforeTheTool, PliersOut, CarryingAScrew, LeavingAfterTheEighth };

const char* momentName(PliersMoment moment) {
    static const char* const names[] = {"BeforeTheTool", "PliersOut", "CarryingAScrew",
                                        "LeavingAfterTheEighth"};
    return names[static_cast<int>(moment)];
}

void PrintTo(PliersMoment moment, std::ostream* out) {
    *out << momentName(moment);
}

class PliersLeaving : public ::testing::TestWithParam<std::tuple<Leave, PliersMoment>> {};

TEST_P(PliersLeaving, LeavingAtAnyMomentShowsTheMainMenuAndNothingOfTheStationFollows) {
    auto [how, moment] = GetParam();
    GameFixture game;
    std::unique_ptr<PliersBench> bench;
    if (moment == PliersMoment::BeforeTheTool) {
        openStation<game::PlasRobot>(game, 2);
    } else {
        bench = std::make_unique<PliersBench>(game, 2);
    }
    if (moment == PliersMoment::CarryingAScrew) {
        stroke(game, bench->pliers, bench->fingerOnto(bench->screws[0]));
        game.advance(0.1);
    }
    if (moment == PliersMoment::LeavingAfterTheEighth) {
        pullAllInOrder(game, *bench, {2, 3, 4, 5, 6, 7, 8, 9});
        ASSERT_EQ(bench->station->takenCount(), 8);
    }
    game.takeMessages();
    game.takeSounds();
    leaveStation(game, how);
    game.advance(1.5);
    expectLeftForMainMenu(game.takeMessages(), how, game::screens::kPlasRobot,
                          game::screens::kPolishRobot);
    // A screw being carried is never dropped once the station is left.
    EXPECT_EQ(effectsSinceTake(game, "screwDropSel.mp3"), 0);
    EXPECT_EQ(game.screen<game::PolishRobot>(), nullptr);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Moments, PliersLeaving,
                         ::testing::Combine(::testing::Values(Leave::BackKey, Leave::Home),
                                            ::testing::Values(PliersMoment::BeforeTheTool,
                                                              PliersMoment::PliersOut,
                                                              PliersMoment::CarryingAScrew,
                                                              PliersMoment::LeavingAfterTheEighth)),
                         [](const testing::TestParamInfo<std::tuple<Leave, PliersMoment>>& info) {
                             return std::string(leaveName(std::get<0>(info.param))) + "_" +
                                    momentName(std::get<1>(info.param));
                         });

} // namespace
