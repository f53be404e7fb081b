/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions, with malformed input
 * expected to become U+FFFD rather than fail. A table drives the decoding test; encoding is
 * checked by a round trip and by unpaired surrogates.
 */
#include "host/android/text_encoding.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/param_names.h"

namespace {

struct Utf8Case {
    const char* what;
    // Strings rather than char pointers, so a case can hold a NUL by giving its length.
    std::string utf8;
    std::u16string utf16;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Utf8Case.
void PrintTo(const Utf8Case& c, std::ostream* out) {
    *out << c.what;
}

class Utf8ToUtf16 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16, ConvertsOrReplacesWhatIsMalformed) {
    EXPECT_EQ(host::utf8ToUtf16(GetParam().utf8), GetParam().utf16) << GetParam().what;
}

// A whole malformed sequence yields one U+FFFD, not one per byte: F4 90 80 80 gives a single mark.
// A byte that cannot continue a sequence is kept, as "(" after E2.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToUtf16,
    testing::Values(
        Utf8Case{"plain ASCII", "Boltwick", u"Boltwick"},
        Utf8Case{"NUL stays one character", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        Utf8Case{"two and three bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        Utf8Case{"four bytes become a surrogate pair", "\xF0\x9F\xA4\x96", u"\U0001F916"},
        Utf8Case{"a stray continuation byte",
                 "a\x80"
                 "b",
                 u"a\uFFFDb"},
        Utf8Case{"an overlong slash", "\xC0\xAF", u"\uFFFD"},
        Utf8Case{"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        Utf8Case{"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        Utf8Case{"cut off at the end", "ok\xE2\x82", u"ok\uFFFD"},
        Utf8Case{"cut off, then ASCII", "\xE2(x", u"\uFFFD(x"},
        Utf8Case{"a byte that never starts a sequence", "\xFF", u"\uFFFD"}),
    param_names::ByWhat());

TEST(Utf16ToUtf8, RoundTripsEveryPlaneAndReplacesLoneSurrogates) {
    std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\xA4\x96";
    EXPECT_EQ(host::utf16ToUtf8(host::utf8ToUtf16(text)), text);
    // A high surrogate followed by no low one; the "x" after it must survive.
    EXPECT_EQ(host::utf16ToUtf8(std::u16string(1, char16_t(0xD83E)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(host::utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

} // namespace
