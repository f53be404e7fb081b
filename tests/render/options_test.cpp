/*
 * Runs the desktop command-line parser over good and bad argument lists and checks the outcome,
 * the error text, the stored values and the help. The parse helper supplies the program name, so
 * the cases hold only what a user would type.
 */
#include "host/desktop/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

struct ParseCase {
    std::vector<const char*> args;
    bool ok;
    // Looked for in the message only when parsing should fail; a fragment is enough, so the
    // wording around it may change.
    std::string errorPart;
};

bool parse(std::vector<const char*> args, Options& options, std::string& error) {
    // The parser expects the program name first, as in main. The list is taken by value, so the
    // caller's case stays as it was.
    args.insert(args.begin(), "boltwick");
    return OptionsParser::parse(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(OptionsParser, AcceptsGoodCommandLinesAndExplainsBadOnes) {
    // Both spellings of a value, with a space and with =, must work. A size without two parts gets
    // the format message, while 0, 99999 or trailing text gets the range message. The -1 must be
    // taken as the value of --after and refused as seconds, not read as another flag.
    const ParseCase cases[] = {
        {{}, true, ""},
        {{"--window", "320x480"}, true, ""},
        {{"--window=320x480", "--headless"}, true, ""},
        {{"--headless", "--screenshot", "a.png", "--after", "1.5"}, true, ""},
        {{"--window"}, false, "wants a value"},
        {{"--window", "320"}, false, "WIDTHxHEIGHT"},
        {{"--window", "320x"}, false, "WIDTHxHEIGHT"},
        {{"--window", "0x480"}, false, "between"},
        {{"--window", "320x480junk"}, false, "between"},
        {{"--window", "99999x480"}, false, "between"},
        {{"--after", "2"}, false, "needs --screenshot"},
        {{"--screenshot", "a.png", "--after", "-1"}, false, "seconds"},
        {{"--screenshot", "a.png", "--after", "soon"}, false, "seconds"},
        {{"--headless=yes"}, false, "takes no value"},
        {{"--fly"}, false, "unknown option"},
        {{"--engine-demo", "dancing"}, false, "still or moving"},
    };
    for (const ParseCase& c : cases) {
        // Fresh options for each case, so a value stored by one cannot satisfy a rule such as
        // --after needing --screenshot in the next.
        Options options;
        std::string error;
        std::string joined;
        for (const char* a : c.args)
            joined += std::string(a) + " ";
        EXPECT_EQ(parse(c.args, options, error), c.ok) << joined << "-> " << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << joined << "-> " << error;
        }
    }
}

TEST(OptionsParser, StoresEveryValue) {
    Options options;
    std::string error;
    ASSERT_TRUE(parse({"--window", "320x480", "--headless", "--screenshot", "shot.png", "--after",
                       "2.5", "--count-frames", "--quit-after", "3", "--engine-demo", "moving"},
                      options, error))
        << error;
    EXPECT_EQ(options.window, engine::Size(320, 480));
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.screenshotFile, "shot.png");
    EXPECT_DOUBLE_EQ(options.screenshotAfter, 2.5);
    EXPECT_TRUE(options.countFrames);
    EXPECT_DOUBLE_EQ(options.quitAfter, 3);
    EXPECT_EQ(options.engineDemo, "moving");

    Options defaults;
    // No arguments at all is valid and leaves the defaults.
    ASSERT_TRUE(parse({}, defaults, error));
    EXPECT_EQ(defaults.window, engine::Size(768, 1024));
    EXPECT_FALSE(defaults.headless);
}

TEST(OptionsParser, HelpListsEveryFlag) {
    std::string help = OptionsParser::helpText("boltwick");
    for (const OptionFlag& flag : OptionsParser::flags()) {
        // A flag with a value is shown as its name, a space and the value's name. The space looked
        // for after it keeps a flag from passing because its name begins a longer one.
        std::string shown = flag.name + (flag.valueName.empty() ? "" : " " + flag.valueName);
        EXPECT_NE(help.find("  " + shown + " "), std::string::npos) << flag.name;
        EXPECT_NE(help.find(flag.help), std::string::npos) << flag.name;
    }
    EXPECT_GE(OptionsParser::flags().size(), 8u);
}

} // namespace
} // namespace host
