// The settings store under a process killed at random moments while it makes each kind of write
// the game makes: the first-launch seeding, the per-launch values, sound, robot and body-part
// choices, progress flags, the picture counter, the promotion lists, the pick and the image path.
// After every kill the store must open as it is, holding every write that returned.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/services/settings_store.h"
#include "tests/support/emulator.h"
#include "tests/support/test_random.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGameWriterEnv = "BOLTWICK_STORE_GAME_WRITER";
constexpr const char* kFirstEnv = "BOLTWICK_STORE_GAME_FIRST";
constexpr int kKinds = 11;
constexpr int kMinKills = 120;

struct Op {
    std::vector<engine::SettingsEntry> writes;
    bool flush = false;
};

std::string longValue(std::uint64_t seq, int game, std::size_t size) {
    std::string v = "game " + std::to_string(game) + " of catalogue " + std::to_string(seq) + " ";
    while (v.size() < size)
        v += static_cast<char>('a' + (v.size() + seq) % 26);
    return v;
}

// The game's writes, one kind per sequence number in turn; the values change with the number, so
// a lost write shows.
Op opFor(std::uint64_t seq) {
    static const char* const parts[] = {"head", "nose", "eyes", "chest", "hands", "legs"};
    const int n = static_cast<int>(seq % 1000);
    Op op;
    auto add = [&](const char* key, engine::SettingsValue value) {
        op.writes.push_back({key, std::move(value)});
    };
    switch (seq % kKinds) {
    case 0: // First launch: the promotion strings, the flags, one flush.
        for (const char* key : {"cp_app_name", "cp_app_url", "cp_app_promo", "cp_app_image_url",
                                "APPP_TO_SHOW_NAME", "APPP_TO_SHOW_URL", "APPP_TO_SHOW_PROMO",
                                "APPP_TO_SHOW_IMAGE_URL", "APPP_TO_SHOW_IMAGE_BUFFER"})
            add(key, std::string());
        for (const char* key : {"sound", "isFirst", "isFirstSelection", "playingFirst"})
            add(key, true);
        op.flush = true;
        break;
    case 1: // Every launch, without a flush.
        add("shouldDownloadXML", true);
        for (const char* key : parts)
            add(key, 1);
        add("FirstTimeAnim", true);
        break;
    case 2:
        add("sound", seq % 2 == 0);
        break;
    case 3:
        add("FirstTimeAnim", false);
        break;
    case 4:
        add("RobotSelect", 1 + n % 4);
        op.flush = true;
        break;
    case 5:
        add(parts[seq % 6], 1 + n % 4);
        break;
    case 6:
        add(seq % 2 ? "isFirstSelection" : "playingFirst", seq % 4 < 2);
        break;
    case 7:
        add("screen_shot_number", n);
        break;
    case 8: { // A catalogue of three games, one value at the length cap.
        add("shouldDownloadXML", false);
        for (const char* key : {"cp_app_name", "cp_app_url", "cp_app_promo", "cp_app_image_url"}) {
            std::string list;
            for (int game = 0; game < 3; ++game)
                list += (game ? "$" : "") + longValue(seq, game, game == 2 ? 4096 : 40);
            add(key, list);
        }
        break;
    }
    case 9: // The pick, flushed.
        add("APPP_TO_SHOW_NAME", longValue(seq, 1, 20));
        add("APPP_TO_SHOW_URL", "https://example.com/" + std::to_string(seq));
        add("APPP_TO_SHOW_PROMO", longValue(seq, 1, 300));
        add("APPP_TO_SHOW_IMAGE_URL", "https://example.com/i" + std::to_string(seq) + ".png");
        op.flush = true;
        break;
    default:
        add("APPP_TO_SHOW_IMAGE_BUFFER", "/data/img" + std::to_string(1 + n % 100) + ".png");
        break;
    }
    return op;
}

void apply(engine::SettingsStore& store, const Op& op) {
    for (const auto& w : op.writes) {
        if (const auto* b = std::get_if<bool>(&w.value)) store.setBool(w.key, *b);
        if (const auto* i = std::get_if<int>(&w.value)) store.setInt(w.key, *i);
        if (const auto* s = std::get_if<std::string>(&w.value)) store.setString(w.key, *s);
    }
    if (op.flush) store.flush();
}

// Started as the writer child, this binary makes the game's writes forever from the given
// sequence number, reporting each one that returned on stdout.
[[maybe_unused]] const bool gameWriterChild = [] {
    const char* path = std::getenv(kGameWriterEnv);
    if (!path) return false;
    engine::SettingsStore store;
    if (!store.open(path)) std::_Exit(3);
    std::uint64_t seq = std::strtoull(std::getenv(kFirstEnv), nullptr, 10);
    for (;; ++seq) {
        apply(store, opFor(seq));
        std::string line = std::to_string(seq) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) std::_Exit(4);
    }
}();

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child startChild(const std::string& path, std::uint64_t first) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string writerVar = std::string(kGameWriterEnv) + "=" + path;
    std::string firstVar = std::string(kFirstEnv) + "=" + std::to_string(first);
    std::string asan = std::string("ASAN_OPTIONS=") +
                       (std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "");
    char* env[] = {writerVar.data(), firstVar.data(), asan.data(), nullptr};
    std::vector<std::string> words = test_support::commandFor(test_support::selfExecutable());
    std::vector<char*> argv = test_support::argvOf(words);
    Child child;
    if (::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), env) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    child.out = fds[0];
    return child;
}

// Reads reports until `wanted` more arrived (or the pipe ends); returns the last one, or
// `last` when none came.
std::int64_t readReports(int fd, std::string& pending, std::int64_t last, int wanted) {
    char buffer[256];
    int seen = 0;
    while (seen < wanted) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            last = std::stoll(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            ++seen;
        }
    }
    return last;
}

std::map<std::string, engine::SettingsValue> contents(engine::SettingsStore& store) {
    std::map<std::string, engine::SettingsValue> map;
    for (auto& e : store.entries())
        map[e.key] = e.value;
    return map;
}

TEST(SettingsStoreKill, AKillDuringEveryKindOfGameWriteLeavesAReadableStoreWithEveryReturnedWrite) {
    char pattern[] = "/tmp/boltwick-store-kill-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    const std::string path = dir + "/settings.sqlite";
    const std::uint32_t seed = test_random::freshSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with BOLTWICK_TEST_SEED)");
    std::mt19937 random(seed);
    std::map<std::string, engine::SettingsValue> expected;
    std::set<int> kindsInFlight;
    std::uint64_t next = 0;
    int kills = 0;
    for (; kills < kMinKills || (kindsInFlight.size() < kKinds && kills < 4 * kMinKills); ++kills) {
        Child child = startChild(path, next);
        ASSERT_GT(child.pid, 0);
        std::string pending;
        std::int64_t last = static_cast<std::int64_t>(next) - 1;
        // Half the kills come after some returned writes, half after a short random time, which
        // also lands them in the open and the first writes.
        if (kills % 2 == 0) {
            last = readReports(child.out, pending, last,
                               std::uniform_int_distribution<int>(0, 40)(random));
        } else {
            ::usleep(std::uniform_int_distribution<int>(0, 20000)(random));
        }
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        // Reports still in the pipe are writes that returned too.
        last = readReports(child.out, pending, last, 1 << 30);
        ::close(child.out);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself after kill " << kills;

        for (auto seq = static_cast<std::int64_t>(next); seq <= last; ++seq) {
            for (const auto& w : opFor(static_cast<std::uint64_t>(seq)).writes)
                expected[w.key] = w.value;
        }
        const auto inFlightSeq = static_cast<std::uint64_t>(last + 1);
        const Op inFlight = opFor(inFlightSeq);
        kindsInFlight.insert(static_cast<int>(inFlightSeq % kKinds));

        engine::SettingsStore store;
        ASSERT_TRUE(store.open(path)) << "kill " << kills;
        for (const auto& entry : fs::directory_iterator(dir)) {
            ASSERT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
                << "the store was unreadable after kill " << kills;
        }
        auto actual = contents(store);
        // The write under way when the kill came may or may not have landed, key by key.
        std::map<std::string, engine::SettingsValue> maybe;
        for (const auto& w : inFlight.writes)
            maybe[w.key] = w.value;
        for (const auto& [key, value] : actual) {
            auto e = expected.find(key);
            auto m = maybe.find(key);
            bool asReturned = e != expected.end() && e->second == value;
            bool asInFlight = m != maybe.end() && m->second == value;
            ASSERT_TRUE(asReturned || asInFlight) << key << " holds an unexpected value after kill "
                                                  << kills << " (write " << last << " returned)";
            expected[key] = value;
        }
        for (const auto& [key, value] : expected) {
            ASSERT_TRUE(actual.count(key)) << key << " was lost after kill " << kills;
        }
        store.close();
        next = inFlightSeq + 1;
    }
    EXPECT_GE(kills, kMinKills);
    EXPECT_EQ(kindsInFlight.size(), static_cast<std::size_t>(kKinds))
        << "some kinds of write were never under way at a kill";
    EXPECT_GT(next, static_cast<std::uint64_t>(kMinKills));
    fs::remove_all(dir);
}

} // namespace
