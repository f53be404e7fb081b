/*
 * Checks when scheduled callbacks of nodes run, and that they stop when they are unscheduled,
 * replaced, or lose their node or scene. Most tests build a Stage, schedule lambdas under string
 * keys on its layer, advance time at 60 ticks a second and compare the recorded ticks or counts.
 * The callbacks also change the schedule while it is being run: they stop themselves, add others,
 * remove their own node or cancel a callback due on the same tick.
 */
#include "engine/core/scheduler.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/core/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"
#include "tests/support/param_names.h"

using namespace engine;

namespace {

// A running scene with one layer. Members are initialised in the order they are declared, so the
// driver exists before the scene and the layer are created, and it is destroyed after the other
// members.
struct Stage {
    GameDriver driver;
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    Stage() {
        scene->addChild(layer);
        driver.runScene(scene);
    }
    // The count goes up after a tick's callbacks have run, so a callback in the first tick still
    // reads 0. Callbacks therefore record tick() + 1.
    std::uint64_t tick() const { return Director::shared().tickCount(); }
};

// A delay that ends between two ticks fires on the later one, and a delay of 0 fires on the first
// tick, not inside scheduleOnce.
struct OneShotCase {
    float delay;
    std::uint64_t firesOnTick;
};

void PrintTo(const OneShotCase& c, std::ostream* out) {
    *out << c.delay << " s, tick " << c.firesOnTick;
}

class SchedulerOneShot : public testing::TestWithParam<OneShotCase> {};

TEST_P(SchedulerOneShot, FiresOnceOnTheTickThatCrossesItsDelay) {
    Stage s;
    std::vector<std::uint64_t> fired;
    s.layer->scheduleOnce([&](float) { fired.push_back(s.tick() + 1); }, GetParam().delay, "once");
    // 300 ticks, twice the longest delay in the table, so a second firing would be recorded too
    // and fail the comparison.
    s.driver.advance(5);
    EXPECT_EQ(fired, std::vector<std::uint64_t>{GetParam().firesOnTick});
    EXPECT_FALSE(s.layer->isScheduled("once"));
}

// Ticks are counted from 1 at 60 Hz: 1.8 s = 108 ticks exactly, 0.51 s = 30.6 ticks.
INSTANTIATE_TEST_SUITE_P(Table, SchedulerOneShot,
                         testing::Values(OneShotCase{1.8f, 108}, OneShotCase{0.51f, 31},
                                         OneShotCase{0.3f, 18}, OneShotCase{0.0f, 1},
                                         OneShotCase{1.0f, 60}, OneShotCase{2.5f, 150}),
                         [](const testing::TestParamInfo<OneShotCase>& info) {
                             // The name may not contain the decimal point of the delay, so the
                             // number goes through the helper.
                             return "after" + param_names::number(info.param.delay) + "s";
                         });

TEST(Scheduler, AOneShotNeverFiresWhenItsSceneWasReplacedBefore) {
    Stage s;
    int calls = 0;
    s.layer->scheduleOnce([&](float) { ++calls; }, 1.8f, "callAdd");
    s.driver.advance(1.0);
    // The callback still has 0.8 s to wait here; the 3 s that follow would be ample for it to
    // fire.
    Director::shared().replaceScene(Scene::create());
    s.driver.advance(3.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Director::shared().strayCallbackCount(), 0u);
}

TEST(Scheduler, ARepeatingCallbackCanStopItselfOnItsFourthCall) {
    Stage s;
    int calls = 0;
    s.layer->schedule(
        [&](float) {
            // The count is raised first, so the fourth call is the one that stops the callback.
            // That is at 1.2 s, which leaves room for six more calls in the 3 s if stopping
            // failed.
            if (++calls == 4) s.layer->unschedule("blink");
        },
        "blink", 0.3f);
    s.driver.advance(3);
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(s.layer->isScheduled("blink"));
}

TEST(Scheduler, RepeatingCallbacksRunEveryIntervalAfterTheirDelay) {
    Stage s;
    std::vector<std::uint64_t> ticks;
    // Interval 0.5 s, two repeats, delay 0.25 s: ticks 15, 15 + 30 and 45 + 30. The 5 s run on
    // well past the last call, so a fourth would be seen.
    s.layer->schedule([&](float) { ticks.push_back(s.tick() + 1); }, "r", 0.5f, 2, 0.25f);
    s.driver.advance(5);
    // First call at the delay, then `repeat` = 2 more every 0.5 s.
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{15, 45, 75}));
}

TEST(Scheduler, ZeroIntervalRunsEveryTickWithTheTickLength) {
    Stage s;
    std::vector<float> dts;
    s.layer->schedule([&](float dt) { dts.push_back(dt); }, "update", 0);
    for (int i = 0; i < 3; ++i)
        s.driver.tick();
    // Fatal on failure, because dts[0] below would be read out of range if no call had come.
    ASSERT_EQ(dts.size(), 3u);
    EXPECT_NEAR(dts[0], 1.0 / 60, 1e-6);
}

TEST(Scheduler, SchedulingTheSameKeyAgainReplacesTheOldCallback) {
    Stage s;
    int first = 0, second = 0;
    s.layer->scheduleOnce([&](float) { ++first; }, 0.5f, "k");
    s.driver.advance(0.4);
    // The old callback was due at 0.5 s. The new one counts from 0.4 s, with nothing carried over,
    // and is due at 0.9 s; the checks fall at 0.6 s and 0.9 s.
    s.layer->scheduleOnce([&](float) { ++second; }, 0.5f, "k");
    s.driver.advance(0.2);
    EXPECT_EQ(first + second, 0);
    s.driver.advance(0.3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(Scheduler, ACallbackMayScheduleOthersDuringItsCall) {
    Stage s;
    std::vector<std::uint64_t> ticks;
    s.layer->scheduleOnce(
        [&](float) {
            ticks.push_back(s.tick() + 1);
            // Uses another key than the callback now running. The inner lambda refers only to s
            // and ticks, which outlive both calls.
            s.layer->scheduleOnce([&](float) { ticks.push_back(s.tick() + 1); }, 0.1f, "next");
        },
        0.1f, "first");
    s.driver.advance(1);
    // The one added during tick 6 starts counting at tick 7 and is due 6 ticks later.
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{6, 12}));
}

TEST(Scheduler, TimeDoesNotPassForANodeThatIsNotRunning) {
    Stage s;
    // Holds a reference while the node has no parent to hold one.
    RefPtr<Node> node(Node::create());
    int calls = 0;
    node->scheduleOnce([&](float) { ++calls; }, 0.5f, "later");
    s.driver.advance(2);
    EXPECT_EQ(calls, 0);
    // The delay starts to count here: the 2 s before are four times its length and use up none of
    // it.
    s.scene->addChild(node.get());
    s.driver.advance(0.4);
    EXPECT_EQ(calls, 0);
    s.driver.advance(0.1);
    EXPECT_EQ(calls, 1);
}

TEST(Scheduler, UnscheduleAllStopsEveryCallbackOfTheNode) {
    Stage s;
    int calls = 0;
    s.layer->schedule([&](float) { ++calls; }, "a", 0.1f);
    s.layer->schedule([&](float) { ++calls; }, "b", 0.1f);
    s.layer->unscheduleAllCallbacks();
    // Long enough for about ten calls of each callback.
    s.driver.advance(1);
    EXPECT_EQ(calls, 0);
}

TEST(Scheduler, ACallbackThatRemovesItsOwnNodeIsSafe) {
    Stage s;
    int calls = 0;
    Node* node = Node::create();
    s.layer->addChild(node);
    node->schedule(
        [&](float) {
            ++calls;
            // The parent may hold the last reference to the node, so the scheduler must cope with
            // the node going away while its callback is still on the stack. The lambda does not
            // touch the node after this.
            node->removeFromParent();
        },
        "self", 0.1f);
    s.driver.advance(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Director::shared().strayCallbackCount(), 0u);
}

} // namespace

namespace {

TEST(Scheduler, ACallbackMayUnscheduleAnotherNodesCallbackDueOnTheSameTick) {
    GameDriver driver;
    Scene* scene = Scene::create();
    Node* first = Node::create();
    Node* second = Node::create();
    scene->addChild(first);
    scene->addChild(second);
    driver.runScene(scene);
    int secondCalls = 0;
    // Both callbacks are due on tick 30 and this one runs first. The other must be looked up again
    // before it is called; a list of due callbacks fixed at the start of the tick would still run
    // it.
    first->scheduleOnce([&](float) { second->unscheduleAllCallbacks(); }, 0.5f, "a");
    second->scheduleOnce([&](float) { ++secondCalls; }, 0.5f, "b");
    driver.advance(1);
    EXPECT_EQ(secondCalls, 0);
}

} // namespace
