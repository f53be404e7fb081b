// The monkey against the whole game: short seeded runs at every window size must break no
// invariant, a seed must replay its run exactly, and a broken invariant must fail the run.
#include "host/desktop/monkey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "tests/support/game_process.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kEvents = 400; // The sanitizer build runs the same seeds, shorter.
#else
constexpr std::uint64_t kEvents = 1500;
#endif

struct MonkeyCase {
    std::uint64_t seed;
    std::optional<engine::Size> window; // None: each launch takes a size from the list.
};

// "seed 2 at 720x1280" in test lists and failures, not the case's bytes.
void PrintTo(const MonkeyCase& c, std::ostream* os) {
    *os << "seed " << c.seed;
    if (c.window) {
        *os << " at " << static_cast<int>(c.window->width) << "x"
            << static_cast<int>(c.window->height);
    } else {
        *os << " at every size";
    }
}

// Each case is a separate test, so a failure names the seed and window needed to replay it.
class SeededMonkey : public testing::TestWithParam<MonkeyCase> {};

TEST_P(SeededMonkey, BreaksNoInvariant) {
    host::Monkey::Options options;
    options.events = kEvents;
    options.seed = GetParam().seed;
    options.window = GetParam().window;
    options.quiet = true;
    host::Monkey monkey(options);
    std::ostringstream out;
    // The run's own output is shown only on failure. The event count below proves that the run
    // went its full length and did not stop early.
    EXPECT_EQ(monkey.run(out), 0) << out.str();
    EXPECT_EQ(monkey.report().events, kEvents);
    EXPECT_EQ(monkey.report().failure, "");
    // The lookup throws if the screen is missing from the report, which fails the test just as a
    // zero count does.
    EXPECT_GT(monkey.report().screensVisited.at("HelloWorld"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededMonkey,
                         testing::Values(MonkeyCase{1, engine::Size(768, 1024)},
                                         MonkeyCase{2, engine::Size(720, 1280)},
                                         MonkeyCase{3, engine::Size(640, 1136)},
                                         MonkeyCase{4, std::nullopt}),
                         [](const testing::TestParamInfo<MonkeyCase>& info) {
                             // Test names may not hold spaces, so the printed form above cannot
                             // serve here. Seed 2 becomes "Seed2At720x1280", and seed 4, which has
                             // no window, becomes "Seed4AtEverySize".
                             const auto& w = info.param.window;
                             return "Seed" + std::to_string(info.param.seed) +
                                    (w ? "At" + std::to_string(static_cast<int>(w->width)) + "x" +
                                             std::to_string(static_cast<int>(w->height))
                                       : std::string("AtEverySize"));
                         });

// Every call builds a new monkey and returns all it printed, so two runs can be compared as plain
// text.
std::string runText(std::uint64_t seed, std::uint64_t events) {
    host::Monkey::Options options;
    options.events = events;
    options.seed = seed;
    host::Monkey monkey(options);
    std::ostringstream out;
    monkey.run(out);
    return out.str();
}

TEST(Monkey, TheSameSeedReplaysTheSameRunAndAnotherSeedDoesNot) {
    std::string first = runText(5, 300);
    // Both runs happen in one process, so this also fails if the first run leaves something behind
    // that changes the second.
    EXPECT_EQ(first, runText(5, 300));
    EXPECT_NE(first, runText(6, 300));
    EXPECT_NE(first.find("monkey: no failure"), std::string::npos) << first;
}

class MonkeyDataDir : public testing::Test {
  protected:
    // Every test gets a fresh folder. mkdtemp writes the unique name over the X's, so the pattern
    // must be a writable array. The closing slash lets file names be appended directly.
    MonkeyDataDir() {
        char pattern[] = "/tmp/boltwick-monkey-test-XXXXXX";
        dir_ = std::string(mkdtemp(pattern)) + "/";
    }
    // Runs after the test body, when the stores and monkeys local to it are already gone.
    ~MonkeyDataDir() override { fs::remove_all(dir_); }
    std::string dir_;
};

TEST_F(MonkeyDataDir, AStoredRobotOutsideOneToFourFailsTheRun) {
    {
        // The inner scope closes this store before the monkey opens the same file.
        engine::SettingsStore store;
        ASSERT_TRUE(store.open(dir_ + "settings.sqlite"));
        store.setBool(game::keys::kIsFirst, true);
        // Robots run from 1 to 4, so 7 breaks an invariant from the start. The run must report it
        // by key and value and return 1.
        store.setInt(game::keys::kRobotSelect, 7);
    }
    host::Monkey::Options options;
    options.events = 50;
    options.dataDir = dir_;
    options.quiet = true;
    host::Monkey monkey(options);
    std::ostringstream out;
    EXPECT_EQ(monkey.run(out), 1);
    EXPECT_NE(monkey.report().failure.find("\"RobotSelect\" holds 7"), std::string::npos)
        << monkey.report().failure;
    EXPECT_NE(out.str().find("monkey: FAILED"), std::string::npos) << out.str();
}

TEST_F(MonkeyDataDir, KeepsTheStoreOfItsDataDirectoryAcrossRelaunches) {
    host::Monkey::Options options;
    options.events = 400;
    options.seed = 9;
    options.dataDir = dir_;
    options.quiet = true;
    {
        host::Monkey monkey(options);
        std::ostringstream out;
        ASSERT_EQ(monkey.run(out), 0) << out.str();
        // With a single launch the store would never have been reopened, and the test would prove
        // nothing about relaunches.
        EXPECT_GT(monkey.report().launches, 1u) << "the run never reopened the game";
    }
    // Opened only after the monkey is destroyed, so the value is read from the file and not from
    // the game's memory.
    engine::SettingsStore store;
    ASSERT_TRUE(store.open(dir_ + "settings.sqlite"));
    EXPECT_TRUE(store.getBool(game::keys::kIsFirst));
}

TEST(MonkeyBinary, PrintsTheScreensVisitedAndExitsZero) {
    std::string out;
    // Runs the real program as a child process, which also covers its flags and exit status. The
    // summary lines are expected even with --quiet.
    int status = test_support::runCommand(
        test_support::boltwickCommand() + " --headless --monkey 200 --seed 3 --quiet", out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("monkey: seed 3, 200 events"), std::string::npos) << out;
    EXPECT_NE(out.find("monkey: screens visited HelloWorld "), std::string::npos) << out;
    EXPECT_NE(out.find("monkey: no failure"), std::string::npos) << out;
}

TEST(MonkeyBinary, RefusesToRunWithAWindow) {
    std::string out;
    // The refusal is an error message, so error output is captured along with the normal output.
    // Status 2 sets a refused command line apart from the 1 that a broken invariant returns.
    int status = test_support::runCommand(test_support::boltwickCommand() + " --monkey 10", out,
                                          /*withErrors=*/true);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find("--monkey runs only with --headless"), std::string::npos) << out;
}

} // namespace
