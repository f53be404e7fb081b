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
        auto* node = new Watched;
        node->destroyed_ = destroyed;
        node->autorelease();
        return node;
    }
    ~Watched() override { *destroyed_ = true; }

  private:
    bool* destroyed_ = nullptr;
};

TEST(AutoreleasePool, ACreatedNodeNotAddedToAnythingIsFreedAtTheDrain) {
    GameDriver driver;
    driver.runScene(Scene::create());
    bool destroyed = false;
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
    node->removeFromParentAndCleanup(true);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Director::shared().scheduler().count(), 0u);
}

TEST(RefPtr, RetainsAndReleases) {
    GameDriver driver;
    bool destroyed = false;
    {
        RefPtr<Node> owner(Watched::create(&destroyed));
        driver.tick(); // The pool lets go; the RefPtr still owns it.
        EXPECT_FALSE(destroyed);
        RefPtr<Node> copy = owner;
        EXPECT_EQ(owner->referenceCount(), 2u);
    }
    EXPECT_TRUE(destroyed);
}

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
