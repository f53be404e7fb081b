#include "game/promo/splitstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    std::string text;
    std::vector<std::string> parts;
};

class SplitString : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitString, GivesThePartsBetweenTheDollarSeparatorsInOrder) {
    EXPECT_EQ(game::splitstring::androidSpliteString(GetParam().text), GetParam().parts);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitString,
    ::testing::Values(SplitCase{"", {""}}, SplitCase{"Gear Garden", {"Gear Garden"}},
                      SplitCase{"a$b$c", {"a", "b", "c"}}, SplitCase{"a$$c", {"a", "", "c"}},
                      SplitCase{"$", {"", ""}}, SplitCase{"$a$", {"", "a", ""}},
                      SplitCase{"Über$Kite", {"Über", "Kite"}}));

} // namespace
