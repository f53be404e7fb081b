#include "host/android/json_params.h"

#include <cstdio>

namespace host {

std::string jsonQuote(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out.push_back(ch);
            }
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
