// What every promotion test shares: a real promotion server on 127.0.0.1 named in the promotion
// configuration, a fixed random source, catalogue text, and a clean HTTP client afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/work_queue.h"
#include "engine/render/image.h"
#include "engine/services/http_client.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/promo/promo_config.h"
#include "game/promo/splitstring.h"
#include "tests/game/promo_server.h"

struct PromoGame {
    std::string name, url, promo, image;
    bool hasPromo = true;
};

inline std::string catalogueXml(const std::vector<PromoGame>& games) {
    std::string xml = "<?xml version=\"1.0\"?><xml><games>";
    for (const auto& g : games) {
        xml += "<game><name>" + g.name + "</name><url>" + g.url + "</url>";
        if (g.hasPromo) xml += "<promotext>" + g.promo + "</promotext>";
        xml += "<image>" + g.image + "</image></game>";
    }
    return xml + "</games></xml>";
}

// A small opaque picture as PNG bytes.
inline std::string pngBytes(std::uint32_t argb = 0xFF2080C0, int size = 40) {
    engine::Image image(size, size);
    image.fill(argb);
    return image.encodePng(true);
}

// Declare before the GameFixture, so the game is torn down first and the client after it.
class PromoWorld {
  public:
    explicit PromoWorld(std::uint32_t random = 41) {
        game::PromoConfig::shared() = game::PromoConfig{};
        game::PromoConfig::shared().server = server.host();
        // A constant source: one-app shuffles stay put, picks take index 0 of one app and the
        // image number is 1 + random % 100.
        engine::RandomSource::shared().setGenerator([random] { return random; });
    }
    ~PromoWorld() {
        engine::HttpClient::shared().shutdown();
        engine::MainThreadQueue::shared().clear();
        engine::RandomSource::shared().reset();
        game::PromoConfig::shared() = game::PromoConfig{};
    }
    PromoWorld(const PromoWorld&) = delete;
    PromoWorld& operator=(const PromoWorld&) = delete;

    // The host answers "getInformationOfDevice" the way the phone app does.
    static bool answerDeviceInformation() {
        return game::HostBridge::shared().call(game::messages::kCallbackGetInformationOfDevice,
                                               "{}");
    }

    static std::vector<std::string> storedLists() {
        auto& store = engine::SettingsStore::shared();
        return {store.getString(game::keys::kCpAppName), store.getString(game::keys::kCpAppUrl),
                store.getString(game::keys::kCpAppPromo),
                store.getString(game::keys::kCpAppImageUrl)};
    }
    static std::vector<std::string> storedNext() {
        auto& store = engine::SettingsStore::shared();
        return {store.getString(game::keys::kAppToShowName),
                store.getString(game::keys::kAppToShowUrl),
                store.getString(game::keys::kAppToShowPromo),
                store.getString(game::keys::kAppToShowImageUrl),
                store.getString(game::keys::kAppToShowImageBuffer)};
    }

    PromoServer server;
};
