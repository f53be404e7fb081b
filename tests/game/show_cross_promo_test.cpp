/*
 * Drives the cross-promotion popup inside a simulated game, from the return out of the background
 * until it leaves the screen. `prepared` seeds the settings store and the picture file,
 * GameFixture starts a game on them, `returnAndWait` lets the delay pass and `popupOnScreen` looks
 * for the result in the running scene. The tests then tap its buttons and check scene nodes, host
 * messages, stored app strings, log lines and the requests that reached PromoWorld's server. A
 * PromoWorld is made before its game, because the seeded store holds an address on that server.
 */
#include "game/promo/show_cross_promo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/scene/label.h"
#include "engine/scene/scene.h"
#include "engine/services/files.h"
#include "game/menus/game_selection.h"
#include "game/menus/hello_world.h"
#include "game/workshop/cell_robot.h"
#include "game/workshop/hammer_robot.h"
#include "tests/game/promo_world.h"
#include "tests/support/game_fixture.h"

namespace {

namespace keys = game::keys;
// One step of the director's clock, a sixtieth of a second by the figures below. Subtracting it
// from a delay stops one step short, so the next tick is the one that has to act.
constexpr double kTick = engine::Director::kTickSeconds;
constexpr const char* kShownName = "Gear Garden";
constexpr const char* kShownLink = "https://example.com/apps/gear-garden";

// The popup on the screen being shown, or null.
game::ShowCrossPromo* popupOnScreen() {
    engine::Scene* scene = engine::Director::shared().getActiveScene();
    if (!scene) return nullptr;
    // Looks at the scene's direct children and no deeper, so a popup attached under another node
    // would count as not shown.
    for (engine::Node* child : scene->getChildren()) {
        if (auto* popup = dynamic_cast<game::ShowCrossPromo*>(child)) return popup;
    }
    return nullptr;
}

// A store from an earlier run: a catalogue of one other app (so the next pick is visible) and
// `name` prepared for showing with the picture `imageFile` in the writable directory, written
// there with `imageBytes` unless those are empty.
GameFixture::Options prepared(PromoWorld& world, const std::string& name = kShownName,
                              const std::string& imageFile = "img5.png",
                              const std::string& imageBytes = pngBytes(0xFF30A050, 300),
                              const std::function<void(engine::SettingsStore&)>& more = {}) {
    // Taken out here so that the seeding function below captures a plain string by value and needs
    // no reference to `world` when it runs.
    std::string imageUrl = world.server.url("/images/kite");
    return GameFixture::seeded(true, [=](engine::SettingsStore& store) {
        store.setInt(keys::kRobotSelect, 1);
        store.setString(keys::kCpAppName, "Kite Workshop");
        store.setString(keys::kCpAppUrl, "https://example.com/apps/kite");
        store.setString(keys::kCpAppPromo, "Fly kites.");
        store.setString(keys::kCpAppImageUrl, imageUrl);
        store.setString(keys::kAppToShowName, name);
        store.setString(keys::kAppToShowUrl, kShownLink);
        store.setString(keys::kAppToShowPromo, "Grow flowers from springs and cogs.");
        store.setString(keys::kAppToShowImageUrl, "http://unused.example/gear.png");
        // Built when the seeding function runs, so the stored path and the file written below
        // agree on the writable directory in use at that moment.
        std::string path = engine::FileUtils::shared().writablePath() + imageFile;
        store.setString(keys::kAppToShowImageBuffer, path);
        if (!imageBytes.empty()) engine::FileUtils::writeFileAtomically(path, imageBytes);
        // Runs last, so a test can overwrite what was set above. The check is needed because
        // calling an empty std::function throws.
        if (more) more(store);
    });
}

// Back from the background, then the 6.0 s until the popup is due; true when it showed.
bool returnAndWait(GameFixture& game) {
    // The delay counts from the return, so time a test advanced before this call does not shorten
    // the wait.
    game.pause();
    game.resume();
    game.advance(6.0);
    return popupOnScreen() != nullptr;
}

struct ScreenCase {
    const char* what;
    // Runs on a game that has already started on the main menu; an empty function therefore tests
    // the main menu itself.
    std::function<void(GameFixture&)> open;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << c.what;
}

class PopupOver : public ::testing::TestWithParam<ScreenCase> {};

// Pins the delay to a single tick, then follows the panel's entrance and the choice of the next
// app.
TEST_P(PopupOver, AppearsSixSecondsAfterAReturnOnTopOfTheRunningScreen) {
    PromoWorld world;
    world.server.setImage({200, pngBytes(0xFF0000FF), "image/png"});
    GameFixture game(prepared(world));
    GetParam().open(game);
    game.advance(2.0);
    // Remembered before the trip to the background, to prove below that the popup joins this scene
    // and does not replace it.
    engine::Scene* scene = engine::Director::shared().getActiveScene();
    game.pause();
    game.resume();
    // Stops one tick before the popup is due: nothing may show yet, and the single tick that
    // follows has to bring it.
    game.advance(6.0 - kTick);
    EXPECT_EQ(popupOnScreen(), nullptr);
    game.tick();
    game::ShowCrossPromo* popup = popupOnScreen();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), scene);
    EXPECT_EQ(scene->getChildren().back(), popup);
    // The largest 32-bit signed integer, so no sibling can have a higher order and be drawn over
    // the popup.
    EXPECT_EQ(popup->getLocalZOrder(), 2147483647);
    EXPECT_TRUE(game.log().contains("SHow Cros promotion 2"));
    ASSERT_NE(game.findOne("cp_transparent_bg.png"), nullptr);
    EXPECT_TRUE(game.isVisibleInTree(game.findOne("cp_transparent_bg.png")));

    // The panel rises from below the bottom edge past the middle, then settles on it.
    const float h = game.windowSize().height;
    engine::Sprite* panel = popup->panel();
    const float panelHeight = panel->boundingBox().size.height;
    // The tick that shows the popup also moves the panel by its first step. The rise goes from 0.6
    // panel heights below the bottom edge to 0.52 of the window height in 0.6 s, so one tick
    // covers 1/36 of that distance.
    EXPECT_NEAR(panel->getPosition().y,
                -0.6f * panelHeight +
                    (0.52f * h + 0.6f * panelHeight) * static_cast<float>(kTick / 0.6),
                1.0);
    // The first tick of the rise is already spent, so this ends the 0.6 s exactly at the
    // overshoot; the 0.07 s after it bring the panel down from 0.52 to 0.5.
    game.advance(0.6 - kTick);
    EXPECT_NEAR(panel->getPosition().y, 0.52f * h, 0.5);
    game.advance(0.07);
    EXPECT_NEAR(panel->getPosition().y, 0.5f * h, 0.5);
    EXPECT_FLOAT_EQ(panel->getPosition().x, 0.5f * game.windowSize().width);

    // Showing it drew the next app and fetched its picture.
    EXPECT_EQ(PromoWorld::storedNext()[0], "Kite Workshop");
    ASSERT_TRUE(settleHttp(game));
    EXPECT_EQ(world.server.targetsUnder("/images/kite").size(), 1u);
    // The answer to the picture request for the next app must not disturb the popup that is still
    // showing the current one.
    EXPECT_NE(popupOnScreen(), nullptr);
}

// The last argument turns `what` into a part of the test's name, where GoogleTest accepts letters,
// digits and underscores, so a new case needs a `what` without spaces.
INSTANTIATE_TEST_SUITE_P(Screens, PopupOver,
                         ::testing::Values(ScreenCase{"MainMenu", [](GameFixture&) {}},
                                           ScreenCase{"BatteryCellStation",
                                                      [](GameFixture& game) {
                                                          game.runScene(game::CellRobot::scene());
                                                      }},
                                           ScreenCase{"HammerStation",
                                                      [](GameFixture& game) {
                                                          game.runScene(game::HammerRobot::scene());
                                                      }}),
                         [](const auto& info) { return std::string(info.param.what); });

// Leaves the main menu 3 s into the 6 s delay and then waits well past the moment the popup was
// due.
TEST(ShowCrossPromo, AScreenChangeWithinTheDelayShowsNothing) {
    PromoWorld world;
    GameFixture game(prepared(world));
    game.advance(4.0);
    game.pause();
    game.resume();
    game.advance(3.0);
    game.tapNode(game.findOne("Play-Butt-1.png"));
    game.advance(10.0);
    EXPECT_NE(game.screen<game::GameSelection>(), nullptr);
    EXPECT_EQ(popupOnScreen(), nullptr);
    // The line is logged when the delay ends, even if there is nothing to show, so its absence
    // means the delayed step never ran. The app prepared for showing also keeps its place for a
    // later return.
    EXPECT_FALSE(game.log().contains("SHow Cros promotion 2"));
    EXPECT_EQ(PromoWorld::storedNext()[0], kShownName);
}

TEST(ShowCrossPromo, OkWhileThePanelRisesOpensTheAppReportsTheDownloadAndClosesAtOnce) {
    PromoWorld world;
    world.server.setImage({200, pngBytes(), "image/png"});
    game::PromoConfig::shared().downloadBrandId = "brand 9";
    // The name and the device values carry spaces, reserved characters and non-ASCII letters, so
    // that joining them into a query without encoding would give a different request.
    GameFixture game(prepared(world, "Gear & Garden=Fün", "img5.png", pngBytes(0xFF30A050, 300),
                              [](engine::SettingsStore& store) {
                                  store.setString(keys::kUuid, "ab cd&x=1");
                                  store.setString(keys::kDeviceName, "Pixel 7 Pro");
                                  store.setString(keys::kVersionName, "14 (Über)");
                                  store.setString(keys::kCurrentDate, "2026/12/23 09:00");
                                  store.setString(keys::kPackageName, "com.example.boltwick");
                              }));
    ASSERT_TRUE(returnAndWait(game));
    // Half of the 0.6 s rise, so the button is pressed while the panel is still moving.
    game.advance(0.3);
    engine::Node* ok = game.findOne("cp_ok_button.png");
    ASSERT_NE(ok, nullptr);
    // Empties the list of host messages, so that the exact count below covers the tap alone.
    game.takeMessages();
    game.tapNode(ok);

    // Checked without advancing the clock after the tap: OK removes the popup with no exit
    // animation, unlike the other button.
    EXPECT_EQ(popupOnScreen(), nullptr);
    EXPECT_EQ(game.findOne("cp_popup_bg.png"), nullptr);
    auto sent = game.takeMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "openCrossPromoteApp");
    EXPECT_EQ(sent[0].params, (game::HostParams{{"appURL", kShownLink}}));

    ASSERT_TRUE(settleHttp(game));
    auto reports = world.server.targetsUnder("/download.php");
    ASSERT_EQ(reports.size(), 1u);
    // Each value is percent-encoded byte by byte in UTF-8: a space becomes %20, & becomes %26, =
    // becomes %3D and ü becomes the two bytes %C3%BC. The comparison also fixes the order of the
    // parameters.
    EXPECT_EQ(reports[0],
              "/download.php?user_id=ab%20cd%26x%3D1&device_name=Pixel%207%20Pro"
              "&os_version=14%20%28%C3%9Cber%29&downloaded=Gear%20%26%20Garden%3DF%C3%BCn"
              "&current_date=2026%2F12%2F23%2009%3A00&bundle_id=com.example.boltwick"
              "&platform=IOS&brand_id=brand%209");
    EXPECT_TRUE(game.log().contains("response code: 200"));
    // Longer than what was left of the rise, so an action still running after the removal would
    // come to light here.
    game.advance(1.0);
    EXPECT_EQ(popupOnScreen(), nullptr);
}

struct LinkCase {
    const char* what;
    std::string link;
    // True expects a popup whose OK button passes the link to the host; false expects no popup and
    // a logged refusal.
    bool forwarded;
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.what;
}

class StoreLink : public ::testing::TestWithParam<LinkCase> {};

// The link comes from the server's catalogue through the real HTTP client; only a store's link
// gets a popup, and OK hands it over unchanged.
TEST_P(StoreLink, IsForwardedOnlyWhenItIsAStoresLink) {
    const LinkCase& c = GetParam();
    PromoWorld world;
    world.server.setCatalogue({200, catalogueXml({{kShownName, c.link, "Grow flowers.",
                                                   world.server.url("/images/g")}})});
    world.server.setImage({200, pngBytes(0xFF30A050, 300), "image/png"});
    // Starts without a prepared store, so the name, link and picture have to arrive through the
    // catalogue download.
    GameFixture game;
    PromoWorld::answerDeviceInformation();
    ASSERT_TRUE(settleHttp(game));
    // The link is kept exactly as it was served, even one that will be refused. The decision falls
    // later, when the popup is due, so the checks below depend on this precondition.
    ASSERT_EQ(game.store().getString(keys::kAppToShowUrl), c.link) << "stored as served";
    game.takeMessages();

    bool shown = returnAndWait(game);
    EXPECT_EQ(shown, c.forwarded);
    const std::string refusal = std::string("Promotion: the link of ") + kShownName + " is refused";
    bool logged = false;
    // Compares only the beginning of each line, because `rfind` with position 0 can match nowhere
    // else; what follows the refusal text is left open.
    for (const std::string& line : game.log().lines())
        logged |= line.rfind(refusal, 0) == 0;
    EXPECT_EQ(logged, !c.forwarded);
    if (shown) {
        // Lets the entrance of 0.67 s finish, so the button is at rest when it is tapped.
        game.advance(1.0);
        game.tapNode(game.findOne("cp_ok_button.png"));
    } else {
        EXPECT_EQ(game.findOne("cp_transparent_bg.png"), nullptr);
    }
    auto opened = game.messagesNamed(game::messages::kOpenCrossPromoteApp);
    // Asserted before the element is read, since indexing an empty list would be undefined
    // behaviour.
    ASSERT_EQ(opened.size(), c.forwarded ? 1u : 0u);
    if (c.forwarded) {
        EXPECT_EQ(opened[0].params, (game::HostParams{{"appURL", c.link}}));
    }
}

// The accepted cases cover web and store schemes, with upper case and a port allowed. The refused
// ones differ in one respect each: another scheme or none, a control character, a space, a
// non-ASCII byte, or a host that is missing or unclear. In UserInfo the text before the @ is a
// user name and the real host comes after it; in NoHost the third slash already begins the path.
// BackslashHost is refused because some URL readers take a backslash for a slash and would see a
// different host.
INSTANTIATE_TEST_SUITE_P(
    Schemes, StoreLink,
    ::testing::Values(
        LinkCase{"Https", "https://play.google.com/store/apps/details?id=com.example.gear", true},
        LinkCase{"Http", "http://example.com/apps/gear", true},
        LinkCase{"UpperCaseWithPort", "HTTPS://Example.COM:8443/gear", true},
        LinkCase{"Market", "market://details?id=com.example.gear", true},
        LinkCase{"ItmsApps", "itms-apps://apps.apple.com/app/id1234567", true},
        LinkCase{"Javascript", "javascript:alert(1)", false},
        LinkCase{"Intent", "intent://scan/#Intent;scheme=zxing;end", false},
        LinkCase{"File", "file:///data/data/com.example/settings.sqlite", false},
        LinkCase{"Tel", "tel:+15551234567", false}, LinkCase{"Sms", "sms:+15551234567", false},
        LinkCase{"Data", "data:text/html;base64,PHNjcmlwdD4=", false},
        LinkCase{"Newline", "https://example.com/\nforged", false},
        LinkCase{"UserInfo", "https://example.com@evil.example/", false},
        LinkCase{"Space", "https://example.com/gear garden", false},
        LinkCase{"Tab", "https://example.com\t/", false},
        LinkCase{"Escape", "https://example.com/\x1b[2J", false},
        LinkCase{"NonAscii", "https://ex\xC3\xA4mple.com/", false},
        LinkCase{"MarketWithoutHost", "market:details?id=com.example.gear", false},
        LinkCase{"NoHost", "https:///gear", false},
        LinkCase{"BackslashHost", "https://example.com\\evil.example/", false},
        LinkCase{"NoScheme", "example.com/gear", false}),
    [](const auto& info) { return std::string(info.param.what); });

// The popup has done its work once the link is handed over, so a 503 answer to the report leaves
// two log lines and changes nothing on the screen.
TEST(ShowCrossPromo, AFailedDownloadReportIsOnlyLogged) {
    PromoWorld world;
    world.server.setDownload({503, "busy", "text/plain"});
    GameFixture game(prepared(world));
    ASSERT_TRUE(returnAndWait(game));
    game.advance(1.0);
    game.tapNode(game.findOne("cp_ok_button.png"));
    ASSERT_TRUE(settleHttp(game));
    EXPECT_TRUE(game.log().contains("response code: 503"));
    EXPECT_TRUE(game.log().contains("response failed"));
    EXPECT_EQ(popupOnScreen(), nullptr);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
}

TEST(ShowCrossPromo, NotNowPressedTwiceSendsThePanelAwayOnceAndRemovesThePopupOnce) {
    PromoWorld world;
    GameFixture game(prepared(world));
    ASSERT_TRUE(returnAndWait(game));
    game.advance(1.0);
    game::ShowCrossPromo* popup = popupOnScreen();
    engine::Sprite* panel = popup->panel();
    const float h = game.windowSize().height;
    // The mirror image of the start position: the panel's middle ends 0.6 panel heights above the
    // top edge, which puts the whole panel out of sight.
    const float gone = h + 0.6f * panel->boundingBox().size.height;
    game.takeMessages();

    game.tapNode(game.findOne("cp_notnow_button.png"));
    // 0.07 s is 4.2 ticks: four ticks bring the panel down nearly to 0.48 of the height.
    for (int i = 0; i < 4; ++i)
        game.tick();
    // The dip from 0.5 to 0.48 of the height takes 4.2 ticks, so after four of them 0.2/4.2 of it
    // remains. On a window 1000 high that is 480 + 0.95.
    EXPECT_NEAR(panel->getPosition().y, 0.48f * h + 0.2f / 4.2f * 0.02f * h, 0.1);
    game.advance(0.1);
    // The second tap needs the popup still there and leaving, ten ticks into its exit.
    ASSERT_EQ(popupOnScreen(), popup);
    game.tapNode(game.findOne("cp_notnow_button.png"));
    // Still on the first exit: a restarted one would end 0.17 s later than this.
    game.advance(0.5 - kTick);
    EXPECT_EQ(popupOnScreen(), popup);
    // At this point 0.65 s of the 0.67 s exit have passed. The missing 0.02 s are about 3% of the
    // 0.6 s flight, within the 6% allowed.
    EXPECT_NEAR(panel->getPosition().y, gone, 0.06 * (gone - 0.48f * h));
    // The whole exit is 40.2 ticks long: 39 had passed at the checks above, and 41 have passed
    // after this.
    game.advance(2 * kTick);
    EXPECT_EQ(popupOnScreen(), nullptr);
    EXPECT_EQ(game.findOne("cp_transparent_bg.png"), nullptr);
    game.advance(1.0);
    // Nothing was sent to the host since the list was emptied before the first tap, so declining
    // neither opens the app nor reports a download.
    EXPECT_TRUE(game.takeMessages().empty());
    EXPECT_TRUE(world.server.targetsUnder("/download.php").empty());
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
}

TEST(ShowCrossPromo, NotNowWhileThePanelRisesTurnsItStraightAroundAndRemovesThePopup) {
    PromoWorld world;
    GameFixture game(prepared(world));
    ASSERT_TRUE(returnAndWait(game));
    game.advance(0.3);
    game::ShowCrossPromo* popup = popupOnScreen();
    engine::Sprite* panel = popup->panel();
    const float h = game.windowSize().height;
    const float risen = panel->getPosition().y;
    // Makes sure the panel is still below the turning point; otherwise heading for 0.48 of the
    // height would move it down and the next check would mean nothing.
    ASSERT_LT(risen, 0.48f * h);
    game.tapNode(game.findOne("cp_notnow_button.png"));
    // The rise is dropped: the panel heads for 0.48 of the height and then past the top edge.
    game.tick();
    EXPECT_GT(panel->getPosition().y, risen);
    // Counts from 1 because one tick is already spent. After four of the 4.2 ticks at most 0.2/4.2
    // of the way from `risen` is left, whereas a rise that went on would be far from there.
    for (int i = 1; i < 4; ++i)
        game.tick();
    EXPECT_NEAR(panel->getPosition().y, 0.48f * h, 0.2f / 4.2f * (0.48f * h - risen) + 0.1f);
    // Together with the four ticks above this makes 39 of the exit's 40.2, so the popup is still
    // there; two more ticks take it past the end.
    game.advance(0.6 - kTick);
    EXPECT_EQ(popupOnScreen(), popup);
    game.advance(2 * kTick);
    EXPECT_EQ(popupOnScreen(), nullptr);
    EXPECT_TRUE(game.messagesNamed("openCrossPromoteApp").empty());
}

struct NothingCase {
    const char* what;
    std::string name;
    std::string imageBytes; // Empty: no file at the stored path.
};

void PrintTo(const NothingCase& c, std::ostream* out) {
    *out << c.what;
}

class NothingToShow : public ::testing::TestWithParam<NothingCase> {};

// Covers the returns where the delay runs out but the prepared app cannot be shown.
TEST_P(NothingToShow, LeavesNothingOnScreenAndPicksNoNextApp) {
    const NothingCase& c = GetParam();
    PromoWorld world;
    GameFixture game(prepared(world, c.name, "img9.png", c.imageBytes));
    // Both are baselines taken before the return: the app strings as seeded, and how many store
    // changes the start of the game had already made.
    const auto next = PromoWorld::storedNext();
    const auto writes = game.storeChanges().size();
    game.advance(2.0);
    game.pause();
    game.resume();
    game.advance(6.0);
    // Proves that the delayed step did run, so the empty screen comes from its own checks and not
    // from a lost timer.
    EXPECT_TRUE(game.log().contains("SHow Cros promotion 2"));
    EXPECT_EQ(popupOnScreen(), nullptr);
    EXPECT_EQ(game.findOne("cp_transparent_bg.png"), nullptr);
    EXPECT_EQ(game.findOne("cp_popup_bg.png"), nullptr);
    EXPECT_EQ(PromoWorld::storedNext(), next);
    // Looks only at changes made after the baseline. This also catches an app string that was
    // changed and put back, which the comparison above would miss.
    for (std::size_t i = writes; i < game.storeChanges().size(); ++i)
        EXPECT_NE(game.storeChanges()[i].key.rfind("APPP_", 0), 0u) << game.storeChanges()[i].key;
    ASSERT_TRUE(settleHttp(game));
    EXPECT_TRUE(world.server.targets().empty());
    // Longer than the delay itself, so a second attempt without a new return would show up.
    game.advance(7.0);
    EXPECT_EQ(popupOnScreen(), nullptr);
}

// Each case spoils one thing: the picture cases keep a good name and the name cases keep a good
// picture, so a failure points at a single check.
INSTANTIATE_TEST_SUITE_P(Cases, NothingToShow,
                         ::testing::Values(NothingCase{"ImageFileMissing", kShownName, ""},
                                           NothingCase{"ImageFileNotAPicture", kShownName,
                                                       "not a picture at all"},
                                           NothingCase{"NameOfThreeCharacters", "Abc", pngBytes()},
                                           NothingCase{"NoName", "", pngBytes()}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ShowCrossPromo, TheMenusOfTheScreenBeneathKeepWorking) {
    PromoWorld world;
    GameFixture game(prepared(world));
    game.advance(4.0);
    ASSERT_TRUE(returnAndWait(game));
    game.advance(1.0);
    ASSERT_NE(popupOnScreen(), nullptr);
    game.takeMessages();
    // This button lies on the screen beneath, so the tap gets through only if the popup does not
    // swallow touches. The popup then goes away together with its scene.
    game.tapNode(game.findOne("Play-Butt-1.png"));
    game.advance(1.5);
    EXPECT_NE(game.screen<game::GameSelection>(), nullptr);
    EXPECT_EQ(popupOnScreen(), nullptr);
    // Guards the call of `back()` below, which is undefined on an empty list. The last message is
    // the one that matters, as earlier ones may have closed other sessions.
    ASSERT_FALSE(game.messagesNamed("finishFlurry").empty());
    EXPECT_EQ(game.messagesNamed("finishFlurry").back().params->at("screenName"),
              "Boltwick Main Screen");
}

// The name and the text are drawn at the design's sizes on the window (25 and 20 of its 728
// units across), whatever the panel's own scale: at twice the size on a 1536 x 2048 tablet the
// name broke into two lines and the text was cut off.
TEST(ShowCrossPromo, TheNameAndTheTextAreDrawnAtTheirSizesOnEveryWindow) {
    for (engine::Size window :
         {engine::Size{768, 1024}, engine::Size{1536, 2048}, engine::Size{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(window.width)) + " wide");
        PromoWorld world;
        // World, store and game are made anew for each window, so no popup or stored app carries
        // over from the previous size.
        GameFixture::Options options = prepared(world);
        options.windowSize = window;
        GameFixture game(options);
        game.advance(4.0);
        ASSERT_TRUE(returnAndWait(game));
        engine::Node* panel = game.findOne("cp_popup_bg.png");
        ASSERT_NE(panel, nullptr);
        std::vector<float> drawnSizes;
        for (engine::Node* child : panel->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) {
                // The width on the window divided by the label's own width gives the combined
                // scale of the label and its parents, which turns the font size into the size
                // actually drawn.
                float onWindow = game.worldBox(label).size.width / label->getBox().width;
                drawnSizes.push_back(label->getFontSize() * onWindow);
            }
        }
        // On a window 1536 wide this is about 2.11, so the name has to be drawn at about 52.7 and
        // the text at about 42.2.
        const float perUnit = window.width / 728.0f;
        // The sizes follow the order of the panel's children, so the name has to be added before
        // the text, and another label placed directly on the panel would fail here.
        ASSERT_EQ(drawnSizes.size(), 2u);
        EXPECT_NEAR(drawnSizes[0], 25 * perUnit, 0.01f * 25 * perUnit) << "the name";
        EXPECT_NEAR(drawnSizes[1], 20 * perUnit, 0.01f * 20 * perUnit) << "the text";
    }
}

TEST(ShowCrossPromo, ShowsTheAppPictureNameAndButtonsOverADimmedScreen) {
    PromoWorld world;
    GameFixture game(prepared(world));
    game.advance(4.0);
    // Taken before the return, as the undimmed picture to compare with.
    const engine::Image before = game.frame();
    ASSERT_TRUE(returnAndWait(game));
    game.advance(1.0);
    const engine::Image after = game.frame();
    // Saves a picture for viewing when the variable is set; the checks do not depend on it.
    if (const char* dir = std::getenv("BOLTWICK_SHOTS_DIR"))
        game.saveFrame(std::string(dir) + "/promo_popup.png");

    // A corner of the screen beneath is dimmed, not hidden.
    auto brightness = [](std::uint32_t p) {
        return engine::redOf(p) + engine::greenOf(p) + engine::blueOf(p);
    };
    EXPECT_LT(brightness(after.pixel(5, 5)), brightness(before.pixel(5, 5)));
    EXPECT_GT(brightness(after.pixel(5, 5)), 0);

    // The app's picture (a green square) sits on the panel, near its upper left corner.
    engine::Node* panel = game.findOne("cp_popup_bg.png");
    ASSERT_NE(panel, nullptr);
    engine::Rect box = game.worldBox(panel);
    const float h = game.windowSize().height;
    int x = static_cast<int>(box.origin.x + 0.1f * box.size.width);
    // World coordinates grow upwards while image rows count from the top, so the height is
    // flipped: on a window 1000 high a point at 700 lies in row 300.
    int y = static_cast<int>(h - (box.origin.y + 0.82f * box.size.height));
    std::uint32_t picture = after.pixel(x, y);
    // The seeded picture is filled with 0xFF30A050, which is alpha FF, red 30, green A0 and blue
    // 50; the tolerance of 8 leaves room for scaling and blending.
    EXPECT_NEAR(engine::redOf(picture), 0x30, 8);
    EXPECT_NEAR(engine::greenOf(picture), 0xA0, 8);
    EXPECT_NEAR(engine::blueOf(picture), 0x50, 8);
    ASSERT_NE(game.findOne("cp_ok_button.png"), nullptr);
    ASSERT_NE(game.findOne("cp_notnow_button.png"), nullptr);
    EXPECT_TRUE(box.containsPoint(game.worldCenter(game.findOne("cp_ok_button.png"))));
}

} // namespace
