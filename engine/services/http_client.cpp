/*
 * Carries requests from the main thread to one worker thread and their outcomes back. send copies
 * a request into a plain Job under the mutex and keeps the request itself in pending_; the worker
 * takes jobs in order, performs each with libcurl, runs its worker step and posts the result. On
 * the main thread deliver matches the result to the pending request by id and calls the handler.
 * Worker and client meet in Shared, which shutdown replaces whole, so results that outlive it find
 * their weak pointer expired.
 */
#include "engine/services/http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/background_work.h"
#include "engine/base/log.h"
#include "engine/base/work_queue.h"

namespace engine {

// What the worker hands back; plain data only, so nothing reference counted crosses threads.
struct HttpResult {
    bool succeed = false;
    // Stays 0 when no response arrived, as after a failed connection.
    long code = 0;
    std::vector<char> data;
    std::string error;
    std::shared_ptr<const void> workerResult;
};

// A copy of all the worker needs, so it does not touch the HttpRequest or its reference count.
struct HttpClient::Job {
    std::uint64_t id = 0;
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<std::string> headers;
    std::string body;
    HttpLimits limits;
    HttpRequest::WorkerStep workerStep;
};

// The mutex guards jobs, inFlight and limits. stopping is atomic because the progress callback and
// the worker read it without the lock, in the middle of a transfer.
struct HttpClient::Shared {
    mutable std::mutex mutex;
    std::condition_variable wake;
    mutable std::condition_variable idle;
    std::deque<Job> jobs;
    std::size_t inFlight = 0;
    HttpLimits limits;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

namespace {

// What the curl callbacks see of one transfer; it lives on perform's stack and must outlast
// curl_easy_perform.
struct Transfer {
    std::vector<char> data;
    std::size_t cap = 0;
    bool overCap = false;
    const std::atomic<bool>* stopping = nullptr;
};

// Appends one piece of the body. Filling the cap exactly is allowed: with a cap of 100 and 90
// bytes held, 10 more pass and 11 are refused.
size_t writeBody(char* ptr, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    // A body sent without a length is only caught here, while it arrives.
    if (transfer->data.size() + bytes > transfer->cap) {
        // Tells perform why the transfer broke off; curl itself reports just a write error.
        transfer->overCap = true;
        // Any count other than the one offered makes curl abort the transfer.
        return 0;
    }
    transfer->data.insert(transfer->data.end(), ptr, ptr + bytes);
    return bytes;
}

// A nonzero return aborts the transfer. Curl also calls this while no data flows, so a stalled
// server does not hold up a shutdown until the timeout.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

// Runs one transfer to its end on the calling thread. Failures come back as error text with
// succeed left false.
HttpResult perform(const HttpLimits& limits, HttpMethod method, const std::string& url,
                   const std::vector<std::string>& headers, const std::string& body,
                   const std::atomic<bool>& stopping) {
    HttpResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "cannot start a transfer";
        return result;
    }
    Transfer transfer;
    transfer.cap = limits.maxBodyBytes;
    transfer.stopping = &stopping;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headerList = nullptr;
    for (const auto& h : headers)
        headerList = curl_slist_append(headerList, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for its timeouts, which would be unsound off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own list of schemes; curl's default would also follow one to ftp.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    // Refuses a body whose announced length is over the cap before it is downloaded.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Curl calls the progress function only when progress is switched on, and it is off by
    // default.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (headerList) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    switch (method) {
    case HttpMethod::Get:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::Post:
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        break;
    // The body set below makes curl treat the request as a POST; the custom verb replaces just the
    // word sent.
    case HttpMethod::Put:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    case HttpMethod::Delete:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    // A GET drops any body. POST and PUT set one even if empty, so a length of 0 is sent; DELETE
    // carries one only when it has bytes.
    if (method != HttpMethod::Get && (method != HttpMethod::Delete || !body.empty())) {
        // The size must be set before the copy: curl then copies that many bytes instead of
        // stopping at the first zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }

    CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.code);
    // Checked first, since an overrun caught in writeBody would otherwise show up as a bare write
    // error. The announced-length case has its own code.
    if (transfer.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
        result.error =
            "response body larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
    } else if (stopping.load() && rc == CURLE_ABORTED_BY_CALLBACK) {
        result.error = "client shut down";
    } else if (rc != CURLE_OK) {
        // The buffer holds the more specific text but can stay empty; the generic text for the
        // code then stands in.
        std::string detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
        switch (rc) {
        case CURLE_OPERATION_TIMEDOUT:
            result.error = "timed out: " + detail;
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            result.error = "too many redirects: " + detail;
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            result.error = "only http and https are allowed: " + detail;
            break;
        case CURLE_COULDNT_CONNECT:
            result.error = "connection failed: " + detail;
            break;
        default:
            result.error = detail;
            break;
        }
    } else if (result.code < 200 || result.code >= 300) {
        // The transfer itself worked, so the status decides: 204 succeeds, 404 fails.
        result.error = "HTTP status " + std::to_string(result.code);
    } else {
        result.succeed = true;
    }
    result.data = std::move(transfer.data);
    // A 200 cut off halfway leaves part of a body that could pass for a whole one. An error status
    // keeps what it sent, so a handler can read the server's explanation.
    if (!result.succeed && result.code >= 200 && result.code < 300) result.data.clear();
    // Curl does not copy the header list, so it can be freed only after the transfer.
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
    return result;
}

// Several clients may be constructed, but curl's global setup runs once per process.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : shared_(std::make_shared<Shared>()) {
    globalInit();
    // Made first, the queue is destroyed last at exit, after this client's worker has stopped.
    MainThreadQueue::shared();
}

// The worker uses a raw pointer to the shared state, so it must be joined before that state is
// released. Without a send since construction or shutdown there is no thread to join.
HttpClient::~HttpClient() {
    shared_->stopping = true;
    shared_->wake.notify_all();
    if (shared_->worker.joinable()) shared_->worker.join();
}

void HttpClient::setLimits(const HttpLimits& limits) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->limits = limits;
}

HttpLimits HttpClient::limits() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->limits;
}

// Main-thread half of a request. Later changes to the request's address, headers or body do not
// reach the copied job.
void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    Job job;
    job.id = nextId_++;
    job.method = request->getMethod();
    job.url = request->getUrl();
    job.headers = request->getHeaders();
    job.body = request->getBody();
    job.workerStep = request->getWorkerStep();
    pending_[job.id] = request;

    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Fixed at this moment, so a later setLimits leaves queued jobs as they are.
    job.limits = shared_->limits;
    shared_->jobs.push_back(std::move(job));
    // Raised under the same lock as the push, so waitUntilIdle cannot see a queued job and a count
    // of 0.
    ++shared_->inFlight;
    // The thread starts with the first send. It needs no wake-up: its wait checks the queue before
    // sleeping, once this lock is released.
    if (!shared_->worker.joinable()) {
        // The raw pointer serves the worker, which is joined before the state goes. The weak one
        // serves the posted handler, which may run after that.
        std::weak_ptr<Shared> weak = shared_;
        Shared* state = shared_.get();
        shared_->worker = std::thread([this, state, weak] {
            for (;;) {
                Job next;
                {
                    std::unique_lock<std::mutex> lock(state->mutex);
                    state->wake.wait(lock,
                                     [state] { return state->stopping || !state->jobs.empty(); });
                    // Stopping wins over waiting jobs: they are left undone.
                    if (state->stopping) return;
                    next = std::move(state->jobs.front());
                    state->jobs.pop_front();
                }
                HttpResult result = perform(next.limits, next.method, next.url, next.headers,
                                            next.body, state->stopping);
                // An aborted transfer gets no handler call, so its result is dropped.
                if (state->stopping) return;
                if (result.succeed && next.workerStep) {
                    result.workerResult = next.workerStep(result.data);
                    // Releases what this copy of the step captured before the handler is queued.
                    next.workerStep = nullptr;
                    // The result stands in for the body: megabytes need not cross again, and
                    // are given back here (clearing alone keeps the buffer, and its release
                    // would cost the main thread milliseconds).
                    if (result.workerResult) std::vector<char>().swap(result.data);
                }
                // Checked again because the step may have run long enough for a shutdown to begin.
                if (state->stopping) return;
                std::uint64_t id = next.id;
                // The handler runs on the main thread; the client may be gone by then.
                MainThreadQueue::shared().post(
                    [this, weak, id, result = std::move(result)]() mutable {
                        if (auto alive = weak.lock()) deliver(id, std::move(result));
                    });
                {
                    // Lowered only after the post, so once waitUntilIdle returns true the handlers
                    // are already queued.
                    std::lock_guard<std::mutex> lock(state->mutex);
                    --state->inFlight;
                }
                state->idle.notify_all();
            }
        });
    } else {
        shared_->wake.notify_one();
    }
}

// Main-thread half of the worker's post. An id no longer pending is ignored.
void HttpClient::deliver(std::uint64_t id, HttpResult&& result) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    // Taken out of the map before the callback, so the handler may call send or shutdown, both of
    // which change pending_. The local reference keeps the request alive meanwhile.
    RefPtr<HttpRequest> request = std::move(it->second);
    pending_.erase(it);
    auto response = owned(new HttpResponse(request.get()));
    response->setSucceed(result.succeed);
    response->setResponseCode(result.code);
    response->setResponseData(std::move(result.data));
    response->setErrorBuffer(std::move(result.error));
    // A second reference, so that the response's release below is not the last one.
    std::shared_ptr<const void> workerResult = result.workerResult;
    response->setWorkerResult(std::move(result.workerResult));
    // No member is touched after this call.
    if (const auto& callback = request->getResponseCallback()) callback(this, response.get());
    // Response and request go first; unless the handler kept a copy, the reference handed to the
    // background is then the last.
    response = nullptr;
    request = nullptr;
    // The worker built its result in its own memory; the last release of it can give megabytes of
    // pages back to the system, which would stall this tick, so it happens off the main thread.
    if (workerResult)
        BackgroundWork::shared().run([last = std::move(workerResult)]() mutable { last.reset(); },
                                     nullptr);
}

std::size_t HttpClient::inFlightCount() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->inFlight;
}

// Returns true at once when nothing is in flight. It runs no handlers itself: on the main thread
// they stay queued until the next tick.
bool HttpClient::waitUntilIdle(double timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    return shared_->idle.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                  [this] { return shared_->inFlight == 0; });
}

void HttpClient::shutdown() {
    // Read before the block below, because limits() takes the same mutex, which cannot be locked
    // twice.
    HttpLimits limits = this->limits();
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
        shared_->jobs.clear();
        // Lets a thread blocked in waitUntilIdle finish, as the dropped jobs will not count down.
        shared_->inFlight = 0;
    }
    shared_->wake.notify_all();
    shared_->idle.notify_all();
    // Must come before the state is replaced, since the worker still reads it through its raw
    // pointer.
    if (shared_->worker.joinable()) shared_->worker.join();
    pending_.clear();
    // Responses of the old worker still queued for the main thread see their state gone and do
    // nothing; a later send starts a new worker.
    shared_ = std::make_shared<Shared>();
    // The fresh state starts with default limits, so the configured ones are carried over.
    shared_->limits = limits;
}

} // namespace engine
