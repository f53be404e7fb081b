/*
 * Checks how a text is cut at dollar signs, first without a limit and then with a limit on the
 * number of parts. Empty parts are kept, so a position in the result matches the position in the
 * text.
 */
#include "game/promo/splitstring.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/param_names.h"

namespace {

struct SplitCase {
    std::string text;
    std::vector<std::string> parts;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.text);
}

class SplitString : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitString, GivesThePartsBetweenTheDollarSeparatorsInOrder) {
    EXPECT_EQ(game::splitstring::androidSpliteString(GetParam().text), GetParam().parts);
}

// A text with n separators gives n + 1 parts: "$a$" has two and gives three, and the empty text
// gives one empty part.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitString,
    ::testing::Values(SplitCase{"", {""}}, SplitCase{"Gear Garden", {"Gear Garden"}},
                      SplitCase{"a$b$c", {"a", "b", "c"}}, SplitCase{"a$$c", {"a", "", "c"}},
                      SplitCase{"$", {"", ""}}, SplitCase{"$a$", {"", "a", ""}},
                      SplitCase{"Über$Kite", {"Über", "Kite"}}),
    [](const testing::TestParamInfo<SplitCase>& info) {
        // The texts contain characters that GoogleTest does not accept in test names, so they are
        // escaped first.
        return param_names::escaped(info.param.text);
    });

TEST(SplitString, StopsAfterTheFirstPartsAskedFor) {
    using game::splitstring;
    EXPECT_EQ(splitstring::androidSpliteString("a$b$c", 2), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(splitstring::androidSpliteString("a$b$c", 3),
              (std::vector<std::string>{"a", "b", "c"}));
    // A limit above the number of parts adds no padding.
    EXPECT_EQ(splitstring::androidSpliteString("a$b", 5), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(splitstring::androidSpliteString("a$b", 1), std::vector<std::string>{"a"});
    EXPECT_TRUE(splitstring::androidSpliteString("a$b", 0).empty());
    std::string list;
    for (int i = 0; i < 20'000; ++i)
        list += (i ? "$" : "") + std::to_string(i);
    // Without a limit argument even 20,000 parts must all come back.
    auto parts = splitstring::androidSpliteString(list);
    ASSERT_EQ(parts.size(), 20'000u);
    EXPECT_EQ(parts[12'345], "12345");
    EXPECT_EQ(parts.back(), "19999");
}

} // namespace
