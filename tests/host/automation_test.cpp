/*
 * Boots the game in the test process and drives it through a line protocol: one JSON command goes
 * in as text and one JSON reply comes back on a single line. The tests check the reply and then
 * the shared objects that the command acted on, such as the director, the settings store and the
 * host bridge. Those objects outlive a fixture, so they are reset between tests. The settle tests
 * also start a local HTTP server on its own thread, which they must stop before joining it.
 */
#include "host/desktop/automation.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/services/http_client.h"
#include "engine/services/settings_store.h"
#include "game/core/host_bridge.h"

namespace {

namespace fs = std::filesystem;
using host::Json;

// The game booted in this process on a fresh data directory, driven line by line.
class AutomationTest : public ::testing::Test {
  protected:
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a string literal. Each test therefore gets a folder of its own, and a store with no
    // values from an earlier test.
    void SetUp() override {
        char pattern[] = "/tmp/boltwick-automation-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        host::Automation::Options options;
        options.dataDir = dir_;
        automation_ = std::make_unique<host::Automation>(options);
    }
    // The automation object goes first, while the shared objects are still in place. The store is
    // closed before the folder is deleted, so that no database stays open on removed files.
    void TearDown() override {
        automation_.reset();
        engine::Director::shared().reset();
        game::HostBridge::shared().clearCallbacks();
        engine::SettingsStore::shared().close();
        fs::remove_all(dir_);
    }
    // Passes one line to the protocol and checks what every reply must keep to: no line break
    // inside it, and a JSON object as its value. The checks are EXPECT because gtest's ASSERT
    // macros need a function that returns void. A reply that does not parse becomes an empty
    // object, which ok() then reads as a failure.
    Json send(const std::string& line) {
        std::string reply = automation_->handle(line);
        EXPECT_EQ(reply.find('\n'), std::string::npos) << "a reply spans lines";
        auto parsed = Json::parse(reply);
        EXPECT_TRUE(parsed && parsed->isObject()) << reply;
        return parsed ? *parsed : Json::object();
    }
    // A reply without an "ok" field counts as failed, so no null pointer is read here.
    static bool ok(const Json& reply) { return reply.find("ok") && reply.find("ok")->asBool(); }

    std::string dir_;
    std::unique_ptr<host::Automation> automation_;
};

// The lines go from the outside in: text that is not JSON, JSON that is not an object, a bad
// command name, then fields that are absent, out of range or of the wrong type.
TEST_F(AutomationTest, BadLinesFailWithAnErrorAndChangeNothing) {
    struct Case {
        std::string line;
        // Only a part of the expected message, looked up with find, so the wording around it may
        // change.
        std::string error;
    };
    for (const Case& c : {
             Case{"", "not JSON"},
             Case{"{\"cmd\":", "not JSON"},
             Case{"42", "must be a JSON object"},
             Case{"{}", "missing field \"cmd\""},
             Case{"{\"cmd\":7}", "field \"cmd\" must be a string"},
             Case{"{\"cmd\":\"jump\"}", "unknown command \"jump\""},
             Case{"{\"cmd\":\"advance\"}", "missing field \"seconds\""},
             Case{"{\"cmd\":\"advance\",\"seconds\":-1}", "between 0 and 3600"},
             Case{"{\"cmd\":\"touch\",\"phase\":\"hover\",\"x\":1,\"y\":1}", "phase"},
             Case{"{\"cmd\":\"touch\",\"phase\":\"began\",\"x\":1}", "missing field \"y\""},
             Case{"{\"cmd\":\"drag\",\"points\":[[1]]}", "points"},
             Case{"{\"cmd\":\"drag\",\"points\":[]}", "points"},
             Case{"{\"cmd\":\"surface\",\"width\":0,\"height\":10}", "width and height"},
             Case{"{\"cmd\":\"set\",\"key\":\"k\",\"value\":[1]}", "value"},
             Case{"{\"cmd\":\"set\",\"value\":1}", "missing field \"key\""},
             Case{"{\"cmd\":\"callback\",\"name\":\"x\",\"data\":\"text\"}", "data"},
             Case{"{\"cmd\":\"screenshot\",\"path\":\"\"}", "path"},
         }) {
        Json reply = send(c.line);
        EXPECT_FALSE(ok(reply)) << c.line;
        // ASSERT, because the next check reads through this pointer.
        ASSERT_TRUE(reply.find("error")) << c.line;
        EXPECT_NE(reply.find("error")->asString().find(c.error), std::string::npos)
            << c.line << " -> " << reply.dump();
    }
    // Both advance lines in the table were refused, so no game time may have passed. The refused
    // set line named the key "k", which must still read as 0.
    EXPECT_EQ(engine::Director::shared().totalTime(), 0.0);
    EXPECT_EQ(engine::SettingsStore::shared().getInt("k"), 0);
}

TEST_F(AutomationTest, ScreenshotWritesRegularFilesOnlyThroughATemporaryInTheSameFolder) {
    // Things that are not regular files stay what they were: a pipe, a folder, links (one to a
    // device node, one to a file elsewhere).
    std::string fifo = dir_ + "/pipe.png";
    // Opening a pipe for writing blocks until somebody reads from it, so a screenshot that simply
    // opened its path would hang here instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(dir_ + "/folder.png");
    fs::create_symlink("/dev/null", dir_ + "/device.png");
    // The target does not exist yet. A write that followed the link would create it, which the
    // check on elsewhere.png below would show.
    fs::create_symlink(dir_ + "/elsewhere.png", dir_ + "/link.png");
    for (const char* name : {"pipe.png", "folder.png", "device.png", "link.png"}) {
        // The path is pasted into the JSON unescaped, which works because these folder and file
        // names hold no quote or backslash.
        Json reply = send(R"({"cmd":"screenshot","path":")" + dir_ + "/" + name + "\"}");
        EXPECT_FALSE(ok(reply)) << name;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(dir_ + "/folder.png"));
    EXPECT_TRUE(fs::is_symlink(dir_ + "/device.png"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_FALSE(fs::exists(dir_ + "/elsewhere.png"));

    // A regular file, new or old, is replaced whole, and nothing else is left in the folder.
    std::string shots = dir_ + "/shots";
    fs::create_directory(shots);
    // The temporary stream is destroyed at the end of the statement, so the three bytes are on
    // disk before the screenshot is asked for.
    std::ofstream(shots + "/old.png") << "old";
    for (const char* name : {"new.png", "old.png"}) {
        Json reply = send(R"({"cmd":"screenshot","path":")" + shots + "/" + name + "\"}");
        EXPECT_TRUE(ok(reply)) << name << " " << reply.dump();
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(shots))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no fixed order, so they are sorted before the
    // comparison. A temporary left behind would show up as a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new.png", "old.png"}));
    // The old content was 3 bytes long, so a size above 100 shows that the picture took its place.
    EXPECT_GT(fs::file_size(shots + "/old.png"), 100u);
}

// At 60 ticks a second, 0.51 s is 30.6 ticks. The director runs 31 whole ones, and the reply gives
// the time really played, 31/60 or about 0.517 s, not the 0.51 s asked for.
TEST_F(AutomationTest, AdvanceRunsWholeTicksAndReportsTheTime) {
    Json reply = send(R"({"cmd":"advance","seconds":0.51})");
    ASSERT_TRUE(ok(reply));
    EXPECT_EQ(engine::Director::shared().tickCount(), 31u);
    EXPECT_DOUBLE_EQ(reply.find("time")->asNumber(), 31.0 / 60.0);
}

// Each value is checked twice: through the typed getter that the game would use, and through the
// store command, which must list it with the JSON type it was set with. In the raw literal, \" is
// a JSON escape, so the stored name holds plain quotes.
TEST_F(AutomationTest, SetWritesTheStoreWithTheTypeOfTheJsonValue) {
    ASSERT_TRUE(ok(send(R"({"cmd":"set","key":"flag","value":true})")));
    ASSERT_TRUE(ok(send(R"({"cmd":"set","key":"count","value":-3})")));
    ASSERT_TRUE(ok(send(R"({"cmd":"set","key":"name","value":"Robo \"1\""})")));
    auto& store = engine::SettingsStore::shared();
    EXPECT_TRUE(store.getBool("flag"));
    EXPECT_EQ(store.getInt("count"), -3);
    EXPECT_EQ(store.getString("name"), "Robo \"1\"");
    Json listed = send(R"({"cmd":"store"})");
    EXPECT_EQ(*listed.find("store")->find("flag"), Json(true));
    EXPECT_EQ(*listed.find("store")->find("count"), Json(-3));
    EXPECT_EQ(*listed.find("store")->find("name"), Json("Robo \"1\""));
}

TEST_F(AutomationTest, CallbackReachesARegisteredHandlerWithItsData) {
    std::string received;
    // The handler writes to a local by reference and stays registered until TearDown clears the
    // callbacks, so nothing may call this name once the test body has ended.
    game::HostBridge::shared().addCallback(
        "HelloWorldSelectors", "getInformationOfDevice", nullptr,
        [&](engine::Ref*, const std::string& data) { received = data; });
    Json reply =
        send(R"({"cmd":"callback","name":"getInformationOfDevice","data":{"UUID":"u-1"}})");
    ASSERT_TRUE(ok(reply));
    EXPECT_TRUE(reply.find("called")->asBool());
    // The handler gets the data object as compact JSON text, not as a parsed value.
    EXPECT_EQ(received, R"({"UUID":"u-1"})");
    // Without a data field the handler still runs and receives an empty object, so it can parse
    // its argument in either case.
    reply = send(R"({"cmd":"callback","name":"getInformationOfDevice"})");
    EXPECT_EQ(received, "{}");
}

TEST_F(AutomationTest, LogLinesAreReportedOnceEach) {
    // Takes the lines logged while the game booted, so that the next reply starts after them.
    send(R"({"cmd":"log"})");
    engine::log("a line from the game");
    Json reply = send(R"({"cmd":"log"})");
    ASSERT_TRUE(ok(reply));
    // This reference points into reply, which must stay unchanged while lines is in use.
    const auto& lines = reply.find("lines")->asArray();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().asString(), "a line from the game");
    EXPECT_TRUE(send(R"({"cmd":"log"})").find("lines")->asArray().empty());
}

TEST_F(AutomationTest, TouchesReachTheGameAndQuitIsAnsweredBeforeStopping) {
    for (const char* phase : {"began", "moved", "ended", "cancelled"}) {
        Json reply =
            send(std::string(R"({"cmd":"touch","x":5,"y":5,"id":1,"phase":")") + phase + "\"}");
        EXPECT_TRUE(ok(reply)) << phase << reply.dump();
    }
    // With release false the drag ends without lifting the finger, a form that the protocol has to
    // accept too.
    EXPECT_TRUE(ok(send(
        R"({"cmd":"drag","points":[[10,10],[200,300],[50,60]],"seconds":0.1,"release":false})")));
    // The touches and the drag must not set the flag. The quit command sets it and still returns
    // its own reply, so the caller gets an answer before the loop that reads the flag ends.
    EXPECT_FALSE(automation_->quitRequested());
    EXPECT_TRUE(ok(send(R"({"cmd":"quit"})")));
    EXPECT_TRUE(automation_->quitRequested());
}

TEST_F(AutomationTest, PauseSendsAnEmptyDictionaryAndMessagesTellItFromNone) {
    // Empties the list of messages sent during the boot, so that the search below sees only those
    // from pause and resume.
    send(R"({"cmd":"messages"})");
    ASSERT_TRUE(ok(send(R"({"cmd":"pause"})")));
    ASSERT_TRUE(ok(send(R"({"cmd":"resume"})")));
    Json reply = send(R"({"cmd":"messages"})");
    // Points into the array owned by reply, so reply must not be reassigned while stop is in use.
    const Json* stop = nullptr;
    for (const Json& m : reply.find("messages")->asArray()) {
        if (m.find("name")->asString() == "stopSessionIfapplicationInBackGround") stop = &m;
    }
    ASSERT_NE(stop, nullptr) << reply.dump();
    // An empty dictionary has to arrive as {} and not as null, because null stands for a message
    // sent with no parameters at all.
    ASSERT_TRUE(stop->find("params")->isObject());
    EXPECT_TRUE(stop->find("params")->asObject().empty());
    EXPECT_TRUE(ok(send(R"({"cmd":"surface","width":768,"height":1024})")));
}

TEST_F(AutomationTest, SettleWaitsForRequestsInFlightAndRunsTheirHandlers) {
    httplib::Server server;
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // The delay keeps the request in flight when settle starts; an instant answer could be
        // over before that and would prove less.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        res.set_content("done", "text/plain");
    });
    // The port is bound before the thread starts, so its number is known here and cannot clash
    // with another server.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    // Waits until the server accepts connections, which both the request and the later stop()
    // depend on.
    while (!server.is_running())
        std::this_thread::yield();

    std::string body;
    // The protocol waits on the shared client, which the game uses.
    auto* request = engine::HttpRequest::create();
    request->setUrl("http://127.0.0.1:" + std::to_string(port) + "/slow");
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
        body = response->getResponseDataString();
    });
    engine::HttpClient::shared().send(request);
    // The limit of 10 s is far above the 200 ms delay, so settle should end because the work is
    // done and not because time ran out.
    Json reply = send(R"({"cmd":"settle","timeout":10})");
    EXPECT_TRUE(ok(reply));
    EXPECT_EQ(reply.find("pending")->asNumber(), 0);
    // Filled in by the response handler, so settle must have run it as well as waited for the
    // transfer.
    EXPECT_EQ(body, "done");
    // stop() makes listen_after_bind return. Without it, join() would wait forever.
    server.stop();
    serving.join();
}

// The protocol's commands, as the README lists them; back and quit last, as they end the game.
constexpr const char* kDocumentedCommands[] = {
    "advance", "touch",    "tap",    "drag",     "pause",      "resume", "surface",
    "scene",   "find",     "tree",   "messages", "sounds",     "log",    "store",
    "set",     "callback", "settle", "files",    "screenshot", "back",   "quit",
};

TEST_F(AutomationTest, EveryDocumentedCommandIsKnownAndListedByHelp) {
    std::string help = host::Automation::commandsHelp();
    for (const char* name : kDocumentedCommands) {
        // Help puts each command on its own line after two spaces and follows it with a space.
        // Searching for all of that keeps a name from matching inside another word.
        EXPECT_NE(help.find(std::string("\n  ") + name + " "), std::string::npos) << name;
        // With no fields a command may fail for what it lacks, never as unknown.
        Json reply = send(std::string(R"({"cmd":")") + name + "\"}");
        const Json* error = reply.find("error");
        // A command that succeeds has no error field, and the empty text then passes the check.
        std::string text = error ? error->asString() : std::string();
        EXPECT_EQ(text.find("unknown command"), std::string::npos) << name;
    }
    // An invented command must not be found, which shows that the search above is able to fail.
    EXPECT_EQ(help.find("\n  jump "), std::string::npos);
}

// The script has four commands and a blank line. The blank line gets no reply, the advance without
// seconds fails as the third reply, and the last advance is never run, so three lines come out and
// the result is 1.
TEST_F(AutomationTest, AScriptStopsAtTheFirstFailedReplyOnly) {
    // The store then holds text that reads like a failed reply, inside a successful one.
    std::istringstream script(R"({"cmd":"set","key":"note","value":"{\"ok\":false"})"
                              "\n\n"
                              R"({"cmd":"store"})"
                              "\n"
                              R"({"cmd":"advance"})"
                              "\n"
                              R"({"cmd":"advance","seconds":1})"
                              "\n");
    std::ostringstream out;
    EXPECT_EQ(automation_->run(script, out, true), 1);
    std::istringstream replies(out.str());
    std::vector<Json> lines;
    // A line that does not parse is kept as a null value, so it still counts towards the size
    // checked below.
    for (std::string line; std::getline(replies, line);)
        lines.push_back(Json::parse(line).value_or(Json()));
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_TRUE(ok(lines[0]));
    EXPECT_TRUE(ok(lines[1]));
    EXPECT_NE(lines[1].dump().find(R"(\"ok\":false)"), std::string::npos) << lines[1].dump();
    EXPECT_FALSE(ok(lines[2]));

    // Without stopping (stdin), every line is answered and the run ends well.
    std::istringstream again(R"({"cmd":"advance"})"
                             "\n"
                             R"({"cmd":"advance","seconds":0})"
                             "\n");
    std::ostringstream all;
    // The first advance fails, yet the second is answered and the result is 0. Each reply ends
    // with one newline, so counting newlines counts replies.
    EXPECT_EQ(automation_->run(again, all, false), 0);
    std::string answered = all.str();
    EXPECT_EQ(std::count(answered.begin(), answered.end(), '\n'), 2) << answered;
}

// The promotion catalogue's handler sends the picture download. On a loaded machine that
// transfer can end before settle replies, its handler still queued: it must count as pending,
// or the caller stops settling and the picture is never saved.
TEST_F(AutomationTest, SettleCountsARequestWhoseTransferEndedBeforeItsHandlerRan) {
    httplib::Server server;
    server.Get("/first", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("first", "text/plain");
    });
    server.Get("/second", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("second", "text/plain");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    auto& http = engine::HttpClient::shared();
    std::vector<std::string> bodies;
    auto* first = engine::HttpRequest::create();
    first->setUrl(base + "/first");
    first->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
        bodies.push_back(response->getResponseDataString());
        auto* second = engine::HttpRequest::create();
        second->setUrl(base + "/second");
        second->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* done) {
            bodies.push_back(done->getResponseDataString());
        });
        // Sent from inside the first handler. The wait that follows returns once the transfer is
        // over, but the second handler stays queued, since handlers run on the main thread and
        // that thread is still busy in this one.
        http.send(second);
        // The main thread is held up here, as the scheduler may do on a busy machine.
        ASSERT_TRUE(http.waitUntilIdle(10));
    });
    http.send(first);

    Json reply = send(R"({"cmd":"settle","timeout":10})");
    ASSERT_TRUE(ok(reply));
    EXPECT_EQ(bodies, std::vector<std::string>{"first"});
    // No transfer is left although one request is still pending, so a settle that reported only
    // this count would answer 0 too early.
    EXPECT_EQ(http.inFlightCount(), 0u);
    EXPECT_EQ(reply.find("pending")->asNumber(), 1) << "the second handler has not run yet";

    // The second settle runs the queued handler, and only then does pending drop to 0.
    reply = send(R"({"cmd":"settle","timeout":10})");
    EXPECT_EQ(reply.find("pending")->asNumber(), 0);
    EXPECT_EQ(bodies, (std::vector<std::string>{"first", "second"}));
    server.stop();
    serving.join();
}

} // namespace
