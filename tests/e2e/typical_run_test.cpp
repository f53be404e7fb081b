// The whole typical run, from launch to the next robot's selection, played through the real
// desktop binary and the automation protocol.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "host/desktop/demo_run.h"
#include "host/desktop/json.h"
#include "tests/support/game_process.h"

namespace {

namespace fs = std::filesystem;
namespace msg = game::messages;
namespace screens = game::screens;
using host::Json;
using test_support::GameProcess;

// One automation command and its parsed reply; none when the game did not answer.
std::optional<Json> send(GameProcess& game, const Json& command) {
    return Json::parse(game.sendLine(command.dump()));
}

Json command(const char* name) {
    Json c = Json::object();
    c.set("cmd", name);
    return c;
}

std::string text(const Json& object, const char* key) {
    const Json* value = object.find(key);
    return value && value->isString() ? value->asString() : std::string();
}

double number(const Json& object, const char* key) {
    const Json* value = object.find(key);
    return value && value->isNumber() ? value->asNumber() : -1;
}

class TypicalRun : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/boltwick-typical-run-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dataDir_ = std::string(pattern) + "/";
    }
    void TearDown() override { fs::remove_all(dataDir_); }

    std::string dataDir_;
};

TEST_F(TypicalRun, FromLaunchToTheNextRobotsSelection) {
    GameProcess game({"--headless", "--automation", "--data-dir", dataDir_});
    ASSERT_TRUE(game.started());
    host::DemoRun run([&game](const Json& c) { return send(game, c); }, host::DemoRun::Options{});
    ASSERT_TRUE(run.play()) << run.failure();

    auto reply = send(game, command("scene"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(text(*reply, "scene"), "RobotSelection");

    // Every screen opened and closed its session in the order of the run.
    reply = send(game, command("messages"));
    ASSERT_TRUE(reply && reply->find("messages"));
    std::vector<std::string> sessions;
    std::vector<Json> all;
    for (const Json& m : reply->find("messages")->asArray()) {
        all.push_back(m);
        std::string name = text(m, "name");
        const Json* params = m.find("params");
        if (name == msg::kStartFlurry || name == msg::kFinishFlurry) {
            sessions.push_back((name == msg::kStartFlurry ? "+" : "-") +
                               text(*params, msg::kScreenName));
        }
    }
    std::vector<std::string> expected;
    const char* order[] = {screens::kMain,        screens::kGameSelection, screens::kRobotSelection,
                           screens::kCellRobot,   screens::kHammerRobot,   screens::kCleanerRobot,
                           screens::kOilRobot,    screens::kPlasRobot,     screens::kPolishRobot,
                           screens::kCleanRobot,  screens::kGameSelection, screens::kNoseScreen,
                           screens::kFinalScreen, screens::kRobotSelection};
    for (size_t i = 0; i < std::size(order); ++i) {
        if (i > 0) expected.push_back(std::string("-") + order[i - 1]);
        expected.push_back(std::string("+") + order[i]);
    }
    EXPECT_EQ(sessions, expected);

    // From the maker on, the messages exactly: the maker's timed offer, leaving it, the final
    // screen's session, its dialog offer, the saved picture, and on to robot selection.
    size_t makerStart = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const Json* params = all[i].find("params");
        if (text(all[i], "name") == msg::kStartFlurry && params &&
            text(*params, msg::kScreenName) == screens::kNoseScreen)
            makerStart = i;
    }
    ASSERT_GT(makerStart, 0u);
    std::vector<std::string> tail;
    for (size_t i = makerStart; i < all.size(); ++i)
        tail.push_back(text(all[i], "name"));
    EXPECT_EQ(tail, (std::vector<std::string>{msg::kStartFlurry, msg::kCallLeadBoltDirectDeal,
                                              msg::kFinishFlurry, msg::kHideAdmob,
                                              msg::kStartFlurry, msg::kCallLeadBoltDialog,
                                              msg::kSaveInPhotoGallery, msg::kFinishFlurry,
                                              msg::kStartFlurry, msg::kCallAdmobInterstitial}));
    // The timed offers come on their ticks: 0.8 s into the maker, 1.8 s into the final screen.
    auto timeOf = [&all, makerStart](size_t offset) {
        const Json* t = all[makerStart + offset].find("time");
        return t && t->isNumber() ? t->asNumber() : -1.0;
    };
    constexpr double kTick = 1.0 / 60;
    EXPECT_NEAR(timeOf(1) - timeOf(0), 0.8, kTick + 1e-6);
    EXPECT_NEAR(timeOf(5) - timeOf(4), 1.8, kTick + 1e-6);
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_LE(number(all[i - 1], "time"), number(all[i], "time")) << "message " << i;
    }

    for (const Json& m : all) {
        if (text(m, "name") != msg::kSaveInPhotoGallery) continue;
        const Json* params = m.find("params");
        ASSERT_TRUE(params && params->isObject());
        EXPECT_EQ(text(*params, msg::kWidth), "768");
        EXPECT_EQ(text(*params, msg::kHeight), "1024");
        EXPECT_EQ(text(*params, msg::kFileName), "screen_shot_0.png");
    }

    // The store after the run: robot 2 repaired, its head swapped for variant 3, one picture.
    reply = send(game, command("store"));
    ASSERT_TRUE(reply && reply->find("store"));
    const Json& store = *reply->find("store");
    auto integer = [&store](const char* key) {
        const Json* v = store.find(key);
        return v && v->isNumber() ? v->asInt() : -1;
    };
    auto flag = [&store](const char* key) {
        const Json* v = store.find(key);
        return v && v->isBool() ? static_cast<int>(v->asBool()) : -1;
    };
    EXPECT_EQ(integer(game::keys::kRobotSelect), 2);
    EXPECT_EQ(integer(game::keys::kHead), 3);
    for (const char* key : {game::keys::kNose, game::keys::kEyes, game::keys::kChest,
                            game::keys::kHands, game::keys::kLegs})
        EXPECT_EQ(integer(key), 2) << key;
    EXPECT_EQ(integer(game::keys::kScreenShotNumber), 1);
    EXPECT_EQ(flag(game::keys::kPlayingFirst), 0);
    EXPECT_EQ(flag(game::keys::kIsFirstSelection), 0);

    // The saved picture is a real PNG of the window in the writable directory.
    reply = send(game, command("files"));
    ASSERT_TRUE(reply && reply->find("files"));
    bool listed = false;
    for (const Json& f : reply->find("files")->asArray())
        listed |= f.asString() == "screen_shot_0.png";
    EXPECT_TRUE(listed);
    engine::Image saved = engine::Image::loadFile(dataDir_ + "screen_shot_0.png");
    EXPECT_EQ(saved.width(), 768);
    EXPECT_EQ(saved.height(), 1024);

    send(game, command("quit"));
}

// A parent who muted the game hears nothing for a whole run: no screen, button or tool starts an
// effect, and no music plays.
TEST_F(TypicalRun, WithSoundOffTheWholeRunPlaysNoEffect) {
    {
        // The first launch, on which the parent mutes the game.
        GameProcess first({"--headless", "--automation", "--data-dir", dataDir_});
        ASSERT_TRUE(first.started());
        Json mute = command("set");
        mute.set("key", game::keys::kSound);
        mute.set("value", false);
        ASSERT_TRUE(send(first, mute));
        send(first, command("quit"));
    }
    GameProcess game({"--headless", "--automation", "--data-dir", dataDir_});
    ASSERT_TRUE(game.started());
    host::DemoRun run([&game](const Json& c) { return send(game, c); }, host::DemoRun::Options{});
    ASSERT_TRUE(run.play()) << run.failure();

    auto reply = send(game, command("sounds"));
    ASSERT_TRUE(reply && reply->find("sounds"));
    std::vector<std::string> started;
    for (const Json& call : reply->find("sounds")->asArray()) {
        std::string op = text(call, "op");
        if (op == "playEffect" || op == "resumeEffect")
            started.push_back(op + " " + text(call, "file"));
    }
    EXPECT_TRUE(started.empty()) << started.size() << " effects, the first " << started.front();
    send(game, command("quit"));
}

// The pictures of `--demo` are the reference a build on another processor is compared with, so
// two runs must write the same files byte for byte (the cleaner's progress is random).
TEST_F(TypicalRun, TheDemoWritesTheSamePicturesOnEveryRun) {
    std::vector<std::string> dirs = {dataDir_ + "first", dataDir_ + "second"};
    for (const auto& dir : dirs) {
        std::string out;
        ASSERT_EQ(test_support::runCommand(test_support::boltwickCommand() +
                                               " --headless --window 384x512 --demo " + dir,
                                           out),
                  0)
            << out;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dirs[0]))
        names.push_back(entry.path().filename().string());
    ASSERT_GE(names.size(), 16u);
    for (const auto& name : names) {
        std::ifstream a(dirs[0] + "/" + name, std::ios::binary);
        std::ifstream b(dirs[1] + "/" + name, std::ios::binary);
        std::string first((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        std::string second((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_TRUE(first == second) << name << " differs between two runs";
    }
}

} // namespace
