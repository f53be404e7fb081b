/*
 * Turns JSON text into a tree of Json values and a tree back into compact text without added
 * spaces. Reading is recursive descent over one byte position that the parsing methods share and
 * move forward; a step that fails returns an empty optional, which its callers pass up until the
 * whole parse ends empty. Writing walks the tree and appends to a single string. Both directions
 * judge UTF-8 by the same check, but reading refuses malformed bytes while writing replaces them.
 */
#include "host/desktop/json.h"

#include <charconv>
#include <cmath>

#include "host/bridge/json_escape.h"

namespace host {
namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are not one.
size_t utf8Length(const std::string& s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // The lead byte gives the length. A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8
    // and above matches no pattern and yields 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    unsigned cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Smallest code point that needs each length, indexed by n. This refuses overlong forms: C0 80
    // decodes to 0, below 0x80, so it is not accepted as a two-byte zero. Surrogates and values
    // past 0x10FFFF are refused as well.
    static constexpr unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Good for one document: the position and the error are not reset between calls, and the text is
// held by reference, so it must outlive the parser.
class Parser {
  public:
    explicit Parser(const std::string& text) : s_(text) {}

    // Only white space may follow the value, so "1 2" fails at offset 2. The error string is
    // written on failure alone and keeps its old content on success; offsets count bytes, not
    // characters.
    std::optional<Json> document(std::string* error) {
        skipSpace();
        std::optional<Json> value = parseValue(0);
        if (value) {
            skipSpace();
            if (pos_ != s_.size()) value = fail("unexpected text after the value");
        }
        if (!value && error) *error = error_ + " at offset " + std::to_string(errorPos_);
        return value;
    }

  private:
    // The first failure wins, so a later one cannot hide the original message and place. Returning
    // nullopt lets the same call end methods with different optional types.
    std::nullopt_t fail(const char* message) {
        if (error_.empty()) {
            error_ = message;
            errorPos_ = pos_;
        }
        return std::nullopt;
    }
    bool atEnd() const { return pos_ >= s_.size(); }
    // The end of the text reads as a zero byte, which matches no JSON token, so callers can
    // compare without a bounds check. A real zero byte looks the same; atEnd() tells them apart.
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }
    void skipSpace() {
        while (!atEnd() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    // Moves on only when the whole word matches. What follows is not looked at: "truex" yields
    // true here, and the leftover "x" is refused by whoever reads next.
    bool literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (s_.compare(pos_, n, word) != 0) return false;
        pos_ += n;
        return true;
    }

    std::optional<Json> parseValue(int depth) {
        // Bounds the recursion, and so the stack, on deeply nested input. The outermost value has
        // depth 0, so exactly kMaxDepth containers can be nested; plain values are accepted at the
        // deepest level too.
        if ((peek() == '{' || peek() == '[') && depth >= Json::kMaxDepth)
            return fail("nested too deeply");
        switch (peek()) {
        case '{':
            return parseObject(depth);
        case '[':
            return parseArray(depth);
        case '"': {
            std::optional<std::string> s = parseString();
            if (!s) return std::nullopt;
            return Json(std::move(*s));
        }
        case 't':
            if (literal("true")) return Json(true);
            return fail("bad literal");
        case 'f':
            if (literal("false")) return Json(false);
            return fail("bad literal");
        case 'n':
            if (literal("null")) return Json(nullptr);
            return fail("bad literal");
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return parseNumber();
            return fail(atEnd() ? "unexpected end" : "unexpected character");
        }
    }

    std::optional<Json> parseObject(int depth) {
        ++pos_;
        Json::Object members;
        skipSpace();
        if (peek() == '}') {
            ++pos_;
            return Json(std::move(members));
        }
        for (;;) {
            // After a comma a name is required, so a trailing comma as in {"a":1,} fails here
            // instead of closing the object.
            skipSpace();
            if (peek() != '"') return fail("expected a member name");
            std::optional<std::string> key = parseString();
            if (!key) return std::nullopt;
            skipSpace();
            if (peek() != ':') return fail("expected ':'");
            ++pos_;
            skipSpace();
            std::optional<Json> value = parseValue(depth + 1);
            if (!value) return std::nullopt;
            // A repeated name keeps its last value, as most readers do.
            bool replaced = false;
            // The replaced value stays in the first one's place: {"a":1,"b":2,"a":3} gives a=3,
            // then b=2. The scan makes reading quadratic in the number of members.
            for (auto& [k, v] : members) {
                if (k == *key) {
                    v = std::move(*value);
                    replaced = true;
                    break;
                }
            }
            if (!replaced) members.emplace_back(std::move(*key), std::move(*value));
            skipSpace();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == '}') {
                ++pos_;
                return Json(std::move(members));
            }
            return fail("expected ',' or '}'");
        }
    }

    std::optional<Json> parseArray(int depth) {
        ++pos_;
        Json::Array items;
        skipSpace();
        if (peek() == ']') {
            ++pos_;
            return Json(std::move(items));
        }
        for (;;) {
            skipSpace();
            // A trailing comma as in [1,] fails here, because ']' cannot start a value.
            std::optional<Json> value = parseValue(depth + 1);
            if (!value) return std::nullopt;
            items.push_back(std::move(*value));
            skipSpace();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ']') {
                ++pos_;
                return Json(std::move(items));
            }
            return fail("expected ',' or ']'");
        }
    }

    // The grammar is checked by hand first, and the conversion then gets exactly the bytes
    // scanned. A leading zero ends the whole part, so "01" reads as 0 and the "1" is left over for
    // the caller to refuse.
    std::optional<Json> parseNumber() {
        size_t start = pos_;
        if (peek() == '-') ++pos_;
        if (peek() == '0') {
            ++pos_;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9')
                ++pos_;
        } else {
            return fail("bad number");
        }
        if (peek() == '.') {
            ++pos_;
            if (!(peek() >= '0' && peek() <= '9')) return fail("bad number");
            while (peek() >= '0' && peek() <= '9')
                ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!(peek() >= '0' && peek() <= '9')) return fail("bad number");
            while (peek() >= '0' && peek() <= '9')
                ++pos_;
        }
        double value = 0;
        auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, value);
        // A well-formed number can still be too large for a double, such as 1e999; it is an error
        // rather than infinity.
        if (ec != std::errc() || end != s_.data() + pos_ || !std::isfinite(value))
            return fail("number out of range");
        return Json(value);
    }

    // Needs four hex digits in either case; "00e9" gives 0xE9. On a bad digit the position has
    // already moved and out holds a partial value, so callers must give up on false.
    bool hex4(unsigned& out) {
        if (pos_ + 4 > s_.size()) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Expects a code point that is in range and not a surrogate, which parseString makes sure of.
    // For example 0xE9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::optional<std::string> parseString() {
        ++pos_;
        std::string out;
        for (;;) {
            if (atEnd()) return fail("unterminated string");
            unsigned char c = static_cast<unsigned char>(s_[pos_++]);
            if (c == '"') return out;
            if (c < 0x20) return fail("control character in a string");
            if (c >= 0x80) {
                // The position is already past the lead byte, hence the - 1 here and the n - 1
                // step below.
                size_t n = utf8Length(s_, pos_ - 1);
                if (n == 0) return fail("text that is not UTF-8");
                out.append(s_, pos_ - 1, n);
                pos_ += n - 1;
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (atEnd()) return fail("unterminated string");
            char e = s_[pos_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp = 0;
                if (!hex4(cp)) return fail("bad \\u escape");
                // Code points above 0xFFFF come as two escapes, and the second must follow at
                // once. For D83D and DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low = 0;
                    if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return fail("lone surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return fail("lone surrogate");
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return fail("bad escape");
            }
        }
    }

    const std::string& s_;
    size_t pos_ = 0;
    std::string error_;
    size_t errorPos_ = 0;
};

// Bytes that are not UTF-8 (a file name, a log line) become U+FFFD, so every reply stays JSON.
void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = utf8Length(s, i);
        if (n == 0) {
            out += "\\ufffd";
            // Only one byte is skipped, so reading resumes at the next possible start. E2 82
            // followed by "A" gives two replacements and keeps the "A".
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(s, i, n);
            i += n;
            continue;
        }
        ++i;
        // Only bytes below 0x80 get here, since longer sequences were copied whole above.
        appendJsonEscapedAscii(out, c);
    }
    out += '"';
}

} // namespace

// Goes through the float's shortest decimal text, so 0.1f is stored as 0.1 and not as
// 0.10000000149011612. Infinity and NaN skip that step and are widened directly.
Json::Json(float f) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    double d = static_cast<double>(f);
    if (ec == std::errc() && std::isfinite(f)) std::from_chars(buffer, end, d);
    value_ = d;
}

// True for a whole number that fits 32 signed bits, however it was spelled: 3.0 passes, 3.5 and
// 2147483648 do not. NaN fails the equality and infinity the range.
bool Json::isInt() const {
    if (!isNumber()) return false;
    double d = asNumber();
    return std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0;
}

// Null means either that this is not an object or that the name is absent. A member whose value is
// JSON null still gives a non-null pointer.
const Json* Json::find(const std::string& key) const {
    if (!isObject()) return nullptr;
    for (const auto& [k, v] : asObject()) {
        if (k == key) return &v;
    }
    return nullptr;
}

// This value must already be an object; std::get throws on any other kind, null included. An
// existing name keeps its place and a new one goes last, so names stay unique and the output order
// is stable.
Json& Json::set(const std::string& key, Json value) {
    auto& members = std::get<Object>(value_);
    for (auto& [k, v] : members) {
        if (k == key) return v = std::move(value);
    }
    members.emplace_back(key, std::move(value));
    return members.back().second;
}

void Json::write(std::string& out) const {
    // The case numbers are positions in the variant, so reordering its alternatives means
    // renumbering these cases.
    switch (value_.index()) {
    case 0:
        out += "null";
        break;
    case 1:
        out += asBool() ? "true" : "false";
        break;
    case 2: {
        double d = asNumber();
        // JSON has no spelling for infinity or NaN, so they are written as null and do not read
        // back as numbers.
        if (!std::isfinite(d)) {
            out += "null";
            break;
        }
        char buffer[32];
        // The shortest text that reads back to the same double: 3.0 is written as 3. At most 24
        // characters are needed, as in -2.2250738585072014e-308, so the buffer is large enough.
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
        out.append(buffer, ec == std::errc() ? end : buffer);
        break;
    }
    case 3:
        writeString(out, asString());
        break;
    case 4: {
        out += '[';
        bool first = true;
        for (const auto& item : asArray()) {
            if (!first) out += ',';
            first = false;
            item.write(out);
        }
        out += ']';
        break;
    }
    case 5: {
        out += '{';
        bool first = true;
        for (const auto& [k, v] : asObject()) {
            if (!first) out += ',';
            first = false;
            writeString(out, k);
            out += ':';
            v.write(out);
        }
        out += '}';
        break;
    }
    }
}

std::string Json::dump() const {
    std::string out;
    write(out);
    return out;
}

std::optional<Json> Json::parse(const std::string& text, std::string* error) {
    return Parser(text).document(error);
}

} // namespace host
