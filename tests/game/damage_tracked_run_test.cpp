// The whole typical run with a frame drawn at every tick: the frame the director redraws only
// where something changed is compared with a full redraw of the same tick, pixel for pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/scene/scene.h"
#include "engine/services/files.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "game/core/host_bridge.h"
#include "host/desktop/automation.h"
#include "host/desktop/demo_run.h"
#include "tests/support/param_names.h"

namespace {

namespace fs = std::filesystem;
using engine::Image;

struct Comparison {
    int frames = 0;
    int partialFrames = 0;
    int emptyFrames = 0;
    int differingFrames = 0;
    std::int64_t drawnPixels = 0;
    std::string firstDifference;
};

class DamageTrackedRun : public ::testing::TestWithParam<engine::Size> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/boltwick-damage-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        dir_ += "/";
        // The cleaner's progress per stroke is random, so the run's length and the counts below
        // would change from run to run; one fixed sequence makes the run the same every time.
        engine::RandomSource::shared().setGenerator([state = std::uint32_t{12345}]() mutable {
            state = state * 1664525u + 1013904223u;
            return state;
        });
    }
    void TearDown() override {
        engine::RandomSource::shared().reset();
        engine::Director::shared().reset();
        game::HostBridge::shared().clearCallbacks();
        engine::SettingsStore::shared().close();
        fs::remove_all(dir_);
    }
    std::string dir_;

    // Plays the typical run with `runOptions`, comparing every tick's tracked frame with a full
    // redraw.
    Comparison playAndCompare(host::DemoRun::Options runOptions) {
        engine::Size window = GetParam();
        int w = static_cast<int>(window.width), h = static_cast<int>(window.height);
        host::Automation::Options options;
        options.window = window;
        options.dataDir = dir_;
        host::Automation automation(options);

        auto& director = engine::Director::shared();
        Image tracked(w, h), whole(w, h);
        engine::Canvas trackedCanvas(tracked), wholeCanvas(whole);
        Comparison seen;
        auto compare = [&] {
            director.drawFrame(trackedCanvas);
            // The full redraw by hand, so the director's own record of the last frame is
            // untouched.
            wholeCanvas.clear(0, 0, 0, 1);
            if (engine::Scene* shown = director.getShownScene())
                shown->visit(wholeCanvas, engine::AffineTransform::identity());
            ++seen.frames;
            std::int64_t drawn = 0;
            for (const engine::PixelBox& box : director.lastDrawnBoxes())
                drawn += box.area();
            seen.drawnPixels += drawn;
            if (drawn == 0) ++seen.emptyFrames;
            if (drawn > 0 && drawn < std::int64_t{w} * h / 2) ++seen.partialFrames;
            if (std::memcmp(std::as_const(tracked).data(), std::as_const(whole).data(),
                            static_cast<size_t>(w) * h * 4) != 0) {
                ++seen.differingFrames;
                if (seen.firstDifference.empty()) {
                    for (int y = 0; y < h && seen.firstDifference.empty(); ++y)
                        for (int x = 0; x < w; ++x)
                            if (tracked.pixel(x, y) != whole.pixel(x, y)) {
                                seen.firstDifference =
                                    "tick " + std::to_string(director.tickCount()) + " pixel (" +
                                    std::to_string(x) + ", " + std::to_string(y) + ")";
                                break;
                            }
                }
            }
        };
        compare();
        director.setTickListener(compare);

        runOptions.window = window;
        host::DemoRun run(
            [&automation](const host::Json& c) {
                return host::Json::parse(automation.handle(c.dump()));
            },
            runOptions);
        EXPECT_TRUE(run.play()) << run.failure();
        director.setTickListener(nullptr);
        return seen;
    }
};

TEST_P(DamageTrackedRun, EveryTickOfTheTypicalRunMatchesAFullRedraw) {
    engine::Size window = GetParam();
    int w = static_cast<int>(window.width), h = static_cast<int>(window.height);
    Comparison seen = playAndCompare({});

    EXPECT_EQ(seen.differingFrames, 0) << "first at " << seen.firstDifference;
    // The run is mostly small changes: most frames redraw nothing or well under half the
    // window, a good share of them a small part, and the whole run draws far fewer pixels than
    // full redraws would. (The small frames alone are near half of the run, a share that moves
    // with how the demo plays each tool.)
    EXPECT_GT(seen.frames, 1000);
    EXPECT_GT(seen.partialFrames + seen.emptyFrames, seen.frames * 3 / 4)
        << seen.emptyFrames << " empty frames";
    EXPECT_GT(seen.partialFrames, seen.frames / 3);
    EXPECT_LT(seen.drawnPixels, std::int64_t{w} * h * seen.frames / 3);
}

// The picture shared as well as saved, and the promotion popup risen over the final screen and
// put away, with its still seconds in between.
TEST_P(DamageTrackedRun, SharingAndThePromotionPopupMatchAFullRedrawToo) {
    host::DemoRun::Options runOptions;
    runOptions.share = true;
    runOptions.promotionImage = engine::FileUtils::shared().fullPathForFilename("Logo.png");
    Comparison seen = playAndCompare(runOptions);

    EXPECT_EQ(seen.differingFrames, 0) << "first at " << seen.firstDifference;
    EXPECT_GT(seen.emptyFrames, 300) << "the popup's wait draws nothing";
    EXPECT_GT(seen.partialFrames, (seen.frames - seen.emptyFrames) / 2);
}

INSTANTIATE_TEST_SUITE_P(Windows, DamageTrackedRun, ::testing::Values(engine::Size{768, 1024}),
                         param_names::ByWindow());

} // namespace
