// Names for parameterised test cases, so a test list reads "Table/ProgressTimerFill.X/bottomUp"
// instead of the bytes of the case; names hold letters, digits and underscores only.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/base/geometry.h"

namespace param_names {

// The letters and digits of `text`, its words run together with each later word capitalised:
// "top down" becomes "topDown", "a$b" becomes "aB". An empty or wordless text is "empty".
inline std::string fromText(std::string_view text) {
    std::string out;
    bool wordStart = false;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && std::isalnum(u)) {
            out += wordStart && !out.empty() ? static_cast<char>(std::toupper(u)) : c;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out.empty() ? "empty" : out;
}

// `text` kept byte for byte: letters and digits as they are, every other byte as "_" and its
// two hex digits ("a b" becomes "a_20b"), so texts that differ only in punctuation keep names
// of their own. An empty text is "empty".
inline std::string escaped(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && std::isalnum(u)) {
            out += c;
        } else {
            out += '_';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out.empty() ? "empty" : out;
}

// A number as a name part: 0.3 is "0_3", -40 is "minus40".
inline std::string number(double value) {
    std::ostringstream printed;
    printed << value;
    std::string out;
    for (char c : printed.str()) {
        if (c == '-') {
            out += "minus";
        } else if (c == '.') {
            out += '_';
        } else {
            out += c;
        }
    }
    return out;
}

// "768x1024", for tests run at several window sizes.
inline std::string window(engine::Size size) {
    return std::to_string(static_cast<int>(size.width)) + "x" +
           std::to_string(static_cast<int>(size.height));
}

// A name generator for cases that carry their own description in a `name` member.
struct ByName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return fromText(info.param.name);
    }
};

// The same for cases whose description is their `what` member.
struct ByWhat {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return fromText(info.param.what);
    }
};

// A name generator for cases that are window sizes.
struct ByWindow {
    std::string operator()(const testing::TestParamInfo<engine::Size>& info) const {
        return window(info.param);
    }
};

} // namespace param_names

namespace engine {

// Window sizes in failure messages read "768x1024".
inline void PrintTo(const Size& size, std::ostream* out) {
    *out << param_names::window(size);
}

} // namespace engine
