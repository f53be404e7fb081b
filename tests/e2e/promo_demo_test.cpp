// The desktop binary with its own sample promotion server: the catalogue and a picture arrive
// over HTTP and the popup shows 6 seconds after a return to the foreground.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/desktop/json.h"

namespace {

namespace fs = std::filesystem;
using host::Json;

std::string boltwickBinary() {
    if (const char* path = std::getenv("BOLTWICK_BINARY")) return path;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "boltwick").string();
}

// Runs the script and returns one parsed reply per line.
std::vector<Json> runScript(const std::vector<std::string>& args, const std::string& script) {
    std::string command = boltwickBinary();
    for (const auto& a : args)
        command += " '" + a + "'";
    command += " --script '" + script + "' 2>/dev/null";
    std::vector<Json> replies;
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return replies;
    std::string line;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (auto reply = Json::parse(line)) replies.push_back(*reply);
        line.clear();
    }
    ::pclose(out);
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
             << R"({"cmd":"pause"})"
                "\n"
             << R"({"cmd":"resume"})"
                "\n"
             << R"({"cmd":"advance","seconds":6.5})"
                "\n"
             << R"({"cmd":"find","image":"cp_popup_bg.png"})"
                "\n"
             << R"({"cmd":"quit"})"
                "\n";
    }
    auto replies = runScript({"--headless", "--promo-demo", "--data-dir", dir + "/data"}, script);
    ASSERT_EQ(replies.size(), 11u);
    for (const auto& reply : replies)
        EXPECT_TRUE(reply.find("ok")->asBool()) << reply.dump();

    const Json* store = replies[5].find("store");
    ASSERT_NE(store, nullptr);
    const std::string names = store->find("cp_app_name")->asString();
    EXPECT_EQ(names, "Gear Garden$Bubble Dock$Kite Workshop");
    const std::string image = store->find("APPP_TO_SHOW_IMAGE_BUFFER")->asString();
    EXPECT_EQ(fs::path(image).parent_path(), fs::path(dir + "/data"));
    EXPECT_TRUE(fs::exists(image)) << image;

    const Json* nodes = replies[9].find("nodes");
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->asArray().size(), 1u);
    EXPECT_TRUE(nodes->asArray()[0].find("visible")->asBool());
    fs::remove_all(dir);
}

} // namespace
