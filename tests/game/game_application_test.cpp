/*
 * Exercises the life of the application from launch through surface loss, background and return,
 * checking what each step leaves in the settings store, the sound log, the host messages and the
 * game log. Constructing a GameFixture already launches the game, so a test starts on the main
 * menu and moves simulated time with advance or tick. Relaunching keeps the store but starts the
 * change and sound logs afresh, which lets a test tell a new write from an old value. The
 * Director, NotificationCenter and HostBridge are shared, so a test removes what it installs
 * there.
 */
#include "game/app/game_application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/notification_center.h"
#include "engine/services/files.h"
#include "game/app/native_entry.h"
#include "game/app/settings_keys.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/menus/game_selection.h"
#include "game/menus/hello_world.h"
#include "tests/support/game_fixture.h"

namespace {

namespace keys = game::keys;
namespace messages = game::messages;

// Logged by the promotion popup when callToScene creates it.
constexpr const char* kPopupLogLine = "SHow Cros promotion 2";

// The value the launch wrote first under `key` (the main menu's catalogue fetch may change some
// of them right after).
engine::SettingsValue firstWrite(const GameFixture& game, const std::string& key) {
    // Changes are scanned in the order they were made and flush entries are skipped, so a later
    // write under the same key cannot hide the first.
    for (const auto& c : game.storeChanges()) {
        if (!c.flush && c.key == key) return c.value;
    }
    // A missing key fails the test without stopping it; the caller then compares against a
    // default-constructed value.
    ADD_FAILURE() << key << " was not written";
    return {};
}

// Flushes become a marker in the same list, so one comparison fixes both the order of the writes
// and where the flush falls among them.
std::vector<std::string> writtenKeys(const GameFixture& game) {
    std::vector<std::string> written;
    for (const auto& c : game.storeChanges())
        written.push_back(c.flush ? "<flush>" : c.key);
    return written;
}

int musicStarts(const GameFixture& game) {
    int n = 0;
    for (const auto& call : game.sounds()) {
        if (call.op == "playMusic") {
            EXPECT_EQ(call.file, "backgroundSound.mp3");
            EXPECT_EQ(call.loop, true);
            ++n;
        }
    }
    return n;
}

TEST(GameApplication, FirstLaunchSeedsTheStoreStartsTheMusicAndFlushes) {
    GameFixture game;

    // Seeding comes first and ends with the flush; the keys after the marker are the ones a later
    // launch writes again.
    std::vector<std::string> expected(std::begin(keys::kPromotionStrings),
                                      std::end(keys::kPromotionStrings));
    expected.insert(expected.end(), {keys::kSound, keys::kIsFirst, keys::kIsFirstSelection,
                                     keys::kPlayingFirst, "<flush>", keys::kShouldDownloadXml});
    expected.insert(expected.end(), std::begin(keys::kBodyParts), std::end(keys::kBodyParts));
    expected.emplace_back(keys::kFirstTimeAnim);
    std::vector<std::string> written = writtenKeys(game);
    // Stops here if the log is too short, because the resize below would otherwise pad it with
    // empty strings. Resizing also drops writes that follow the launch's own, since the menu may
    // add more.
    ASSERT_GE(written.size(), expected.size());
    written.resize(expected.size());
    EXPECT_EQ(written, expected);

    for (const char* key : keys::kPromotionStrings) {
        EXPECT_EQ(game.store().getString(key), "") << key;
        EXPECT_TRUE(game.wroteKey(key)) << key;
    }
    for (const char* flag : {keys::kSound, keys::kIsFirst, keys::kIsFirstSelection,
                             keys::kPlayingFirst, keys::kShouldDownloadXml, keys::kFirstTimeAnim}) {
        EXPECT_EQ(firstWrite(game, flag), engine::SettingsValue(true)) << flag;
    }
    EXPECT_EQ(musicStarts(game), 1);
    EXPECT_EQ(game.flushCount(), 1);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
}

TEST(GameApplication, LaterLaunchesSeedNothingAndStartMusicOnlyWithSoundOn) {
    GameFixture game;
    game.store().setString(keys::kCpAppName, "Kept");
    game.relaunch();

    for (const char* key : keys::kPromotionStrings)
        EXPECT_FALSE(game.wroteKey(key)) << key;
    for (const char* key :
         {keys::kSound, keys::kIsFirst, keys::kIsFirstSelection, keys::kPlayingFirst}) {
        EXPECT_FALSE(game.wroteKey(key)) << key;
    }
    EXPECT_EQ(game.store().getString(keys::kCpAppName), "Kept");
    EXPECT_EQ(game.flushCount(), 0);
    EXPECT_EQ(musicStarts(game), 1);

    game.store().setBool(keys::kSound, false);
    game.relaunch();
    EXPECT_EQ(musicStarts(game), 0);
    game.advance(5.0);
    EXPECT_EQ(musicStarts(game), 0);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
}

TEST(GameApplication, EveryLaunchResetsThePerRunKeysAndKeepsTheRest) {
    GameFixture game;
    // Body parts are reset to 1, so storing 3 makes a skipped reset visible. The three flags below
    // are stored as false for the same reason, as the launch writes put true.
    for (const char* part : keys::kBodyParts)
        game.store().setInt(part, 3);
    game.store().setInt(keys::kRobotSelect, 2);
    game.store().setInt(keys::kScreenShotNumber, 5);
    game.store().setBool(keys::kFirstTimeAnim, false);
    game.store().setBool(keys::kShouldDownloadXml, false);
    game.store().setBool(keys::kPlayingFirst, false);

    game.relaunch();

    for (const char* part : keys::kBodyParts)
        EXPECT_EQ(game.store().getInt(part), 1) << part;
    EXPECT_EQ(game.store().getInt(keys::kRobotSelect), 2);
    EXPECT_EQ(game.store().getInt(keys::kScreenShotNumber), 5);
    EXPECT_TRUE(game.store().getBool(keys::kFirstTimeAnim));
    EXPECT_EQ(firstWrite(game, keys::kShouldDownloadXml), engine::SettingsValue(true));
    // This flag is written only when the store is first seeded, so a stored false survives a
    // relaunch.
    EXPECT_FALSE(game.store().getBool(keys::kPlayingFirst));
}

TEST(GameApplication, ASecondSurfaceReloadsRenderingWithoutASecondLaunch) {
    GameFixture game;
    game.advance(1.0);
    engine::Scene* menu = engine::Director::shared().getRunningScene();
    std::size_t messagesBefore = game.messages().size();
    std::size_t changesBefore = game.storeChanges().size();
    std::size_t soundsBefore = game.sounds().size();
    int posted = 0;
    // The address of the counter serves as the observer's identity and is also captured by the
    // callback, so the registration must not outlive this local variable.
    engine::NotificationCenter::shared().addObserver(&posted, "event_come_to_foreground",
                                                     [&posted](engine::Ref*) { ++posted; });

    game.recreateSurface();
    game.advance(0.5);

    EXPECT_EQ(posted, 1);
    EXPECT_EQ(engine::Director::shared().getRunningScene(), menu);
    EXPECT_EQ(game.storeChanges().size(), changesBefore);
    EXPECT_EQ(game.sounds().size(), soundsBefore);
    EXPECT_EQ(game.messages().size(), messagesBefore);
    // Reached even when a check above fails, since EXPECT macros do not return; an ASSERT before
    // this line could leave a callback pointing at a dead counter.
    engine::NotificationCenter::shared().removeAllObservers(&posted);
}

TEST(GameApplication, EveryBackgroundSendsOneSessionStopWithAnEmptyDictionary) {
    GameFixture game;
    game.advance(4.0);
    for (int round = 0; round < 2; ++round) {
        game.takeMessages();
        game.pause();
        auto sent = game.takeMessages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].name, messages::kStopSessionInBackground);
        // An empty dictionary and no dictionary are different here: params is optional, and it
        // must be present but hold nothing.
        ASSERT_TRUE(sent[0].params.has_value());
        EXPECT_TRUE(sent[0].params->empty());
        // Stopped: time does not move and nothing plays on.
        double before = engine::Director::shared().totalTime();
        game.advance(1.0);
        EXPECT_EQ(engine::Director::shared().totalTime(), before);
        game.resume();
        game.advance(1.0);
    }
    // On another screen too.
    game.tapNode(game.findOne("Play-Butt-1.png"));
    game.advance(1.5);
    ASSERT_NE(game.screen<game::GameSelection>(), nullptr);
    game.takeMessages();
    game.pause();
    EXPECT_EQ(game.takeMessages().size(), 1u);
}

TEST(GameApplication, BackgroundPausesSoundAndForegroundResumesMusicOnlyWithSoundOn) {
    // Effects are resumed in both cases; the sound setting decides only whether resumeMusic comes
    // before them.
    struct Case {
        bool sound;
        std::vector<std::string> onResume;
    };
    const Case cases[] = {{true, {"resumeMusic", "resumeAllEffects"}},
                          {false, {"resumeAllEffects"}}};
    for (const Case& c : cases) {
        GameFixture game(GameFixture::seeded(c.sound));
        game.advance(1.0);
        game.takeSounds();
        game.pause();
        std::vector<std::string> ops;
        for (const auto& call : game.takeSounds())
            ops.push_back(call.op);
        EXPECT_EQ(ops, (std::vector<std::string>{"pauseMusic", "pauseAllEffects"}));
        game.resume();
        ops.clear();
        for (const auto& call : game.takeSounds())
            ops.push_back(call.op);
        EXPECT_EQ(ops, c.onResume) << "sound " << c.sound;
    }
}

TEST(GameApplication, ForegroundCallsToTheSceneSixSecondsLaterOnlyIfItIsStillShowing) {
    {
        GameFixture game;
        game.advance(4.0);
        game.pause();
        game.resume();
        // 5.9 s after the return nothing may be logged yet, and the further 0.1 s completes the 6
        // s.
        game.advance(5.9);
        EXPECT_FALSE(game.log().contains(kPopupLogLine));
        game.advance(0.1);
        EXPECT_TRUE(game.log().contains(kPopupLogLine));
        game.log().clear();
        game.advance(10.0);
        EXPECT_FALSE(game.log().contains(kPopupLogLine));
    }
    {
        GameFixture game;
        game.advance(4.0);
        game.pause();
        game.resume();
        // Leaves the menu 2 s after the return and then runs to 12 s, well past the 6 s mark, when
        // the menu is no longer the scene being shown.
        game.advance(2.0);
        game.tapNode(game.findOne("Play-Butt-1.png"));
        game.advance(10.0);
        EXPECT_NE(game.screen<game::GameSelection>(), nullptr);
        EXPECT_FALSE(game.log().contains(kPopupLogLine));
    }
}

TEST(GameApplication, StayingSixSecondsShowsThePopupOnceOnTopOfTheScreen) {
    GameFixture game(GameFixture::seeded(true, [](engine::SettingsStore& store) {
        store.setString(keys::kAppToShowName, "Gear Garage");
        store.setString(keys::kAppToShowUrl, "https://example.com/apps/gear-garage");
        store.setString(keys::kAppToShowImageBuffer,
                        engine::FileUtils::shared().fullPathForFilename("Logo.png"));
    }));
    game.advance(4.0);
    game.pause();
    game.resume();
    // Stops one tick short of 6 s and then takes that tick, which pins the popup's appearance to a
    // single frame.
    game.advance(6.0 - engine::Director::kTickSeconds);
    EXPECT_TRUE(game.find("cp_popup_bg.png").empty());
    game.advance(engine::Director::kTickSeconds);
    auto panels = game.find("cp_popup_bg.png");
    ASSERT_EQ(panels.size(), 1u);
    engine::Node* popup = panels[0]->getParent();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), engine::Director::shared().getActiveScene());
    EXPECT_EQ(popup->getLocalZOrder(), game::GameApplication::kPopupZOrder);
    // Being the last child matters as well as the z-order: the popup has to come after the scene's
    // other nodes.
    EXPECT_EQ(popup->getParent()->getChildren().back(), popup);
    game.advance(10.0);
    EXPECT_LE(game.find("cp_popup_bg.png").size(), 1u);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
}

TEST(GameApplication, EveryReturnSchedulesAPopupOfItsOwnEvenWithinTheSixSeconds) {
    GameFixture game(GameFixture::seeded(true, [](engine::SettingsStore& store) {
        store.setString(keys::kAppToShowName, "Gear Garage");
        store.setString(keys::kAppToShowImageBuffer,
                        engine::FileUtils::shared().fullPathForFilename("Logo.png"));
    }));
    auto popupsCreated = [&] {
        const auto& lines = game.log().lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find(kPopupLogLine) != std::string::npos;
        });
    };
    game.advance(4.0);
    game.pause();
    game.resume();
    game.advance(2.0);
    game.pause();
    game.resume();
    // The first return's popup comes 6 s after it, the second's 6 s after the second.
    game.advance(4.0);
    EXPECT_EQ(popupsCreated(), 1);
    // Taking the first return as 0 s, the second is at 2 s: the checks fall at 6 s, one tick
    // before 8 s, and at 8 s.
    game.advance(2.0 - engine::Director::kTickSeconds);
    EXPECT_EQ(popupsCreated(), 1);
    game.tick();
    EXPECT_EQ(popupsCreated(), 2);
    game.advance(10.0);
    EXPECT_EQ(popupsCreated(), 2);
}

TEST(GameApplication, AReturnDuringASlideCallsToTheScreenBeingShown) {
    GameFixture game;
    game.advance(4.0);
    game.tapNode(game.findOne("Play-Butt-1.png"));
    // One tick starts the slide without finishing it, so the return happens while both screens are
    // involved. The call must go to the incoming one, which is still showing 6 s later.
    game.tick();
    ASSERT_TRUE(engine::Director::shared().isInTransition());
    game.pause();
    game.resume();
    game.advance(6.0 - engine::Director::kTickSeconds);
    EXPECT_FALSE(game.log().contains(kPopupLogLine));
    game.advance(engine::Director::kTickSeconds);
    EXPECT_TRUE(game.log().contains(kPopupLogLine));
    EXPECT_NE(game.screen<game::GameSelection>(), nullptr);
}

TEST(GameApplication, PauseAndResumeBeforeTheFirstSurfaceAreIgnored) {
    // An application object of an earlier process start may still exist; without a surface the
    // entries must not reach it.
    { GameFixture earlier; }
    auto transport = std::make_unique<host::RecordingTransport>();
    // Ownership moves to the bridge on the next line, so this raw pointer is good for reading only
    // until the transport is replaced at the end.
    host::RecordingTransport* sent = transport.get();
    game::HostBridge::shared().setTransport(std::move(transport));

    game::appResume();
    game::appPause();

    EXPECT_TRUE(sent->messages().empty());
    // Had the pause reached the director, it would no longer be animating; the missing view and
    // scene show that resume did not start anything either.
    EXPECT_TRUE(engine::Director::shared().isAnimating());
    EXPECT_FALSE(engine::Director::shared().hasView());
    EXPECT_EQ(engine::Director::shared().getRunningScene(), nullptr);
    game::HostBridge::shared().setTransport(nullptr);
}

} // namespace
