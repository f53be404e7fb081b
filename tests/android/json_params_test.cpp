/*
 * Pins the exact JSON text given for optional host parameters, comparing whole strings so that
 * spacing, key order and escapes all count.
 */
#include "host/android/json_params.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/param_names.h"

namespace {

struct EncodeCase {
    const char* what;
    std::optional<game::HostParams> params;
    const char* json;
};

// Lets GoogleTest name the case in a failure instead of dumping the struct's bytes.
void PrintTo(const EncodeCase& c, std::ostream* out) {
    *out << c.what;
}

class JsonParamsEncoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(JsonParamsEncoding, GivesTheJavaPartOneJsonValue) {
    EXPECT_EQ(host::encodeHostParams(GetParam().params), GetParam().json) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, JsonParamsEncoding,
    testing::Values(
        EncodeCase{"no parameters", std::nullopt, "null"},
        EncodeCase{"an empty dictionary", game::HostParams{}, "{}"},
        EncodeCase{"one entry", game::HostParams{{"screenName", "Boltwick Main Screen"}},
                   R"({"screenName":"Boltwick Main Screen"})"},
        EncodeCase{"entries in key order",
                   game::HostParams{{"width", "768"}, {"height", "1024"}, {"file_name", "a.png"}},
                   R"({"file_name":"a.png","height":"1024","width":"768"})"},
        EncodeCase{"quotes and backslashes", game::HostParams{{"k\"ey", R"(C:\a "b")"}},
                   R"({"k\"ey":"C:\\a \"b\""})"},
        EncodeCase{"control characters", game::HostParams{{"t", "a\nb\tc\r\x01\x1f\b\f"}},
                   R"({"t":"a\nb\tc\r\u0001\u001f\b\f"})"},
        EncodeCase{"UTF-8 passes unchanged",
                   game::HostParams{{"n", "Robo \xC3\xA9 \xF0\x9F\xA4\x96"}},
                   "{\"n\":\"Robo \xC3\xA9 \xF0\x9F\xA4\x96\"}"},
        EncodeCase{"an empty key and value", game::HostParams{{"", ""}}, R"({"":""})"}),
    param_names::ByWhat());

TEST(JsonQuote, LeavesSlashesAloneAndEscapesNulAndDel) {
    EXPECT_EQ(host::jsonQuote("http://example.com/a"), R"("http://example.com/a")");
    // The explicit length of 3 keeps the NUL inside the string; built from the literal alone, it
    // would end after the first letter.
    EXPECT_EQ(host::jsonQuote(std::string("a\0b", 3)), R"("a\u0000b")");
    EXPECT_EQ(host::jsonQuote("a\x7f"), R"("a\u007f")");
}

} // namespace
