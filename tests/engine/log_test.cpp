/*
 * Checks that control characters come out escaped, both from escapeControls directly and from the
 * lines a LogCapture collects, so that one message stays one line.
 */
#include "engine/base/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Log, ControlCharactersAreWrittenEscapedWhateverTheirSource) {
    struct Case {
        std::string text;
        std::string logged;
    };
    // The NUL row passes its length, 3 + 1 + 4 = 8, or the string would stop at the NUL. The "2J"
    // literal stands apart because a hex escape would swallow the 2 as another digit.
    const Case cases[] = {
        {"plain text, UTF-8 \xC3\xBC and \xE2\x82\xAC",
         "plain text, UTF-8 \xC3\xBC and \xE2\x82\xAC"},
        {"Gear\n[error] forged line", "Gear\\n[error] forged line"},
        {"a\r\tb", "a\\r\\tb"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"next line \xC2\x85 and CSI \xC2\x9B"
         "2J",
         "next line \\u0085 and CSI \\u009b2J"},
        {"no break\xC2\xA0space", "no break\xC2\xA0space"},
        {"lone lead \xC2", "lone lead \xC2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::escapeControls(c.text), c.logged) << c.logged;
        engine::LogCapture capture;
        engine::log("name %s", c.text.c_str());
        // A NUL ends the C string before it reaches the formatter.
        std::string expected = "name " + engine::escapeControls(c.text.c_str());
        // An assertion that stops the test, since the next line indexes the first entry.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0], expected);
    }
    engine::LogCapture capture;
    engine::logAt(engine::LogLevel::Error, "%s", "two\nlines");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"two\\nlines"});
}

} // namespace
