/*
 * Sends synthetic touches through the scene query helpers and checks what a layer in a running
 * scene receives. Each drag turns a path into moves, and the callback it is given runs the
 * director's ticks, so the recorded tick counts show how moves and frames interleave. The layer's
 * records build up within a test, which is why tests that drag repeatedly clear the moves between
 * drags. The last tests cover phase names and finding the picture behind a node.
 */
#include "host/common/scene_query.h"

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"

namespace {

using engine::Point;
namespace sq = host::scene_query;

// Records where touch 0 goes, and at which tick each move arrives.
class TrackingLayer : public engine::Layer {
  public:
    static TrackingLayer* create() {
        return autoreleased(new TrackingLayer, [](TrackingLayer& layer) {
            if (!layer.init()) return false;
            layer.setTouchEnabled(true);
            return true;
        });
    }
    // Only the first touch of the list is read, which is enough because these tests never put down
    // more than one finger.
    void onTouchesBegan(const std::vector<engine::Touch*>& t) override {
        began.push_back(t[0]->getLocation());
    }
    void onTouchesMoved(const std::vector<engine::Touch*>& t) override {
        moves.push_back(t[0]->getLocation());
        // The director's count is absolute, so tests compare neighbouring entries or subtract the
        // count taken before the drag.
        moveTicks.push_back(engine::Director::shared().tickCount());
    }
    void onTouchesEnded(const std::vector<engine::Touch*>&) override {
        ++ended;
        endTick = engine::Director::shared().tickCount();
    }
    void onTouchesCancelled(const std::vector<engine::Touch*>&) override { ++cancelled; }

    std::vector<Point> began;
    std::vector<Point> moves;
    std::vector<std::uint64_t> moveTicks;
    int ended = 0;
    std::uint64_t endTick = 0;
    int cancelled = 0;
};

class SceneQueryTest : public ::testing::Test {
  protected:
    // The layer must be in the running scene before a drag starts, or no touch would reach it. The
    // fixture keeps a plain pointer for reading the records and does not own the layer.
    void SetUp() override {
        engine::Scene* scene = engine::Scene::create();
        layer_ = TrackingLayer::create();
        scene->addChild(layer_);
        driver_.runScene(scene);
    }
    // The size is asserted first so the loop cannot index past the recorded moves. A failed
    // assertion leaves only this helper, and the calling test goes on.
    void expectMoves(const std::vector<Point>& expected) {
        ASSERT_EQ(layer_->moves.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(layer_->moves[i].x, expected[i].x, 1e-4) << i;
            EXPECT_NEAR(layer_->moves[i].y, expected[i].y, 1e-4) << i;
        }
    }

    GameDriver driver_;
    TrackingLayer* layer_ = nullptr;
};

// An L of 100 then 10 units, in four ticks.
const std::vector<Point> kPath = {{0, 0}, {100, 0}, {100, 10}};

TEST_F(SceneQueryTest, ADragByDistanceSpreadsItsMovesEvenlyAlongThePath) {
    int ticks = 0;
    sq::drag(kPath, 4, true, sq::Spacing::ByDistance, [&] {
        ++ticks;
        engine::Director::shared().tick();
    });
    EXPECT_EQ(ticks, 4);
    ASSERT_EQ(layer_->began.size(), 1u);
    EXPECT_EQ(layer_->began[0], Point(0, 0));
    // The path is 110 units long, so four moves are 27.5 apart: 27.5, 55 and 82.5 lie on the first
    // leg, and 110 is the end of the second. The corner at (100, 0) gets no move of its own.
    expectMoves({{27.5f, 0}, {55, 0}, {82.5f, 0}, {100, 10}});
    EXPECT_EQ(layer_->moves.back(), Point(100, 10));
    // A tick before every move.
    for (std::size_t i = 1; i < layer_->moveTicks.size(); ++i)
        EXPECT_EQ(layer_->moveTicks[i], layer_->moveTicks[i - 1] + 1);
    EXPECT_EQ(layer_->ended, 1);
}

TEST_F(SceneQueryTest, ADragTicksBeforeOrAfterEachMoveAndLiftsAfterTheLastTick) {
    struct Case {
        sq::TickAt tickAt;
        std::vector<std::uint64_t> moveTicks; // ticks run when each move arrives
    };
    // With the tick first, the first move sees one tick done and the last sees four. With the move
    // first, the counts are 0 to 3, and the fourth tick still runs before the lift, so the touch
    // ends at tick 4 in both cases.
    const Case cases[] = {{sq::TickAt::BeforeEachMove, {1, 2, 3, 4}},
                          {sq::TickAt::AfterEachMove, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        layer_->moves.clear();
        layer_->moveTicks.clear();
        std::uint64_t start = engine::Director::shared().tickCount();
        sq::drag(
            kPath, 4, true, sq::Spacing::ByDistance, [] { engine::Director::shared().tick(); },
            c.tickAt);
        std::vector<std::uint64_t> seen;
        for (std::uint64_t tick : layer_->moveTicks)
            seen.push_back(tick - start);
        EXPECT_EQ(seen, c.moveTicks);
        expectMoves({{27.5f, 0}, {55, 0}, {82.5f, 0}, {100, 10}});
        EXPECT_EQ(layer_->endTick - start, 4u);
    }
}

TEST_F(SceneQueryTest, ADragBySegmentGivesEverySegmentTheSameMoves) {
    sq::drag(kPath, 4, true, sq::Spacing::BySegment, [] { engine::Director::shared().tick(); });
    // Four moves over two segments give two each, whatever their lengths: steps of 50 along the
    // long leg, then steps of 5 along the short one.
    expectMoves({{50, 0}, {100, 0}, {100, 5}, {100, 10}});
    EXPECT_EQ(layer_->ended, 1);
}

TEST_F(SceneQueryTest, ADragMovesAtLeastOncePerSegmentAndCanStayDown) {
    const std::vector<Point> zigzag = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (sq::Spacing spacing : {sq::Spacing::ByDistance, sq::Spacing::BySegment}) {
        layer_->moves.clear();
        // One move is asked for but the path has three segments, so three moves arrive, one at
        // each segment's end. Neither spacing may skip a corner.
        sq::drag(zigzag, 1, false, spacing, [] { engine::Director::shared().tick(); });
        expectMoves({{10, 0}, {10, 10}, {0, 10}});
        EXPECT_EQ(layer_->ended, 0);
        // The drag left touch 0 down, so it is cancelled here before the next round presses it
        // again. Two spacings make the two cancels counted below.
        sq::sendTouches(sq::TouchPhase::Cancelled, {{0, zigzag.back()}});
    }
    EXPECT_EQ(layer_->cancelled, 2);
    // A single point is a press and a lift where it is.
    layer_->moves.clear();
    // The path has no length to divide, yet both requested moves arrive, at the point itself. This
    // is the only drag in the test that lifts, hence a single end.
    sq::drag({{5, 5}}, 2, true, sq::Spacing::ByDistance, [] {});
    expectMoves({{5, 5}, {5, 5}});
    EXPECT_EQ(layer_->ended, 1);
}

TEST(SceneQuery, TouchPhasesAreKnownByTheirProtocolNames) {
    struct Case {
        const char* name;
        std::optional<sq::TouchPhase> phase;
    };
    // Names match exactly and in lower case: "Began" is as unknown as "hover" or an empty name,
    // and each of these gives no phase rather than a default one.
    for (const Case& c : {
             Case{"began", sq::TouchPhase::Began},
             Case{"moved", sq::TouchPhase::Moved},
             Case{"ended", sq::TouchPhase::Ended},
             Case{"cancelled", sq::TouchPhase::Cancelled},
             Case{"Began", std::nullopt},
             Case{"hover", std::nullopt},
             Case{"", std::nullopt},
         }) {
        EXPECT_EQ(sq::touchPhaseNamed(c.name), c.phase) << c.name;
    }
}

TEST(SceneQuery, APictureIsASpritesTextureOrAMenuItemsNormalImage) {
    GameDriver driver;
    // The references hold the textures for the whole test, and the name given with each image is
    // what the picture query reports.
    engine::RefPtr<engine::Texture> hammer =
        engine::Texture::fromImage(engine::Image(10, 10), "Hammer.png");
    engine::RefPtr<engine::Texture> nail =
        engine::Texture::fromImage(engine::Image(10, 10), "Nail.png");
    engine::Sprite* sprite = engine::Sprite::createWithTexture(hammer.get());
    engine::Sprite* normal = engine::Sprite::createWithTexture(nail.get());
    engine::MenuItemImage* item =
        engine::MenuItemImage::createWithSprites(normal, nullptr, nullptr, nullptr);
    EXPECT_EQ(sq::pictureOf(sprite), "Hammer.png");
    EXPECT_EQ(sq::pictureOf(item), "Nail.png");
    EXPECT_EQ(sq::pictureOf(engine::Node::create()), std::nullopt);
    // Both sprites are of the same kind. What tells them apart is that one serves as the menu
    // item's image and the other stands alone.
    EXPECT_TRUE(sq::isMenuItemPicture(normal));
    EXPECT_FALSE(sq::isMenuItemPicture(sprite));
}

} // namespace
