/*
 * Checks how ASCII characters are escaped for JSON, first against fixed expected texts and then by
 * sending every ASCII byte through the desktop's JSON writer and parser.
 */
#include "host/bridge/json_escape.h"

#include <gtest/gtest.h>

#include <string>

#include "host/desktop/json.h"

namespace {

std::string escaped(unsigned char c) {
    std::string out;
    host::appendJsonEscapedAscii(out, c);
    return out;
}

TEST(JsonEscape, GivesEveryCharacterThatNeedsItItsEscape) {
    EXPECT_EQ(escaped('"'), "\\\"");
    EXPECT_EQ(escaped('\\'), "\\\\");
    EXPECT_EQ(escaped('\b'), "\\b");
    EXPECT_EQ(escaped('\f'), "\\f");
    EXPECT_EQ(escaped('\n'), "\\n");
    EXPECT_EQ(escaped('\r'), "\\r");
    EXPECT_EQ(escaped('\t'), "\\t");
    EXPECT_EQ(escaped(0x00), "\\u0000");
    EXPECT_EQ(escaped(0x1F), "\\u001f");
    EXPECT_EQ(escaped(0x7F), "\\u007f");
    EXPECT_EQ(escaped('/'), "/");
    EXPECT_EQ(escaped('a'), "a");
    EXPECT_EQ(escaped(' '), " ");
}

TEST(JsonEscape, EveryAsciiByteTheDesktopWritesReadsBackAsItself) {
    for (int c = 0; c < 0x80; ++c) {
        std::string text(1, static_cast<char>(c));
        std::string written = host::Json(text).dump();
        // The writer must agree with the shared escape function for each byte from 0 to 127, so
        // the two cannot drift apart.
        EXPECT_EQ(written, "\"" + escaped(static_cast<unsigned char>(c)) + "\"") << "byte " << c;
        auto parsed = host::Json::parse(written);
        ASSERT_TRUE(parsed) << "byte " << c;
        EXPECT_EQ(parsed->asString(), text) << "byte " << c;
    }
}

} // namespace
