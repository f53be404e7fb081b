/*
 * Builds the JSON text of a message by hand, with each value written as a quoted string, so a
 * value of 5 goes out as "5".
 */
#include "host/android/json_params.h"

#include "host/bridge/json_escape.h"

namespace host {

std::string jsonQuote(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // The unsigned copy matters: as a signed char, the bytes of multi-byte UTF-8 characters
        // would be negative and take the escaping branch.
        if (c < 0x80) {
            appendJsonEscapedAscii(out, c);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
    return out;
}

std::string encodeHostParams(const std::optional<game::HostParams>& params) {
    if (!params) return "null";
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : *params) {
        if (!first) out.push_back(',');
        first = false;
        out += jsonQuote(key);
        out.push_back(':');
        out += jsonQuote(value);
    }
    out.push_back('}');
    return out;
}

} // namespace host
