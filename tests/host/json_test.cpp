/*
 * Checks the JSON value type used by the desktop protocol: strict parsing with an error text, a
 * limit on nesting, and compact output that the parser accepts again.
 */
#include "host/desktop/json.h"

#include <gtest/gtest.h>

namespace {

using host::Json;

TEST(Json, ParsesEveryKindOfValueAndWritesItBackCompactly) {
    std::string error;
    auto value =
        Json::parse(R"( {"cmd":"drag","points":[[1,2.5],[-3e2,0]],"release":false,"data":null,)"
                    R"("text":"a\"b\\c\/\u00e9\ud83e\udd16\n"} )",
                    &error);
    ASSERT_TRUE(value) << error;
    EXPECT_EQ(value->find("cmd")->asString(), "drag");
    EXPECT_EQ(value->find("points")->asArray()[1].asArray()[0].asNumber(), -300);
    EXPECT_FALSE(value->find("release")->asBool());
    EXPECT_TRUE(value->find("data")->isNull());
    EXPECT_EQ(value->find("text")->asString(), "a\"b\\c/\xc3\xa9\xf0\x9f\xa4\x96\n");
    EXPECT_EQ(value->find("absent"), nullptr);
    EXPECT_EQ(value->dump(),
              "{\"cmd\":\"drag\",\"points\":[[1,2.5],[-300,0]],\"release\":false,\"data\":null,"
              "\"text\":\"a\\\"b\\\\c/\xc3\xa9\xf0\x9f\xa4\x96\\n\"}");
    EXPECT_EQ(Json::parse(value->dump()), value);
}

// Covers broken structure, number forms that JSON does not allow, 1e999, which is too large for a
// double, half surrogate pairs, and bytes that are not valid UTF-8. Each must also fill in the
// error text.
TEST(Json, RejectsTextThatIsNotStrictJson) {
    for (const char* text : {"",
                             "   ",
                             "{",
                             "}",
                             "{\"a\":}",
                             "{\"a\" 1}",
                             "{a:1}",
                             "[1,]",
                             "[1 2]",
                             "{\"a\":1,}",
                             "01",
                             "1.",
                             ".5",
                             "-",
                             "1e",
                             "+1",
                             "1e999",
                             "nul",
                             "tru",
                             "\"abc",
                             "\"a\x01\"",
                             "\"\\x\"",
                             "\"\\u12\"",
                             "\"\\ud800\"",
                             "\"\\udc00x\"",
                             "\"\xff\"",
                             "\"\xc3\"",
                             "\"\xed\xa0\x80\"",
                             "{} {}",
                             "[1]x",
                             "'a'",
                             "NaN",
                             "Infinity"}) {
        std::string error;
        EXPECT_FALSE(Json::parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// Exactly kMaxDepth open brackets are accepted and one more is refused. The long run of brackets
// must be turned down cleanly and not use up the stack.
TEST(Json, NestingIsLimited) {
    std::string deep(Json::kMaxDepth + 1, '[');
    deep += std::string(Json::kMaxDepth + 1, ']');
    EXPECT_FALSE(Json::parse(deep));
    std::string fine(Json::kMaxDepth, '[');
    fine += std::string(Json::kMaxDepth, ']');
    EXPECT_TRUE(Json::parse(fine));
    std::string bomb(100000, '[');
    EXPECT_FALSE(Json::parse(bomb));
}

TEST(Json, WritesNumbersShortAndKeepsEveryStringValid) {
    struct Case {
        Json value;
        std::string text;
    };
    for (const Case& c : {Case{Json(3), "3"}, Case{Json(0.5), "0.5"}, Case{Json(-2.25f), "-2.25"},
                          Case{Json(0.1f), "0.1"}, Case{Json(0.5137362f), "0.5137362"},
                          Case{Json(1.0 / 0.0), "null"}, Case{Json(true), "true"},
                          Case{Json("\x01\x7f"), "\"\\u0001\\u007f\""},
                          Case{Json(std::string("bad\xff\xc3")), "\"bad\\ufffd\\ufffd\""},
                          Case{Json(std::string("\xed\xa0\x80")), "\"\\ufffd\\ufffd\\ufffd\""}}) {
        EXPECT_EQ(c.value.dump(), c.text);
        EXPECT_TRUE(Json::parse(c.value.dump())) << c.text;
    }
    EXPECT_TRUE(Json(7).isInt());
    EXPECT_FALSE(Json(7.5).isInt());
    // 3e10 is a whole number but lies beyond the 32-bit limit of 2147483647, so it does not count
    // as an int.
    EXPECT_FALSE(Json(3e10).isInt());
    EXPECT_FALSE(Json("7").isInt());
}

} // namespace
