// The promotion requests against a server that misbehaves in every way the network can: the main
// thread never waits for it, the failure is logged, and the store keeps what it held.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/base/work_queue.h"
#include "engine/services/http_client.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/promo/promo_config.h"
#include "tests/reliability/fault_server.h"
#include "tests/support/game_fixture.h"

namespace {

namespace keys = game::keys;

const char* const kOldImage = "/old/img7.png";

GameFixture::Options withOldCatalogue() {
    return GameFixture::seeded(true, [](engine::SettingsStore& store) {
        store.setString(keys::kCpAppName, "Old One$Old Two");
        store.setString(keys::kCpAppUrl, "u1$u2");
        store.setString(keys::kCpAppPromo, "p1$p2");
        store.setString(keys::kCpAppImageUrl, "i1$i2");
        store.setString(keys::kAppToShowName, "Old One");
        store.setString(keys::kAppToShowImageBuffer, kOldImage);
    });
}

// Short limits keep every fault under a few seconds; the defaults come back afterwards, and no
// transfer or queued handler outlives the test. Declared before the game, so it goes last.
class ShortHttpLimits {
  public:
    ShortHttpLimits() {
        engine::HttpLimits limits;
        limits.connectTimeoutMs = 1000;
        limits.totalTimeoutMs = 4000;
        limits.lowSpeedBytesPerSecond = 100;
        limits.lowSpeedSeconds = 1;
        limits.maxRedirects = 3;
        limits.maxBodyBytes = 256 * 1024;
        engine::HttpClient::shared().setLimits(limits);
    }
    ~ShortHttpLimits() {
        engine::HttpClient::shared().shutdown();
        engine::MainThreadQueue::shared().clear();
        engine::HttpClient::shared().setLimits(engine::HttpLimits{});
        game::PromoConfig::shared() = game::PromoConfig{};
    }
};

struct FaultCase {
    const char* what;
    Fault fault;
    // Only the image download fails; the catalogue before it is served properly.
    bool imageOnly;
    // The transfer lasts until the client's speed limit ends it, so the game must have ticked
    // on meanwhile.
    bool slow;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.what;
}

class HttpFault : public testing::TestWithParam<FaultCase> {};

TEST_P(HttpFault, TheGameTicksOnLogsTheFailureAndKeepsTheStore) {
    const FaultCase& c = GetParam();
    ShortHttpLimits limits;
    // The image server fails every request; the catalogue server serves a catalogue naming an
    // image there, or fails too.
    FaultServer imageServer(c.fault);
    const std::string catalogue =
        "<xml><games><game><name>New App</name><url>https://example.com/new</url><promotext>New."
        "</promotext><image>http://" +
        imageServer.host() + "/img.png</image></game></games></xml>";
    FaultServer catalogueServer(c.fault, c.imageOnly ? catalogue : std::string());
    game::PromoConfig::shared().server = catalogueServer.host();

    GameFixture game(withOldCatalogue());
    auto& store = engine::SettingsStore::shared();
    auto& http = engine::HttpClient::shared();
    const auto before = store.entries();
    game.log().clear();

    ASSERT_TRUE(
        game::HostBridge::shared().call(game::messages::kCallbackGetInformationOfDevice, "{}"));
    EXPECT_EQ(http.inFlightCount(), 1u) << "the request did not leave the main thread";

    int ticksInFlight = 0;
    auto start = std::chrono::steady_clock::now();
    while (!game.log().contains("response failed")) {
        if (http.inFlightCount() > 0) ++ticksInFlight;
        game.tick();
        // A bound for a broken client, not a measurement: the limits end every fault sooner.
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
            << "no failure was logged";
    }
    if (c.slow) {
        EXPECT_GE(ticksInFlight, 30) << "the game stopped ticking during the transfer";
    }

    bool errorLogged = false;
    for (const auto& line : game.log().lines())
        errorLogged |= line.rfind("error buffer: ", 0) == 0 && line.size() > 14;
    EXPECT_TRUE(errorLogged) << "the client's error text was not logged";

    EXPECT_EQ(store.getString(keys::kAppToShowImageBuffer), kOldImage);
    if (c.imageOnly) {
        EXPECT_EQ(store.getString(keys::kCpAppName), "New App");
        EXPECT_EQ(store.getString(keys::kAppToShowName), "New App");
        EXPECT_GE(imageServer.requests(), 1);
    } else {
        EXPECT_EQ(store.entries(), before);
        EXPECT_GE(catalogueServer.requests(), 1);
    }
    // The screen that was showing carries on untouched by the late answer.
    game.advance(0.5);
    EXPECT_EQ(engine::Director::shared().strayCallbackCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HttpFault,
    testing::Values(FaultCase{"CatalogueStalls", Fault::Stall, false, true},
                    FaultCase{"CatalogueTricklesOneBytePerSecond", Fault::Trickle, false, true},
                    FaultCase{"CatalogueClosesMidBody", Fault::CloseMidBody, false, false},
                    FaultCase{"CatalogueSendsNoLength", Fault::NoLength, false, false},
                    FaultCase{"CatalogueSends20MiB", Fault::Huge, false, false},
                    FaultCase{"CatalogueRedirectsInALoop", Fault::RedirectLoop, false, false},
                    FaultCase{"ImageStalls", Fault::Stall, true, true},
                    FaultCase{"ImageTricklesOneBytePerSecond", Fault::Trickle, true, true},
                    FaultCase{"ImageClosesMidBody", Fault::CloseMidBody, true, false},
                    FaultCase{"ImageSendsNoLength", Fault::NoLength, true, false},
                    FaultCase{"ImageSends20MiB", Fault::Huge, true, false},
                    FaultCase{"ImageRedirectsInALoop", Fault::RedirectLoop, true, false}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.what); });

} // namespace
