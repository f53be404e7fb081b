/*
 * Checks how PromoConfig builds its addresses: percentEncode for single values, baseUrl from the
 * configured server, and url, which joins base, path and query. The first two run over tables of
 * input and expected text. Encoding is a step of its own, since url takes the values as given.
 */
#include "game/promo/promo_config.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/param_names.h"

namespace {

using game::PromoConfig;

struct EncodeCase {
    std::string value;
    std::string encoded;
};

void PrintTo(const EncodeCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.value) << " -> " << testing::PrintToString(c.encoded);
}

class PercentEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(PercentEncode, KeepsOnlyTheUnreservedCharacters) {
    EXPECT_EQ(PromoConfig::percentEncode(GetParam().value), GetParam().encoded);
}

// Encoding goes byte by byte: "Ü" is two bytes in UTF-8 and becomes %C3%9C. A space turns into
// %20, not a plus sign, and a percent sign is itself escaped.
INSTANTIATE_TEST_SUITE_P(
    Values, PercentEncode,
    ::testing::Values(EncodeCase{"", ""}, EncodeCase{"AZaz09-._~", "AZaz09-._~"},
                      EncodeCase{"a b", "a%20b"}, EncodeCase{"x&y=z", "x%26y%3Dz"},
                      EncodeCase{"2026/12/23", "2026%2F12%2F23"}, EncodeCase{"100%", "100%25"},
                      EncodeCase{"Ü", "%C3%9C"}, EncodeCase{"a+b?#", "a%2Bb%3F%23"},
                      EncodeCase{std::string("\x01\xFF", 2), "%01%FF"}),
    [](const testing::TestParamInfo<EncodeCase>& info) {
        return param_names::escaped(info.param.value);
    });

struct BaseCase {
    const char* name;
    std::string server;
    std::string base;
};

void PrintTo(const BaseCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.server) << " -> " << testing::PrintToString(c.base);
}

class PromoBaseUrl : public ::testing::TestWithParam<BaseCase> {};

// Only a missing scheme is filled in, so https stays https. Two slashes at the end are both
// removed, not just one.
TEST_P(PromoBaseUrl, IsHttpUnlessTheServerNamesItsSchemeAndHasNoTrailingSlash) {
    PromoConfig config;
    config.server = GetParam().server;
    EXPECT_EQ(config.baseUrl(), GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, PromoBaseUrl,
    ::testing::Values(BaseCase{"bareHost", "promo.example.com", "http://promo.example.com"},
                      BaseCase{"addressWithPortAndSlash", "127.0.0.1:8080/",
                               "http://127.0.0.1:8080"},
                      BaseCase{"httpScheme", "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
                      BaseCase{"httpsSchemeAndSlashes", "https://promo.example.com//",
                               "https://promo.example.com"}),
    param_names::ByName());

TEST(PromoConfig, BuildsTheQueryInTheGivenOrderWithValuesAsTheyAre) {
    PromoConfig config;
    config.server = "promo.example.com";
    // The escaped value must not be encoded again, which would turn %28 into %2528. An empty value
    // keeps its name and equals sign.
    EXPECT_EQ(config.url("/cpp.php", {{"b", "2"}, {"a", "%28x%29"}, {"c", ""}}),
              "http://promo.example.com/cpp.php?b=2&a=%28x%29&c=");
    // Without parameters there is no question mark either.
    EXPECT_EQ(config.url("/download.php", {}), "http://promo.example.com/download.php");
}

} // namespace
