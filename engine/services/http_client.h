// Sends HTTP requests with libcurl on one worker thread and runs every response handler on the
// main thread, at the start of the tick after the transfer ended (through MainThreadQueue).
#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "engine/base/ref.h"
#include "engine/services/http_request.h"
#include "engine/services/http_response.h"

namespace engine {

struct HttpResult;

struct HttpLimits {
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 30'000;
    // A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds is aborted.
    long lowSpeedBytesPerSecond = 30;
    long lowSpeedSeconds = 10;
    long maxRedirects = 5;
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
};

class HttpClient {
  public:
    static HttpClient& shared();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Applies to requests sent afterwards.
    void setLimits(const HttpLimits& limits);
    HttpLimits limits() const;

    // Main thread only. Keeps the request, and so its target, alive until its handler has run.
    void send(HttpRequest* request);

    // Requests sent whose transfer has not yet ended (their handler may still be queued).
    std::size_t inFlightCount() const;
    // Requests sent whose handler has not run yet: in flight, or ended with the handler queued
    // for the next tick. Main thread only.
    std::size_t pendingCount() const { return pending_.size(); }
    // Blocks until no transfer is running or the time is up; returns whether all ended.
    bool waitUntilIdle(double timeoutSeconds) const;

    // Stops the worker, aborting a running transfer. No handler of a request sent before runs
    // after this call; a request sent later starts a new worker. Main thread only.
    void shutdown();

  private:
    struct Shared;
    struct Job;

    void deliver(std::uint64_t id, HttpResult&& result);

    std::shared_ptr<Shared> shared_;
    std::map<std::uint64_t, RefPtr<HttpRequest>> pending_; // Touched on the main thread only.
    std::uint64_t nextId_ = 1;
};

} // namespace engine
