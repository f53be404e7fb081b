// Kill and fill: a child's progress in a healthy store survives launches of the real game on a
// full disk and in a read-only folder, each killed, and is there when space comes back. No
// launch may move the healthy file aside.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "tests/support/game_process.h"
#include "tests/support/small_disk.h"

namespace {

namespace keys = game::keys;

// What a child has done by now: robot 3 chosen, one repair run finished, twelve pictures saved,
// sound switched off.
const std::vector<std::pair<const char*, std::string>> kProgress = {
    {keys::kRobotSelect, "3"}, {keys::kPlayingFirst, "false"},  {keys::kIsFirst, "true"},
    {keys::kSound, "false"},   {keys::kScreenShotNumber, "12"}, {keys::kIsFirstSelection, "false"},
};

std::string setLine(const char* key, const std::string& value) {
    return std::string("{\"cmd\":\"set\",\"key\":\"") + key + "\",\"value\":" + value + "}";
}

// The game's "store" reply holds each progress value.
void expectProgressIn(const std::string& reply, const std::string& when) {
    for (const auto& [key, value] : kProgress) {
        EXPECT_NE(reply.find(std::string("\"") + key + "\":" + value), std::string::npos)
            << key << " " << when << ": " << reply;
    }
}

std::vector<std::string> corruptFiles(const SmallDisk& disk) {
    std::vector<std::string> found;
    for (const std::string& name : disk.names()) {
        if (name.find(".corrupt") != std::string::npos) found.push_back(name);
    }
    return found;
}

// One launch of the real game on the disk: it plays a little, shows what it read, changes the
// sound setting, and is killed without a chance to tidy up.
void killedLaunch(const SmallDisk& disk, const std::string& when) {
    test_support::GameProcess game({"--headless", "--automation", "--data-dir", disk.dir()});
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.sendLine("{\"cmd\":\"advance\",\"seconds\":2}"), "{\"ok\":true,\"time\":2}");
    expectProgressIn(game.sendLine("{\"cmd\":\"store\"}"), when);
    EXPECT_EQ(game.sendLine(setLine(keys::kFirstTimeAnim, "false")), "{\"ok\":true}");
    // The game goes on with what it wrote in memory.
    std::string store = game.sendLine("{\"cmd\":\"store\"}");
    EXPECT_NE(store.find("\"FirstTimeAnim\":false"), std::string::npos) << when << ": " << store;
    // The destructor kills the process (SIGKILL), as a phone does with an app in the background.
}

TEST(StoreFullDisk, ProgressSurvivesKilledLaunchesOnAFullDiskAndInAReadOnlyFolder) {
    SmallDisk disk(2 * 1024 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    ASSERT_FALSE(test_support::boltwickBinary().empty());
    {
        test_support::GameProcess game({"--headless", "--automation", "--data-dir", disk.dir()});
        ASSERT_TRUE(game.started());
        game.sendLine("{\"cmd\":\"advance\",\"seconds\":1}");
        for (const auto& [key, value] : kProgress)
            EXPECT_EQ(game.sendLine(setLine(key, value)), "{\"ok\":true}") << key;
        EXPECT_EQ(game.sendLine("{\"cmd\":\"quit\"}"), "{\"ok\":true}");
        EXPECT_EQ(game.wait(), 0);
    }

    disk.fill();
    for (int launch = 0; launch < 3; ++launch)
        killedLaunch(disk, "on a full disk, launch " + std::to_string(launch + 1));
    EXPECT_EQ(corruptFiles(disk), std::vector<std::string>{});

    disk.makeRoom();
    ASSERT_TRUE(disk.setReadOnly(true));
    for (int launch = 0; launch < 2; ++launch)
        killedLaunch(disk, "in a read-only folder, launch " + std::to_string(launch + 1));
    EXPECT_EQ(corruptFiles(disk), std::vector<std::string>{});

    // Space and permission are back: the next launch finds the progress and writes again.
    ASSERT_TRUE(disk.setReadOnly(false));
    {
        test_support::GameProcess game({"--headless", "--automation", "--data-dir", disk.dir()});
        ASSERT_TRUE(game.started());
        game.sendLine("{\"cmd\":\"advance\",\"seconds\":1}");
        expectProgressIn(game.sendLine("{\"cmd\":\"store\"}"), "after space returned");
        EXPECT_EQ(game.sendLine(setLine(keys::kRobotSelect, "4")), "{\"ok\":true}");
        EXPECT_EQ(game.sendLine("{\"cmd\":\"quit\"}"), "{\"ok\":true}");
        EXPECT_EQ(game.wait(), 0);
    }
    engine::SettingsStore store;
    ASSERT_TRUE(store.open(disk.dir() + "settings.sqlite"));
    EXPECT_EQ(store.getInt(keys::kRobotSelect), 4) << "writing works again";
    EXPECT_FALSE(store.getBool(keys::kPlayingFirst));
    EXPECT_FALSE(store.getBool(keys::kSound));
    EXPECT_EQ(store.getInt(keys::kScreenShotNumber), 12);
    store.close();
    EXPECT_EQ(corruptFiles(disk), std::vector<std::string>{});
}

} // namespace
