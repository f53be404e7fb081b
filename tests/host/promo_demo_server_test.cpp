/*
 * Runs the demo promotion server on the loopback and checks it from both ends. A plain HTTP client
 * first reads the catalogue, follows its image addresses and decodes the pictures. Later the whole
 * game is pointed at the server through the shared promotion settings, fetches an app and shows
 * its panel after a pause and resume. Those settings belong to the whole process, so that test
 * puts the defaults back once its game is gone.
 */
#include "host/desktop/promo_demo_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <pugixml.hpp>

#include <set>
#include <string>
#include <vector>

#include "engine/base/work_queue.h"
#include "engine/core/director.h"
#include "engine/render/image.h"
#include "engine/services/http_client.h"
#include "game/app/settings_keys.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/promo/promo_config.h"
#include "game/promo/show_cross_promo.h"
#include "host/desktop/options.h"
#include "tests/support/game_fixture.h"

namespace {

TEST(PromoDemoServer, ServesThreeSampleAppsWhosePicturesDecode) {
    host::PromoDemoServer server;
    ASSERT_TRUE(server.start());
    const std::string base = server.baseUrl();
    ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u);

    httplib::Client client(base);
    auto catalogue = client.Get("/cpp.php?user_id=X&platform=Android");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->status, 200);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(catalogue->body.c_str()));
    // A set drops repeated names, so the count of three below holds only if the three apps are
    // named differently.
    std::set<std::string> names;
    for (pugi::xml_node app : document.child("xml").first_child().children("game")) {
        names.insert(app.child("name").text().get());
        EXPECT_EQ(std::string(app.child("url").text().get()).rfind("https://example.com/", 0), 0u);
        EXPECT_STRNE(app.child("promotext").text().get(), "");
        // Image addresses are absolute, while the client wants a path. Checking the prefix first
        // makes the cut exact: the base followed by "/images/1.png" leaves "/images/1.png".
        std::string image = app.child("image").text().get();
        ASSERT_EQ(image.rfind(base, 0), 0u) << image;
        auto picture = client.Get(image.substr(base.size()));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->status, 200);
        EXPECT_FALSE(
            engine::Image::decode(picture->body.data(), picture->body.size(), image).empty());
    }
    EXPECT_EQ(names.size(), 3u);
    auto missing = client.Get("/images/9.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    auto report = client.Get("/download.php?user_id=X&platform=IOS");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, 200);
}

// A game that quits at once stops the server before its thread may have begun to listen; the
// stop must not be lost (the binary would hang at exit).
TEST(PromoDemoServer, AStopRightAfterTheStartEndsTheServer) {
    // The race depends on thread timing, so one round could miss it. A lost stop shows up as a
    // hang here, not as a failed expectation.
    for (int i = 0; i < 50; ++i) {
        host::PromoDemoServer server;
        ASSERT_TRUE(server.start());
        server.stop();
    }
}

TEST(PromoDemoServer, TheFlagAsksForIt) {
    host::Options options;
    std::string error;
    const char* argv[] = {"boltwick", "--promo-demo"};
    ASSERT_TRUE(host::OptionsParser::parse(2, argv, options, error)) << error;
    EXPECT_TRUE(options.promoDemo);
}

TEST(PromoDemoServer, AReturnToTheForegroundShowsOneOfItsAppsOverTheMainMenu) {
    host::PromoDemoServer server;
    ASSERT_TRUE(server.start());
    game::PromoConfig::shared().server = server.baseUrl();
    {
        GameFixture game;
        ASSERT_TRUE(
            game::HostBridge::shared().call(game::messages::kCallbackGetInformationOfDevice, "{}"));
        auto& http = engine::HttpClient::shared();
        // One finished download can queue a handler that starts another, so both counts are
        // checked again after every tick. At least two passes run even if all looks idle at first,
        // and ten passes bound a chain that never settles.
        for (int i = 0; i < 10 && (http.inFlightCount() > 0 ||
                                   engine::MainThreadQueue::shared().pendingCount() > 0 || i < 2);
             ++i) {
            http.waitUntilIdle(10.0);
            game.tick();
        }
        std::string name = game.store().getString(game::keys::kAppToShowName);
        EXPECT_TRUE(name == "Gear Garden" || name == "Bubble Dock" || name == "Kite Workshop")
            << name;
        game.pause();
        game.resume();
        game.advance(6.5);
        engine::Node* panel = game.findOne("cp_popup_bg.png");
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(game.isVisibleInTree(panel));
        // Transfers end while the game and the server still exist, since both are destroyed after
        // this point.
        engine::HttpClient::shared().shutdown();
    }
    // Without this, later tests in the same process would still be sent to this server's address.
    game::PromoConfig::shared() = game::PromoConfig{};
}

} // namespace
