/*
 * Runs engine::HttpClient against a real server on the loopback address. A transfer runs on a
 * worker, and its handler is queued on MainThreadQueue until the test calls runPending(), which
 * stands in for a game tick. Most tests therefore call send(), then finish(), then look at the
 * Outcome the handler filled in. The queue and the autorelease pool are shared by the whole
 * process, so the fixture empties them to keep one test's work out of the next.
 */
#include "engine/services/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/base/background_work.h"
#include "engine/base/ref.h"
#include "engine/base/work_queue.h"

namespace {

// A real server on 127.0.0.1 with one route per behaviour under test.
class TestServer {
  public:
    // Registers the routes before the server starts to listen, and returns only once it is
    // running, so a test may send a request at once.
    TestServer() {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello robots", "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Method, body and header are joined into one string, so a single comparison checks
            // all three, as in "POST:a=1:Boltwick".
            res.set_content(req.method + ":" + req.body + ":" + req.get_header_value("X-Robot"),
                            "text/plain");
        });
        server_.Put("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + ":" + req.body, "text/plain");
        });
        server_.Delete("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method, "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        // Holds the reply until releaseStalls() or for 20 seconds at most. The predicate covers a
        // release that came before the wait, and spurious wake-ups. Since release_ is never set
        // back, later stalls on the same server answer at once.
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            released_.wait_for(lock, std::chrono::seconds(20), [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        server_.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // Chunked: no length is announced, so only the running count can stop it.
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 // Each call sends 64 KiB, and the stream ends only
                                                 // past 64 MiB. That is far beyond the 8 MiB at which
                                                 // the client is expected to stop, yet still finite.
                                                 std::string block(64 * 1024, 'x');
                                                 sink.write(block.data(), block.size());
                                                 if (offset > 64u * 1024 * 1024) sink.done();
                                                 return true;
                                             });
        });
        server_.Get("/sized", [](const httplib::Request&, httplib::Response& res) {
            // 9 MiB with its length announced, one more than the client accepts. Together with
            // /endless this covers both ways of finding a body too large.
            res.set_content(std::string(9 * 1024 * 1024, 'y'), "application/octet-stream");
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        server_.Get("/to-hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        // The system picks a free port. Binding before the thread starts means port_ is known
        // before url() can be called.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until stop(), so it needs a thread of its own.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~TestServer() {
        // Stalled handlers are let go first; otherwise the join could wait for one until its 20
        // seconds are over.
        releaseStalls();
        server_.stop();
        thread_.join();
    }
    void releaseStalls() {
        // The flag changes under the mutex the waiter holds while it checks, so the wake-up cannot
        // fall between its check and its sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

// Copies of what a handler saw, readable after the response has gone. The called flag tells a
// handler that never ran from one that reported a failure, since succeed is false in both cases.
struct Outcome {
    bool called = false;
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string error;
    std::string tag;
    std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A handler left over from an earlier test would write into an Outcome that no longer
        // exists.
        engine::MainThreadQueue::shared().clear();
        engine::HttpLimits limits;
        // Five seconds is shorter than the 20 that /stall can hold a reply, so a stuck transfer
        // ends by the client's own limit.
        limits.totalTimeoutMs = 5'000;
        client_.setLimits(limits);
    }
    void TearDown() override {
        // The order matters: stalled replies are released, then the client stops, and only then is
        // the queue cleared, so that nothing the client queued up to its shutdown is left for the
        // next test.
        server_.releaseStalls();
        client_.shutdown();
        engine::MainThreadQueue::shared().clear();
        engine::AutoreleasePool::shared().drain();
    }

    // Sends a request whose handler writes into `out`.
    void send(engine::HttpMethod method, const std::string& url, Outcome& out,
              const std::string& body = "", const std::string& tag = "") {
        engine::HttpRequest* request = engine::HttpRequest::create();
        request->setMethod(method);
        request->setUrl(url);
        request->setBody(body);
        request->setTag(tag);
        request->setHeaders({"X-Robot: Boltwick"});
        // Captures out by reference, so the caller's Outcome must live until the handler has run
        // or shutdown() has dropped it.
        request->setResponseCallback([&out](engine::HttpClient*, engine::HttpResponse* response) {
            out.called = true;
            out.succeed = response->isSucceed();
            out.code = response->getResponseCode();
            out.body = response->getResponseDataString();
            out.error = response->getErrorBuffer();
            out.tag = response->getHttpRequest()->getTag();
            out.thread = std::this_thread::get_id();
        });
        client_.send(request);
        // The client holds its own reference; the pool's is gone after this tick.
        engine::AutoreleasePool::shared().drain();
    }
    // What the director does: the transfer ends in real time, its handler runs in the next tick.
    void finish() {
        // A failed ASSERT leaves only finish(), not the test that called it, so several tests
        // check out.called before they read the rest.
        ASSERT_TRUE(client_.waitUntilIdle(20));
        engine::MainThreadQueue::shared().runPending();
    }

    // Declared before client_, so it is destroyed after it and the client never outlives the
    // server it talks to.
    TestServer server_;
    engine::HttpClient client_;
};

TEST_F(HttpClientTest, ASuccessfulGetHandsBodyCodeAndTagToTheHandler) {
    Outcome out;
    send(engine::HttpMethod::Get, server_.url("/hello"), out, "", "catalogue");
    finish();
    ASSERT_TRUE(out.called);
    EXPECT_TRUE(out.succeed);
    EXPECT_EQ(out.code, 200);
    EXPECT_EQ(out.body, "hello robots");
    EXPECT_EQ(out.tag, "catalogue");
    EXPECT_EQ(out.error, "");
}

TEST_F(HttpClientTest, ARequestIsPendingUntilItsHandlerHasRunNotOnlyUntilItsTransferEnds) {
    Outcome out;
    EXPECT_EQ(client_.pendingCount(), 0u);
    send(engine::HttpMethod::Get, server_.url("/hello"), out);
    EXPECT_EQ(client_.pendingCount(), 1u);
    ASSERT_TRUE(client_.waitUntilIdle(20));
    // The two counts differ here: inFlightCount() drops when the transfer ends, while
    // pendingCount() still includes the request until its handler has run.
    EXPECT_EQ(client_.inFlightCount(), 0u);
    EXPECT_EQ(client_.pendingCount(), 1u) << "the handler is still queued for the next tick";
    engine::MainThreadQueue::shared().runPending();
    ASSERT_TRUE(out.called);
    EXPECT_EQ(client_.pendingCount(), 0u);
}

TEST_F(HttpClientTest, EachMethodSendsItsBodyAndHeaders) {
    struct Case {
        engine::HttpMethod method;
        std::string body;
        std::string expected;
    };
    // The expected texts follow the routes: only the POST route echoes the X-Robot header, and the
    // DELETE route echoes just the method.
    for (const Case& c : {Case{engine::HttpMethod::Post, "a=1", "POST:a=1:Boltwick"},
                          Case{engine::HttpMethod::Put, "b=2", "PUT:b=2"},
                          Case{engine::HttpMethod::Delete, "", "DELETE"}}) {
        Outcome out;
        send(c.method, server_.url("/echo"), out, c.body);
        finish();
        EXPECT_TRUE(out.succeed) << c.expected << ": " << out.error;
        EXPECT_EQ(out.body, c.expected);
    }
}

TEST_F(HttpClientTest, FailuresEndInAFailedResponseWithAClearErrorText) {
    // A port that was free a moment ago: nothing listens there now.
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind() choose a free one; getsockname() then reads the
    // number back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(sock);
    std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    struct Case {
        std::string url;
        long code;
        std::string errorPart;
    };
    // The code is that of the last reply received: 0 when there was none, 200 when a good reply
    // grew too large, 302 when a redirect was not followed. The size in the error texts is 8 *
    // 1024 * 1024 = 8388608.
    for (const Case& c : {
             Case{server_.url("/missing"), 404, "HTTP status 404"},
             Case{refused, 0, "connection failed"},
             Case{server_.url("/endless"), 200, "larger than 8388608 bytes"},
             Case{server_.url("/sized"), 200, "larger than 8388608 bytes"},
             Case{server_.url("/to-file"), 302, "only http and https"},
             Case{server_.url("/loop"), 302, "too many redirects"},
             Case{"file:///etc/passwd", 0, "only http and https"},
             Case{"ftp://127.0.0.1/x", 0, "only http and https"},
         }) {
        Outcome out;
        send(engine::HttpMethod::Get, c.url, out);
        finish();
        ASSERT_TRUE(out.called) << c.url;
        EXPECT_FALSE(out.succeed) << c.url;
        EXPECT_EQ(out.code, c.code) << c.url;
        EXPECT_NE(out.error.find(c.errorPart), std::string::npos) << c.url << ": " << out.error;
        // Even a transfer stopped for its size must not hand over more than the limit.
        EXPECT_LE(out.body.size(), 8u * 1024 * 1024) << c.url;
    }
}

TEST_F(HttpClientTest, RedirectsBetweenWebAddressesAreFollowed) {
    Outcome out;
    send(engine::HttpMethod::Get, server_.url("/to-hello"), out);
    finish();
    EXPECT_TRUE(out.succeed) << out.error;
    EXPECT_EQ(out.body, "hello robots");
}

TEST_F(HttpClientTest, AStalledServerEndsInATimeout) {
    engine::HttpLimits limits;
    // Nothing calls releaseStalls() before TearDown(), so only this limit of 300 ms can end the
    // transfer early.
    limits.totalTimeoutMs = 300;
    client_.setLimits(limits);
    Outcome out;
    send(engine::HttpMethod::Get, server_.url("/stall"), out);
    finish();
    ASSERT_TRUE(out.called);
    EXPECT_FALSE(out.succeed);
    EXPECT_NE(out.error.find("timed out"), std::string::npos) << out.error;
}

TEST_F(HttpClientTest, NoHandlerRunsBeforeTheNextTickOrOnTheWorker) {
    Outcome out;
    send(engine::HttpMethod::Get, server_.url("/hello"), out);
    ASSERT_TRUE(client_.waitUntilIdle(20));
    EXPECT_EQ(client_.inFlightCount(), 0u);
    EXPECT_FALSE(out.called) << "the handler ran outside a tick";
    // Exactly one entry, because SetUp() emptied the queue and a single request was sent.
    EXPECT_EQ(engine::MainThreadQueue::shared().pendingCount(), 1u);
    engine::MainThreadQueue::shared().runPending();
    ASSERT_TRUE(out.called);
    EXPECT_EQ(out.thread, std::this_thread::get_id());
}

// What a worker step builds: notes the threads it was made and let go on.
struct Built {
    std::string text;
    // Evaluated while the object is constructed, so it records the thread on which the worker step
    // ran.
    std::thread::id madeOn = std::this_thread::get_id();
    // Points at the test's own atomic, which must outlive this object, since the destructor writes
    // to it, possibly on another thread.
    std::atomic<std::thread::id>* releasedOn;
    Built(std::string t, std::atomic<std::thread::id>* released)
        : text(std::move(t)), releasedOn(released) {}
    ~Built() { releasedOn->store(std::this_thread::get_id()); }
};

TEST_F(HttpClientTest, AWorkerStepsResultStandsInForTheBodyAndIsLetGoOffTheMainThread) {
    std::atomic<std::thread::id> releasedOn;
    std::shared_ptr<const Built> seen;
    bool bodyEmpty = false;
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(server_.url("/hello"));
    // The step turns the raw bytes into a Built, and the handler fetches the same object with
    // getWorkerResult<Built>().
    request->setWorkerStep([&releasedOn](const std::vector<char>& body) {
        return std::make_shared<const Built>(std::string(body.begin(), body.end()), &releasedOn);
    });
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
        seen = response->getWorkerResult<Built>();
        // A cleared vector keeps its storage, so a capacity of zero shows that the bytes
        // themselves are not held here.
        bodyEmpty =
            response->getResponseData().empty() && response->getResponseData().capacity() == 0;
    });
    client_.send(request);
    engine::AutoreleasePool::shared().drain();
    finish();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->text, "hello robots");
    EXPECT_NE(seen->madeOn, std::this_thread::get_id()) << "the step ran on the main thread";
    EXPECT_TRUE(bodyEmpty) << "the body crossed to the main thread besides the result";
    const std::thread::id main = std::this_thread::get_id();
    // Dropping this reference on the main thread must not destroy the object here. waitForAll()
    // lets the background work finish before releasedOn is read.
    seen = nullptr;
    engine::BackgroundWork::shared().waitForAll();
    // A default thread id stands for no thread, so it would mean that the destructor has not run.
    EXPECT_NE(releasedOn.load(), std::thread::id()) << "the result was never let go";
    EXPECT_NE(releasedOn.load(), main) << "the result was let go on the main thread";
}

// Sets the caller's flag when it is destroyed, so a test can see the end of the object without
// touching it. The flag must outlive the object.
class Watched : public engine::Ref {
  public:
    explicit Watched(bool& gone) : gone_(gone) {}
    ~Watched() override { gone_ = true; }

  private:
    bool& gone_;
};

TEST_F(HttpClientTest, TheTargetStaysAliveUntilItsHandlerHasRun) {
    bool gone = false;
    bool aliveInHandler = false;
    auto* target = new Watched(gone);
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(server_.url("/hello"));
    // From here the request keeps the target alive, so the release() below does not destroy it.
    request->setTarget(target);
    request->setResponseCallback(
        [&](engine::HttpClient*, engine::HttpResponse*) { aliveInHandler = !gone; });
    target->release(); // The screen that made the request has gone.
    client_.send(request);
    engine::AutoreleasePool::shared().drain();
    EXPECT_FALSE(gone);
    finish();
    EXPECT_TRUE(aliveInHandler);
    EXPECT_TRUE(gone) << "the target outlived its handler";
}

TEST_F(HttpClientTest, AfterShutdownNoEarlierHandlerRunsAndLaterRequestsWork) {
    // These two cover both states at a shutdown: finished has ended its transfer and has its
    // handler queued, while stalled is still in flight.
    Outcome stalled, finished;
    send(engine::HttpMethod::Get, server_.url("/hello"), finished);
    ASSERT_TRUE(client_.waitUntilIdle(20));
    send(engine::HttpMethod::Get, server_.url("/stall"), stalled);
    client_.shutdown();
    EXPECT_EQ(client_.inFlightCount(), 0u);
    // Would run any handler that shutdown() had left in the queue.
    engine::MainThreadQueue::shared().runPending();
    EXPECT_FALSE(finished.called);
    EXPECT_FALSE(stalled.called);
    Outcome late;
    send(engine::HttpMethod::Get, server_.url("/hello"), late);
    finish();
    EXPECT_TRUE(late.called);
    // Checked again because the late request has run the queue once more, which must not bring the
    // earlier handlers back.
    EXPECT_FALSE(finished.called);
    EXPECT_FALSE(stalled.called);
}

} // namespace
