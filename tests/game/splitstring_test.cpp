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

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitString,
    ::testing::Values(SplitCase{"", {""}}, SplitCase{"Gear Garden", {"Gear Garden"}},
                      SplitCase{"a$b$c", {"a", "b", "c"}}, SplitCase{"a$$c", {"a", "", "c"}},
                      SplitCase{"$", {"", ""}}, SplitCase{"$a$", {"", "a", ""}},
                      SplitCase{"Über$Kite", {"Über", "Kite"}}),
    [](const testing::TestParamInfo<SplitCase>& info) {
        return param_names::escaped(info.param.text);
    });

} // namespace
