// A small promotion server of our own on 127.0.0.1 for --promo-demo: a sample catalogue of three
// made-up apps, their pictures from the built assets, and a download report that is only logged.
#pragma once

#include <memory>
#include <string>

namespace host {

class PromoDemoServer {
  public:
    PromoDemoServer();
    ~PromoDemoServer();
    PromoDemoServer(const PromoDemoServer&) = delete;
    PromoDemoServer& operator=(const PromoDemoServer&) = delete;

    // Listens on an ephemeral port of 127.0.0.1 on a thread of its own; false when it cannot.
    bool start();
    void stop();
    // "http://127.0.0.1:PORT", empty until started.
    std::string baseUrl() const;

    // The catalogue the server sends, with image addresses under `base`.
    static std::string catalogue(const std::string& base);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace host
