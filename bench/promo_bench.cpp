// The promotion catalogue as a hostile server can send it: 55,000 games in 7.6 MB. Measured is
// the main thread's longest tick while it arrives and at the popup that later shows one of them;
// both must stay within a frame's budget (8 ms of the 16.7 ms).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "bench/game_session.h"
#include "engine/base/background_work.h"
#include "engine/base/work_queue.h"
#include "engine/render/image.h"
#include "engine/services/http_client.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/promo/detail_for_cross_promotion.h"
#include "game/promo/promo_config.h"

namespace {

constexpr int kGames = 55'000;

std::string hostileCatalogue(const std::string& base) {
    std::string xml = "<?xml version=\"1.0\"?><xml><games>";
    xml.reserve(7'800'000);
    for (int i = 0; i < kGames; ++i) {
        std::string n = std::to_string(i);
        // Set-up text, built once before the timing.
        // NOLINTBEGIN(performance-inefficient-string-concatenation)
        xml += "<game><name>A" + n + "</name><url>https://a.com/" + n + "</url><promotext>Promo" +
               n + "</promotext><image>" + base + "/i/" + n + "</image></game>";
        // NOLINTEND(performance-inefficient-string-concatenation)
    }
    return xml + "</games></xml>";
}

// The main thread's time in one tick, in milliseconds: wall time, and its own CPU time (on a
// shared machine the wall time also holds the waits for a core).
struct TickTime {
    double wallMs = 0;
    double cpuMs = 0;
    void keepLonger(const TickTime& t) {
        wallMs = std::max(wallMs, t.wallMs);
        cpuMs = std::max(cpuMs, t.cpuMs);
    }
};

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One tick of the game as the automation runs it. While work is on the background worker the
// rest of the 1/60 s passes as it does on a device, so work started ahead (the popup's pictures,
// six seconds before it) has the time it has there.
TickTime timedTick(bench::GameSession& session) {
    constexpr double kFrameMs = 1000.0 / 60.0;
    double cpuStart = threadCpuMs();
    auto start = std::chrono::steady_clock::now();
    session.command(R"({"cmd":"advance","seconds":0.016666666666666666})");
    TickTime t;
    t.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    t.cpuMs = threadCpuMs() - cpuStart;
    if (engine::BackgroundWork::shared().pendingCount() > 0 && t.wallMs < kFrameMs)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFrameMs - t.wallMs));
    return t;
}

void PromoCatalogueArrival(benchmark::State& state) {
    httplib::Server server;
    std::string catalogue;
    std::string picture;
    {
        engine::Image image(300, 300);
        image.fill(0xFF30A050);
        picture = image.encodePng(false);
    }
    server.Get("/cpp.php", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(catalogue, "application/xml");
    });
    server.Get(R"(/i/(.+))", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(picture, "image/png");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    catalogue = hostileCatalogue(base);

    TickTime arrivalMax, popupMax;
    for (auto _ : state) {
        bench::GameSession session({768, 1024});
        game::PromoConfig::shared().server = base;
        session.command(R"({"cmd":"advance","seconds":1})");
        auto& store = engine::SettingsStore::shared();
        store.setString(game::keys::kAppToShowName, "");

        // Arrival: the request, the transfer, the parse and the pick with its image download.
        game::DetailForCrossPromotion::create()->getInformationOfDevice(nullptr, "");
        TickTime arrival;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            arrival.keepLonger(timedTick(session));
            bool settled = engine::HttpClient::shared().inFlightCount() == 0 &&
                           engine::MainThreadQueue::shared().pendingCount() == 0;
            if (settled && !store.getString(game::keys::kAppToShowImageBuffer).empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (store.getString(game::keys::kAppToShowImageBuffer).empty()) {
            state.SkipWithError("the catalogue never arrived");
            break;
        }

        // The popup: a return from the background and the ticks up to its rise and after.
        session.command(R"({"cmd":"pause"})");
        session.command(R"({"cmd":"resume"})");
        TickTime popup;
        for (int tick = 0; tick < 6 * 60 + 45; ++tick)
            popup.keepLonger(timedTick(session));
        engine::HttpClient::shared().waitUntilIdle(10);
        engine::HttpClient::shared().shutdown();

        arrivalMax.keepLonger(arrival);
        popupMax.keepLonger(popup);
        state.SetIterationTime(std::max(arrival.wallMs, popup.wallMs) / 1000.0);
    }
    state.counters["arrival_max_tick_ms"] = arrivalMax.wallMs;
    state.counters["popup_max_tick_ms"] = popupMax.wallMs;
    state.counters["arrival_max_tick_cpu_ms"] = arrivalMax.cpuMs;
    state.counters["popup_max_tick_cpu_ms"] = popupMax.cpuMs;
    state.counters["catalogue_bytes"] = static_cast<double>(catalogue.size());
    server.stop();
    listener.join();
    game::PromoConfig::shared() = game::PromoConfig{};
}

BENCHMARK(PromoCatalogueArrival)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
