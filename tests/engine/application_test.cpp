/*
 * Checks the single launch, the background and foreground calls and the lifetime of the current
 * instance. Constructing a CountingApp makes it that instance, the static notify calls reach it
 * there, and its destruction leaves null. Each test keeps just one app alive at a time.
 */
#include "engine/core/application.h"

#include <gtest/gtest.h>

namespace {

class CountingApp : public engine::Application {
  public:
    bool launch() override {
        ++launches;
        return true;
    }
    void enterBackground() override { ++backgrounds; }
    void enterForeground() override { ++foregrounds; }
    int launches = 0, backgrounds = 0, foregrounds = 0;
};

TEST(Application, RunLaunchesOnlyOnce) {
    CountingApp app;
    EXPECT_EQ(engine::Application::instance(), &app);
    EXPECT_TRUE(app.run());
    // The second run still reports success, though launch() is not called again.
    EXPECT_TRUE(app.run());
    EXPECT_EQ(app.launches, 1);
}

TEST(Application, LifecycleCallsBeforeTheLaunchAreIgnored) {
    CountingApp app;
    engine::Application::notifyForeground();
    EXPECT_EQ(app.foregrounds, 0);
    app.run();
    engine::Application::notifyBackground();
    engine::Application::notifyForeground();
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
}

TEST(Application, TheInstanceGoesWithTheObject) {
    { CountingApp app; }
    EXPECT_EQ(engine::Application::instance(), nullptr);
}

} // namespace
