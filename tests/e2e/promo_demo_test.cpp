// The desktop binary with its own sample promotion server: the catalogue and a picture arrive
// over HTTP and the popup shows 6 seconds after a return to the foreground.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/desktop/json.h"
#include "tests/support/game_process.h"

namespace {

namespace fs = std::filesystem;
using host::Json;

// Runs the script and returns one parsed reply per line.
std::vector<Json> runScript(const std::vector<std::string>& args, const std::string& script) {
    std::string command = test_support::boltwickCommand();
    for (const auto& a : args)
        command += " '" + a + "'";
    command += " --script '" + script + "'";
    std::string output;
    test_support::runCommand(command, output);
    std::vector<Json> replies;
    std::size_t start = 0;
    for (std::size_t nl; (nl = output.find('\n', start)) != std::string::npos; start = nl + 1) {
        if (auto reply = Json::parse(output.substr(start, nl - start))) replies.push_back(*reply);
    }
    return replies;
}

TEST(PromoDemo, TheBinaryServesItsSampleCatalogueAndShowsThePopupAfterAReturn) {
    char pattern[] = "/tmp/boltwick-promo-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string script = dir + "/script.jsonl";
    {
        std::ofstream file(script);
        // The recording host of the automation protocol answers the device callback by command.
        file << R"({"cmd":"advance","seconds":1})"
                "\n"
             << R"({"cmd":"callback","name":"getInformationOfDevice"})"
                "\n"
             << R"({"cmd":"settle"})"
                "\n"
             << R"({"cmd":"settle"})"
                "\n"
             << R"({"cmd":"settle"})"
                "\n"
             << R"({"cmd":"store"})"
                "\n"
             << R"({"cmd":"files"})"
                "\n"
             << R"({"cmd":"pause"})"
                "\n"
             << R"({"cmd":"resume"})"
                "\n"
             << R"({"cmd":"advance","seconds":6.5})"
                "\n"
             << R"({"cmd":"find","image":"cp_popup_bg.png"})"
                "\n"
             << R"({"cmd":"settle"})"
                "\n"
             << R"({"cmd":"store"})"
                "\n"
             << R"({"cmd":"quit"})"
                "\n";
    }
    auto replies = runScript({"--headless", "--promo-demo", "--data-dir", dir + "/data"}, script);
    ASSERT_EQ(replies.size(), 14u);
    for (const auto& reply : replies)
        EXPECT_TRUE(reply.find("ok")->asBool()) << reply.dump();

    const Json* store = replies[5].find("store");
    ASSERT_NE(store, nullptr);
    const std::string names = store->find("cp_app_name")->asString();
    EXPECT_EQ(names, "Gear Garden$Bubble Dock$Kite Workshop");
    const std::string image = store->find("APPP_TO_SHOW_IMAGE_BUFFER")->asString();
    EXPECT_EQ(fs::path(image).parent_path(), fs::path(dir + "/data"));
    // Looked for while the store names it: the popup draws the next app and its download
    // replaces this picture.
    bool saved = false;
    for (const Json& f : replies[6].find("files")->asArray())
        saved |= f.asString() == fs::path(image).filename().string();
    EXPECT_TRUE(saved) << image << " is not in " << replies[6].dump();
    // The popup picks the next app and fetches its image, which then is the only one kept.
    const std::string next =
        replies[12].find("store")->find("APPP_TO_SHOW_IMAGE_BUFFER")->asString();
    EXPECT_TRUE(fs::exists(next)) << next;
    std::vector<std::string> images;
    for (const auto& entry : fs::directory_iterator(dir + "/data")) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("img")) images.push_back(name);
    }
    EXPECT_EQ(images, std::vector<std::string>{fs::path(next).filename().string()});

    const Json* nodes = replies[10].find("nodes");
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->asArray().size(), 1u);
    EXPECT_TRUE(nodes->asArray()[0].find("visible")->asBool());
    fs::remove_all(dir);
}

} // namespace
