/*
 * Checks scene nodes: their box and coordinate conversions, the order and lookup of children, the
 * enter and exit calls, and what removal does to schedules. Each test sets up a GameDriver first
 * and builds its nodes after it. The geometry tests need no scene, while the lifecycle tests hand
 * a scene to the driver so that nodes really start running. Most nodes are kept as raw pointers,
 * which works only while the autorelease pool or a parent still holds them. Where a test reads a
 * node after its parent has let go and time has passed, a RefPtr holds it.
 */
#include "engine/scene/node.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/core/director.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"
#include "tests/support/param_names.h"

using namespace engine;

namespace {

// One row of the table: the node's settings and the box they must give. The anchor is a fraction
// of the content size, the rotation is in degrees with positive values turning clockwise, and the
// expected box is written as left, bottom, width, height in the parent's space.
struct BoxCase {
    const char* name;
    Size content;
    Point anchor;
    Point position;
    float scaleX, scaleY;
    float rotation;
    Rect expected;
};

// GoogleTest finds this overload by the argument's type and prints the name when a case fails, in
// place of the struct's raw bytes.
void PrintTo(const BoxCase& c, std::ostream* out) {
    *out << c.name;
}

class NodeBoundingBox : public testing::TestWithParam<BoxCase> {};

// Position says where the anchor point lies in the parent, and scale and rotation act about that
// point, so all of them shift the box's corner. The corner and the size are compared with a
// tolerance because sine and cosine leave small float errors even at 90 and 180 degrees.
TEST_P(NodeBoundingBox, IsTheTransformedContentRectInTheParentsSpace) {
    GameDriver driver;
    const BoxCase& c = GetParam();
    Node* node = Node::create();
    node->setContentSize(c.content);
    node->setAnchorPoint(c.anchor);
    node->setPosition(c.position);
    node->setScaleX(c.scaleX);
    node->setScaleY(c.scaleY);
    node->setRotation(c.rotation);
    // Visibility plays no part in the box.
    node->setVisible(false);
    Rect box = node->boundingBox();
    EXPECT_NEAR(box.minX(), c.expected.minX(), 1e-3) << c.name;
    EXPECT_NEAR(box.minY(), c.expected.minY(), 1e-3) << c.name;
    EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3) << c.name;
    EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3) << c.name;
}

// cos 30° = 0.8660254, sin 30° = 0.5. A 40 × 20 box turned 30° spans 40c + 20s by 40s + 20c.
const float kW30 = 40 * 0.8660254f + 20 * 0.5f; // 44.641
const float kH30 = 40 * 0.5f + 20 * 0.8660254f; // 37.321

// Worked example, "scaled about the anchor": the size doubles to 80 × 40 and the anchor stays at
// (100, 100) in its middle, so the box starts at (100 - 40, 100 - 20) = (60, 80). In the last 30
// degree row the scale of 2 doubles both spans, and half of each lies left of and below the anchor
// at the origin, hence -kW30 and -kH30.
INSTANTIATE_TEST_SUITE_P(
    Table, NodeBoundingBox,
    testing::Values(
        BoxCase{"plain", {40, 20}, {0, 0}, {10, 5}, 1, 1, 0, {10, 5, 40, 20}},
        BoxCase{"centre anchor", {40, 20}, {0.5f, 0.5f}, {100, 100}, 1, 1, 0, {80, 90, 40, 20}},
        BoxCase{"anchor top right", {40, 20}, {1, 1}, {100, 100}, 1, 1, 0, {60, 80, 40, 20}},
        BoxCase{"scaled about the anchor",
                {40, 20},
                {0.5f, 0.5f},
                {100, 100},
                2,
                2,
                0,
                {60, 80, 80, 40}},
        BoxCase{"scaled from the corner", {40, 20}, {0, 0}, {0, 0}, 0.5f, 3, 0, {0, 0, 20, 60}},
        BoxCase{"90 degrees about the centre",
                {40, 20},
                {0.5f, 0.5f},
                {100, 100},
                1,
                1,
                90,
                {90, 80, 20, 40}},
        // Clockwise: the corner (40, 0) turns to (0, -40) below the anchor.
        BoxCase{
            "90 degrees about the corner", {40, 20}, {0, 0}, {0, 0}, 1, 1, 90, {0, -40, 20, 40}},
        BoxCase{"180 degrees about the corner",
                {40, 20},
                {0, 0},
                {0, 0},
                1,
                1,
                180,
                {-40, -20, 40, 20}},
        BoxCase{"180 degrees about the centre",
                {40, 20},
                {0.5f, 0.5f},
                {50, 50},
                1,
                1,
                180,
                {30, 40, 40, 20}},
        BoxCase{"30 degrees about the centre",
                {40, 20},
                {0.5f, 0.5f},
                {0, 0},
                1,
                1,
                30,
                {-kW30 / 2, -kH30 / 2, kW30, kH30}},
        BoxCase{"30 degrees, scaled 2",
                {40, 20},
                {0.5f, 0.5f},
                {0, 0},
                2,
                2,
                30,
                {-kW30, -kH30, 2 * kW30, 2 * kH30}},
        BoxCase{"small box off the origin", {10, 10}, {0, 0}, {1, 2}, 1, 1, 0, {1, 2, 10, 10}}),
    param_names::ByName());

// Pins down the sign of the angle in a space where y grows upwards: a positive 90 degrees takes
// (10, 0) to (0, -10), not to (0, 10). The node has no parent, so its own transform is the whole
// conversion.
TEST(Node, ClockwiseRotationTurnsThePositiveXAxisDownwards) {
    GameDriver driver;
    Node* node = Node::create();
    node->setRotation(90);
    Point p = node->convertToWorldSpace({10, 0});
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, -10, 1e-4);
}

// Each level adds a different kind of transform (an offset, a turn about a centre, a scale with an
// offset), so combining them in the wrong order would give another point.
TEST(Node, WorldConversionGoesThroughThreeLevelsOfParents) {
    GameDriver driver;
    Node* root = Node::create();
    root->setPosition(100, 50);
    root->setScale(2);
    Node* middle = Node::create();
    // The anchor is a fraction of the content size, so without a size the turn would be about the
    // node's corner. Half of 20 puts the centre of the turn at (10, 10) inside the node.
    middle->setContentSize({20, 20});
    middle->setAnchorPoint({0.5f, 0.5f});
    middle->setPosition(10, 10);
    middle->setRotation(90);
    Node* leaf = Node::create();
    leaf->setPosition(5, 0);
    root->addChild(middle);
    middle->addChild(leaf);

    // leaf (0,0) → middle (5,0) → about middle's anchor (10,10): offset (-5,-10), turned 90°
    // clockwise gives (-10, 5), so (0, 15) in root space → ×2 + (100, 50) = (100, 80).
    Point world = leaf->convertToWorldSpace({0, 0});
    EXPECT_NEAR(world.x, 100, 1e-3);
    EXPECT_NEAR(world.y, 80, 1e-3);
    // The inverse has to undo the levels from the root down to the leaf, the opposite order to the
    // way out, or this would not come back to the start.
    Point back = leaf->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
    // This is 2 to the right of the leaf's origin at (100, 80), so it tests a direction as well as
    // a position: (2, 0) is halved to (1, 0) and turned back anticlockwise to (0, 1).
    Point there = leaf->convertToNodeSpace({102, 80});
    // Two window units are one root unit; middle turned 90° clockwise maps root's +x onto +y.
    EXPECT_NEAR(there.x, 0, 1e-3);
    EXPECT_NEAR(there.y, 1, 1e-3);
}

// The parent's anchor, its centre, lies at (200, 200), so its lower left corner is at (200 - 50,
// 200 - 30) = (150, 170). Children are placed from that corner, whatever the parent's anchor is.
TEST(Node, AChildsOriginIsItsParentsLowerLeftCorner) {
    GameDriver driver;
    Node* parent = Node::create();
    parent->setContentSize({100, 60});
    parent->setAnchorPoint({0.5f, 0.5f});
    parent->setPosition(200, 200);
    Node* child = Node::create();
    parent->addChild(child);
    Point world = child->convertToWorldSpace({0, 0});
    EXPECT_FLOAT_EQ(world.x, 150);
    EXPECT_FLOAT_EQ(world.y, 170);
}

TEST(Node, ChildrenAreSortedByZAndKeepTheirOrderOfAdditionAmongEquals) {
    GameDriver driver;
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    parent->addChild(d, -1);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, b, a, c}));
    // A new z puts the node after its new equals.
    a->setLocalZOrder(1);
    // The z given here is the one the node already had, and it still loses its place: it moves
    // behind the other child with z 1, which it used to precede.
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, b, c, a}));
    b->setLocalZOrder(5);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, c, a, b}));
}

TEST(Node, TagsFindChildrenAndDefaultToMinusOne) {
    GameDriver driver;
    Node* parent = Node::create();
    Node* child = Node::create();
    EXPECT_EQ(child->getTag(), -1);
    // The second argument is the z order and the third the tag; both are plain ints, so swapping
    // them would still compile.
    parent->addChild(child, 3, 99);
    EXPECT_EQ(parent->getChildByTag(99), child);
    EXPECT_EQ(child->getLocalZOrder(), 3);
    // A tag no child carries gives null, so callers have to check the result before using it.
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    parent->removeChildByTag(99);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// The second addChild leaves both parents as they were: the child stays with the first and the
// second gains nothing. Moving a node therefore means removing it from its old parent first.
TEST(Node, AChildWithAParentIsNotAddedTwice) {
    GameDriver driver;
    Node* a = Node::create();
    Node* b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
}

// Records the lifecycle calls of a tree, to check their order.
class Recorder : public Node {
  public:
    // Keeps both pointers without copying what they point to, so the name and the vector must last
    // as long as the recorder can still enter or exit. The tests pass string literals and a local
    // vector.
    static Recorder* create(const char* name, std::vector<std::string>* out) {
        auto* r = autoreleased(new Recorder);
        r->name_ = name;
        r->out_ = out;
        return r;
    }
    // Logged where the node itself starts and stops running, around the base call.
    void onEnter() override {
        // Has to come before the base call, because that call enters the children; logged after
        // it, the child's line would precede its parent's.
        out_->push_back(std::string("enter ") + name_);
        Node::onEnter();
    }
    void onExit() override {
        Node::onExit();
        // Has to come after the base call, which takes the children out first.
        out_->push_back(std::string("exit ") + name_);
    }

  private:
    const char* name_ = "";
    // Used without a null check in onEnter and onExit, so recorders must be made through create,
    // which sets it before the node can join a tree.
    std::vector<std::string>* out_ = nullptr;
};

TEST(Node, EnterRunsParentFirstAndExitRunsChildrenFirst) {
    GameDriver driver;
    std::vector<std::string> calls;
    Scene* scene = Scene::create();
    Recorder* parent = Recorder::create("parent", &calls);
    Recorder* child = Recorder::create("child", &calls);
    parent->addChild(child);
    scene->addChild(parent);
    driver.runScene(scene);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter parent", "enter child"}));
    EXPECT_TRUE(child->isRunning());

    calls.clear();
    // Also ends the recorders' run while the vector is still there: calls is declared after the
    // driver and so is destroyed before it.
    parent->removeFromParent();
    EXPECT_EQ(calls, (std::vector<std::string>{"exit child", "exit parent"}));
}

// isRunning changes inside addChild and removeChild themselves, with no tick in between.
TEST(Node, AChildAddedToARunningNodeEntersAtOnce) {
    GameDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    Node* node = Node::create();
    EXPECT_FALSE(node->isRunning());
    scene->addChild(node);
    EXPECT_TRUE(node->isRunning());
    // The false asks for no cleanup; the node stops running all the same, since leaving a running
    // parent and being cleaned up are separate matters.
    scene->removeChild(node, false);
    EXPECT_FALSE(node->isRunning());
}

TEST(Node, CleanupRemovesActionsAndSchedulesOfTheWholeSubtree) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    driver.runScene(scene);
    int calls = 0;
    // Mind the argument order: schedule takes the key before the interval, scheduleOnce the delay
    // before the key. Both callbacks would come due within the second advanced below, so one that
    // survived the removal would show up in the count.
    child->schedule([&](float) { ++calls; }, "tick", 0);
    parent->scheduleOnce([&](float) { ++calls; }, 0.5f, "once");
    EXPECT_TRUE(child->isScheduled("tick"));
    parent->removeFromParent();
    // Both nodes are read after the scene has dropped its reference, so the pool must still hold
    // them: no tick may come between their creation and these checks.
    EXPECT_FALSE(child->isScheduled("tick"));
    EXPECT_FALSE(parent->isScheduled("once"));
    EXPECT_TRUE(child->isCleanedUp());
    driver.advance(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Director::shared().strayCallbackCount(), 0u);
}

TEST(Node, RemovingWithoutCleanupKeepsTheSchedulesForWhenTheNodeComesBack) {
    GameDriver driver;
    Scene* scene = Scene::create();
    // While the node is out of the scene no parent holds it, so this reference is what keeps it
    // alive through the advance.
    RefPtr<Node> node(Node::create());
    scene->addChild(node.get());
    driver.runScene(scene);
    int calls = 0;
    node->scheduleOnce([&](float) { ++calls; }, 0.1f, "once");
    // Without cleanup the schedule is kept but stands still. A whole second passes below, ten
    // times the delay, and the callback does not run until the node is back in the running scene.
    node->removeFromParentAndCleanup(false);
    driver.advance(1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(node->isScheduled("once"));
    scene->addChild(node.get());
    driver.advance(0.1);
    EXPECT_EQ(calls, 1);
}

TEST(Node, RemoveAllChildrenWithCleanupEmptiesTheNode) {
    GameDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    for (int i = 0; i < 3; ++i)
        scene->addChild(Node::create());
    Node* first = scene->getChildren().front();
    // Removal drops the parent's reference, so this one makes sure the child can still be read
    // afterwards.
    RefPtr<Node> keep(first);
    scene->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_FALSE(first->isRunning());
}

// frameDrawn clears the flag before each change, so each check sees only the change just made and
// cannot pass on an earlier one.
TEST(Node, PropertySettersMarkTheFrameDirty) {
    GameDriver driver;
    Node* node = Node::create();
    Director::shared().frameDrawn();
    node->setPosition(1, 2);
    EXPECT_TRUE(Director::shared().needsRedraw());
    Director::shared().frameDrawn();
    node->setOpacity(10);
    EXPECT_TRUE(Director::shared().needsRedraw());
    Director::shared().frameDrawn();
    node->addChild(Node::create());
    EXPECT_TRUE(Director::shared().needsRedraw());
}

// A parent at 0 leaves its child at 255: getOpacity gives the node's own value and nothing is
// pushed down the tree. Code that fades a subtree has to set the children too.
TEST(Node, OpacityBelongsToTheNodeAlone) {
    GameDriver driver;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(0);
    EXPECT_EQ(child->getOpacity(), 255);
}

} // namespace
