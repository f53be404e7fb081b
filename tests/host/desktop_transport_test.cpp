/*
 * Delivers the game's host messages to the desktop transport and checks their effect on a
 * temporary data folder, a pictures folder, the settings store and the log. Launching programs and
 * reading the time go through functions that the fixture supplies, so no browser opens and no test
 * has to wait. Answers to the game go through the main thread queue, which a test must run itself
 * before it can see the callback.
 */
#include "host/bridge/desktop_transport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/base/log.h"
#include "engine/base/work_queue.h"
#include "engine/services/files.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"

namespace {

namespace fs = std::filesystem;
namespace msg = game::messages;
namespace keys = game::keys;

// One recorded launch, with the arguments kept apart as the launcher received them.
struct Launch {
    std::string program;
    std::vector<std::string> args;
};

// A desktop host with its own data and pictures folders and a launcher that only records.
class DesktopTransportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/boltwick-desktop-XXXXXX";
        root_ = ::mkdtemp(pattern);
        savedWritable_ = engine::FileUtils::shared().writablePath();
        // mkdtemp makes only the root, and writeData creates no folders, so these two calls must
        // leave the data folder in place. The pictures folder is not made here, so the transport
        // has to create it when it saves.
        engine::FileUtils::shared().setWritablePath(root_ + "/data");
        engine::SettingsStore::shared().open(root_ + "/data/settings.sqlite");
        // The queue and the callbacks are shared by the process. Entries left by another test
        // could otherwise run inside this one.
        engine::MainThreadQueue::shared().clear();
        game::HostBridge::shared().clearCallbacks();
        host::DesktopTransport::Options options;
        options.picturesDir = root_ + "/Pictures/Boltwick";
        options.launcher = [this](const std::string& program,
                                  const std::vector<std::string>& args) {
            // Returning true tells the transport that the program started, while nothing is really
            // run.
            launches_.push_back({program, args});
            return true;
        };
        options.clock = [this] { return clock_; };
        transport_ = std::make_unique<host::DesktopTransport>(options);
    }
    void TearDown() override {
        engine::SettingsStore::shared().close();
        engine::FileUtils::shared().setWritablePath(savedWritable_);
        game::HostBridge::shared().clearCallbacks();
        engine::MainThreadQueue::shared().clear();
        fs::remove_all(root_);
    }
    // The temporary stream closes at the end of the statement, so the bytes can be read as soon as
    // this returns.
    void writeData(const std::string& name, const std::string& bytes) {
        std::ofstream(root_ + "/data/" + name, std::ios::binary) << bytes;
    }
    std::string pictures(const std::string& name) const {
        return root_ + "/Pictures/Boltwick/" + name;
    }

    std::string root_;
    std::string savedWritable_;
    std::vector<Launch> launches_;
    double clock_ = 0;
    // Declared last and therefore destroyed first, while launches_ and clock_, which its two
    // functions reach through this, still exist.
    std::unique_ptr<host::DesktopTransport> transport_;
};

TEST_F(DesktopTransportTest, SavingCopiesAPlainFileNameIntoThePicturesFolder) {
    writeData("Boltwick-3.png", "PNG bytes");
    transport_->deliver(msg::kSaveInPhotoGallery,
                        game::HostParams{{msg::kWidth, "768"},
                                         {msg::kHeight, "1024"},
                                         {msg::kFileName, "Boltwick-3.png"}});
    std::string copied;
    ASSERT_TRUE(engine::FileUtils::readFile(pictures("Boltwick-3.png"), copied));
    EXPECT_EQ(copied, "PNG bytes");
}

TEST_F(DesktopTransportTest, SavingRefusesAnyNameThatIsNotAPlainFileName) {
    fs::create_directories(root_ + "/secret");
    // Seen from the data folder, "../x.png" is this file. It really exists, so the refusal must
    // come from the name and not from a file that cannot be found.
    std::ofstream(root_ + "/x.png") << "outside";
    for (const char* name : {"../x.png", "/etc/passwd", "a/b.png", "..", ".", ""}) {
        // A new capture for each name, so that an earlier refusal cannot count for a later one.
        engine::LogCapture capture;
        transport_->deliver(msg::kSaveInPhotoGallery, game::HostParams{{msg::kFileName, name}});
        bool refused = false;
        for (const auto& line : capture.lines())
            refused |= line.find("refused") != std::string::npos;
        EXPECT_TRUE(refused) << name;
    }
    // Joined to the pictures folder unchecked, "../x.png" would land here. The next two checks
    // cover a copy that kept only the last part of the name.
    EXPECT_FALSE(fs::exists(root_ + "/Pictures/x.png"));
    EXPECT_FALSE(fs::exists(pictures("x.png")));
    EXPECT_FALSE(fs::exists(pictures("passwd")));
}

// The message carries no file name, so the transport has to take picture.png from the data folder
// by itself.
TEST_F(DesktopTransportTest, SharingCopiesPictureAndSaysSharingIsUnavailable) {
    writeData("picture.png", "shared picture");
    engine::LogCapture capture;
    transport_->deliver(msg::kCallFaceBookFromGameScreen,
                        game::HostParams{{msg::kWidth, "768"}, {msg::kHeight, "1024"}});
    std::string copied;
    ASSERT_TRUE(engine::FileUtils::readFile(pictures("picture.png"), copied));
    EXPECT_EQ(copied, "shared picture");
    bool said = false;
    for (const auto& line : capture.lines())
        said |= line.find("not available") != std::string::npos;
    EXPECT_TRUE(said);
}

// The scheme may be in either case, but a web address needs a host and may hold no space or line
// break. Text that starts with a dash is refused as well, since a program could read it as an
// option.
TEST_F(DesktopTransportTest, OnlyWebAddressesAreOpenedAndWithoutAShell) {
    struct Case {
        std::string url;
        bool opened;
    };
    for (const Case& c :
         {Case{"https://example.org/app?id=1&x=2", true}, Case{"HTTP://example.org/", true},
          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
          Case{"-e http://example.org", false}, Case{"http://example.org/a b", false},
          Case{"http://example.org/\n; rm -rf ~", false}, Case{"http://", false},
          Case{"", false}}) {
        // Starts each case from an empty list, so the size is exactly what this one address
        // caused.
        launches_.clear();
        transport_->deliver(msg::kOpenCrossPromoteApp, game::HostParams{{msg::kAppUrl, c.url}});
        ASSERT_EQ(launches_.size(), c.opened ? 1u : 0u) << c.url;
        if (c.opened) {
            EXPECT_EQ(launches_[0].program, "xdg-open");
            // The address is a single argument and unchanged, even with & in it, which a shell
            // would treat as the end of a command.
            EXPECT_EQ(launches_[0].args, std::vector<std::string>{c.url});
        }
    }
}

// The callback is only a signal: the device values travel through the settings store. The handler
// copies them while it runs, which proves that they were written before it was called.
TEST_F(DesktopTransportTest, DeviceKeysAreWrittenBeforeTheCallbackRunsOnTheNextTick) {
    auto& bridge = game::HostBridge::shared();
    std::map<std::string, std::string> seen;
    int calls = 0;
    bridge.addCallback(msg::kCallbackGroup, msg::kCallbackGetInformationOfDevice, nullptr,
                       [&](engine::Ref*, const std::string&) {
                           ++calls;
                           for (const char* key :
                                {keys::kUuid, keys::kDeviceName, keys::kVersionName,
                                 keys::kCurrentDate, keys::kPackageName})
                               seen[key] = engine::SettingsStore::shared().getString(key);
                       });
    transport_->deliver(msg::kGetInformationOfDevice, std::nullopt);
    EXPECT_EQ(calls, 0) << "the host answered inside the send";
    // Stands in for the next tick of the game loop, where queued work runs.
    engine::MainThreadQueue::shared().runPending();
    ASSERT_EQ(calls, 1);
    // The pattern is that of a random (version 4) UUID: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(
        seen[keys::kUuid],
        std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << seen[keys::kUuid];
    EXPECT_FALSE(seen[keys::kDeviceName].empty());
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with "Linux ".
    EXPECT_EQ(seen[keys::kVersionName].rfind("Linux ", 0), 0u) << seen[keys::kVersionName];
    EXPECT_TRUE(std::regex_match(seen[keys::kCurrentDate], std::regex("\\d{4}/\\d{2}/\\d{2}")));
    EXPECT_EQ(seen[keys::kPackageName], "com.boltwick.robotworkshop");

    // The identifier is made once and kept.
    std::string uuid = seen[keys::kUuid];
    // The second request must read the stored identifier back instead of making a new one.
    transport_->deliver(msg::kGetInformationOfDevice, std::nullopt);
    engine::MainThreadQueue::shared().runPending();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen[keys::kUuid], uuid);
}

TEST_F(DesktopTransportTest, AnalyticsSessionsAreLoggedWithTheirDuration) {
    engine::LogCapture capture;
    transport_->deliver(msg::kStartFlurry,
                        game::HostParams{{msg::kScreenName, "Boltwick Main Screen"}});
    // The session began with the clock at 0, so ending it now has to log exactly 2.5 s.
    clock_ = 2.5;
    transport_->deliver(msg::kFinishFlurry,
                        game::HostParams{{msg::kScreenName, "Boltwick Main Screen"}});
    transport_->deliver(msg::kCallAdmob, std::nullopt);
    EXPECT_TRUE(capture.contains("Analytics: session \"Boltwick Main Screen\" started"));
    EXPECT_TRUE(capture.contains("Analytics: session \"Boltwick Main Screen\" ended after 2.5 s"));
    EXPECT_TRUE(capture.contains("Ads: \"calladmob\" ignored, there are no ads on the desktop"));
}

} // namespace
