/*
 * Checks that a post reaches only the observers registered under its name, hands them the posted
 * object, and respects removals, even ones made while the post is under way. The owners are plain
 * ints, because only their addresses matter: they are the keys for removal.
 */
#include "engine/core/notification_center.h"

#include <gtest/gtest.h>

#include "tests/support/game_driver.h"

using namespace engine;

namespace {

TEST(NotificationCenter, DeliversPostsToTheObserversOfThatName) {
    GameDriver driver;
    auto& center = NotificationCenter::shared();
    int a = 0, b = 0;
    int ownerA = 0, ownerB = 0;
    center.addObserver(&ownerA, "event_come_to_foreground", [&](Ref*) { ++a; });
    center.addObserver(&ownerB, "other", [&](Ref*) { ++b; });
    center.postNotification("event_come_to_foreground");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    center.removeObserver(&ownerA, "event_come_to_foreground");
    center.postNotification("event_come_to_foreground");
    EXPECT_EQ(a, 1);
}

TEST(NotificationCenter, AnObserverRemovedDuringAPostGetsNoCall) {
    GameDriver driver;
    auto& center = NotificationCenter::shared();
    int first = 0, second = 0;
    int ownerA = 0, ownerB = 0;
    // Takes the other observer off before its turn in the same post. The center therefore has to
    // look again at who is still registered before each call, or it would call an observer whose
    // owner may be gone.
    center.addObserver(&ownerA, "n", [&](Ref*) {
        ++first;
        center.removeAllObservers(&ownerB);
    });
    center.addObserver(&ownerB, "n", [&](Ref*) { ++second; });
    center.postNotification("n");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenter, PassesTheObject) {
    GameDriver driver;
    auto& center = NotificationCenter::shared();
    Ref* seen = nullptr;
    int owner = 0;
    center.addObserver(&owner, "n", [&](Ref* o) { seen = o; });
    RefPtr<Ref> object = owned(new Ref);
    center.postNotification("n", object.get());
    EXPECT_EQ(seen, object.get());
    center.removeAllObservers(&owner);
    EXPECT_EQ(center.observerCount(), 0u);
}

} // namespace
