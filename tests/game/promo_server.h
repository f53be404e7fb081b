// A real promotion server on 127.0.0.1 for the promotion tests: answers the catalogue, image and
// download-report paths with what the test sets and records every request target it receives.
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/work_queue.h"
#include "engine/services/http_client.h"
#include "tests/support/game_driver.h"

class PromoServer {
  public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/xml";
    };

    PromoServer() {
        server_.Get("/cpp.php", [this](const httplib::Request& q, httplib::Response& r) {
            answer(q, r, catalogue_);
        });
        server_.Get(R"(/images/(.+))", [this](const httplib::Request& q, httplib::Response& r) {
            answer(q, r, image_);
        });
        server_.Get("/download.php", [this](const httplib::Request& q, httplib::Response& r) {
            answer(q, r, download_);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~PromoServer() {
        server_.stop();
        thread_.join();
    }

    // "127.0.0.1:PORT", the form a configuration names the server in.
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "http://" + host() + path; }

    void setCatalogue(Reply reply) { set(catalogue_, std::move(reply)); }
    void setImage(Reply reply) { set(image_, std::move(reply)); }
    void setDownload(Reply reply) { set(download_, std::move(reply)); }

    // Every request target ("/cpp.php?user_id=...") in the order received.
    std::vector<std::string> targets() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }
    std::vector<std::string> targetsUnder(const std::string& path) const {
        std::vector<std::string> found;
        for (const auto& t : targets()) {
            if (t.rfind(path, 0) == 0) found.push_back(t);
        }
        return found;
    }

  private:
    void set(Reply& slot, Reply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        slot = std::move(reply);
    }
    void answer(const httplib::Request& q, httplib::Response& r, const Reply& slot) {
        std::lock_guard<std::mutex> lock(mutex_);
        targets_.push_back(q.target);
        r.status = slot.status;
        r.set_content(slot.body, slot.contentType.c_str());
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    Reply catalogue_;
    Reply image_{200, "", "image/png"};
    Reply download_{200, "OK", "text/plain"};
};

// Lets every HTTP transfer end and runs its handler on the game's main thread, tick by tick,
// until no request is left (a handler may send the next one). False if that took too long.
inline bool settleHttp(GameDriver& game, int maxRounds = 50) {
    auto& http = engine::HttpClient::shared();
    for (int round = 0; round < maxRounds; ++round) {
        if (http.inFlightCount() == 0 && engine::MainThreadQueue::shared().pendingCount() == 0)
            return true;
        http.waitUntilIdle(10.0);
        game.tick();
    }
    return false;
}
