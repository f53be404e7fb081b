/*
 * Serves the sample promotion data over HTTP from a background thread. Starting registers the
 * handlers, binds a port and only then launches the thread that listens, so baseUrl already has
 * its port when a request arrives. The catalogue handler builds its image addresses from that same
 * baseUrl, and the numbers in them lead back through the image handler to the sample table.
 * Stopping, which the destructor also does, waits for the thread to end before the state it uses
 * is released.
 */
#include "host/desktop/promo_demo_server.h"

#include <httplib.h>

#include <atomic>
#include <thread>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace host {

namespace {

struct SampleApp {
    const char* name;
    const char* url;
    const char* promo;
    const char* picture;
};

// Our own made-up apps; the links point at a reserved example domain.
constexpr SampleApp kSampleApps[] = {
    {"Gear Garden", "https://example.com/apps/gear-garden",
     "Grow flowers from springs and cogs, then watch them whirr in the sun.", "promo-sample-1.png"},
    {"Bubble Dock", "https://example.com/apps/bubble-dock",
     "Wash the little tugboats and pop every bubble before the tide comes in.",
     "promo-sample-2.png"},
    {"Kite Workshop", "https://example.com/apps/kite-workshop",
     "Stitch, paint and fly your own kites over the windy hill.", "promo-sample-3.png"},
};

} // namespace

// The listening thread works through a raw pointer to this struct, so the struct must outlive the
// thread.
struct PromoDemoServer::Impl {
    httplib::Server server;
    std::thread thread;
    // Set once listening has returned, for whatever reason; without it, stop would wait for ever
    // for a server that had already finished to report itself running. It is atomic because one
    // thread writes it while another reads it.
    std::atomic<bool> listenEnded{false};
    int port = 0;
};

PromoDemoServer::PromoDemoServer() : impl_(std::make_unique<Impl>()) {}

PromoDemoServer::~PromoDemoServer() {
    stop();
}

std::string PromoDemoServer::catalogue(const std::string& base) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml>\n  <games>\n";
    int number = 1;
    for (const SampleApp& app : kSampleApps) {
        xml += "    <game>\n";
        xml += std::string("      <name>") + app.name + "</name>\n";
        xml += std::string("      <url>") + app.url + "</url>\n";
        xml += std::string("      <promotext>") + app.promo + "</promotext>\n";
        // Pictures are numbered from 1 in table order, as the image handler expects: the second
        // app gets /images/2.png.
        xml += "      <image>" + base + "/images/" + std::to_string(number++) + ".png</image>\n";
        xml += "    </game>\n";
    }
    xml += "  </games>\n</xml>\n";
    return xml;
}

bool PromoDemoServer::start() {
    if (impl_->thread.joinable()) return true;
    httplib::Server& server = impl_->server;
    server.Get("/cpp.php", [this](const httplib::Request& request, httplib::Response& response) {
        engine::log("Promotion demo server: catalogue asked for with %s", request.target.c_str());
        response.set_content(catalogue(baseUrl()), "application/xml");
    });
    server.Get(R"(/images/([1-9])\.png)",
               [](const httplib::Request& request, httplib::Response& response) {
                   std::size_t number = static_cast<std::size_t>(request.matches[1].str()[0] - '0');
                   std::string bytes;
                   // The pattern admits one digit from 1 to 9, so the index cannot go below 0. The
                   // size test must come first: 3 reads entry 2, while 4 to 9 answer 404 without
                   // touching the array.
                   if (number > std::size(kSampleApps) ||
                       !engine::FileUtils::readFile(engine::FileUtils::shared().fullPathForFilename(
                                                        kSampleApps[number - 1].picture),
                                                    bytes)) {
                       response.status = 404;
                       return;
                   }
                   response.set_content(bytes, "image/png");
               });
    server.Get("/download.php", [](const httplib::Request& request, httplib::Response& response) {
        engine::log("Promotion demo server: download reported with %s", request.target.c_str());
        response.set_content("OK", "text/plain");
    });
    impl_->port = server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) {
        engine::log("Promotion demo server: cannot listen on 127.0.0.1");
        return false;
    }
    impl_->thread = std::thread([impl = impl_.get()] {
        impl->server.listen_after_bind();
        impl->listenEnded = true;
    });
    engine::log("Promotion demo server: listening at %s", baseUrl().c_str());
    return true;
}

void PromoDemoServer::stop() {
    // Makes a repeated stop, or one without a successful start, do nothing.
    if (!impl_->thread.joinable()) return;
    // A stop before the thread has begun to listen would be ignored and the join would hang.
    while (!impl_->server.is_running() && !impl_->listenEnded)
        std::this_thread::yield();
    impl_->server.stop();
    impl_->thread.join();
}

std::string PromoDemoServer::baseUrl() const {
    if (impl_->port <= 0) return {};
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

} // namespace host
