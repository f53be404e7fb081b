// The pictures of the screens to come are decoded ahead on the worker while a screen runs: over
// the whole typical run the main thread decodes only what cannot be known in time.
#include "game/core/pictures_ahead.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "host/desktop/automation.h"
#include "host/desktop/demo_run.h"

namespace {

namespace fs = std::filesystem;

// Fixture for tests that start the whole game in-process through the desktop automation. The
// director, host bridge, settings store and texture cache are shared singletons that outlive a
// test, so each test gets its own data directory and leaves those singletons emptied for the next
// one.
class PicturesAhead : public ::testing::Test {
  protected:
    // mkdtemp replaces the X's in place, which is why the pattern is a writable local array and
    // not a string literal.
    void SetUp() override {
        char pattern[] = "/tmp/boltwick-ahead-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        dir_ += "/";
    }
    // Runs after the test body's automation is destroyed. The settings store is closed before its
    // directory is deleted.
    void TearDown() override {
        engine::Director::shared().reset();
        game::HostBridge::shared().clearCallbacks();
        engine::SettingsStore::shared().close();
        engine::TextureCache::shared().removeAll();
        fs::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(PicturesAhead, AfterTheLaunchTheTypicalRunDecodesNoPictureOnTheMainThread) {
    host::Automation::Options options;
    options.dataDir = dir_;
    host::Automation automation(options);
    auto& cache = engine::TextureCache::shared();
    // Taking the names also clears them, so the pictures decoded during the launch are dropped
    // here and do not count against the run.
    cache.takeDecodedOnDemand();

    std::vector<std::string> later;
    // Drains the cache at every tick, so `later` gathers the on-demand decodes of all screens in
    // the order they were reported.
    engine::Director::shared().setTickListener([&] {
        for (std::string& name : cache.takeDecodedOnDemand())
            later.push_back(std::move(name));
    });
    // Each command goes through the automation as JSON text and its answer is parsed back, with no
    // direct calls into the game.
    host::DemoRun run(
        [&automation](const host::Json& c) {
            return host::Json::parse(automation.handle(c.dump()));
        },
        host::DemoRun::Options{});
    ASSERT_TRUE(run.play()) << run.failure();
    engine::Director::shared().setTickListener(nullptr);
    // A picture here is one a screen shows that game/core/pictures_ahead.cpp does not list.
    EXPECT_EQ(later, std::vector<std::string>{});
}

TEST_F(PicturesAhead, EveryScreenLeadsToScreensThatHavePictures) {
    host::Automation::Options options;
    options.dataDir = dir_;
    host::Automation automation(options);
    // The cell screen's list depends on the stored robot: 3 here is what makes
    // "Character-dirty-3.png" expected below.
    engine::SettingsStore::shared().setInt(game::keys::kRobotSelect, 3);
    namespace screens = game::screens;
    for (const char* screen : {screens::kMain, screens::kGameSelection, screens::kRobotSelection,
                               screens::kCellRobot, screens::kHammerRobot, screens::kCleanerRobot,
                               screens::kOilRobot, screens::kPlasRobot, screens::kPolishRobot,
                               screens::kCleanRobot, screens::kNoseScreen, screens::kFinalScreen}) {
        EXPECT_FALSE(game::picturesOfScreen(screen).empty()) << screen;
        EXPECT_FALSE(game::screensAfter(screen).empty()) << screen;
    }
    std::vector<std::string> cell = game::picturesOfScreen(screens::kCellRobot);
    EXPECT_NE(std::find(cell.begin(), cell.end(), "Character-dirty-3.png"), cell.end())
        << "the chosen robot's picture";
    EXPECT_TRUE(game::picturesOfScreen("no such screen").empty());
    // The budget is three windows of four-byte pixels: 3 * 1536 * 2048 * 4 = 37748736 bytes, or 36
    // MiB.
    EXPECT_EQ(game::decodeAheadBudget({1536, 2048}), 3u * 1536 * 2048 * 4);
    // Three 100 x 100 windows would need only 120000 bytes, so the lower bound of 16 MiB applies.
    EXPECT_EQ(game::decodeAheadBudget({100, 100}), 16u << 20);
}

} // namespace
