// Escaping of the characters a JSON string literal cannot hold as they are, shared by the
// desktop host's JSON writer and the phone library's message parameters.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// Appends the ASCII byte `c` to a JSON string literal being written: the quote and the backslash
// escaped, the control characters with a short form (\b \f \n \r \t) in it, every other control
// character and DEL as \u00XX, anything else as it is. Bytes from 0x80 up are the caller's to
// place, as each side treats text that is not UTF-8 in its own way.
inline void appendJsonEscapedAscii(std::string& out, unsigned char c) {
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
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

} // namespace host
