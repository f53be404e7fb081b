// Drives the real desktop binary through the automation protocol over a pipe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop/json.h"
#include "tests/support/game_process.h"

namespace {

namespace fs = std::filesystem;
using host::Json;

// Owns a fresh directory for one test and deletes it with its contents at scope end. The tests
// declare it before their Game, and locals are destroyed in reverse order, so the directory
// outlives the Game object that was given its path.
class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/boltwick-e2e-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The game in automation mode; every reply must be a JSON object with an "ok" flag.
class Game : public test_support::GameProcess {
  public:
    using GameProcess::GameProcess;
    // Sends one command line and parses its single reply. A malformed reply is recorded as a test
    // failure but does not stop the test: text that does not parse comes back as an empty object,
    // on which ok() is false.
    Json send(const std::string& line) {
        std::string reply = sendLine(line);
        std::optional<Json> parsed = Json::parse(reply);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns Json.
        EXPECT_TRUE(parsed && parsed->isObject()) << "reply is not a JSON object: " << reply;
        EXPECT_TRUE(parsed && parsed->find("ok") && parsed->find("ok")->isBool()) << reply;
        return parsed ? *parsed : Json::object();
    }
    Json sendJson(const Json& command) { return send(command.dump()); }
};

// A reply without the flag counts as failed, because the lookup is tested before it is read.
bool ok(const Json& reply) {
    return reply.find("ok") && reply.find("ok")->asBool();
}

// Returns the first message with that name, or null if there is none. The pointer leads into the
// reply, so the caller must keep the reply in a variable for as long as it uses the result. The
// reply must have a "messages" array, which is not checked here.
const Json* findMessage(const Json& reply, const std::string& name) {
    for (const Json& m : reply.find("messages")->asArray()) {
        if (m.find("name")->asString() == name) return &m;
    }
    return nullptr;
}

TEST(Automation, ATestDrivesTheRealBinaryFromLaunchToTheModeSelection) {
    TempDir data;
    // The window size is given explicitly because the screenshot further down must measure exactly
    // 768 by 1024.
    Game game({"--headless", "--automation", "--window", "768x1024", "--data-dir", data.path()});
    ASSERT_TRUE(game.started()) << test_support::boltwickBinary();

    Json scene = game.send(R"({"cmd":"scene"})");
    ASSERT_TRUE(ok(scene));
    EXPECT_EQ(scene.find("scene")->asString(), "HelloWorld");

    // Game time moves by the amount asked for, so 3.0 becomes the baseline for the check after the
    // rejected commands.
    Json advanced = game.send(R"({"cmd":"advance","seconds":3})");
    ASSERT_TRUE(ok(advanced));
    EXPECT_NEAR(advanced.find("time")->asNumber(), 3.0, 1e-6);

    Json messages = game.send(R"({"cmd":"messages"})");
    const Json* start = findMessage(messages, "startFlurry");
    ASSERT_NE(start, nullptr) << messages.dump();
    EXPECT_EQ(start->find("params")->find("screenName")->asString(), "Boltwick Main Screen");
    // Asked again with no advance in between, so the list must be empty. This also means a
    // startFlurry found later in the test was sent after this point and is not the main screen's.
    EXPECT_TRUE(game.send(R"({"cmd":"messages"})").find("messages")->asArray().empty())
        << "messages are reported once";

    Json store = game.send(R"({"cmd":"store"})");
    ASSERT_TRUE(ok(store));
    EXPECT_EQ(*store.find("store")->find("isFirst"), Json(true));
    EXPECT_EQ(*store.find("store")->find("sound"), Json(true));

    Json sounds = game.send(R"({"cmd":"sounds"})");
    ASSERT_FALSE(sounds.find("sounds")->asArray().empty());
    // A reference into the reply, valid only while sounds is alive and unchanged.
    const Json& music = sounds.find("sounds")->asArray()[0];
    ASSERT_EQ(music.find("op")->asString(), "playMusic") << sounds.dump();
    EXPECT_EQ(music.find("file")->asString(), "backgroundSound.mp3");
    EXPECT_TRUE(music.find("loop")->asBool());
    EXPECT_EQ(music.find("time")->asNumber(), 0);

    Json found = game.send(R"({"cmd":"find","image":"Play-Butt-1.png"})");
    ASSERT_TRUE(ok(found));
    ASSERT_EQ(found.find("nodes")->asArray().size(), 1u) << found.dump();
    const Json& play = found.find("nodes")->asArray()[0];
    EXPECT_TRUE(play.find("visible")->asBool());
    const auto& box = play.find("box")->asArray();
    // The box is read as x, y, width, height, and the tap goes to its centre: a box of 300, 400,
    // 168, 100 gives 384, 450.
    double x = box[0].asNumber() + box[2].asNumber() / 2,
           y = box[1].asNumber() + box[3].asNumber() / 2;
    EXPECT_GT(box[2].asNumber(), 0);

    Json tree = game.send(R"({"cmd":"tree"})");
    ASSERT_TRUE(ok(tree));
    EXPECT_EQ(tree.find("tree")->find("type")->asString(), "Scene");
    EXPECT_FALSE(tree.find("tree")->find("children")->asArray().empty());

    // Built as an object because the path is known only at run time; dump() then produces the JSON
    // text.
    Json shot = game.sendJson(
        Json(Json::Object{{"cmd", "screenshot"}, {"path", data.path() + "/shot.png"}}));
    ASSERT_TRUE(ok(shot)) << shot.dump();
    EXPECT_EQ(shot.find("width")->asNumber(), 768);
    EXPECT_EQ(shot.find("height")->asNumber(), 1024);
    std::ifstream png(data.path() + "/shot.png", std::ios::binary);
    // Zeroed first, so a missing or short file leaves zeros and fails the comparison instead of
    // exposing indeterminate bytes.
    char signature[8] = {};
    png.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1a\n");

    // A bad line, an unknown command and a missing field fail and change nothing.
    for (const char* line :
         {"this is not json", "[1,2]", R"({"cmd":"fly"})", R"({"cmd":"advance"})",
          R"({"cmd":"tap","x":10})", R"({"cmd":"advance","seconds":"1"})"}) {
        Json bad = game.send(line);
        EXPECT_FALSE(ok(bad)) << line;
        EXPECT_TRUE(bad.find("error") && bad.find("error")->isString()) << line;
    }
    // Advancing by zero reads the clock without moving it. Still being at 3.0 shows that neither
    // of the rejected advance commands changed the time.
    EXPECT_NEAR(game.send(R"({"cmd":"advance","seconds":0})").find("time")->asNumber(), 3.0, 1e-6);

    Json tapped = game.sendJson(Json(Json::Object{{"cmd", "tap"}, {"x", x}, {"y", y}}));
    ASSERT_TRUE(ok(tapped));
    game.send(R"({"cmd":"advance","seconds":1.5})");
    scene = game.send(R"({"cmd":"scene"})");
    EXPECT_EQ(scene.find("scene")->asString(), "GameSelection") << scene.dump();
    EXPECT_FALSE(scene.find("transition")->asBool());
    // Replacing messages invalidates the earlier start pointer, so this search gets a pointer of
    // its own.
    messages = game.send(R"({"cmd":"messages"})");
    const Json* next = findMessage(messages, "startFlurry");
    ASSERT_NE(next, nullptr) << messages.dump();
    EXPECT_EQ(next->find("params")->find("screenName")->asString(),
              "Boltwick GameSelection Screen");

    ASSERT_TRUE(ok(game.send(R"({"cmd":"set","key":"RobotSelect","value":2})")));
    ASSERT_TRUE(ok(game.send(R"({"cmd":"set","key":"cp_app_name","value":"Dinos"})")));
    // A fractional value is refused for this key, and the store read next must still hold the 2
    // set before it.
    EXPECT_FALSE(ok(game.send(R"({"cmd":"set","key":"RobotSelect","value":2.5})")));
    store = game.send(R"({"cmd":"store"})");
    EXPECT_EQ(*store.find("store")->find("RobotSelect"), Json(2));
    EXPECT_EQ(*store.find("store")->find("cp_app_name"), Json("Dinos"));

    Json files = game.send(R"({"cmd":"files"})");
    bool hasStore = false;
    for (const Json& f : files.find("files")->asArray())
        hasStore |= f.asString() == "settings.sqlite";
    EXPECT_TRUE(hasStore) << files.dump();

    Json called = game.send(R"({"cmd":"callback","name":"nobodyListens","data":{"a":"b"}})");
    ASSERT_TRUE(ok(called));
    // A callback nobody listens for is still a successful command; "ok" and "called" report
    // separate things.
    EXPECT_FALSE(called.find("called")->asBool());
    Json settled = game.send(R"({"cmd":"settle","timeout":1})");
    ASSERT_TRUE(ok(settled));
    EXPECT_EQ(settled.find("pending")->asNumber(), 0);

    EXPECT_TRUE(ok(game.send(R"({"cmd":"quit"})")));
    EXPECT_EQ(game.wait(), 0);
}

TEST(Automation, TheTestAnswersForThePhoneAndSettleLetsThePromotionDownloadsFinish) {
    TempDir data;
    // --promo-demo serves a catalogue and its pictures from 127.0.0.1 inside the binary.
    Game game({"--headless", "--automation", "--promo-demo", "--data-dir", data.path()});
    ASSERT_TRUE(game.started());
    game.send(R"({"cmd":"advance","seconds":0.5})");
    Json messages = game.send(R"({"cmd":"messages"})");
    ASSERT_NE(findMessage(messages, "getInformationOfDevice"), nullptr) << messages.dump();

    // Stored before the callback is answered, so the value is already in place when the callback
    // runs.
    ASSERT_TRUE(ok(game.send(R"({"cmd":"set","key":"UUID","value":"e2e-device"})")));
    Json called = game.send(R"({"cmd":"callback","name":"getInformationOfDevice","data":{}})");
    ASSERT_TRUE(ok(called));
    EXPECT_TRUE(called.find("called")->asBool());
    // The catalogue's handler starts the picture download, so settling may take two rounds.
    double pending = 1;
    // Pending starts at 1 so that the loop is entered. It stops at the first round that reports 0,
    // or after five: replies of 1 and then 0 take two rounds. Anything still pending after the
    // fifth fails the check below.
    for (int round = 0; round < 5 && pending > 0; ++round)
        pending = game.send(R"({"cmd":"settle","timeout":10})").find("pending")->asNumber();
    EXPECT_EQ(pending, 0);

    Json store = game.send(R"({"cmd":"store"})");
    const Json* values = store.find("store");
    ASSERT_NE(values, nullptr);
    ASSERT_NE(values->find("APPP_TO_SHOW_NAME"), nullptr) << store.dump();
    EXPECT_GT(values->find("APPP_TO_SHOW_NAME")->asString().size(), 3u);
    std::string picture = values->find("APPP_TO_SHOW_IMAGE_BUFFER")->asString();
    // The files reply is compared by bare name, so only the last path component is kept:
    // /tmp/a/img1.png becomes img1.png.
    std::string pictureName = fs::path(picture).filename().string();
    bool downloaded = false;
    Json files = game.send(R"({"cmd":"files"})");
    for (const Json& f : files.find("files")->asArray())
        downloaded |= f.asString() == pictureName;
    EXPECT_TRUE(downloaded) << picture;
    EXPECT_TRUE(ok(game.send(R"({"cmd":"quit"})")));
    EXPECT_EQ(game.wait(), 0);
}

TEST(Automation, OnceTheGameHasEndedOnlyQuitIsAnswered) {
    TempDir data;
    Game game({"--headless", "--automation", "--data-dir", data.path()});
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(ok(game.send(R"({"cmd":"advance","seconds":1})")));
    ASSERT_TRUE(ok(game.send(R"({"cmd":"back"})")));
    // This reply is deliberately not asserted; the test judges the ended state by the scene
    // command that follows.
    game.send(R"({"cmd":"advance","seconds":0.1})");
    Json after = game.send(R"({"cmd":"scene"})");
    EXPECT_FALSE(ok(after));
    EXPECT_EQ(after.find("error")->asString(), "ended");
    EXPECT_TRUE(ok(game.send(R"({"cmd":"quit"})")));
    EXPECT_EQ(game.wait(), 0);
}

TEST(Automation, AScriptStopsWithExitCodeOneAtItsFirstFailedReply) {
    TempDir data;
    std::string script = data.path() + "/script.jsonl";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the game starts. The blank second line must produce no reply, and the find
    // without an image is the command expected to fail.
    std::ofstream(script) << R"({"cmd":"advance","seconds":0.5})"
                          << "\n\n"
                          << R"({"cmd":"store"})"
                          << "\n"
                          << R"({"cmd":"find"})"
                          << "\n"
                          << R"({"cmd":"quit"})"
                          << "\n";
    Game game({"--headless", "--script", script, "--data-dir", data.path()});
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.wait(), 1);
    std::string out = game.rest();
    std::vector<std::string> lines;
    // Splits at each newline and drops an unterminated tail. For "a\nb\n", start goes 0, 2, 4 and
    // yields "a" and "b".
    for (size_t start = 0, nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(out.substr(start, nl - start));
    // Three replies for advance, store and the failing find: none for the blank line, and none for
    // quit, which is never reached. The ASSERT also guards the indexing below.
    ASSERT_EQ(lines.size(), 3u) << out;
    EXPECT_TRUE(ok(*Json::parse(lines[0])));
    EXPECT_TRUE(ok(*Json::parse(lines[1])));
    EXPECT_FALSE(ok(*Json::parse(lines[2])));
}

} // namespace
