/*
 * Checks who owns a counted object and when it is destroyed. An autoreleased object starts with
 * one reference that belongs to the pool and goes at the drain, which the driver's tick performs;
 * a parent or a RefPtr keeps it alive by adding its own. The factories either leave the new
 * object's first reference with the pool or hand it to a RefPtr, and both can run a setup step
 * that may fail. Small classes whose destructors set a flag make the moment of destruction
 * visible.
 */
#include "engine/base/ref.h"

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

using namespace engine;

namespace {

// Sets a flag when it is destroyed.
class Watched : public Node {
  public:
    static Watched* create(bool* destroyed) {
        auto* node = autoreleased(new Watched);
        node->destroyed_ = destroyed;
        return node;
    }
    // Writes through the pointer unchecked, so create sets it before it hands the node out.
    ~Watched() override { *destroyed_ = true; }

  private:
    bool* destroyed_ = nullptr;
};

TEST(AutoreleasePool, ACreatedNodeNotAddedToAnythingIsFreedAtTheDrain) {
    GameDriver driver;
    driver.runScene(Scene::create());
    bool destroyed = false;
    // The result is dropped on purpose: the pool's reference is then the only one.
    Watched::create(&destroyed);
    EXPECT_FALSE(destroyed);
    driver.tick();
    EXPECT_TRUE(destroyed);
}

TEST(AutoreleasePool, AnAddedNodeLivesOnWithItsParent) {
    GameDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    bool destroyed = false;
    Watched* node = Watched::create(&destroyed);
    scene->addChild(node);
    driver.tick();
    EXPECT_FALSE(destroyed);
    // Adding made it two references, the pool's and the parent's; the tick took the pool's away.
    EXPECT_EQ(node->referenceCount(), 1u);
}

TEST(AutoreleasePool, ARemovedWithCleanupNodeIsFreed) {
    GameDriver driver;
    Scene* scene = Scene::create();
    driver.runScene(scene);
    bool destroyed = false;
    Watched* node = Watched::create(&destroyed);
    scene->addChild(node);
    node->scheduleOnce([](float) {}, 1, "x");
    driver.tick();
    // The tick above has already dropped the pool's reference, so the parent holds the last one.
    // The node is destroyed inside this call, and the pointer must not be used after it.
    node->removeFromParentAndCleanup(true);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Director::shared().scheduler().count(), 0u);
}

TEST(RefPtr, RetainsAndReleases) {
    GameDriver driver;
    bool destroyed = false;
    {
        // Built from a raw pointer, a RefPtr adds a reference of its own beside the pool's. This
        // differs from owned, which hands over the one the object was born with.
        RefPtr<Node> owner(Watched::create(&destroyed));
        driver.tick(); // The pool lets go; the RefPtr still owns it.
        EXPECT_FALSE(destroyed);
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the test.
        RefPtr<Node> copy = owner;
        EXPECT_EQ(copy->referenceCount(), 2u);
    }
    EXPECT_TRUE(destroyed);
}

// A plain counted object that reports its end, for the factories.
class Counted : public Ref {
  public:
    explicit Counted(bool* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { *destroyed_ = true; }
    // Returns what it is told, so a test can choose success or failure, and counts its runs to
    // show that a factory calls it once.
    bool setUp(bool succeeds) {
        setUpRuns++;
        return succeeds;
    }
    int setUpRuns = 0;

  private:
    bool* destroyed_;
};

TEST(Factories, AnAutoreleasedObjectIsHeldByThePoolUntilTheDrain) {
    bool destroyed = false;
    // The pool is shared and may already hold objects, so its size is compared with this one and
    // not with a fixed number.
    std::size_t before = AutoreleasePool::shared().size();
    Counted* object = autoreleased(new Counted(&destroyed));
    EXPECT_EQ(AutoreleasePool::shared().size(), before + 1);
    EXPECT_EQ(object->referenceCount(), 1u);
    AutoreleasePool::shared().drain();
    EXPECT_TRUE(destroyed);
}

TEST(Factories, AnOwnedObjectHasOneReferenceAndNoneInThePool) {
    bool destroyed = false;
    std::size_t before = AutoreleasePool::shared().size();
    {
        RefPtr<Counted> object = owned(new Counted(&destroyed));
        // A count of 2 here would mean the first reference was never handed over, and the object
        // would outlive its RefPtr.
        EXPECT_EQ(object->referenceCount(), 1u);
        EXPECT_EQ(AutoreleasePool::shared().size(), before);
    }
    EXPECT_TRUE(destroyed);
}

TEST(Factories, AFailedInitFreesTheObjectAndGivesNull) {
    for (bool autoreleasedForm : {true, false}) {
        SCOPED_TRACE(autoreleasedForm ? "autoreleased" : "owned");
        bool destroyed = false;
        std::size_t before = AutoreleasePool::shared().size();
        // When the setup step returns false, both factories give null and destroy the object on
        // the spot. The pool's size is unchanged afterwards, so nothing is left waiting for a
        // drain.
        auto fails = [](Counted& object) { return object.setUp(false); };
        if (autoreleasedForm) {
            EXPECT_EQ(autoreleased(new Counted(&destroyed), fails), nullptr);
        } else {
            EXPECT_FALSE(owned(new Counted(&destroyed), fails));
        }
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(AutoreleasePool::shared().size(), before);
    }
}

TEST(Factories, ASucceedingInitRunsOnceAndKeepsTheObject) {
    bool destroyed = false;
    RefPtr<Counted> object =
        owned(new Counted(&destroyed), [](Counted& c) { return c.setUp(true); });
    ASSERT_TRUE(object);
    EXPECT_EQ(object->setUpRuns, 1);
    Counted* pooled =
        autoreleased(new Counted(&destroyed), [](Counted& c) { return c.setUp(true); });
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->setUpRuns, 1);
    // Frees the pooled object while the flag its destructor writes to still exists.
    AutoreleasePool::shared().drain();
}

// A pending schedule does not keep its node alive: once the RefPtr goes the node is destroyed, and
// its entry leaves the scheduler too, so the callback cannot run for a dead node.
TEST(Node, ADestroyedNodeTakesItsActionsAndSchedulesWithIt) {
    GameDriver driver;
    {
        RefPtr<Node> node(Node::create());
        node->scheduleOnce([](float) {}, 1, "x");
        driver.tick();
    }
    EXPECT_EQ(Director::shared().scheduler().count(), 0u);
}

} // namespace
